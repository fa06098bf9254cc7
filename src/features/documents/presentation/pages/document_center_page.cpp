/*
 * Builds the document centre from two constant tables and runs the text-recognition dialog. A tap
 * on a tool tile hands the tool's label to onTool, which shows a snack bar or opens an OcrDialog
 * titled with that label. The dialog keeps its state in one small struct: pickAndRun marks it
 * busy, recognise passes the picture's path to MediaService, finish stores a text or an error, and
 * apply brings the widgets in line with the struct. State is changed first and apply called after
 * it.
 */
#include "features/documents/presentation/pages/document_center_page.h"

#include "core/services/media_service.h"
#include "core/ui/icons.h"
#include "core/ui/ui_helpers.h"
#include "features/dashboard/presentation/widgets/dash_tools.h"
#include "features/documents/presentation/widgets/image_picker.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

using ui::Label;
using ui::ThemeColor;

namespace {

// `label` is the tile's caption and also the key that recognisesText compares, so a label renamed
// here must be renamed there too, or its tool falls back to the snack bar.
struct Tool {
    const char* label;
    const char* icon;
    QColor color;
};

const Tool kTools[] = {
    {"Document Scanner", "document_scanner", dash::accent}, {"OCR", "center_focus_strong", dash::teal},
    {"PDF Converter", "picture_as_pdf", dash::red},         {"Word Converter", "description", dash::blue},
    {"PPT Converter", "slideshow", dash::amber},            {"Image Converter", "image", dash::violet},
    {"Text Extractor", "subject", dash::accent},            {"Handwriting Recognition", "gesture", dash::blue},
    {"Digital Signatures", "draw", dash::green},
};

// Size and date are finished display text, so they can't be sorted or added up as they stand.
struct File {
    const char* name;
    const char* kind;
    const char* size;
    const char* date;
    QColor color;
};

const File kFiles[] = {
    {"Term 3 Report Cards.pdf", "PDF", "2.4 MB", "Jun 24", dash::red},
    {"Photosynthesis Notes.docx", "DOCX", "480 KB", "Jun 22", dash::accent},
    {"Class Attendance.xlsx", "XLSX", "120 KB", "Jun 20", dash::green},
    {"Science Diagram.png", "PNG", "1.1 MB", "Jun 18", dash::blue},
    {"Lesson Plan Template.pdf", "PDF", "320 KB", "Jun 15", dash::red},
    {"Parent Letter.docx", "DOCX", "210 KB", "Jun 12", dash::accent},
};

// Replaces the server's own message when the reply has status 502.
const QString kOcrNotSetUp =
    QStringLiteral("OCR isn\u2019t set up yet \u2014 add a Google Cloud Vision key in Admin \u2192 Integrations.");
// For failures that carry no ApiException and so no message to pass on.
const QString kCouldNotRead = QStringLiteral("Could not read the image.");

// One recent file: the tinted file icon, name and details, and two
// decorative icons.
QWidget* fileRow(const File& f) {
    // No side margins: the card around the rows brings them, 20 left and 16 right.
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 12, 0, 12);
    h->setSpacing(14);
    h->addWidget(new DashIconTile(QStringLiteral("insert_drive_file_rounded"), 42, 12, 22, f.color, 0.12, row));
    // Gives one line such as "PDF · 2.4 MB · Jun 24".
    const QString details = QString::fromUtf8(f.kind) + QStringLiteral(" \u00B7 ") + QString::fromUtf8(f.size) +
                            QStringLiteral(" \u00B7 ") + QString::fromUtf8(f.date);
    // The stretch of 1 gives the texts the width the icons leave; both lines end in an ellipsis
    // when that is too little.
    h->addWidget(dashColumn({dashLabel(QString::fromUtf8(f.name), dash::text(dash::type::label, 700), Label::Overflow::Ellipsis),
                             dashLabel(details, dash::text(dash::type::meta, 400, dash::mutedColor()), Label::Overflow::Ellipsis)},
                            3, row),
                 1);
    h->addWidget(new ui::Icon(QStringLiteral("download_rounded"), 20, dash::mutedColor(), row));
    h->addWidget(new ui::Icon(QStringLiteral("more_vert_rounded"), 20, dash::mutedColor(), row));
    return row;
}

// The text-recognition dialog: pick a picture, send it, show its text.
class OcrDialog final : public DashToolDialog {
public:
    explicit OcrDialog(const QString& title)
        : DashToolDialog(new DashIconTile(QStringLiteral("center_focus_strong"), 40, 12, 22, dash::teal, 0.14), title) {
        body()->addWidget(dashLabel(QStringLiteral("Pick an image and we\u2019ll extract its text."),
                                    dash::text(dash::type::body, 400, dash::mutedColor()), Label::Overflow::Wrap, this));
        // The busy area, the error box and the result take turns below the intro; apply() shows at
        // most one of them.
        busyArea_ = dashBusyArea(140, QStringLiteral("Extracting text\u2026"), this);
        body()->addWidget(busyArea_);
        error_ = new DashErrorBox(QString(), this);
        body()->addWidget(error_);
        result_ = new QWidget(this);
        auto* rv = new QVBoxLayout(result_);
        rv->setContentsMargins(0, 0, 0, 0);
        rv->setSpacing(8);
        fileName_ = dashLabel(QString(), dash::text(dash::type::secondary, 500, dash::mutedColor()), Label::Overflow::Ellipsis, result_);
        rv->addWidget(fileName_);
        text_ = new DashTextBox(13.5, 1.5, 12, 260, result_);
        rv->addWidget(text_);
        body()->addWidget(result_);
        // Made without a label, since the apply() below sets it from the state.
        button_ = new DashWideButton(QString(), [this] { pickAndRun(); }, this);
        body()->addWidget(button_);
        // Must come after the widgets are made, as it uses them through their pointers. With the
        // empty state it hides the three areas and labels the button "Choose image".
        apply();
    }

    QWidget* mainButton() const { return button_; }

private:
    void pickAndRun() {
        // A tap during a run is dropped, as two runs would write to the same state.
        if (s_.busy) return;
        ImagePicker::instance().pickImage(this, [this](std::optional<PickedImage> file) {
            // Busy is checked again because the picker may answer much later. After a cancel the
            // text or error shown before stays.
            if (!file || s_.busy) return;
            s_.busy = true;
            s_.error.reset();
            s_.text.reset();
            s_.fileName = file->name;
            apply();
            // Read once the busy state is on screen.
            const QString path = file->path;
            // With `this` as its context the timer does not fire once the dialog is destroyed.
            QTimer::singleShot(0, this, [this, path] { recognise(path); });
        });
    }

    // Read, encoded and sent off the UI thread; a closed dialog hears nothing.
    void recognise(const QString& path) {
        // Each of the three outcomes ends in finish(), without which the button would stay held: a
        // text, a server error with its message, or a failure without one.
        MediaService().ocrFile(path, this, [this](Result<QString> r) {
            if (r.ok()) finish(r.value().isEmpty() ? QStringLiteral("(No text detected)") : r.value(), std::nullopt);
            else if (const ApiException* e = r.apiError()) finish(std::nullopt, e->statusCode == 502 ? kOcrNotSetUp : e->message);
            else finish(std::nullopt, kCouldNotRead);
        });
    }

    // Callers pass one value and leave the other empty. Busy is cleared before apply(), which
    // hides both text and error while it is set.
    void finish(std::optional<QString> text, std::optional<QString> error) {
        s_.text = std::move(text);
        s_.error = std::move(error);
        s_.busy = false;
        apply();
    }

    void apply() {
        busyArea_->setVisible(s_.busy);
        error_->setVisible(!s_.busy && s_.error.has_value());
        // A cleared error leaves the old words in the box, which is hidden by then.
        if (s_.error) error_->setText(*s_.error);
        result_->setVisible(!s_.busy && !s_.error && s_.text.has_value());
        // The name sits inside result_, so it is seen only together with a text, not during a run
        // or beside an error.
        fileName_->setVisible(s_.fileName.has_value());
        fileName_->setText(s_.fileName.value_or(QString()));
        if (s_.text && text_->text() != *s_.text) text_->setText(*s_.text);
        // Text is cleared when a run starts, so the button reads "Choose image" during the run and
        // after an error, and "Pick another image" after a success.
        button_->setLabel(s_.text ? QStringLiteral("Pick another image") : QStringLiteral("Choose image"));
        button_->setHeld(s_.busy);
    }

    // After a run either text or error is set. The file name stays until the next pick replaces
    // it.
    struct State {
        bool busy = false;
        std::optional<QString> text, error, fileName;
    } s_;
    QWidget* busyArea_;
    DashErrorBox* error_;
    QWidget* result_;
    Label* fileName_;
    DashTextBox* text_;
    DashWideButton* button_;
};

// Each tile's closure holds its own copies of onTool and the label, so both outlive this call.
QWidget* toolGrid(std::function<void(const QString&)> onTool) {
    QList<QWidget*> tiles;
    for (const Tool& t : kTools) {
        const QString label = QString::fromUtf8(t.label);
        tiles << new DashToolTile({label, QString::fromLatin1(t.icon), t.color, DashToolTile::Square::tinted, 12, 2},
                                  [onTool, label] { onTool(label); });
    }
    return new DashAutoGrid(tiles, 200, 1.5);
}

QWidget* fileCard() {
    QList<QWidget*> rows;
    for (const File& f : kFiles) {
        // A divider goes before each row but the first: six files give six rows and five dividers.
        if (!rows.isEmpty()) rows << new DashDivider(0.6);
        rows << fileRow(f);
    }
    // The 8 pixels at top and bottom add to the 12 inside a row, so the first row's content starts
    // 20 below the card's edge.
    return new DashCard(dashColumn(rows), QMargins(20, 8, 16, 8));
}

}  // namespace

// The match is exact and case-sensitive: "OCR" is found, "ocr" is not. The list is built at the
// first call and kept.
bool DocumentCenterPage::recognisesText(const QString& tool) {
    static const QStringList tools = {QStringLiteral("OCR"), QStringLiteral("Text Extractor"),
                                      QStringLiteral("Handwriting Recognition"), QStringLiteral("Document Scanner")};
    return tools.contains(tool);
}

DocumentCenterPage::DocumentCenterPage(QWidget* parent)
    : DashScaffold({}, new DashActionButton(QStringLiteral("upload_rounded"), QStringLiteral("Upload")), parent) {
    QVBoxLayout* col = column();
    // The stretch's own index is the place to insert at. If the column holds just the stretch,
    // `at` starts at 0, the five widgets take 0 to 4 and the stretch moves to 5.
    int at = col->count() - 1;  // before the closing stretch
    // The cast gives the braced list a single element type, which a range-for needs.
    for (QWidget* w : {toolGrid([this](const QString& label) { onTool(label); }), dashGap(28),
                       static_cast<QWidget*>(new DashSectionHeader(QStringLiteral("Recent Files"), QStringLiteral("View all"))),
                       dashGap(12), fileCard()})
        col->insertWidget(at++, w);
}

void DocumentCenterPage::onTool(const QString& label) {
    if (!recognisesText(label)) {
        showSnack(this, label + QStringLiteral(" is coming soon"));
        return;
    }
    auto* dialog = new OcrDialog(label);
    DashToolDialog::open(this, dialog);
    // Comes after open(), so that keyboard use starts at the picker button.
    dialog->mainButton()->setFocus(Qt::OtherFocusReason);
}
