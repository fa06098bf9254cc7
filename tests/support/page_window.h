#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// A window whose whole area is one page, as the shell's content area gives
// it: the page gets exactly the window's size.
namespace quorvin::test {

class PageWindow {
public:
    PageWindow(QWidget* page, int width, int height = 900);

    QWidget* page() const { return page_; }
    QWidget& window() { return window_; }
    // A new window width (the height stays), laid out at once.
    void resizeTo(int width);
    // Where `w` lies in the page's coordinates.
    QRect inPage(const QWidget* w) const;

private:
    QWidget window_;
    QWidget* page_;
};

// The screen the application's route table builds for a shell route (null
// for a path it does not know).
QWidget* buildShellRoute(const QString& path);

}  // namespace quorvin::test
