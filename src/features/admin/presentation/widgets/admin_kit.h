#pragma once

#include "core/ui/tappable.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QColor>
#include <QLayout>
#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace ui {
class Label;
}

// The administration kit: the page frame, the counter tile and the header
// button of every administration screen. They show what they are given and
// keep nothing; colours come from the live theme. The table is in
// admin_table.h, the form controls in admin_controls.h.

// Two groups at the two ends of a line, vertically centred; when the width
// does not hold both (and `gap` between them), the second moves below the
// first, `gap` lower, at the left. Either group may wrap inside itself.
class AdminEndsLayout : public QLayout {
public:
    explicit AdminEndsLayout(int gap, QWidget* parent = nullptr);
    ~AdminEndsLayout() override;

    // The two groups stand on one line at `width`.
    bool fitsOnOneLine(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QLayoutItem*> shown() const;
    int place(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int gap_;
};

// The frame of an administration screen: the workspace frame with its wide
// top padding at 24 (28 / 24 / 28 / 28 from 900 on, below 16 / 18 / 16 / 28).
// The column (column()) starts with the header: the title
// over the muted subtitle and, when there are any, the actions in a wrapping
// row (10 apart) at the other end, moving below the title when the width does
// not hold both; then 22, then the children in order.
class AdminScaffold : public DashScaffold {
    Q_OBJECT
public:
    static constexpr int wideTop = 24;

    AdminScaffold(const QString& title, const QString& subtitle, QList<QWidget*> actions, QList<QWidget*> children,
                  QWidget* parent = nullptr);

    // The padding for a frame of `width` (left, top, right, bottom).
    static QMargins paddingFor(double width) { return DashScaffold::paddingFor(width, wideTop); }

    QWidget* header() const { return header_; }

private:
    AdminScaffold(QWidget* header, QList<QWidget*> children, QWidget* parent);

    QWidget* header_;
};

// A counter tile on dashCardDecoration (padding 16 × 14): the 44-px icon
// square (radius 13, `color` at 18 % to 10 %), then the muted label (one
// line, ellipsis) over the value (shrunk to fit, never enlarged) with, when
// a delta is given (an empty text counts), a green pill with an upward arrow
// and the delta, whatever it says; then, when a badge is given, the badge
// pill at the right end in the badge colour (green when none).
class AdminStatCard : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QString icon;
        QColor color;
        QString label;
        QString value;
        std::optional<QString> delta;
        std::optional<QString> badge;
        std::optional<QColor> badgeColor;
    };

    explicit AdminStatCard(Fields fields, QWidget* parent = nullptr);

    const Fields& fields() const { return f_; }
    // The badge's colour: badgeColor, or green.
    QColor badgeColor() const;
    ui::Label* valueLabel() const { return value_; }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Fields f_;
    ui::Label* label_;
    ui::Label* value_;
    QWidget* delta_ = nullptr;
    QWidget* badge_ = nullptr;
};

// A header button: outlined (the surface colour, radius 12, a border in the
// divider colour at 80 %, padding 16 × 11, the muted icon, 8, the label in
// the on-surface colour) or, not outlined, exactly a DashActionButton. A
// tap runs `onTap`; without one the button looks the same and does nothing.
class AdminActionButton : public QWidget {
    Q_OBJECT
public:
    AdminActionButton(const QString& icon, const QString& label, bool outlined, ui::Tappable::Action onTap = {},
                      QWidget* parent = nullptr);

    bool isOutlined() const { return outlined_; }
    QString label() const { return label_; }
    // The control that takes the tap.
    ui::Tappable* button() const { return button_; }

private:
    bool outlined_;
    QString label_;
    ui::Tappable* button_;
};

// The grid of counter tiles of the administration screens: minimum tile
// width 270, tile ratio 2.5, 16 apart.
DashAutoGrid* adminStatGrid(QList<QWidget*> cards);
