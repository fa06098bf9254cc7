#include "features/dashboard/presentation/widgets/dash_blocks.h"

#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QHBoxLayout>
#include <QSizePolicy>
#include <QVBoxLayout>

#include <algorithm>

namespace dash {

QColor darkened(const QColor& color, double amount) {
    const double k = std::clamp(1.0 - amount, 0.0, 1.0);
    return QColor::fromRgbF(float(color.redF() * k), float(color.greenF() * k), float(color.blueF() * k),
                            color.alphaF());
}

QLinearGradient accentGradient(const QRectF& rect, const QColor& color, double amount) {
    return ui::linearGradient(rect, color, darkened(color, amount), ui::topLeft, ui::bottomRight);
}

}  // namespace dash

QWidget* miniStatRow(QList<MiniStatCard*> cards, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    for (MiniStatCard* card : cards) row->addWidget(card, 1);
    return w;
}

DashBreakpointRow::DashBreakpointRow(QList<QWidget*> panels, int wideFrom, QList<int> flex, int rowGap,
                                     int columnGap, RowHeights heights, QWidget* parent)
    : QWidget(parent) {
    layout_ = new DashBreakpointLayout(wideFrom, std::move(flex), rowGap, columnGap, heights, this);
    for (QWidget* panel : panels)
        if (panel) layout_->addWidget(panel);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

DashMutedEmptyState::DashMutedEmptyState(const QString& icon, const QString& title, const QString& message,
                                         int padding, QWidget* parent)
    : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, padding, 0, padding);
    col->setSpacing(0);
    col->addWidget(new ui::Icon(icon, 44, dash::mutedColor(), this), 0, Qt::AlignHCenter);
    col->addSpacing(12);
    title_ = dashLabel(title, dash::text(14.5, 700, dash::mutedColor()), ui::Label::Overflow::Wrap, this);
    title_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    col->addWidget(title_);
    col->addSpacing(4);
    message_ = dashLabel(message, dash::text(13, 400, dash::mutedColor()), ui::Label::Overflow::Wrap, this);
    message_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    col->addWidget(message_);
}

void DashMutedEmptyState::setTexts(const QString& title, const QString& message) {
    title_->setText(title);
    message_->setText(message);
}

QString DashMutedEmptyState::title() const { return title_->text(); }
QString DashMutedEmptyState::message() const { return message_->text(); }
