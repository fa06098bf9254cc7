#pragma once

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace quorvin::test {

// Counts the widgets under `root` that are made and shown while it lives
// (a widget is polished once, when it is first shown): a check that a
// change built only what it had to.
class WidgetBirths : public QObject {
public:
    explicit WidgetBirths(QWidget* root) : root_(root) { qApp->installEventFilter(this); }
    ~WidgetBirths() override { qApp->removeEventFilter(this); }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Polish && o->isWidgetType() && root_ && root_->isAncestorOf(static_cast<QWidget*>(o)))
            ++count_;
        return false;
    }

private:
    QPointer<QWidget> root_;
    int count_ = 0;
};

}  // namespace quorvin::test
