/*
 * Sorts a window's width into one of three layout forms and reports width changes of a widget, or
 * of the window around it, to a callback. WidthWatcher listens as an event filter; a show, resize
 * or change of parent leads to check(), which finds the window afresh, measures, and calls back
 * only if the number differs from the last one.
 */
#include "core/responsive/responsive_helper.h"

#include <QEvent>
#include <QWidget>

#include <cmath>

QString deviceTypeText(DeviceType type) {
    switch (type) {
    case DeviceType::mobile: return QStringLiteral("DeviceType.mobile");
    case DeviceType::tablet: return QStringLiteral("DeviceType.tablet");
    case DeviceType::desktop: break;
    }
    return QStringLiteral("DeviceType.desktop");
}

DeviceType ResponsiveHelper::deviceTypeForWidth(double width) {
    if (std::isnan(width)) return DeviceType::desktop;
    if (width < mobileBelow) return DeviceType::mobile;
    if (width < tabletBelow) return DeviceType::tablet;
    return DeviceType::desktop;
}

int ResponsiveHelper::windowWidth(const QWidget* widget) {
    // Without a widget the width is 0, which getDeviceType() then reads as mobile.
    if (!widget) return 0;
    return widget->window()->width();
}

DeviceType ResponsiveHelper::getDeviceType(const QWidget* widget) {
    return deviceTypeForWidth(windowWidth(widget));
}

bool ResponsiveHelper::isMobile(const QWidget* widget) { return getDeviceType(widget) == DeviceType::mobile; }

bool ResponsiveHelper::isTablet(const QWidget* widget) { return getDeviceType(widget) == DeviceType::tablet; }

WidthWatcher::WidthWatcher(QWidget* widget, WidthOf source, std::function<void(int)> onChange)
    : QObject(widget), widget_(widget), source_(source), onChange_(std::move(onChange)) {
    widget_->installEventFilter(this);
    attach();
    // last_ starts at -1, so this reports at once: the callback runs inside the constructor,
    // before the caller has stored its pointer to the watcher.
    check();
}

int WidthWatcher::currentWidth() const {
    return source_ == WidthOf::self ? widget_->width() : ResponsiveHelper::windowWidth(widget_);
}

void WidthWatcher::attach() {
    if (source_ != WidthOf::window) return;
    QWidget* w = widget_->window();
    if (w == window_) return;
    if (window_) window_->removeEventFilter(this);
    window_ = w;
    if (window_ && window_ != widget_) window_->installEventFilter(this);
}

void WidthWatcher::check() {
    // An ancestor may have moved into another window since.
    attach();
    const int w = currentWidth();
    if (w == last_) return;
    // Stored before the callback, so that a check set off from inside it finds the width already
    // known and does not report it twice.
    last_ = w;
    if (onChange_) onChange_(w);
}

bool WidthWatcher::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Resize:
    case QEvent::Show:
        check();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
