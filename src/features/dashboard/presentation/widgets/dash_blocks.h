#pragma once

#include "core/ui/tappable.h"
#include "features/dashboard/presentation/widgets/dash_layouts.h"

#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace ui {
class Label;
}  // namespace ui

// Blocks the static workspace screens share: accent banners, a block that
// sets its panels side by side or stacks them by its own width, and the quiet
// empty state of screens that have nothing to list yet.

namespace dash {

// `color` with its red, green and blue scaled by 1 - `amount` (0.2: 20 % darker).
QColor darkened(const QColor& color, double amount);
// The accent banners' fill: from `color` at the top left corner of `rect` to
// `color` darkened by `amount` at its bottom right.
QLinearGradient accentGradient(const QRectF& rect, const QColor& color, double amount);

}  // namespace dash

class DashCard;
class MiniStatCard;
class QLayout;

// A card's top banner: the accent's diagonal gradient (darkened by `amount`
// toward the bottom right) under the card's rounded top corners. What stands
// on it is painted by paintOver.
class DashAccentBanner : public QWidget {
public:
    DashAccentBanner(const QColor& accent, double amount, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) final;
    virtual void paintOver(QPainter&, const QRectF&) {}

private:
    QColor accent_;
    double amount_;
};

// A tile inside a card: no fill, a hairline in the divider colour at 80 %
// drawn inside its edge, corner radius 14. What stands on it is laid out by
// the subclass.
class DashOutlinedTile : public QWidget {
public:
    explicit DashOutlinedTile(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A card of a banner over `title` (bold, one line, cut) and `line` (muted,
// one line, cut), with `buttons` at its foot. A banner that may grow takes
// the card's spare height; else the space stands above the buttons.
DashCard* dashBannerCard(QWidget* banner, const QString& title, const QString& line, QLayout* buttons);

// A card's button, its icon and label centred: the brand gradient with white
// ink when `filled`, else outlined in primary blue with blue ink. It takes
// the width its layout gives it; no action unless one is set.
class DashCardButton : public ui::Tappable {
public:
    struct Look {
        double iconSize = 16;
        double fontSize = 13;
        double radius = 11;
        QMargins padding{10, 9, 10, 9};
    };
    DashCardButton(const QString& icon, const QString& label, bool filled, Look look, QWidget* parent = nullptr);

protected:
    void paintContent(QPainter& p) override;

private:
    bool filled_;
    double radius_;
};

// A row of small stat cards, each an equal share of the width, 16 apart; on
// a narrow page they keep the one row and their labels are cut.
QWidget* miniStatRow(QList<MiniStatCard*> cards, QWidget* parent = nullptr);

// Panels side by side from `wideFrom` of the width the block itself is given
// (not the window's) on, sharing it by `flex` `rowGap` apart; below that
// stacked `columnGap` apart. The panels are the same widgets in both forms,
// so nothing in them is rebuilt when the width crosses the line.
class DashBreakpointRow : public QWidget {
    Q_OBJECT
public:
    using RowHeights = DashBreakpointLayout::RowHeights;

    DashBreakpointRow(QList<QWidget*> panels, int wideFrom, QList<int> flex, int rowGap, int columnGap,
                      RowHeights heights = RowHeights::equal, QWidget* parent = nullptr);

private:
    DashBreakpointLayout* layout_;
};

// An empty state in the muted text colour, centred with `padding` above and
// below: `icon` at 44, a 12 gap, `title` (14.5, weight 700), a 4 gap and
// `message` (13).
class DashMutedEmptyState : public QWidget {
    Q_OBJECT
public:
    DashMutedEmptyState(const QString& icon, const QString& title, const QString& message, int padding,
                        QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& message);
    QString title() const;
    QString message() const;

private:
    ui::Label* title_;
    ui::Label* message_;
};
