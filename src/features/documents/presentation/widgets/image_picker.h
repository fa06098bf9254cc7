#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// A picture file the user chose: its name and where it lies.
struct PickedImage {
    QString name;
    QString path;
};

// The platform's picture picker: one image from the user's pictures (never
// a camera). The one seam between the document centre and the file dialog;
// tests provide their own picker that hands over a file at once.
class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    static std::shared_ptr<ImagePicker> createDefault();
    static ImagePicker& instance();  // the scope's

    // Asks for one image over `parent`'s window; `done` gets the chosen file,
    // or nothing when the user cancels or the picker fails. Called back only
    // while `parent` exists.
    // The file dialog opens in the user's pictures folder, or at home when
    // there is none.
    virtual void pickImage(QWidget* parent, std::function<void(std::optional<PickedImage>)> done);
};
