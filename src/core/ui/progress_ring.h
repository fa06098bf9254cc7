#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace ui {

// A small circular progress indicator that turns while shown: an arc that
// grows and shrinks as the whole turns. Screen readers see a progress
// indicator named "Loading".
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    ProgressRing(double size, double strokeWidth, const QColor& color, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    double ringSize() const { return size_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    double size_, stroke_;
    QColor color_;
    QVariantAnimation* turn_;
};

}  // namespace ui
