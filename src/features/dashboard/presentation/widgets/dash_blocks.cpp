/*
 * Supplies the shared building blocks of dashboard cards: an accent gradient, painted surfaces,
 * buttons and small composite widgets. The painted classes draw only their background, leaving the
 * content to child widgets or, in DashAccentBanner, to paintOver(). The free functions assemble
 * widgets and hand ownership to the layout or card they return. Colours that depend on the theme
 * are passed on as theme colours or looked up while painting, not fixed at construction.
 */
#include "features/dashboard/presentation/widgets/dash_blocks.h"

#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/painters.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSizePolicy>
#include <QVBoxLayout>

#include <algorithm>

namespace dash {

// Scales red, green and blue alike and leaves alpha alone: an amount of 0.2 turns 200, 100, 50
// into 160, 80, 40. The clamp makes a negative amount change nothing and an amount above 1 give
// black.
QColor darkened(const QColor& color, double amount) {
    const double k = std::clamp(1.0 - amount, 0.0, 1.0);
    return QColor::fromRgbF(float(color.redF() * k), float(color.greenF() * k), float(color.blueF() * k),
                            color.alphaF());
}

QLinearGradient accentGradient(const QRectF& rect, const QColor& color, double amount) {
    return ui::linearGradient(rect, color, darkened(color, amount), ui::topLeft, ui::bottomRight);
}

}  // namespace dash

DashAccentBanner::DashAccentBanner(const QColor& accent, double amount, QWidget* parent)
    : QWidget(parent), accent_(accent), amount_(amount) {}

void DashAccentBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    // Rounded at the top only, as the card is; square where the body starts.
    const double radius = DashCardDecoration{}.radius;
    // The path reaches one radius below the widget, so its lower rounded corners fall outside.
    // With a height of 100 and a radius of 16 it ends at 116, and the visible lower edge stays
    // square.
    p.setClipPath(ui::roundedPath(r.adjusted(0, 0, 0, radius), radius));
    p.fillRect(r, dash::accentGradient(r, accent_, amount_));
    // Runs last, on top of the gradient, with the same painter and its clip still set, so drawings
    // can't spill over the rounded corners.
    paintOver(p, r);
}

DashOutlinedTile::DashOutlinedTile(QWidget* parent) : QWidget(parent) { dash::followTheme(this); }

void DashOutlinedTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres a thin outline on the edge pixels instead of letting it
    // straddle the widget's border.
    dash::paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, Qt::NoBrush,
                   dash::withAlpha(dash::divider(currentTheme()), 0.8));
}

DashCard* dashBannerCard(QWidget* banner, const QString& title, const QString& line, QLayout* buttons) {
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The banner has the only stretch in this column, so extra card height goes to it and not to
    // the text below.
    col->addWidget(banner, 1);
    auto* below = new QVBoxLayout;
    below->setContentsMargins(16, 14, 16, 16);
    below->setSpacing(0);
    below->addWidget(dashLabel(title, dash::text(dash::type::lead, 800), ui::Label::Overflow::Ellipsis));
    below->addSpacing(4);
    below->addWidget(dashLabel(line, dash::text(dash::type::meta, 500, dash::mutedColor()), ui::Label::Overflow::Ellipsis));
    below->addStretch(1);
    // Together with the stretch above, this keeps the buttons at least 12 below the line of text.
    below->addSpacing(12);
    below->addLayout(buttons);
    col->addLayout(below);
    // Zero margins let the banner touch the card's edges; the text block brings its own.
    return new DashCard(body, QMargins(0, 0, 0, 0));
}

DashCardButton::DashCardButton(const QString& icon, const QString& label, bool filled, Look look, QWidget* parent)
    : Tappable(parent), filled_(filled), radius_(look.radius) {
    setCornerRadius(radius_);
    if (!filled_) setFeedbackColor(palette::accent);
    // Ignored makes the layout alone decide the width, so a long label is shortened instead of
    // widening the card.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // White suits the gradient fill of paintContent(); the outlined form has no fill and needs the
    // accent text colour. Both choices hang on filled_ and must change together.
    const ui::ThemeColor ink = filled_ ? ui::ThemeColor(Qt::white) : dash::accentTextColor();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(look.padding);
    row->setSpacing(look.iconSize >= 18 ? 8 : 6);
    // Equal stretches at both ends hold icon and label in the middle.
    row->addStretch(1);
    row->addWidget(new ui::Icon(icon, look.iconSize, ink, this));
    row->addWidget(dashLabel(label, dash::text(look.fontSize, 700, ink), ui::Label::Overflow::Ellipsis, this));
    row->addStretch(1);
}

// Draws the surface only. Icon and label are child widgets, which Qt paints after their parent.
void DashCardButton::paintContent(QPainter& p) {
    const QRectF r = rect();
    if (filled_)
        ui::paintRoundedRect(p, r, radius_, ui::brandGradient(r));
    else
        ui::paintRoundedRect(p, r.adjusted(0.5, 0.5, -0.5, -0.5), radius_, Qt::transparent, palette::accent, 1.2);
}

QWidget* miniStatRow(QList<MiniStatCard*> cards, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // The same stretch for each card divides the width evenly, whatever their hints; an empty list
    // gives an empty row.
    for (MiniStatCard* card : cards) row->addWidget(card, 1);
    return w;
}

DashBreakpointRow::DashBreakpointRow(QList<QWidget*> panels, int wideFrom, QList<int> flex, int rowGap,
                                     int columnGap, RowHeights heights, QWidget* parent)
    : QWidget(parent) {
    layout_ = new DashBreakpointLayout(wideFrom, std::move(flex), rowGap, columnGap, heights, this);
    // Null panels are skipped and take no cell, so later ones move up a place, while flex is
    // handed over as given.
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
    title_ = dashLabel(title, dash::text(dash::type::emphasis, 700, dash::mutedColor()), ui::Label::Overflow::Wrap, this);
    // The label spans the full width so that its text can wrap, hence the text itself is centred
    // and not the widget, as with the icon.
    title_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    col->addWidget(title_);
    col->addSpacing(4);
    message_ = dashLabel(message, dash::text(dash::type::note, 400, dash::mutedColor()), ui::Label::Overflow::Wrap, this);
    message_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    col->addWidget(message_);
}

// Changes the existing labels in place; the icon stays as constructed.
void DashMutedEmptyState::setTexts(const QString& title, const QString& message) {
    title_->setText(title);
    message_->setText(message);
}

// Read back from the label, as no second copy of the text is kept here.
QString DashMutedEmptyState::title() const { return title_->text(); }
QString DashMutedEmptyState::message() const { return message_->text(); }
