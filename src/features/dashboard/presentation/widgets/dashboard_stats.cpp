/*
 * Builds and paints the dashboard's widgets, from the small pill and progress bar up to the cards,
 * charts and rows that combine them. Constructors put labels and icons into layouts as children,
 * while the paint methods draw the backgrounds and figures behind them. Both charts first turn
 * their numbers into pixel points, then join these with the shared curveThrough and fill the area
 * below the line. The performance chart also keeps one hovered day, which the mouse events set and
 * painting reads. The schedule row and the quick action tile arrange parts of themselves by hand
 * on resize, and taps run the callbacks handed in.
 */
#include "features/dashboard/presentation/widgets/dashboard_stats.h"

#include "core/theme/theme_controller.h"
#include "core/ui/accessible.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/palette.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using ui::Label;
using ui::ThemeColor;

// ---- pill and bar ----

DashPill::DashPill(const QString& label, const ui::ThemeTextStyle& style, const QColor& color, double alpha,
                   double radius, const QMargins& padding, QWidget* parent)
    : QWidget(parent), color_(color), alpha_(alpha), radius_(radius) {
    // Maximum makes the size hint the upper limit: a pill is not stretched by its layout, but it
    // can be squeezed, and then the label ends in an ellipsis.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding);
    // The letters' colour is worked out from the same colour and alpha that paintEvent fills with,
    // so a change to one has to be made to the other.
    label_ = dashLabel(label, style.withColor(dash::readableColor(color, alpha)), Label::Overflow::Ellipsis, this);
    row->addWidget(label_);
    dash::followTheme(this);
}

QString DashPill::label() const { return label_->text(); }

void DashPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The radius stops at half the height, which gives fully round ends: a radius of 20 on a pill
    // 24 high is drawn as 12.
    ui::paintRoundedRect(p, rect(), std::min(radius_, height() / 2.0), dash::withAlpha(color_, alpha_));
}

// The finite test comes first because clamp would hand a NaN straight through to the fill width.
// 1.4 becomes 1 and -0.2 becomes 0, while NaN and both infinities become 0, an empty bar.
DashProgressBar::DashProgressBar(double value, const QColor& color, int height, double radius, double trackAlpha,
                                 QWidget* parent)
    : QWidget(parent), value_(std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0), color_(color),
      radius_(radius), trackAlpha_(trackAlpha) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The bar reacts to nothing itself, so mouse events go to whatever lies beneath it and a
    // tappable parent stays tappable over its whole area.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::setAccessibleRole(this, QAccessible::ProgressBar);
    // Screen readers get the clamped value, the same one the bar draws.
    setAccessibleName(dash::percentText(value_));
}

// The width is only a starting wish, since the bar expands to its place; the height is the one
// fixed in the constructor.
QSize DashProgressBar::sizeHint() const { return {100, height()}; }

void DashProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF r = rect();
    const double radius = std::min(radius_, r.height() / 2);
    ui::paintRoundedRect(p, r, radius, dash::withAlpha(color_, trackAlpha_));
    // At zero only the track is drawn. Above it the fill is clipped to the track's rounded shape:
    // 1 % of a 200-pixel bar is 2 pixels wide, too narrow for its own corners to follow the
    // track's end, and without the clip it could stick out there.
    if (value_ > 0) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(ui::roundedPath(r, radius));
        ui::paintRoundedRect(p, QRectF(r.left(), r.top(), r.width() * value_, r.height()), radius, color_);
        p.restore();
    }
}

// ---- sparkline ----

namespace {

// The share of half the distance between a point's two neighbours that becomes its handle length.
// At 0 the handles vanish and the curve turns into straight lines.
constexpr double kSmoothness = 0.35;

// Joins the points with cubic segments. For (0,0), (10,10), (20,0) the middle point's handle is
// (20,0) / 2 × 0.35 = (3.5,0), so the first segment arrives through (6.5,10) and the second leaves
// through (13.5,10). No points give an empty path, and a single point gives a path that only has a
// start.
QPainterPath curveThrough(const std::vector<QPointF>& pts) {
    QPainterPath path;
    if (pts.empty()) return path;
    path.moveTo(pts.front());
    // Each segment's handles follow its neighbours, so the line passes every
    // point smoothly.
    QPointF carry(0, 0);
    const size_t n = pts.size();
    for (size_t i = 1; i < n; ++i) {
        const QPointF& prev = pts[i - 1];
        const QPointF& cur = pts[i];
        // The last point has no successor and stands in for its own, so its handle follows the
        // last segment alone.
        const QPointF& next = pts[std::min(i + 1, n - 1)];
        // This must read carry before the next line replaces it: it still holds the handle of the
        // previous point. Using one handle on both sides of a point is what keeps the curve free
        // of a kink there.
        const QPointF c1 = prev + carry;
        carry = (next - prev) / 2 * kSmoothness;
        const QPointF c2 = cur - carry;
        path.cubicTo(c1, c2, cur);
    }
    return path;
}

}  // namespace

// shown_ is what gets painted and target_ is where it is heading; they start out equal. The copy
// has to happen before the move, and as members are initialised in the order of their declaration,
// shown_ must be declared ahead of target_.
Sparkline::Sparkline(std::vector<double> points, const QColor& color, QWidget* parent)
    : QWidget(parent), shown_(points), target_(std::move(points)), color_(color) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    anim_ = new QVariantAnimation(this);
    anim_->setDuration(150);
    anim_->setEasingCurve(QEasingCurve::Linear);
    // The animation runs over a plain fraction from 0 to 1, and the slot blends every point by it:
    // from 10 to 20, a fraction of 0.5 shows 15.
    anim_->setStartValue(0.0);
    anim_->setEndValue(1.0);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        // Indexing from_ and target_ by the size of shown_ needs all three to be equally long.
        // setPoints ensures this by starting the animation only when the counts match.
        for (size_t i = 0; i < shown_.size(); ++i) shown_[i] = from_[i] + (target_[i] - from_[i]) * t;
        update();
    });
}

// Moves the line to new values, blending when the count is unchanged and the widget is visible,
// and jumping otherwise. A call during a running blend stops it where it is, and the values shown
// at that moment become the new starting point, so the line does not leap.
void Sparkline::setPoints(std::vector<double> points) {
    anim_->stop();
    // Decided before points is moved into target_, since its size can't be relied on afterwards.
    const bool animate = points.size() == shown_.size() && !points.empty() && isVisible();
    from_ = shown_;
    target_ = std::move(points);
    if (animate) {
        anim_->start();
    } else {
        shown_ = target_;
        update();
    }
}

// Spreads the values evenly over the width and scales them to their own range, widened by 1 at
// each end. On 100 × 40, {3, 5, 4} has the range 2 to 6 and gives (0,30), (50,10), (100,20); y is
// turned round because pixels count downwards. The widening keeps the span at 2 or more, so equal
// values don't divide by zero but lie at half height.
std::vector<QPointF> Sparkline::plot(const std::vector<double>& points, const QSizeF& size) {
    std::vector<QPointF> out;
    if (points.empty()) return out;
    std::vector<double> values = points;
    // One value: a flat line at its height.
    if (values.size() == 1) values.push_back(values.front());
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    const double minY = *lo - 1, maxY = *hi + 1;
    const double span = maxY - minY;
    const double last = double(values.size() - 1);
    out.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const double x = size.width() * double(i) / last;
        const double y = size.height() * (1.0 - (values[i] - minY) / span);
        out.emplace_back(x, y);
    }
    return out;
}

QPainterPath Sparkline::curve(const std::vector<QPointF>& plotted) { return curveThrough(plotted); }

void Sparkline::paintEvent(QPaintEvent*) {
    const std::vector<QPointF> pts = plot(shown_, size());
    if (pts.empty() || height() <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath line = curve(pts);
    // The area is the same curve carried down to the bottom edge and back to the start. It is
    // filled before the line is stroked, so the line stays at full strength on top.
    QPainterPath area = line;
    area.lineTo(pts.back().x(), height());
    area.lineTo(pts.front().x(), height());
    area.closeSubpath();
    // The fade runs over the height of the widget, not of the curve, so a peak near the top has a
    // stronger tint beneath it than a low stretch.
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, dash::withAlpha(color_, 0.22));
    fill.setColorAt(1, dash::withAlpha(color_, 0.0));
    p.fillPath(area, fill);
    QPen pen(color_, 2.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.strokePath(line, pen);
}

// ---- statistic card ----

DashTrendChip::DashTrendChip(const QString& icon, const QString& delta, const QColor& color, QWidget* parent)
    : QWidget(parent), color_(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(1);
    row->addWidget(new ui::Icon(icon, 11, dash::readableColor(color, 0.12, 3.0), this), 0, Qt::AlignVCenter);
    label_ = dashLabel(delta, dash::text(dash::type::overline, 800, dash::readableColor(color, 0.12)), Label::Overflow::Clip, this);
    // Without a delta the arrow stands alone: a hidden widget takes no room in the layout.
    label_->setVisible(!delta.isEmpty());
    row->addWidget(label_, 0, Qt::AlignVCenter);
    dash::followTheme(this);
}

void DashTrendChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    ui::paintRoundedRect(p, rect(), 7, dash::withAlpha(color_, 0.12));
}

// The fields are moved into f_ first, so the body reads f_ and not the emptied parameter.
// trendIcon() and trendColor() depend on it too.
DashStatCard::DashStatCard(Fields fields, QWidget* parent) : QWidget(parent), f_(std::move(fields)) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(15, 13, 15, 11);
    col->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setSpacing(9);
    head->addWidget(new DashIconTile(f_.icon, 32, 10, 17, f_.color, 0.12, this), 0, Qt::AlignVCenter);
    // The label may take two lines before it is cut, and it has the row's stretch, so it gets the
    // width left over by the icon tile.
    label_ = dashLabel(f_.label, dash::text(dash::type::secondary, 600, dash::mutedColor()).withHeight(1.15), Label::Overflow::Wrap,
                       this, 2);
    head->addWidget(label_, 1, Qt::AlignVCenter);
    col->addLayout(head);
    col->addSpacing(11);

    auto* figure = new QHBoxLayout;
    figure->setSpacing(7);
    value_ = dashLabel(f_.value, dash::text(dash::type::figure, 800).withLetterSpacing(-0.5).withHeight(1.0),
                       Label::Overflow::ShrinkToFit, this);
    value_->setMinimumScale(0.05);
    figure->addWidget(value_, 0, Qt::AlignVCenter);
    auto* chip = new DashTrendChip(trendIcon(), f_.delta, trendColor(), this);
    chip_ = chip;
    delta_ = chip->label();
    figure->addWidget(chip_, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, which keeps the chip right beside the figure instead of
    // at the far edge of the card.
    figure->addStretch(1);
    col->addLayout(figure);
    col->addSpacing(3);

    caption_ = dashLabel(f_.caption, dash::text(dash::type::caption, 400, dash::mutedColor()), Label::Overflow::Ellipsis, this);
    col->addWidget(caption_);
    col->addSpacing(7);
    spark_ = new Sparkline(f_.spark, f_.color, this);
    // The only item in the column with a stretch: extra card height goes to the sparkline, and the
    // text rows keep theirs.
    col->addWidget(spark_, 1);

    castDashCardShadow(this);
    dash::followTheme(this);
}

// Arrow and colour follow the positive flag alone; the text of the delta is not examined. A delta
// of "-3%" with the flag set is shown in green with an arrow up.
QColor DashStatCard::trendColor() const { return f_.positive ? dash::green : dash::red; }

QString DashStatCard::trendIcon() const {
    return f_.positive ? QStringLiteral("arrow_upward_rounded") : QStringLiteral("arrow_downward_rounded");
}

void DashStatCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    dashCardDecoration().paint(p, rect());
}

// ---- performance chart ----

const std::vector<PerformanceChartView::Series>& PerformanceChartView::series() {
    // Built on the first call and then shared by reference. Each series needs seven values, one
    // for each entry of days(), because the drawing and hover code index 0 to 6; the values are
    // read on a scale from 0 to 100.
    static const std::vector<Series> s = {
        {QStringLiteral("Excellent"), dash::green, {72, 75, 70, 78, 74, 80, 82}},
        {QStringLiteral("Good"), dash::blue, {62, 58, 64, 60, 66, 63, 68}},
        {QStringLiteral("Average"), dash::amber, {40, 44, 38, 42, 45, 41, 46}},
        {QStringLiteral("Needs Improvement"), dash::red, {22, 20, 24, 19, 23, 21, 18}},
    };
    return s;
}

const QStringList& PerformanceChartView::days() {
    static const QStringList d = {QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                                  QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"),
                                  QStringLiteral("Sun")};
    return d;
}

namespace {

// Room kept free around the plot for the axis labels. The bottom band of 28 includes the gap of 8,
// which leaves 20 for the day names.
constexpr double kLeftBand = 30;
constexpr double kBottomBand = 28;
constexpr double kBottomGap = 8;

// Resolved anew on each call, so it follows the current text scale. plotRect() measures with it
// and paintEvent draws with it, which keeps the reserved room in step with the letters.
QFont axisFont() { return dash::text(dash::type::caption).resolve().font(currentTextScale()); }

// The left band: 30, or wider when a large text scale would cut "100".
double leftBand() { return std::max(kLeftBand, std::ceil(QFontMetricsF(axisFont()).horizontalAdvance(QStringLiteral("100"))) + 8); }

}  // namespace

PerformanceChartView::PerformanceChartView(QWidget* parent) : QWidget(parent) {
    setFixedHeight(220);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without tracking, Qt sends move events only while a button is pressed, and plain hovering
    // would show no tooltip.
    setMouseTracking(true);
    ui::setAccessibleRole(this, QAccessible::Chart);
    setAccessibleName(QStringLiteral("Student Performance Overview"));
    // The numbers exist only as painted shapes, so they are spelled out for screen readers:
    // "Excellent: Mon 72, Tue 75, ...; Good: Mon 62, ...".
    QStringList summary;
    for (const Series& s : series()) {
        QStringList values;
        for (size_t i = 0; i < s.values.size(); ++i)
            values << days().at(int(i)) + QLatin1Char(' ') + QString::number(s.values[i]);
        summary << s.name + QStringLiteral(": ") + values.join(QStringLiteral(", "));
    }
    setAccessibleDescription(summary.join(QStringLiteral("; ")));
    dash::followTheme(this);
}

// The area between the axis bands, which drawing and hovering share. With a band of 30 and a text
// height of 15, a widget of 334 × 220 gives a plot starting at (30, 8) and measuring 300 × 184.
// Both sides stay at 1 or more, so hoverAt can divide by the width even in a very narrow widget.
QRectF PerformanceChartView::plotRect() const {
    // Half a label's height above the top line, so "100" is not cut.
    const double top = std::ceil(QFontMetricsF(axisFont()).height() / 2);
    const double band = leftBand();
    return QRectF(band, top, std::max(1.0, width() - band - 4), std::max(1.0, height() - kBottomBand - top));
}

// Monday lies on the left edge and Sunday on the right, hence six steps for seven days. In a plot
// from (30, 8) of 300 × 184, day 3 is at x = 180 and a value of 75 at y = 192 - 138 = 54. An index
// out of range makes at() throw.
QPointF PerformanceChartView::pointAt(int s, int day) const {
    const QRectF r = plotRect();
    const double v = series().at(size_t(s)).values.at(size_t(day));
    return {r.left() + r.width() * day / 6.0, r.bottom() - r.height() * v / 100.0};
}

// The day comes first and then one line per series in series() order. paintEvent relies on this
// when it colours line i with series i - 1. With no hovered day the list is empty.
QStringList PerformanceChartView::tooltipLines() const {
    if (hovered_ < 0) return {};
    QStringList lines{days().at(hovered_)};
    for (const Series& s : series()) lines << s.name + QStringLiteral(": ") + QString::number(s.values[size_t(hovered_)]);
    return lines;
}

// Picks the day nearest to x. With the plot starting at 30 and 300 wide, x = 100 gives 1.4 and so
// Tuesday, x = 110 gives 1.6 and so Wednesday. Positions over the left labels or past the right
// edge count as the first or last day, and a repaint is asked for only when the day changes.
void PerformanceChartView::hoverAt(double x) {
    const QRectF r = plotRect();
    int day = int(std::lround((x - r.left()) / r.width() * 6.0));
    day = std::clamp(day, 0, 6);
    if (day != hovered_) {
        hovered_ = day;
        update();
    }
}

void PerformanceChartView::mouseMoveEvent(QMouseEvent* e) {
    hoverAt(e->position().x());
    QWidget::mouseMoveEvent(e);
}

void PerformanceChartView::leaveEvent(QEvent* e) {
    // -1 stands for no day: tooltipLines() returns nothing and paintEvent leaves out the indicator
    // and the tooltip.
    hovered_ = -1;
    update();
    QWidget::leaveEvent(e);
}

void PerformanceChartView::paintEvent(QPaintEvent*) {
    const ThemeData& t = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    const QFont font = axisFont();
    const QFontMetricsF fm(font);
    p.setFont(font);

    // Grid and left labels every 25.
    const QColor gridColor = dash::withAlpha(dash::divider(t), 0.5);
    for (int v = 0; v <= 100; v += 25) {
        const double y = plot.bottom() - plot.height() * v / 100.0;
        p.setPen(QPen(gridColor, 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(dash::muted(t));
        // The box is one line of text high and centred on its grid line, ending 6 pixels short of
        // the plot. At 100 its upper half lies above the plot, in the room plotRect() reserves.
        const QRectF box(0, y - fm.height() / 2, plot.left() - 6, fm.height());
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
    }
    // Day names, 8 below the plot; the outer two kept inside the widget.
    for (int d = 0; d < 7; ++d) {
        const double x = plot.left() + plot.width() * d / 6.0;
        const QString name = days().at(d);
        const double w = fm.horizontalAdvance(name);
        const double left = std::clamp(x - w / 2, 0.0, width() - w);
        p.setPen(dash::muted(t));
        p.drawText(QPointF(left, plot.bottom() + kBottomGap + fm.ascent()), name);
    }

    // Areas first, then lines and dots, in series order.
    std::vector<std::vector<QPointF>> pts(series().size());
    // Worked out once, as the areas, the hover indicators and the lines below all use the same
    // points.
    for (size_t s = 0; s < series().size(); ++s)
        for (int d = 0; d < 7; ++d) pts[s].push_back(pointAt(int(s), d));
    for (size_t s = 0; s < series().size(); ++s) {
        QPainterPath area = curveThrough(pts[s]);
        area.lineTo(pts[s].back().x(), plot.bottom());
        area.lineTo(pts[s].front().x(), plot.bottom());
        area.closeSubpath();
        // The gradient spans the whole plot for each series, so the strength of the tint depends
        // on the height in the chart and not on the series' own peak.
        QLinearGradient fill(0, plot.top(), 0, plot.bottom());
        fill.setColorAt(0, dash::withAlpha(series()[s].color, 0.10));
        fill.setColorAt(1, dash::withAlpha(series()[s].color, 0.0));
        p.fillPath(area, fill);
    }
    // The indicators come after the areas and before the lines, so the dots drawn later cover
    // their upper ends.
    if (hovered_ >= 0) {
        for (size_t s = 0; s < series().size(); ++s) {
            const QPointF at = pts[s][size_t(hovered_)];
            p.setPen(QPen(dash::withAlpha(series()[s].color, 0.6), 2));
            p.drawLine(at, QPointF(at.x(), plot.bottom()));
        }
    }
    for (size_t s = 0; s < series().size(); ++s) {
        const QColor c = series()[s].color;
        QPen pen(c, 3);
        pen.setCapStyle(Qt::RoundCap);
        p.strokePath(curveThrough(pts[s]), pen);
        for (int d = 0; d < 7; ++d) {
            // The hovered day's dots grow from radius 3 to 5. The white pen gives each dot a rim
            // that sets it off from its line and from series crossing nearby.
            const double r = d == hovered_ ? 5 : 3;
            p.setPen(QPen(Qt::white, 2));
            p.setBrush(c);
            p.drawEllipse(pts[s][size_t(d)], r, r);
        }
    }

    if (hovered_ < 0) return;
    // The tooltip beside the indicator, kept inside the chart.
    const QStringList lines = tooltipLines();
    QFont bold = dash::text(dash::type::secondary, 700).resolve().font(currentTextScale());
    const QFontMetricsF bm(bold);
    double w = 0;
    for (const QString& l : lines) w = std::max(w, bm.horizontalAdvance(l));
    const double lineH = bm.height() + 2;
    // The padding is 12 at the left and right and 6 above and below; the text positions further
    // down use the same 12 and 6.
    const QSizeF box(w + 24, lines.size() * lineH + 12);
    const double x0 = plot.left() + plot.width() * hovered_ / 6.0;
    double left = x0 + 12;
    // Flips the tooltip to the left of the indicator when it would run out of the widget. In a
    // chart 334 wide with the day at 280, a box of 150 would end at 442, so it starts at 280 - 12
    // - 150 = 118 instead.
    if (left + box.width() > width()) left = x0 - 12 - box.width();
    // A box wider than the chart makes the upper limit negative; raising it to 0 keeps the bounds
    // of clamp in order and puts the box at the left edge, cut on the right.
    left = std::clamp(left, 0.0, std::max(0.0, width() - box.width()));
    const QRectF tip(left, plot.top(), box.width(), box.height());
    ui::paintRoundedRect(p, tip, 6, palette::tooltipBase);
    p.setFont(bold);
    for (int i = 0; i < lines.size(); ++i) {
        // Each series' colour, lightened as far as the dark box needs to read.
        p.setPen(i == 0 ? QColor(Qt::white)
                        : ui::readableOn(series()[size_t(i - 1)].color.lighter(125), palette::tooltipBase, 4.6));
        // drawText takes the baseline here, not the top of the line, so the ascent is added.
        p.drawText(QPointF(tip.left() + 12, tip.top() + 6 + i * lineH + bm.ascent()), lines.at(i));
    }
}

namespace {

// A legend entry: a 9-pixel dot in the series colour and its name.
class LegendDot : public QWidget {
public:
    LegendDot(const QString& name, const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {
        auto* row = new QHBoxLayout(this);
        // The dot is painted and not part of the layout, so the left margin of 15 holds its 9
        // pixels and a gap of 6.
        row->setContentsMargins(15, 0, 0, 0);
        row->addWidget(dashLabel(name, dash::text(dash::type::meta, 600, dash::mutedColor()), Label::Overflow::Clip, this));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(QRectF(0, (height() - 9) / 2.0, 9, 9));
    }

private:
    QColor color_;
};

}  // namespace

PerformanceChart::PerformanceChart(QWidget* parent) : DashCard(nullptr, QMargins(20, 20, 20, 20), parent) {
    auto* body = new QWidget(this);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new DashSectionHeader(QStringLiteral("Student Performance Overview"), std::nullopt, {}, body));
    col->addSpacing(14);
    legend_ = new QWidget(body);
    auto* flow = new DashFlowLayout(18, 8, legend_);
    for (const auto& s : PerformanceChartView::series()) flow->addWidget(new LegendDot(s.name, s.color, legend_));
    // The flow layout wraps the entries onto more rows as the card narrows, so the legend's height
    // depends on its width, and the policy announces that to the column.
    QSizePolicy lp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    lp.setHeightForWidth(true);
    legend_->setSizePolicy(lp);
    col->addWidget(legend_);
    col->addSpacing(18);
    view_ = new PerformanceChartView(body);
    col->addWidget(view_);
    // Takes up any extra height, which leaves the chart directly below the legend when the card is
    // stretched.
    col->addStretch(1);
    setChild(body);
}

// ---- schedule row ----

QString scheduleStatusText(ScheduleStatus status) {
    // There is no default case, so a compiler that checks enum switches can point out a status
    // added without a text. A value outside the three cases gives an empty string.
    switch (status) {
    case ScheduleStatus::inProgress: return QStringLiteral("In Progress");
    case ScheduleStatus::upcoming: return QStringLiteral("Upcoming");
    case ScheduleStatus::meeting: return QStringLiteral("Meeting");
    }
    return {};
}

QColor scheduleStatusColor(ScheduleStatus status) {
    switch (status) {
    case ScheduleStatus::inProgress: return dash::green;
    case ScheduleStatus::upcoming: return dash::blue;
    case ScheduleStatus::meeting: return dash::amber;
    }
    // A value outside the cases above is shown in the colour of an upcoming entry.
    return dash::blue;
}

ScheduleTile::ScheduleTile(const QString& time, const QString& title, const QString& subtitle, const QString& icon,
                           const QColor& color, ScheduleStatus status, QWidget* parent)
    : QWidget(parent), status_(status) {
    auto* row = new QHBoxLayout(this);
    row_ = row;
    row->setContentsMargins(0, 0, 0, 14);
    row->setSpacing(0);
    auto* timeLabel = dashLabel(time, dash::text(dash::type::meta, 600, dash::mutedColor()), Label::Overflow::Wrap, this);
    // Fonts come in whole pixels (12.5 is drawn at 13), so the column widens
    // in proportion: the text fits it as it would at the exact size.
    auto fitColumn = [timeLabel] {
        // At scale 1 the 12.5 is drawn at 13, so the column becomes 62 × 13 / 12.5 = 64.48,
        // rounded up to 65. At scale 1.2 the exact size is 15, nothing is rounded and the column
        // stays at 62.
        const double exact = 12.5 * currentTextScale();
        const double drawn = std::max(1.0, double(std::lround(exact)));
        timeLabel->setFixedWidth(int(std::ceil(62 * drawn / exact)));
    };
    fitColumn();
    // The label is the connection's context object, so Qt drops the connection when the label is
    // destroyed and the captured pointer is not used after that.
    connect(&ThemeController::instance(), &ThemeController::metricsChanged, timeLabel, fitColumn);
    row->addWidget(timeLabel, 0, Qt::AlignVCenter);
    row->addWidget(new DashIconTile(icon, 40, 11, 20, color, 0.12, this), 0, Qt::AlignVCenter);
    row->addSpacing(12);
    auto* texts = new QWidget(this);
    auto* col = new QVBoxLayout(texts);
    texts_ = col;
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    col->addWidget(dashLabel(title, dash::text(dash::type::emphasis, 700), Label::Overflow::Wrap, texts));
    col->addWidget(dashLabel(subtitle, dash::text(dash::type::meta, 400, dash::mutedColor()), Label::Overflow::Wrap, texts));
    row->addWidget(texts, 1, Qt::AlignVCenter);
    row->addSpacing(8);
    pill_ = new DashPill(scheduleStatusText(status), dash::text(dash::type::footnote, 700), scheduleStatusColor(status), 0.12, 20,
                         QMargins(10, 5, 10, 5), this);
    row->addWidget(pill_, 0, Qt::AlignVCenter);
}

void ScheduleTile::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The title's share beside the time, the icon and the pill; below about
    // ten characters of it, titles wrap to three or four lines.
    const int beside = width() - 62 - 40 - 12 - 8 - pill_->sizeHint().width();
    // With a pill 80 wide, a row of 420 leaves the title 218 and keeps the pill at the side, while
    // a row of 340 leaves 138, less than 150, and puts it under the texts. Only the row's width
    // and the pill's own hint count, not where the pill is now, so moving it can't flip the answer
    // back.
    const bool stack = beside < int(150 * currentTextScale());
    // The steps below are not repeatable: a second pass in the same state would add another
    // spacing, or take away an item that is not one.
    if (stack == stacked_) return;
    stacked_ = stack;
    if (stack) {
        // removeWidget only takes the pill out of the layout. Adding it to the other one moves it
        // to that layout's parent widget, so the same pill travels back and forth.
        row_->removeWidget(pill_);
        texts_->addSpacing(4);
        texts_->addWidget(pill_, 0, Qt::AlignLeft);
    } else {
        texts_->removeWidget(pill_);
        // With the pill already removed, the spacing is the last item of the column, so the order
        // of these two lines matters. takeAt hands the item over to the caller, which has to
        // delete it.
        delete texts_->takeAt(texts_->count() - 1);  // the spacing
        // Appended at the end, the pill lands behind the spacing of 8 that stays in the row in
        // both states.
        row_->addWidget(pill_, 0, Qt::AlignVCenter);
    }
}

// ---- quick action tile ----

namespace {
// Measuring, placing and painting all work from these numbers, so the size asked for matches what
// is drawn.
constexpr int kTilePadX = 10, kTilePadY = 14, kTileSquare = 44, kTileGap = 9;
}

QuickActionTile::QuickActionTile(const QString& icon, const QString& label, const QColor& color, Action onTap,
                                 QWidget* parent)
    : Tappable(parent), icon_(icon), color_(color) {
    setCornerRadius(20);
    label_ = dashLabel(label, dash::text(dash::type::meta, 600).withHeight(1.15), Label::Overflow::Wrap, this, 2);
    label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The label wraps to at most two lines, so the height a tile needs depends on the width it
    // gets.
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    setOnTap(std::move(onTap));
    // A new text scale changes the label's height. updateGeometry() lets the parent layout ask for
    // the size again; place() is called as well because a tile that keeps its size gets no resize
    // event.
    connect(&ThemeController::instance(), &ThemeController::metricsChanged, this, [this] {
        updateGeometry();
        place();
    });
}

QString QuickActionTile::label() const { return label_->text(); }

// The height without padding. At a width of 120 the label has 100; if it needs 30 there, the
// result is 44 + 9 + 30 = 83, and heightForWidth() adds 28 to make 111.
int QuickActionTile::contentHeightForWidth(int width) const {
    return kTileSquare + kTileGap + label_->heightForWidth(std::max(1, width - 2 * kTilePadX));
}

QSize QuickActionTile::sizeHint() const {
    const int w = std::max(kTileSquare, label_->sizeHint().width()) + 2 * kTilePadX;
    return {w, heightForWidth(w)};
}

// The padding above and below is left out here, so a layout short of room may squeeze the tile by
// it. The height is measured at a width of 120, whatever the present width is.
QSize QuickActionTile::minimumSizeHint() const { return {kTileSquare + 2 * kTilePadX, contentHeightForWidth(120)}; }

int QuickActionTile::heightForWidth(int width) const { return contentHeightForWidth(width) + 2 * kTilePadY; }

void QuickActionTile::resizeEvent(QResizeEvent* e) {
    Tappable::resizeEvent(e);
    place();
}

void QuickActionTile::place() {
    // The icon and label are centred; a short tile gives up its padding first.
    const int inner = std::max(1, width() - 2 * kTilePadX);
    const int labelH = label_->heightForWidth(inner);
    const int block = kTileSquare + kTileGap + labelH;
    // For a block of 83, a tile 111 high leaves 14 above it and one 90 high leaves 3. In a tile
    // lower than the block it starts at 0 and is cut at the bottom.
    const int top = std::max(0, (height() - block) / 2);
    label_->setGeometry(kTilePadX, top + kTileSquare + kTileGap, inner, labelH);
    // The label is a child widget that moves by itself, but the icon is painted, so it needs a
    // repaint to follow.
    update();
}

void QuickActionTile::paintContent(QPainter& p) {
    const ThemeData& t = currentTheme();
    dash::paintBox(p, rect(), 20, dash::surface(t), dash::withAlpha(dash::divider(t), 0.6));
    // Repeats the arithmetic of place(), which positions the label. The two have to agree, or the
    // icon square and the label drift apart.
    const int inner = std::max(1, width() - 2 * kTilePadX);
    const int block = kTileSquare + kTileGap + label_->heightForWidth(inner);
    const int top = std::max(0, (height() - block) / 2);
    const QRectF square((width() - kTileSquare) / 2.0, top, kTileSquare, kTileSquare);
    ui::paintRoundedRect(p, square, 13, dash::withAlpha(color_, 0.12));
    ui::paintIcon(p, square, icon_, 22, color_);
}

// ---- assistant card ----

const QString AiAssistantCard::sampleFirstName = QStringLiteral("Ama");

namespace {

// The brand-gradient square of the card's header.
class GradientIconTile : public QWidget {
public:
    explicit GradientIconTile(QWidget* parent) : QWidget(parent) { setFixedSize(36, 36); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        ui::paintRoundedRect(p, rect(), 11, ui::brandGradient(rect()));
        ui::paintIcon(p, rect(), QStringLiteral("auto_awesome_rounded"), 19, Qt::white);
    }
};

// A suggestion in the assistant card: the icons and the text are children in a layout, and the
// paint method adds only the half-transparent background behind them.
class PromptRow : public ui::Tappable {
public:
    PromptRow(const QString& text, const QString& icon, Action onTap, QWidget* parent) : Tappable(parent) {
        setCornerRadius(12);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        row->addWidget(new ui::Icon(icon, 18, dash::accent, this), 0, Qt::AlignVCenter);
        row->addWidget(dashLabel(text, dash::text(dash::type::body, 600), Label::Overflow::Wrap, this), 1, Qt::AlignVCenter);
        row->addWidget(new ui::Icon(QStringLiteral("chevron_right_rounded"), 18, dash::grey, this), 0,
                       Qt::AlignVCenter);
        setOnTap(std::move(onTap));
    }

protected:
    void paintContent(QPainter& p) override {
        ui::paintRoundedRect(p, rect(), 12, dash::withAlpha(dash::highest(currentTheme()), 0.5));
    }
};

class SendButton : public ui::Tappable {
public:
    SendButton(Action onTap, QWidget* parent) : Tappable(parent) {
        setCornerRadius(11);
        // The button is filled with the accent colour, so its feedback is set to white to stand
        // out from it.
        setFeedbackColor(Qt::white);
        setFixedSize(35, 35);
        // The button shows only an icon, so without this name a screen reader would have no word
        // for it.
        setAccessibleName(QStringLiteral("Send"));
        setOnTap(std::move(onTap));
    }

protected:
    void paintContent(QPainter& p) override {
        ui::paintRoundedRect(p, rect(), 11, dash::accent);
        ui::paintIcon(p, rect(), QStringLiteral("send_rounded"), 17, Qt::white);
    }
};

// Looks like the copilot's input; only its send button is live.
class AiInput : public QWidget {
public:
    AiInput(ui::Tappable::Action onSend, QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 6, 6, 6);
        row->setSpacing(8);
        // The placeholder is a plain label and not an editor, so nothing can be typed here; its
        // stretch pushes the send button to the right edge.
        row->addWidget(dashLabel(QStringLiteral("Ask QuorvinAI anything..."), dash::text(dash::type::label, 400, dash::hintColor()),
                                 Label::Overflow::Ellipsis, this),
                       1, Qt::AlignVCenter);
        // The input owns the button as its Qt parent. The card copies this pointer, which is valid
        // as long as the input exists.
        send = new SendButton(std::move(onSend), this);
        row->addWidget(send, 0, Qt::AlignVCenter);
        dash::followTheme(this);
    }
    SendButton* send;

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = currentTheme();
        QPainter p(this);
        dash::paintBox(p, rect(), 14, dash::withAlpha(dash::highest(t), 0.5), dash::withAlpha(dash::divider(t), 0.6));
    }
};

}  // namespace

AiAssistantCard::AiAssistantCard(ui::Tappable::Action onOpen, QWidget* parent)
    : DashCard(nullptr, QMargins(20, 20, 20, 20), parent) {
    auto* body = new QWidget(this);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setSpacing(0);
    head->addWidget(new GradientIconTile(body), 0, Qt::AlignVCenter);
    head->addSpacing(10);
    head->addWidget(dashLabel(QStringLiteral("AI Assistant"), dash::text(dash::type::cardTitle, 800), Label::Overflow::Ellipsis, body), 0,
                    Qt::AlignVCenter);
    head->addSpacing(8);
    head->addWidget(new DashPill(QStringLiteral("BETA"), dash::text(dash::type::micro, 800), dash::accent, 0.12, 6, QMargins(7, 2, 7, 2),
                                 body),
                    0, Qt::AlignVCenter);
    head->addStretch(1);
    col->addLayout(head);
    col->addSpacing(14);
    col->addWidget(dashLabel(QStringLiteral("Hi ") + sampleFirstName +
                                 QStringLiteral("! \U0001F44B  How can I help you today?"),
                             dash::text(dash::type::label, 400, dash::mutedColor()), Label::Overflow::Wrap, body));
    col->addSpacing(14);
    const std::pair<const char*, const char*> prompts[] = {
        {"Generate Lesson Plan", "menu_book_rounded"},
        {"Create Quiz", "quiz_rounded"},
        {"Explain a Topic", "lightbulb_outline_rounded"},
        {"Generate Worksheet", "description_outlined"},
    };
    // Each row gets its own copy of onOpen and runs it without saying which prompt was tapped, so
    // all four rows and the send button start the same action.
    for (const auto& [text, icon] : prompts) {
        auto* row = new PromptRow(QString::fromUtf8(text), QString::fromLatin1(icon), onOpen, body);
        prompts_.append(row);
        col->addWidget(row);
        col->addSpacing(8);
    }
    // The last prompt already left 8 below it, so this makes the gap before the input 12.
    col->addSpacing(4);
    auto* input = new AiInput(onOpen, body);
    input_ = input;
    send_ = input->send;
    col->addWidget(input_);
    setChild(body);
}

// ---- progress row ----

ClassProgressRow::ClassProgressRow(const QString& name, const QString& subtitle, double progress, const QColor& color,
                                   QWidget* parent)
    : QWidget(parent), progress_(progress) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 16);
    col->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new ui::Icon(QStringLiteral("menu_book_rounded"), 16, dash::readableColor(color, 0, 3.0), this), 0,
                    Qt::AlignVCenter);
    head->addWidget(dashLabel(name, dash::text(dash::type::body, 700), Label::Overflow::Wrap, this), 1, Qt::AlignVCenter);
    // percentText() reads progress_, which the initialiser list has set before this body runs.
    head->addWidget(dashLabel(percentText(), dash::text(dash::type::note, 700, dash::readableColor(color)), Label::Overflow::Clip, this), 0,
                    Qt::AlignVCenter);
    col->addLayout(head);
    col->addSpacing(8);
    // The bar clamps its own copy of the progress, so values outside 0 to 1 draw it empty or full.
    // The radius of 8 is more than a height of 7 allows and is drawn as 3.5, giving round ends.
    bar_ = new DashProgressBar(progress, color, 7, 8, 0.12, this);
    col->addWidget(bar_);
    col->addSpacing(5);
    col->addWidget(dashLabel(subtitle, dash::text(dash::type::footnote, 400, dash::mutedColor()), Label::Overflow::Wrap, this));
}

QString ClassProgressRow::percentText() const { return dash::percentText(progress_); }
