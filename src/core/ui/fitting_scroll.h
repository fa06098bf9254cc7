#pragma once

#include <QScrollArea>

namespace ui {

// A frameless vertical scroll view whose height follows its content's at
// its width, so a sheet or dialog is as tall as it needs and scrolls only
// when the window is too short for it. A change of the content's height
// reaches the frame holding it. Neither the view nor the content fills its
// background: the sheet or dialog shows through.
class FittingScroll : public QScrollArea {
    Q_OBJECT
public:
    // `minimumHeight`: the least it shrinks to (its content's height when less).
    explicit FittingScroll(QWidget* content, int minimumHeight = 0, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int minimumHeight_;
};

}  // namespace ui
