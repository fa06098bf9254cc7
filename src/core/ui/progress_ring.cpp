/*
 * Draws a rotating arc whose phase comes from a looping 0-to-1 animation. Showing the widget
 * starts the loop and hiding it stops it, so a hidden ring costs no repaints; each new value only
 * asks for an update, and paintEvent works out the arc from the animation's current value.
 */
#include "core/ui/progress_ring.h"

#include "core/ui/accessible.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace ui {

ProgressRing::ProgressRing(double size, double strokeWidth, const QColor& color, QWidget* parent)
    : QWidget(parent), size_(size), stroke_(strokeWidth), color_(color), turn_(new QVariantAnimation(this)) {
    // Rounded up so a fractional size is not cropped: 18.5 gives a 19 pixel widget.
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleRole(this, QAccessible::ProgressBar);
    setAccessibleName(QStringLiteral("Loading"));
    turn_->setStartValue(0.0);
    turn_->setEndValue(1.0);
    turn_->setDuration(1333);
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize ProgressRing::sizeHint() const { return {int(std::ceil(size_)), int(std::ceil(size_))}; }

void ProgressRing::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ProgressRing::showEvent(QShowEvent*) { turn_->start(); }
void ProgressRing::hideEvent(QHideEvent*) { turn_->stop(); }

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = turn_->currentValue().toDouble();
    // The arc grows and shrinks while the whole turns, as toolkit spinners do.
    const double sweep = 30 + 240 * std::abs(std::sin(M_PI * t));
    const double start = 360 * t * 2 + 120 * t;
    QPen pen(color_, stroke_, Qt::SolidLine, Qt::SquareCap);
    p.setPen(pen);
    // The pen straddles its path, so the path is inset by half the stroke: size 20 with stroke 2
    // runs from 1 to 19.
    const QRectF r = QRectF(0, 0, size_, size_).adjusted(stroke_ / 2, stroke_ / 2, -stroke_ / 2, -stroke_ / 2);
    // drawArc takes sixteenths of a degree, counter-clockwise when positive, so both angles are
    // negated to turn clockwise. At t = 0.5 the sweep is 270 degrees, passed as -4320.
    p.drawArc(r, int(-start * 16), int(-sweep * 16));
}

}  // namespace ui
