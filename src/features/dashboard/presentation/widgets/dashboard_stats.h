#pragma once

#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QPainterPath>
#include <QPointF>

#include <array>
#include <vector>

class QHBoxLayout;
class QVariantAnimation;
class QVBoxLayout;

// The statistics, charts and tiles of the dashboard kit. Like the rest of
// the kit they are built from their fields, paint from the live theme and
// do only what the callback handed in does.

// ---------------------------------------------------------------------------
// Small parts shared by the tiles

// A pill: `label` in `color` on `color` at `alpha`, with the given corner
// radius and padding (status pills of schedule rows, the "BETA" badge).
class DashPill : public QWidget {
    Q_OBJECT
public:
    DashPill(const QString& label, const ui::ThemeTextStyle& style, const QColor& color, double alpha, double radius,
             const QMargins& padding, QWidget* parent = nullptr);
    QString label() const;
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ui::Label* label_;
    QColor color_;
    double alpha_, radius_;
};

// A progress bar: a track of `color` at `trackAlpha` filled in `color` up to
// `value` (0..1), `height` high with round ends of `radius`.
class DashProgressBar : public QWidget {
    Q_OBJECT
public:
    DashProgressBar(double value, const QColor& color, int height = 7, double radius = 8, double trackAlpha = 0.12,
                    QWidget* parent = nullptr);
    double value() const { return value_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    double value_;
    QColor color_;
    double radius_, trackAlpha_;
};

// ---------------------------------------------------------------------------
// Statistic card and sparkline

// The mini chart of a statistic card: one curved line (2.4 wide) through the
// points over a fading area, the vertical range from the smallest value less
// 1 to the largest plus 1. No dots, axes or grid; takes no pointer input. An
// empty list draws nothing; a single value is a flat line.
class Sparkline : public QWidget {
    Q_OBJECT
public:
    Sparkline(std::vector<double> points, const QColor& color, QWidget* parent = nullptr);

    // A new data set; moves there over 150 ms (linear) when it has as many points.
    void setPoints(std::vector<double> points);
    const std::vector<double>& points() const { return target_; }
    QColor color() const { return color_; }

    // Where the points lie in an area of `size`: x by index across the whole
    // width, y by value within the range above (y grows downwards).
    static std::vector<QPointF> plot(const std::vector<double>& points, const QSizeF& size);
    // The curved line through plotted points.
    static QPainterPath curve(const std::vector<QPointF>& plotted);

    QSize sizeHint() const override { return {80, 24}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::vector<double> shown_, from_, target_;
    QColor color_;
    QVariantAnimation* anim_;
};

// A trend chip: radius 7, `color` at 12 %, the arrow icon (11) and the delta
// (10.5, weight 800) in `color`; an empty delta leaves the arrow alone.
class DashTrendChip : public QWidget {
    Q_OBJECT
public:
    DashTrendChip(const QString& icon, const QString& delta, const QColor& color, QWidget* parent = nullptr);
    ui::Label* label() const { return label_; }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor color_;
    ui::Label* label_;
};

// The statistic card: on dashCardDecoration, the icon tile and label, the
// value (shrunk to fit, never enlarged) with the trend chip (green with an up
// arrow when positive, red with a down arrow when not; drawn also when
// `delta` is empty), the caption and the sparkline in the rest of the height.
// It takes the size its grid gives it.
class DashStatCard : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QString icon;
        QColor color;
        QString label;
        QString value;
        QString delta;
        bool positive = true;
        QString caption;
        std::vector<double> spark;
    };

    explicit DashStatCard(Fields fields, QWidget* parent = nullptr);

    const Fields& fields() const { return f_; }
    QColor trendColor() const;
    QString trendIcon() const;
    ui::Label* valueLabel() const { return value_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Fields f_;
    ui::Label* label_;
    ui::Label* value_;
    ui::Label* delta_;
    ui::Label* caption_;
    QWidget* chip_;
    Sparkline* spark_;
};

// ---------------------------------------------------------------------------
// Weekly performance chart

// The painted line chart of PerformanceChart: 220 high, the range 0..100 with
// grid lines and left labels every 25, the day names below, four curved
// series with dots and fading areas. Hovering shows an indicator and a
// tooltip with the values of that day.
class PerformanceChartView : public QWidget {
    Q_OBJECT
public:
    struct Series {
        QString name;
        QColor color;
        std::array<double, 7> values;
    };
    static const std::vector<Series>& series();
    static const QStringList& days();

    explicit PerformanceChartView(QWidget* parent = nullptr);

    // The plot area inside the axis bands.
    QRectF plotRect() const;
    QPointF pointAt(int series, int day) const;
    // The day under the pointer (-1: none) and the tooltip shown for it.
    QStringList tooltipLines() const;
    QSize sizeHint() const override { return {400, 220}; }
    QSize minimumSizeHint() const override { return {120, 220}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void hoverAt(double x);

    int hovered_ = -1;
};

// The weekly chart card: a DashCard (padding 20) with "Student Performance
// Overview", the legend (wrapping) and the chart. Fixed content.
class PerformanceChart : public DashCard {
    Q_OBJECT
public:
    explicit PerformanceChart(QWidget* parent = nullptr);
    PerformanceChartView* view() const { return view_; }
    QWidget* legend() const { return legend_; }

private:
    PerformanceChartView* view_;
    QWidget* legend_;
};

// ---------------------------------------------------------------------------
// Rows and tiles

enum class ScheduleStatus { inProgress, upcoming, meeting };
// "In Progress" green, "Upcoming" blue, "Meeting" amber.
QString scheduleStatusText(ScheduleStatus status);
QColor scheduleStatusColor(ScheduleStatus status);

// A schedule row (14 below it): the time, the tinted icon tile, the title over
// the muted subtitle, and the status pill. Takes no taps.
class ScheduleTile : public QWidget {
    Q_OBJECT
public:
    ScheduleTile(const QString& time, const QString& title, const QString& subtitle, const QString& icon,
                 const QColor& color, ScheduleStatus status, QWidget* parent = nullptr);
    ScheduleStatus status() const { return status_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    ScheduleStatus status_;
    DashPill* pill_;
    QHBoxLayout* row_;
    QVBoxLayout* texts_;
    bool stacked_ = false;
};

// An action tile: surface colour, radius 20, a hairline border; centred, the
// tinted icon square (44) over the label (at most two lines). A tap ripples
// and runs `onTap`; without one the tile does not react.
class QuickActionTile : public ui::Tappable {
    Q_OBJECT
public:
    QuickActionTile(const QString& icon, const QString& label, const QColor& color, Action onTap = {},
                    QWidget* parent = nullptr);

    QString label() const;
    // The height of the icon and label without the padding, at `width`.
    int contentHeightForWidth(int width) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintContent(QPainter& p) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void place();

    QString icon_;
    QColor color_;
    ui::Label* label_;
};

// The assistant card: a DashCard with the "AI Assistant" header and "BETA"
// badge, a fixed greeting, four prompt rows and an input look-alike whose
// send button is its only live part. Every live part calls `onOpen`.
class AiAssistantCard : public DashCard {
    Q_OBJECT
public:
    // The fixed first name of the card's greeting.
    static const QString sampleFirstName;

    explicit AiAssistantCard(ui::Tappable::Action onOpen, QWidget* parent = nullptr);

    ui::Tappable* sendButton() const { return send_; }
    QWidget* input() const { return input_; }

private:
    QList<ui::Tappable*> prompts_;
    ui::Tappable* send_;
    QWidget* input_;
};

// A class progress row (16 below it): a book icon, the name, the percentage in
// `color`, the bar and the muted subtitle. Takes no taps.
class ClassProgressRow : public QWidget {
    Q_OBJECT
public:
    ClassProgressRow(const QString& name, const QString& subtitle, double progress, const QColor& color,
                     QWidget* parent = nullptr);
    // dash::percentText(progress).
    QString percentText() const;
    DashProgressBar* bar() const { return bar_; }

private:
    double progress_;
    DashProgressBar* bar_;
};
