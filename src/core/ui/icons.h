#pragma once

#include "core/ui/theme_values.h"

#include <QRectF>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

namespace ui {

// Material icons by the identifiers the screens name them with:
// "school_rounded" (the rounded set), "edit_outlined" (the outlined set),
// "menu_book" (the filled set). Each identifier is drawn as one glyph of its
// ligature font; an identifier that no font has is drawn as the nearest icon
// of the same meaning (see the table in icons.cpp).
enum class IconSet { Filled, Rounded, Outlined };

struct IconGlyph {
    IconSet set = IconSet::Filled;
    QString ligature;  // the name the font's ligature table turns into one glyph
};

// The glyph of an identifier, or none for an identifier not in the table.
std::optional<IconGlyph> iconGlyph(QStringView identifier);
// Every identifier of the table, in table order (tests, the gallery).
std::vector<QString> iconIdentifiers();
// The font family of a set ("Material Icons", "Material Icons Round",
// "Material Icons Outlined"); the fonts are registered on first use.
QString iconFamily(IconSet set);
QFont iconFont(IconSet set, double pixelSize);

// Paints the icon centred in `box` at `size` pixels in `color`. An unknown
// identifier paints nothing.
void paintIcon(QPainter& p, const QRectF& box, QStringView identifier, double size, const QColor& color);

// An icon widget, square of its size times the text scale (icons grow with
// the text around them); the colour is read from the theme at paint time
// (on-surface unless given). Screen readers skip it unless it has an
// accessible name (give icon-only controls a name instead).
class Icon : public QWidget {
    Q_OBJECT
public:
    explicit Icon(const QString& identifier = {}, double size = 24, const ThemeColor& color = {},
                  QWidget* parent = nullptr);

    void setIcon(const QString& identifier);
    QString icon() const { return identifier_; }
    void setIconSize(double size);
    double iconSize() const { return size_; }
    // The size drawn: the icon size times the text scale.
    double shownSize() const;
    void setColor(const ThemeColor& color);
    QColor resolvedColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString identifier_;
    double size_;
    ThemeColor color_;
};

}  // namespace ui
