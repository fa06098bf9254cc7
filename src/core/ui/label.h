#pragma once

#include "core/ui/theme_values.h"

#include <QString>
#include <QFont>
#include <QWidget>

#include <array>
#include <vector>

class QTextLayout;

namespace ui {

// Text that is always plain: "&" shows as typed, "<b>x</b>" shows its angle
// brackets, nothing is a link. Styled from a ThemeTextStyle at paint time and
// sized by the live text scale; a change of family or scale relayouts.
//
// Overflow: Wrap (at most maxLines, or 500 lines without a limit, the last one
// cut with an ellipsis), Ellipsis (one line, cut with "…"), ShrinkToFit (one
// line, the font made smaller until it fits, down to minimumScale), Clip (one
// line). Text of any length costs what is shown: lines are laid out one at a
// time over a window of the text, never over all of it.
class Label : public QWidget {
    Q_OBJECT
public:
    enum class Overflow { Wrap, Ellipsis, ShrinkToFit, Clip };

    explicit Label(const QString& text = {}, const ThemeTextStyle& style = {}, QWidget* parent = nullptr);
    explicit Label(QWidget* parent) : Label(QString(), ThemeTextStyle(), parent) {}

    void setText(const QString& text);
    QString text() const { return text_; }

    void setStyle(const ThemeTextStyle& style);
    const ThemeTextStyle& style() const { return style_; }
    // Overrides the style's colour.
    void setColor(const ThemeColor& color);
    // Italic posture (synthesised where the family has no italic face).
    void setItalic(bool italic);
    bool isItalic() const { return italic_; }

    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return alignment_; }
    void setOverflow(Overflow overflow);
    Overflow overflow() const { return overflow_; }
    void setMaxLines(int lines);  // 0: no limit (Wrap only)
    void setMinimumScale(double scale);  // ShrinkToFit only; default 0.5

    // The style in force now (theme, overrides and text scale applied).
    TextStyle resolvedStyle() const;
    QFont resolvedFont() const;
    // The text as drawn now at the current width (after eliding), for tests.
    QStringList shownLines() const;
    // ShrinkToFit: the factor the font is drawn at now (1: full size).
    double shrinkFactor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return overflow_ == Overflow::Wrap; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    struct Line {
        QString text;
        double width = 0;
    };
    // The font and line box at a text scale (the live scale, times the
    // shrink factor when shrinking to fit).
    struct Metrics {
        QFont font;
        double lineHeight = 0;
        double baseline = 0;  // from the top of a line
    };
    Metrics metricsAt(double scale) const;
    // What the size hint stands for: the widest line measured and the lines.
    struct Hint {
        double width = 0;
        int lines = 0;
    };
    // measureHint and layoutLines, shared between labels with the same text.
    Hint sharedHint(const QFont& font) const;
    Hint measureHint(const QFont& font) const;
    std::vector<Line> layoutLines(double width, const QFont& font) const;
    // layoutLines, remembered for the last few widths and fonts: layouts ask
    // the height for the same widths many times, and shaping is the cost.
    const std::vector<Line>& linesFor(int width, const QFont& font) const;
    std::vector<Line> sharedLines(int width, const QFont& font) const;
    void relayout();

    QString text_;
    ThemeTextStyle style_;
    ThemeColor color_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    Overflow overflow_ = Overflow::Wrap;
    int maxLines_ = 0;
    double minimumScale_ = 0.5;
    bool italic_ = false;

    struct LinesEntry {
        int width = -1;
        QFont font;
        std::vector<Line> lines;
    };
    mutable std::array<LinesEntry, 4> lines_;
    // metricsAt's last answer and its scale (-1: none).
    mutable Metrics metrics_;
    mutable double metricsScale_ = -1;
    mutable int nextEntry_ = 0;
};

}  // namespace ui
