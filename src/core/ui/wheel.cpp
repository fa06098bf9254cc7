#include "core/ui/wheel.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace ui {

namespace {

class UnfocusedWheelFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Wheel) return false;
        auto* box = static_cast<QComboBox*>(watched);
        if (box->hasFocus()) return false;
        // Unaccepted, the event travels on to the parents (the page's scroll area).
        e->ignore();
        return true;
    }
};

}  // namespace

void wheelOnlyWhenFocused(QComboBox* box) {
    // Qt's default WheelFocus would hand the focus over before the filter sees the notch.
    box->setFocusPolicy(Qt::StrongFocus);
    box->installEventFilter(new UnfocusedWheelFilter(box));
}

bool scrollSideways(QAbstractScrollArea* row, QWheelEvent* e) {
    const int dx = e->angleDelta().x();
    QScrollBar* bar = row->horizontalScrollBar();
    if (dx == 0 || bar->maximum() <= 0) {
        e->ignore();
        return true;
    }
    bar->setValue(bar->value() - dx / 2);
    e->accept();
    return true;
}

}  // namespace ui
