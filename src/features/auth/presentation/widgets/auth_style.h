#pragma once

#include "core/ui/palette.h"
#include "core/ui/theme_values.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

class QTextLayout;

// The fixed colours (named in the palette) and text styles of the sign-in kit. The kit draws the same
// in every theme: its pages and cards are light whatever the theme says.
namespace authkit {

using palette::signin::ink;
using palette::signin::labelInk;
using palette::signin::muted;
using palette::signin::faint;
using palette::signin::line;
inline constexpr const QColor& focusViolet = palette::violet;  // border of a focused field
inline constexpr const QColor& primary = palette::accent;
using palette::gradientStart;
inline constexpr const QColor& gradientEnd = palette::violet;
inline constexpr const QColor& danger = palette::red;
inline constexpr const QColor& success = palette::green;

// The same colour at `opacity` (0..1).
QColor withOpacity(QColor color, double opacity);

// The theme's default text colour for text the kit does not colour itself.
// The kit's surfaces are light in both themes, so under a dark theme this is
// the light theme's text colour (light text on a white field would vanish).
ui::ThemeColor defaultText();

// A kit text style: the theme's family (so the dyslexia font applies) and
// text scale, with the kit's own size, weight, colour, line height (a factor
// of the size; 0: the font's own) and letter spacing.
ui::ThemeTextStyle text(double size, int weight, const ui::ThemeColor& color, double height = 0,
                        double letterSpacing = 0);

// An icon tile or disc: `fill` behind an icon of `iconSize` in `iconColor`.
QWidget* iconTile(const QString& icon, double side, double radius, const QColor& fill, double iconSize,
                  const QColor& iconColor, QWidget* parent = nullptr);

// Navigates through the scope's router, when there is one.
void goTo(const QString& location);

}  // namespace authkit

// One run of a text made of differently styled runs.
struct TextRun {
    QString text;
    ui::ThemeTextStyle style;
};

// Plain text of several runs in one paragraph (the two-colour headline, a
// paragraph with an emphasised address): wraps at the width it is given, "\n"
// breaks a line, nothing is markup. The line height is the largest of the
// runs'. Screen readers read the whole text.
class RunsText : public QWidget {
    Q_OBJECT
public:
    explicit RunsText(std::vector<TextRun> runs, QWidget* parent = nullptr);

    void setRuns(std::vector<TextRun> runs);
    const std::vector<TextRun>& runs() const { return runs_; }
    // The runs' texts joined.
    QString text() const;
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    struct Laid;
    Laid layoutAt(double width) const;
    void relayout();

    std::vector<TextRun> runs_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
};
