#pragma once

#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

namespace quorvin::test {

// Counts the paints of the widgets it is installed on, and calls `onPaint`,
// when given, at each one (before the widget paints).
class PaintCounter : public QObject {
public:
    explicit PaintCounter(std::function<void()> onPaint = {}) : onPaint_(std::move(onPaint)) {}
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Paint) return false;
        ++paints;
        if (onPaint_) onPaint_();
        return false;
    }

private:
    std::function<void()> onPaint_;
};

}  // namespace quorvin::test
