#pragma once

#include "core/ui/label.h"
#include "core/ui/tappable.h"
#include "features/dashboard/presentation/widgets/dash_layouts.h"
#include "features/dashboard/presentation/widgets/dash_style.h"

#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;
class QLineEdit;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;
class WidthWatcher;

namespace ui {
class Icon;
}  // namespace ui

// The dashboard kit: the building blocks of every workspace screen (role
// dashboards, teaching tools, school ERP, administration console, account
// screens). Each piece is built from its constructor fields and paints from
// the live theme, so a theme change is a repaint and a change of text scale
// or font one relayout. None talks to the server or navigates: a control
// does what the callback the screen hands in does. A control given
// ui::Tappable::doNothing ripples and changes nothing; one given no callback
// ({}) does not react at all.
//
// The statistics, charts and tiles are in dashboard_stats.h, the live
// counters in live_dashboard_stats.h.

// A label of the kit (plain text, styled at paint time); maxLines for Wrap.
ui::Label* dashLabel(const QString& text, const ui::ThemeTextStyle& style = dash::text(dash::type::label),
                     ui::Label::Overflow overflow = ui::Label::Overflow::Wrap, QWidget* parent = nullptr,
                     int maxLines = 0);

// A rounded square tinted with `color` at `alpha`, holding `icon` at
// `iconSize` in `color` (the icon tiles of stat cards and rows).
class DashIconTile : public QWidget {
    Q_OBJECT
public:
    DashIconTile(const QString& icon, double side, double radius, double iconSize, const QColor& color,
                 double alpha = 0.12, QWidget* parent = nullptr);
    QString icon() const { return icon_; }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString icon_;
    double radius_, iconSize_;
    QColor color_;
    double alpha_;
};

// A fixed-height blank, for the gaps between the items of a column.
QWidget* dashGap(int height, QWidget* parent = nullptr);

// ---------------------------------------------------------------------------
// Page frame

// The frame of a workspace page (and, with its header, of an administration
// page): the highest surface-container colour at 35 % behind one vertical
// scrolling column whose items stretch to the full width. Padded by the width
// the frame itself receives (not the window's): from 900 on 28 at the sides
// and 22 at the top, below 16 and 18; 28 at the bottom. `action`, when given,
// stands right-aligned first, 18 above the children. Items have no gaps of
// their own: add dashGap()s.
class DashScaffold : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 900;
    static constexpr int wideTop = 22;

    explicit DashScaffold(QList<QWidget*> children, QWidget* action = nullptr, QWidget* parent = nullptr);

    QWidget* action() const { return action_; }
    // The column: a screen may add or replace items in it later.
    QVBoxLayout* column() const { return column_; }
    // The padding in force (left, top, right, bottom).
    QMargins padding() const;
    // The padding for a frame of `width`.
    static QMargins paddingFor(double width) { return paddingFor(width, wideTop); }

protected:
    // A frame whose wide top padding is `top` instead.
    DashScaffold(QList<QWidget*> children, QWidget* action, int top, QWidget* parent);
    static QMargins paddingFor(double width, int top);
    void paintEvent(QPaintEvent* e) override;

private:
    QWidget* action_;
    QScrollArea* scroll_;
    QWidget* content_;
    QVBoxLayout* column_;
};

// The frame's background, for pages that lay out their own column.
void paintDashPageBackground(QPainter& p, const QRect& rect);

// A scroll area that is transparent and frameless, scrolling vertically,
// its content made as wide as the viewport (pages and long cards).
QScrollArea* dashScrollArea(QWidget* content, QWidget* parent = nullptr);

// ---------------------------------------------------------------------------
// Grids

// The responsive grid: columns = ⌊width / minTileWidth⌋ held between 1 and 6;
// tiles of equal width, as high as childAspectRatio gives; 16 apart across and
// down whatever `spacing` says. As tall as its rows; never scrolls by itself;
// no children take no height.
class DashAutoGrid : public QWidget {
    Q_OBJECT
public:
    DashAutoGrid(QList<QWidget*> children, double minTileWidth, double childAspectRatio, double spacing = 16,
                 QWidget* parent = nullptr);

    static int columnsFor(double width, double minTileWidth);

    double minTileWidth() const { return minTileWidth_; }
    double childAspectRatio() const { return aspect_; }
    double spacing() const { return spacing_; }
    int columns() const;  // at the current width
    DashGridLayout* grid() const { return grid_; }
    void addTile(QWidget* tile);

private:
    double minTileWidth_, aspect_, spacing_;
    DashGridLayout* grid_;
};

// A grid of a set number of columns whose tile ratio may depend on it (the
// statistic grids): 16 apart across and down, as tall as its rows. The
// screen sets the columns from whatever width it follows.
class DashColumnsGrid : public QWidget {
    Q_OBJECT
public:
    DashColumnsGrid(QList<QWidget*> children, int columns, double childAspectRatio, QWidget* parent = nullptr);

    void setColumns(int columns, double childAspectRatio);
    int columns() const { return columns_; }
    double childAspectRatio() const { return aspect_; }
    DashGridLayout* grid() const { return grid_; }

private:
    int columns_;
    double aspect_;
    DashGridLayout* grid_;
};

// Panels side by side sharing the width by `flex` (3 : 2, 5 : 4 : 3), `gap`
// apart, all as tall as the tallest (at least `minHeight`).
class DashRatioRow : public QWidget {
    Q_OBJECT
public:
    DashRatioRow(QList<QWidget*> panels, QList<int> flex, int gap, int minHeight = 0, QWidget* parent = nullptr);
    DashRatioLayout* ratio() const { return layout_; }

private:
    DashRatioLayout* layout_;
};

// ---------------------------------------------------------------------------
// Cards and headers

// The card: `child` inside `padding` on dashCardDecoration.
class DashCard : public QWidget {
    Q_OBJECT
public:
    explicit DashCard(QWidget* child, const QMargins& padding = QMargins(20, 20, 20, 20), QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    QMargins padding() const { return padding_; }

protected:
    // For cards that build their content after the card (MiniStatCard).
    void setChild(QWidget* child);
    void paintEvent(QPaintEvent* e) override;

private:
    QWidget* child_;
    QMargins padding_;
};

// A column of widgets with set gaps, for a card's content.
QWidget* dashColumn(QList<QWidget*> items, int spacing = 0, QWidget* parent = nullptr);

// A section title row: `title` (17, weight 800, -0.3) at the left and, when
// `actionLabel` is given, the label in the accent (13.5, weight 700) with a
// chevron at the right end. `onAction` is accepted and never called: the
// action label does not react to taps.
class DashSectionHeader : public QWidget {
    Q_OBJECT
public:
    explicit DashSectionHeader(const QString& title, const std::optional<QString>& actionLabel = std::nullopt,
                               ui::Tappable::Action onAction = {}, QWidget* parent = nullptr);

    QString title() const;
    std::optional<QString> actionLabel() const { return actionLabel_; }

private:
    ui::Label* title_;
    std::optional<QString> actionLabel_;
    QWidget* action_ = nullptr;
};

// The greeting banner of a role dashboard: a violet gradient box (radius 28)
// with a soft shadow, the greeting, the line under it and the "View My
// Schedule" button; in the full form an optional quotation at the right.
class DashHeroBanner : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QString title;
        QString subtitle;
        std::optional<QString> quote;
        std::optional<QString> author;  // absent: an empty line
        ui::Tappable::Action onSchedule;  // empty: the button is drawn and does not react
        bool compact = false;
    };

    explicit DashHeroBanner(Fields fields, QWidget* parent = nullptr);

    const Fields& fields() const { return f_; }
    // The screen's apply(): a new greeting, or the other form.
    void setTitle(const QString& title);
    void setCompact(bool compact);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void applyForm();

    Fields f_;
    QHBoxLayout* row_;
    ui::Label* title_;
    ui::Label* subtitle_;
    ui::Tappable* schedule_;
    QWidget* quoteColumn_ = nullptr;
    ui::Label* author_ = nullptr;
    QWidget* quoteGap_ = nullptr;
};

// The gradient button: as wide as its content, radius 13, brand gradient with
// a violet shadow, a white icon (18) and label (14, weight 700).
class DashActionButton : public ui::Tappable {
    Q_OBJECT
public:
    DashActionButton(const QString& icon, const QString& label, Action onTap = {}, QWidget* parent = nullptr);

    QString label() const;

protected:
    void paintContent(QPainter& p) override;

private:
    ui::Label* label_;
};

// The search field: 46 high on the surface colour, a search icon and a
// borderless one-line field showing `hint` while empty. The typed text goes
// nowhere.
class DashSearchBar : public QWidget {
    Q_OBJECT
public:
    explicit DashSearchBar(const QString& hint, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    void applyTheme();

    QLineEdit* field_;
};

// The empty-state block: an 80-pixel tinted circle with the icon, the title
// and the muted message, centred, 60 above and below.
class DashEmptyState : public QWidget {
    Q_OBJECT
public:
    DashEmptyState(const QString& icon, const QString& title, const QString& message, QWidget* parent = nullptr);
};

// A status pill: `label` (11.5, weight 700) in `color` on `color` at 14 %,
// radius 20, padding 10 across and 4 down.
class DashStatusChip : public QWidget {
    Q_OBJECT
public:
    DashStatusChip(const QString& label, const QColor& color, QWidget* parent = nullptr);

    QString label() const;
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ui::Label* label_;
    QColor color_;
};

// A pill chip (radius 20) whose look blends between plain (the surface
// colour, a border in the divider colour at 70 %, a muted label) and chosen
// (the brand gradient, a white bold label).
class DashChoiceChip : public ui::Tappable {
    Q_OBJECT
public:
    struct Look {
        double textSize = 13;
        QMargins padding{16, 9, 16, 9};
        int durationMs = 180;
        QAccessible::Role role = QAccessible::RadioButton;
    };
    DashChoiceChip(const QString& label, Look look, QWidget* parent = nullptr);

    // Chosen or not; `animate` blends the look over the duration.
    void setOn(bool on, bool animate);
    double blend() const { return t_; }

protected:
    void paintContent(QPainter& p) override;

private:
    ui::Label* caption_;
    QVariantAnimation* anim_;
    double t_ = 0;
};

// A sideways-scrolling row of single-choice chips; the first is selected when
// the row is made, a tap selects the tapped one (brand gradient, white
// caption). The choice is reported to nobody.
class DashFilterChips : public QWidget {
    Q_OBJECT
public:
    explicit DashFilterChips(const QStringList& labels, QWidget* parent = nullptr);

    QStringList labels() const { return labels_; }
    int selected() const { return selected_; }
    QList<ui::Tappable*> chips() const { return chips_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void select(int index);

    QStringList labels_;
    int selected_ = 0;
    QScrollArea* scroll_;
    QList<ui::Tappable*> chips_;
};

// A round avatar `size` across, tinted with `color` at 14 %, showing the
// initials of `name` in `color` (weight 800, 0.36 × size).
class DashPersonAvatar : public QWidget {
    Q_OBJECT
public:
    DashPersonAvatar(const QString& name, double size, const QColor& color, QWidget* parent = nullptr);

    // initialsOf(name).
    QString initials() const { return initials_; }
    QString name() const { return name_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString name_;
    QString initials_;
    double size_;
    QColor color_;
};

// The small stat card of the lists (assignments, students, tests, referral):
// a card with a tinted square holding the icon, then the value in large bold
// figures over the muted label (one line, cut with an ellipsis). It takes an
// equal share of the width of the row it stands in (add it with stretch 1).
class MiniStatCard : public DashCard {
    Q_OBJECT
public:
    MiniStatCard(const QString& value, const QString& label, const QString& icon, const QColor& color,
                 QWidget* parent = nullptr);

    ui::Label* valueLabel() const { return value_; }

private:
    ui::Label* value_;
    ui::Label* label_;
};

MiniStatCard* miniStatCard(const QString& value, const QString& label, const QString& icon, const QColor& color);

// A 1-pixel line across its width in the divider colour at `alpha` (rows of
// a card, the rule under a card's header).
class DashDivider : public QWidget {
    Q_OBJECT
public:
    explicit DashDivider(double alpha = 0.7, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    double alpha_;
};

// The hero gradient of the banner cards (wallet balance, referral invite):
// palette::heroStart, violet and heroEnd from the top left to the bottom right.
QLinearGradient dashHeroGradient(const QRectF& rect);
