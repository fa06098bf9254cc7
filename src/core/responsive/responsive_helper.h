#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

// The three forms of the shell, by the width of the window.
enum class DeviceType { mobile, tablet, desktop };

// "DeviceType.mobile", "DeviceType.tablet", "DeviceType.desktop".
QString deviceTypeText(DeviceType type);

// The window-size breakpoints of the shell: mobile below 600 logical pixels of
// width, tablet below 1200, desktop from 1200 on. Screens break on widths of
// their own, through WidthWatcher.
class ResponsiveHelper {
public:
    static constexpr double mobileBelow = 600;
    static constexpr double tabletBelow = 1200;

    // A width that is not a number counts as desktop.
    static DeviceType deviceTypeForWidth(double width);
    // The width of the window `widget` is shown in (the widget itself when it
    // is a window).
    static int windowWidth(const QWidget* widget);
    static DeviceType getDeviceType(const QWidget* widget);
    static bool isMobile(const QWidget* widget);
    static bool isTablet(const QWidget* widget);
};

// Whose width a screen lays itself out by.
enum class WidthOf {
    window,  // the window's (as the shell does)
    self,    // the widget's own (the space the page is given)
};

// Tells a screen its width: calls `onChange` with the width once it is known
// and again whenever it changes, synchronously with the resize, so a screen
// re-parents its controls between its wide and narrow layouts in one place:
//
//   new WidthWatcher(this, WidthOf::self, [this](int w) { setWide(w >= 1000); });
//
// Owned by the widget it watches. Follows the widget into another window.
class WidthWatcher : public QObject {
public:
    WidthWatcher(QWidget* widget, WidthOf source, std::function<void(int width)> onChange);

    // The width as last reported (-1 before the first report).
    int width() const { return last_; }
    // The width now, whether reported yet or not.
    int currentWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();
    void check();

    QWidget* widget_;
    WidthOf source_;
    std::function<void(int)> onChange_;
    QPointer<QWidget> window_;
    int last_ = -1;
};
