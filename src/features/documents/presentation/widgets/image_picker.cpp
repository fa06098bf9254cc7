#include "features/documents/presentation/widgets/image_picker.h"

#include "core/app/quorvin_app.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace {

QString startFolder() {
    // The pictures folder is named even where it was never made; the dialog
    // would then open in the folder the client was started from.
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::PicturesLocation))
        if (QFileInfo(folder).isDir()) return folder;
    return QDir::homePath();
}

}  // namespace

std::shared_ptr<ImagePicker> ImagePicker::createDefault() { return std::make_shared<ImagePicker>(); }

ImagePicker& ImagePicker::instance() { return QuorvinApp::current().get<ImagePicker>(); }

void ImagePicker::pickImage(QWidget* parent, std::function<void(std::optional<PickedImage>)> done) {
    // The system's file-open dialog, opened without a nested event loop.
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)"));
    dialog->setDirectory(startFolder());
    QPointer<QWidget> alive(parent);
    auto answered = std::make_shared<bool>(false);
    auto answer = [alive, answered, done = std::move(done)](std::optional<PickedImage> file) {
        if (*answered) return;
        *answered = true;
        if (alive && done) done(std::move(file));
    };
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& path) {
        answer(PickedImage{QFileInfo(path).fileName(), path});
    });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [answer] { answer(std::nullopt); });
    dialog->open();
}
