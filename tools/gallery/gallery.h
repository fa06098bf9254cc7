#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

// The gallery's registration list. A kit shows a widget with one line in its
// own file of tools/gallery:
//
//   QUORVIN_GALLERY("auth/gradient_button", 360, [] { return new AuthGradientButton(...); });
//
// The widget is laid out at `width` (0: its size hint) on the theme's scaffold
// background and rendered once per theme and text scale. A widget that must
// be shown before it looks right (an opened dialog, a focused control) takes
// a second function that runs once its window is on screen.
namespace gallery {

struct Entry {
    QString name;  // file name stem; "/" becomes "_"
    int width = 0;
    std::function<QWidget*()> make;
    std::function<void(QWidget*)> shown;  // optional
    int height = 0;  // 0: the height the width gives
};

bool add(QString name, int width, std::function<QWidget*()> make, std::function<void(QWidget*)> shown = {},
         int height = 0);
const std::vector<Entry>& entries();

}  // namespace gallery

#define QUORVIN_GALLERY_JOIN2(a, b) a##b
#define QUORVIN_GALLERY_JOIN(a, b) QUORVIN_GALLERY_JOIN2(a, b)
#define QUORVIN_GALLERY(...) \
    static const bool QUORVIN_GALLERY_JOIN(galleryEntry_, __COUNTER__) = ::gallery::add(__VA_ARGS__)
