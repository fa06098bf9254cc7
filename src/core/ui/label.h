#pragma once

#include "core/ui/theme_values.h"

#include <QString>
#include <QFont>
#include <QGlyphRun>
#include <QWidget>

#include <array>
#include <utility>
#include <vector>

class QPainter;
class QTextLayout;

namespace ui {

// Text that is always plain: "&" shows as typed, "<b>x</b>" shows its angle
// brackets, nothing is a link. Styled from a ThemeTextStyle at paint time and
// sized by the live text scale; a change of family or scale relayouts.
//
// Overflow: Wrap (at most maxLines, the last one cut with an ellipsis; every
// line without a limit), Ellipsis (one line, cut with "…"), ShrinkToFit (one
// line, the font made smaller until it fits, down to minimumScale), Clip (one
// line). Text of any length costs what is shown: lines are laid out one at a
// time over a window of the text, never over all of it; a wrapping label
// without a limit lays out further lines as they come into view (in slices
// that keep the event loop moving), and its height until then is an estimate
// from the lines laid out so far.
//
// Selectable (off by default): the text can be selected with the mouse and
// copied with Ctrl+C or the context menu's "Copy" (all of it when nothing is
// selected); it looks the same until something is selected, and takes focus
// on a click only, never from Tab.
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
    void setSelectable(bool selectable);
    bool isSelectable() const { return selectable_; }
    // The selected text (empty when there is none).
    QString selectedText() const;
    // Selects characters [start, end) of the text.
    void setSelection(qsizetype start, qsizetype end);

    // The style in force now (theme, overrides and text scale applied).
    TextStyle resolvedStyle() const;
    QFont resolvedFont() const;
    // The text as drawn at the current width (after eliding), every line of
    // it laid out first; for tests.
    QStringList shownLines() const;
    // The lines laid out so far at the current width (for a wrapping label
    // without a limit, those come into view yet), and whether they are all.
    int laidOutLines() const;
    bool allLaidOut() const;
    // ShrinkToFit: the factor the font is drawn at now (1: full size).
    double shrinkFactor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return overflow_ == Overflow::Wrap; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    struct Line {
        Line() = default;
        Line(QString t, double w, qsizetype s = 0) : text(std::move(t)), width(w), start(s) {}
        QString text;
        double width = 0;
        qsizetype start = 0;  // where it begins in the text
        // The line shaped, once it has been painted: a repaint (a ripple's
        // frame, a page's picture and then the page) draws it as it is.
        QList<QGlyphRun> glyphs;
        bool shaped = false;
    };
    // The font and line box at a text scale (the live scale, times the
    // shrink factor when shrinking to fit).
    struct Metrics {
        QFont font;
        double lineHeight = 0;
        double baseline = 0;  // from the top of a line
    };
    Metrics metricsAt(double scale) const;
    // Draws `line` with its baseline at `baseline`, shaping it the first time.
    static void drawShaped(QPainter& p, QPointF baseline, Line& line, const QFont& font);
    // What the size hint stands for: the widest line measured and the lines.
    struct Hint {
        double width = 0;
        int lines = 0;
    };
    // measureHint and layoutLines, shared between labels with the same text.
    Hint sharedHint(const QFont& font) const;
    Hint measureHint(const QFont& font) const;
    std::vector<Line> layoutLines(double width, const QFont& font) const;
    // The lines at one width and font. A wrapping label without a limit and
    // with a long text lays them out as far as asked (`next` onwards).
    struct LinesEntry {
        int width = -1;
        QFont font;
        std::vector<Line> lines;
        bool complete = true;
        qsizetype next = 0;       // where laying out goes on
        qsizetype paragraphEnd = -1;  // the end of the paragraph at `next`, as far as looked
        int reported = -1;        // the line count the height last stood for
    };
    bool grows() const;
    // Lays out lines until `want` are there or the text ends; with a budget
    // (ns), no longer than that.
    void extend(LinesEntry& e, size_t want, qint64 budgetNs = -1) const;
    // The line count a height stands for: exact once all are laid out.
    int estimatedLines(const LinesEntry& e) const;
    // linesFor's entry, remembered for the last few widths and fonts: layouts
    // ask the height for the same widths many times, and shaping is the cost.
    LinesEntry& entryFor(int width, const QFont& font) const;
    const std::vector<Line>& linesFor(int width, const QFont& font) const { return entryFor(width, font).lines; }
    std::vector<Line> sharedLines(int width, const QFont& font) const;
    void relayout();
    // Lays out the lines a paint wanted and did not find, a slice at a time.
    void layOutWanted();
    // Where the lines are drawn: the top of the first one.
    double blockTop(const LinesEntry& e, double lineHeight) const;
    // The text position under `point` (between characters).
    qsizetype positionAt(const QPointF& point) const;
    void copy() const;
    QString text_;
    ThemeTextStyle style_;
    ThemeColor color_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    Overflow overflow_ = Overflow::Wrap;
    int maxLines_ = 0;
    double minimumScale_ = 0.5;
    bool italic_ = false;

    mutable std::array<LinesEntry, 4> lines_;
    // metricsAt's last answer and its scale (-1: none).
    mutable Metrics metrics_;
    mutable double metricsScale_ = -1;
    mutable int nextEntry_ = 0;
    // How many lines the last paint wanted and did not all find (0: it found
    // them all); layOutWanted lays them out.
    mutable size_t wanted_ = 0;
    bool wantPending_ = false;

    bool selectable_ = false;
    qsizetype anchor_ = -1, cursor_ = -1;  // the selection, between them
    bool dragging_ = false;
};

}  // namespace ui
