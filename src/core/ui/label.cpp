#include "core/ui/label.h"

#include "core/theme/theme_controller.h"
#include "core/ui/accessible.h"

#include <QAccessible>
#include <QCache>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

namespace {

// A wrapping label without a limit lays out this many lines of a long text
// before it is shown, and the rest as it comes into view: text from a server
// can be megabytes long, and what is laid out must stay near what is read.
constexpr size_t kFirstLines = 200;
// One slice of laying out further lines, between passes of the event loop.
constexpr qint64 kSliceNs = 8'000'000;
// What a paint lays out itself before it draws what it has.
constexpr qint64 kPaintBudgetNs = 20'000'000;
// How far ahead the end of a paragraph is looked for, in lines' worth.
constexpr qsizetype kParagraphLookahead = 64;
// Lines are measured for the size hint up to this width; a wider one wraps
// or is cut wherever it is placed.
constexpr double kHintWidth = 16384;
// A width looked at is never taken as wider than this.
constexpr double kWidestLine = 32768;

const QChar kEllipsis(0x2026);

// Texts up to this long share their line breaks between labels (see linesFor).
constexpr qsizetype kSharedTextLength = 1024;
// What the shared line breaks may hold in all, in characters, and the size
// hints kept.
constexpr qsizetype kSharedCharacters = 256 * 1024;
constexpr qsizetype kSharedHints = 4096;
// The key's width of a text's lines where nothing wraps.
constexpr int kFitKey = -2;

struct SharedLinesKey {
    QString text;
    QFont font;
    int width;
    int overflow;
    int maxLines;
    bool operator==(const SharedLinesKey& o) const {
        return width == o.width && overflow == o.overflow && maxLines == o.maxLines && text == o.text && font == o.font;
    }
};

size_t qHash(const SharedLinesKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.text, k.font, k.width, k.overflow, k.maxLines);
}

// One cache of what labels measure, forgotten when the installed fonts
// change. Never destroyed: its fonts would otherwise go after the font
// cache they came from.
template <class T>
QCache<SharedLinesKey, T>& sharedCache(qsizetype maxCost) {
    static auto* cache = new QCache<SharedLinesKey, T>(maxCost);
    static QPointer<QGuiApplication> watched;
    if (qGuiApp && watched != qGuiApp) {
        watched = qGuiApp;
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] { cache->clear(); });
        cache->clear();
    }
    return *cache;
}

bool isBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

// The length of the line break at `pos` ("\r\n" is one), 0 when there is none.
qsizetype breakLength(QStringView text, qsizetype pos) {
    if (pos >= text.size() || !isBreak(text[pos])) return 0;
    if (text[pos] == QLatin1Char('\r') && pos + 1 < text.size() && text[pos + 1] == QLatin1Char('\n')) return 2;
    return 1;
}

// More characters than a line `width` wide can show in this font (glyphs
// are taken as a quarter of the average as narrow), so work on a long text
// looks at a window this size and not at the whole text.
qsizetype lineCharBound(const QFontMetricsF& fm, double width) {
    const double narrow = std::max(1.0, fm.averageCharWidth() / 4);
    return qsizetype(std::clamp(width, 0.0, kWidestLine) / narrow) + 16;
}

// A first guess of the characters in one line, grown when it proves short.
qsizetype lineCharGuess(const QFontMetricsF& fm, double width) {
    const double average = std::max(1.0, fm.averageCharWidth());
    return qsizetype(std::clamp(width, 0.0, kWidestLine) / average * 1.5) + 16;
}

// `layout` as one unwrapped line (for positions within a line already broken).
QTextLine singleLine(QTextLayout& layout) {
    QTextOption opt;
    opt.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(opt);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(kWidestLine);
    layout.endLayout();
    return line;
}

}  // namespace

void Label::drawShaped(QPainter& p, QPointF baseline, Line& line, const QFont& font) {
    // Glyphs carry no text: a printer, a PDF or a recording device gets the
    // text itself, and only raster repaints reuse the shaped line.
    if (!p.paintEngine() || p.paintEngine()->type() != QPaintEngine::Raster) {
        p.drawText(baseline, line.text);
        return;
    }
    if (!line.shaped) {
        QTextLayout layout(line.text, font);
        const QTextLine tl = singleLine(layout);
        // Placed on the baseline from the left end of the text, as drawText
        // places it (a right-to-left line is set at the right of its box).
        line.glyphs = tl.glyphRuns();
        const QPointF origin(tl.naturalTextRect().left(), tl.ascent());
        for (QGlyphRun& run : line.glyphs) {
            QList<QPointF> at = run.positions();
            for (QPointF& pt : at) pt -= origin;
            run.setPositions(at);
        }
        line.shaped = true;
    }
    for (const QGlyphRun& run : line.glyphs) p.drawGlyphRun(baseline, run);
}

namespace {

QString oneLine(QStringView text) {
    QString t = text.toString();
    for (QChar& c : t)
        if (isBreak(c)) c = QLatin1Char(' ');
    return t;
}

// `text` cut at `width` with an ellipsis; `more`: the text goes on past
// what `text` holds, so it is cut even when `text` itself fits.
QString elideRight(const QFontMetricsF& fm, const QString& text, double width, bool more) {
    QString cut = fm.elidedText(text, Qt::ElideRight, width);
    if (!more || cut != text) return cut;
    cut = fm.elidedText(text, Qt::ElideRight, std::max(0.0, width - fm.horizontalAdvance(kEllipsis)));
    return cut == text ? text + kEllipsis : cut;
}

// Where the one wrapped line that starts at `pos` ends (before the
// paragraph's end `end`), laid out over a window just past what can fit,
// never over the rest of the text: the breaker looks ahead for a word's end,
// and a text without spaces would make every line cost the whole text.
qsizetype wrapLineEnd(QStringView text, qsizetype pos, qsizetype end, double width, const QFont& font,
                      const QFontMetricsF& fm, double* natural) {
    const qsizetype bound = lineCharBound(fm, width);
    qsizetype window = std::min(lineCharGuess(fm, width), bound);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (;;) {
        const qsizetype take = std::min(window, end - pos);
        QTextLayout layout(text.mid(pos, take).toString(), font);
        layout.setTextOption(opt);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // A hair of slack, so text measured to fit this width is not broken by rounding.
        line.setLineWidth(std::max(1.0, width + 0.5));
        const qsizetype length = std::max(1, line.textLength());
        *natural = line.naturalTextWidth();
        layout.endLayout();
        // The break is sound when the window reaches the paragraph's end or
        // goes on past the break and the character after it.
        if (take == end - pos || length + 1 < take || window >= bound) return pos + std::min(length, take);
        window = std::min(window * 2, bound);
    }
}

}  // namespace

Label::Label(const QString& text, const ThemeTextStyle& style, QWidget* parent)
    : QWidget(parent), text_(text), style_(style) {
    setAccessibleRole(this, QAccessible::StaticText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto& theme = ThemeController::instance();
    connect(&theme, &ThemeController::changed, this, qOverload<>(&QWidget::update));
    connect(&theme, &ThemeController::metricsChanged, this, &Label::relayout);
}

void Label::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    anchor_ = cursor_ = -1;
    relayout();
    if (QAccessible::isActive()) {
        QAccessibleEvent ev(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&ev);
    }
}

void Label::setStyle(const ThemeTextStyle& style) {
    style_ = style;
    relayout();
}

void Label::setColor(const ThemeColor& color) {
    color_ = color;
    update();
}

void Label::setItalic(bool italic) {
    if (italic == italic_) return;
    italic_ = italic;
    relayout();
}

void Label::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void Label::setOverflow(Overflow overflow) {
    overflow_ = overflow;
    QSizePolicy sp = sizePolicy();
    sp.setHeightForWidth(overflow == Overflow::Wrap);
    setSizePolicy(sp);
    relayout();
}

void Label::setMaxLines(int lines) {
    maxLines_ = std::max(0, lines);
    relayout();
}

void Label::setMinimumScale(double scale) {
    minimumScale_ = std::clamp(scale, 0.05, 1.0);
    relayout();
}

void Label::relayout() {
    for (LinesEntry& e : lines_) e = LinesEntry();
    wanted_ = 0;
    metricsScale_ = -1;
    updateGeometry();
    update();
}

TextStyle Label::resolvedStyle() const {
    TextStyle s = style_.resolve();
    if (color_.isSet()) s.color = color_.resolve();
    return s;
}

QFont Label::resolvedFont() const {
    QFont f = resolvedStyle().font(currentTextScale());
    f.setItalic(italic_);
    return f;
}

Label::Metrics Label::metricsAt(double scale) const {
    // Layouts ask for heights many times over; the style and the theme's
    // metrics change only through relayout().
    if (scale == metricsScale_) return metrics_;
    const TextStyle s = resolvedStyle();
    Metrics m;
    m.font = s.font(scale);
    m.font.setItalic(italic_);
    const QFontMetricsF fm(m.font);
    // The style's own multiple of the size asked for (the font is whole pixels).
    m.lineHeight = s.height > 0 ? s.size * scale * s.height : fm.lineSpacing();
    const double a = fm.ascent(), d = fm.descent();
    // Extra leading is shared in proportion to ascent and descent.
    m.baseline = a + d > 0 ? m.lineHeight * a / (a + d) : a;
    metrics_ = m;
    metricsScale_ = scale;
    return m;
}

std::vector<Label::Line> Label::layoutLines(double width, const QFont& font) const {
    std::vector<Line> lines;
    if (text_.isEmpty()) return lines;
    const QFontMetricsF fm(font);
    const QStringView text(text_);
    const qsizetype n = text.size();
    const qsizetype window = lineCharBound(fm, width);
    if (overflow_ != Overflow::Wrap) {
        // One line: what lies past a line's worth of characters cannot show.
        const qsizetype take = std::min(n, window);
        const QString single = oneLine(text.left(take));
        const bool more = take < n;
        const double natural = fm.horizontalAdvance(single);
        // A clipped line that does not fit ends in an ellipsis too: a word
        // cut off at the edge reads as another word.
        if (!more && natural <= width + 0.5) {
            lines.push_back({single, natural});
        } else {
            const QString cut = elideRight(fm, single, width, more);
            lines.push_back({cut, fm.horizontalAdvance(cut)});
        }
        return lines;
    }
    if (grows()) {
        LinesEntry all;
        all.width = int(width);
        all.font = font;
        all.complete = false;
        extend(all, std::numeric_limits<size_t>::max());
        return std::move(all.lines);
    }
    // Line by line, paragraph by paragraph, only as far as lines are shown.
    const int limit = maxLines_;
    qsizetype pos = 0;
    while (int(lines.size()) < limit) {
        // The paragraph's end, looked for no further than the lines left can hold.
        const qsizetype reach = std::min(n, pos + qsizetype(limit - int(lines.size())) * window + 1);
        qsizetype end = pos;
        while (end < reach && !isBreak(text[end])) ++end;
        qsizetype lineStart = pos;
        if (end == pos) lines.push_back({QString(), 0, pos});
        while (pos < end && int(lines.size()) < limit) {
            lineStart = pos;
            double natural = 0;
            pos = wrapLineEnd(text, pos, end, width, font, fm, &natural);
            lines.push_back({text.mid(lineStart, pos - lineStart).toString(), natural, lineStart});
        }
        const qsizetype step = breakLength(text, pos);
        if (int(lines.size()) == limit) {
            // Cut the last line with an ellipsis over what is left, unless
            // nothing is left but a final line break.
            const qsizetype rest = pos + step;
            if (pos < n && !(step > 0 && rest == n)) {
                const qsizetype take = std::min(n - lineStart, window + 2);
                const QString cut = elideRight(fm, oneLine(text.mid(lineStart, take)), width, lineStart + take < n);
                lines.back() = {cut, fm.horizontalAdvance(cut), lineStart};
            }
            break;
        }
        if (pos >= n) break;
        // A final line break leaves an empty last line.
        pos += step;
        if (pos == n && step > 0) lines.push_back({QString(), 0, pos});
        if (pos >= n) break;
    }
    return lines;
}

bool Label::grows() const { return overflow_ == Overflow::Wrap && maxLines_ == 0; }

void Label::extend(LinesEntry& e, size_t want, qint64 budgetNs) const {
    if (e.complete) return;
    QElapsedTimer clock;
    clock.start();
    const QFontMetricsF fm(e.font);
    const QStringView text(text_);
    const qsizetype n = text.size();
    const double width = e.width;
    const qsizetype window = lineCharBound(fm, width);
    qsizetype pos = e.next;
    // Line by line; the paragraph's end is looked for a stretch at a time,
    // so a text without line breaks is never scanned to its end per line.
    while (e.lines.size() < want) {
        if (budgetNs >= 0 && clock.nsecsElapsed() >= budgetNs) break;
        if (pos >= n) {
            e.complete = true;
            break;
        }
        qsizetype& end = e.paragraphEnd;
        const bool known = end >= pos && (end == n || isBreak(text[end]));
        if (!known && (end < pos || end - pos < 2 * window)) {
            qsizetype at = std::max(pos, end);
            const qsizetype reach = std::min(n, pos + kParagraphLookahead * window + 1);
            while (at < reach && !isBreak(text[at])) ++at;
            end = at;
        }
        if (pos < end) {
            const qsizetype lineStart = pos;
            double natural = 0;
            pos = wrapLineEnd(text, pos, end, width, e.font, fm, &natural);
            e.lines.push_back({text.mid(lineStart, pos - lineStart).toString(), natural, lineStart});
            if (pos < end || (end < n && !isBreak(text[end]))) continue;
        } else {
            e.lines.push_back({QString(), 0, pos});  // an empty paragraph
        }
        // At the paragraph's end: past its line break. A final line break
        // leaves an empty last line.
        if (pos >= n) {
            e.complete = true;
            break;
        }
        pos += breakLength(text, pos);
        if (pos == n) {
            e.lines.push_back({QString(), 0, pos});
            e.complete = true;
            break;
        }
    }
    e.next = pos;
}

int Label::estimatedLines(const LinesEntry& e) const {
    const qsizetype laid = qsizetype(e.lines.size());
    if (e.complete) return int(std::min<qsizetype>(laid, std::numeric_limits<int>::max()));
    // The rest at the characters per line seen so far.
    const qsizetype rest = text_.size() - e.next;
    double perLine = laid > 0 && e.next > 0 ? double(e.next) / double(laid) : 0;
    if (perLine <= 0) perLine = std::max(1.0, e.width / std::max(1.0, QFontMetricsF(e.font).averageCharWidth()));
    const double total = double(laid) + std::ceil(double(rest) / perLine);
    return int(std::min(total, double(std::numeric_limits<int>::max() / 2)));
}

Label::LinesEntry& Label::entryFor(int width, const QFont& font) const {
    for (LinesEntry& e : lines_)
        if (e.width == width && e.font == font) return e;
    LinesEntry& slot = lines_[size_t(nextEntry_)];
    nextEntry_ = (nextEntry_ + 1) % int(lines_.size());
    slot = LinesEntry();
    slot.font = font;
    slot.width = width;
    if (grows() && text_.size() > kSharedTextLength) {
        // A long text: its first lines now, the rest as they are shown.
        slot.complete = false;
        extend(slot, kFirstLines);
        return slot;
    }
    // As wide as the text needs or wider, the lines are the same at every
    // width: shaped once (for all labels of this text), not again for each
    // width a resize passes through.
    if (width > 0 && !text_.isEmpty() && text_.size() <= kSharedTextLength) {
        QCache<SharedLinesKey, std::vector<Line>>& shared = sharedCache<std::vector<Line>>(kSharedCharacters);
        const SharedLinesKey key{text_, font, kFitKey, int(overflow_), maxLines_};
        const std::vector<Line>* fit = shared.object(key);
        if (!fit) {
            // Each paragraph on one line, nothing cut; none (empty) when
            // something wraps or is cut even at the widest width.
            std::vector<Line> lines = layoutLines(kHintWidth, font);
            QString joined;
            double widest = 0;
            for (size_t i = 0; i < lines.size(); ++i) {
                if (i) joined += QLatin1Char('\n');
                joined += lines[i].text;
                widest = std::max(widest, lines[i].width);
            }
            QString whole;
            if (overflow_ == Overflow::Wrap) {
                whole = text_;
                whole.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                for (QChar& c : whole)
                    if (isBreak(c)) c = QLatin1Char('\n');
            } else {
                whole = oneLine(text_);
            }
            if (joined != whole || widest >= kHintWidth / 2) lines.clear();
            shared.insert(key, new std::vector<Line>(std::move(lines)), 2 * text_.size() + 1);
            fit = shared.object(key);
        }
        if (fit && !fit->empty()) {
            double widest = 0;
            for (const Line& l : *fit) widest = std::max(widest, l.width);
            if (std::ceil(widest) <= width) {
                slot.lines = *fit;
                return slot;
            }
        }
    }
    slot.lines = sharedLines(width, font);
    return slot;
}

// A page is built anew on every visit, with the same short texts at the same
// widths, and the same caption often stands on several cards: their line
// breaks are shaped once for all labels. A change of the fonts installed
// forgets them.
std::vector<Label::Line> Label::sharedLines(int width, const QFont& font) const {
    if (text_.size() > kSharedTextLength) return layoutLines(width, font);
    QCache<SharedLinesKey, std::vector<Line>>& shared = sharedCache<std::vector<Line>>(kSharedCharacters);
    SharedLinesKey key{text_, font, width, int(overflow_), maxLines_};
    if (const std::vector<Line>* hit = shared.object(key)) return *hit;
    std::vector<Line> lines = layoutLines(width, font);
    qsizetype cost = text_.size() + 1;
    for (const Line& l : lines) cost += l.text.size() + 1;
    shared.insert(std::move(key), new std::vector<Line>(lines), cost);
    return lines;
}

double Label::shrinkFactor() const {
    if (overflow_ != Overflow::ShrinkToFit || text_.isEmpty() || width() <= 0) return 1.0;
    const double scale = currentTextScale();
    // What can show at the smallest size is all that needs measuring.
    const QFontMetricsF smallest(metricsAt(scale * minimumScale_).font);
    const QString single = oneLine(QStringView(text_).left(lineCharBound(smallest, width())));
    double factor = 1.0;
    // Fonts come in whole pixels, so shrink until the drawn text really fits.
    for (int i = 0; i < 12; ++i) {
        const double advance = QFontMetricsF(metricsAt(scale * factor).font).horizontalAdvance(single);
        if (advance <= width() || factor <= minimumScale_) break;
        factor = std::max(minimumScale_, std::min(factor * width() / advance, factor - 0.5 / (resolvedStyle().size * scale)));
    }
    return factor;
}

QStringList Label::shownLines() const {
    const Metrics m = metricsAt(currentTextScale() * shrinkFactor());
    LinesEntry& e = entryFor(width(), m.font);
    extend(e, std::numeric_limits<size_t>::max());
    QStringList out;
    for (const Line& l : e.lines) out << l.text;
    return out;
}

int Label::laidOutLines() const {
    const Metrics m = metricsAt(currentTextScale() * shrinkFactor());
    return int(entryFor(width(), m.font).lines.size());
}

bool Label::allLaidOut() const {
    const Metrics m = metricsAt(currentTextScale() * shrinkFactor());
    return entryFor(width(), m.font).complete;
}

QSize Label::sizeHint() const {
    const Metrics m = metricsAt(currentTextScale());
    const Hint h = sharedHint(m.font);
    return {int(std::ceil(h.width + 0.5)), int(std::ceil(std::max(1, h.lines) * m.lineHeight))};
}

// The widest line and the number of lines the size hint stands for, shared
// between labels like their line breaks.
Label::Hint Label::sharedHint(const QFont& font) const {
    if (text_.size() > kSharedTextLength) return measureHint(font);
    QCache<SharedLinesKey, Hint>& shared = sharedCache<Hint>(kSharedHints);
    SharedLinesKey key{text_, font, -1, int(overflow_), maxLines_};
    if (const Hint* hit = shared.object(key)) return *hit;
    const Hint h = measureHint(font);
    shared.insert(std::move(key), new Hint(h));
    return h;
}

Label::Hint Label::measureHint(const QFont& font) const {
    const QFontMetricsF fm(font);
    const QStringView text(text_);
    // Each line is measured no further than the widest hint (kHintWidth).
    const qsizetype window = lineCharBound(fm, kHintWidth);
    double w = 0;
    int count = 0;
    if (overflow_ == Overflow::Wrap) {
        // One line per paragraph, as many as can be shown, within a budget of
        // characters in all.
        // Without a limit, the hint stands for as many lines as a bounded
        // label could hold; the height for a width says how many there are.
        const int limit = maxLines_ > 0 ? maxLines_ : int(kFirstLines);
        qsizetype budget = 4 * window;
        qsizetype pos = 0;
        while (count < limit) {
            const qsizetype reach = std::min(text.size(), pos + window);
            qsizetype end = pos;
            while (end < reach && !isBreak(text[end])) ++end;
            if (budget > 0) w = std::max(w, fm.horizontalAdvance(text.mid(pos, std::min(end - pos, budget)).toString()));
            budget -= end - pos;
            ++count;
            // Past the window the line is as wide as a hint gets: skip to its end.
            while (end < text.size() && !isBreak(text[end]) && budget > 0) ++end, --budget;
            if (end >= text.size() || !isBreak(text[end])) break;
            pos = end + breakLength(text, end);
        }
    } else {
        w = fm.horizontalAdvance(oneLine(text.left(window)));
        count = 1;
    }
    return {std::min(w, kHintWidth), count};
}

QSize Label::minimumSizeHint() const {
    if (overflow_ == Overflow::Wrap) return {0, int(std::ceil(metricsAt(currentTextScale()).lineHeight))};
    return {0, sizeHint().height()};
}

int Label::heightForWidth(int width) const {
    const Metrics m = metricsAt(currentTextScale());
    LinesEntry& e = entryFor(width, m.font);
    const int n = std::max(1, estimatedLines(e));
    e.reported = n;
    return int(std::min(std::ceil(double(n) * m.lineHeight), double(QWIDGETSIZE_MAX)));
}

double Label::blockTop(const LinesEntry& e, double lineHeight) const {
    const double block = lineHeight * double(estimatedLines(e));
    // A text without a line limit taller than the label is read from its
    // start: centred, its middle would be what is shown (and laid out).
    if (grows() && block > height()) return 0;
    if (alignment_ & Qt::AlignVCenter) return (height() - block) / 2;
    if (alignment_ & Qt::AlignBottom) return height() - block;
    return 0;
}

void Label::layOutWanted() {
    wantPending_ = false;
    if (!isVisible()) return;
    const Metrics m = metricsAt(currentTextScale() * shrinkFactor());
    LinesEntry& e = entryFor(width(), m.font);
    if (wanted_) {
        extend(e, wanted_, kSliceNs);
        if (e.lines.size() >= wanted_ || e.complete) {
            wanted_ = 0;
            update();
        } else {
            wantPending_ = true;
            QTimer::singleShot(0, this, &Label::layOutWanted);
        }
    }
    // The height follows what is known: at once when all is laid out, else
    // when the estimate has moved by more than a fiftieth.
    const int now = std::max(1, estimatedLines(e));
    if (e.reported >= 0 && (e.complete ? now != e.reported : std::abs(now - e.reported) * 50 > e.reported))
        updateGeometry();
}

void Label::paintEvent(QPaintEvent* event) {
    if (text_.isEmpty()) return;
    const TextStyle style = resolvedStyle();
    const Metrics m = metricsAt(currentTextScale() * shrinkFactor());
    LinesEntry& e = entryFor(width(), m.font);
    const double top = blockTop(e, m.lineHeight);
    // Only the lines in the painted area are drawn; those not laid out yet
    // are, up to a budget, and the rest follow on the event loop.
    const QRect area = event->rect();
    const double lh = std::max(1.0, m.lineHeight);
    const size_t first = size_t(std::max(0.0, std::floor((area.top() - top) / lh)));
    const size_t last = size_t(std::max(0.0, std::ceil((area.bottom() + 1 - top) / lh)));
    if (!e.complete && e.lines.size() < last) {
        extend(e, last, kPaintBudgetNs);
        if ((e.complete || e.lines.size() >= last) && !wantPending_) {
            // Laid out within the paint: the height may now follow what is known.
            wantPending_ = true;
            QTimer::singleShot(0, this, &Label::layOutWanted);
        } else if (!e.complete && e.lines.size() < last) {
            // At the estimated end, the text's end is what is wanted.
            const bool atEnd = last + 2 >= size_t(estimatedLines(e));
            wanted_ = atEnd ? std::numeric_limits<size_t>::max() : std::max(wanted_, last);
            if (!wantPending_) {
                wantPending_ = true;
                QTimer::singleShot(0, this, &Label::layOutWanted);
            }
        }
    }
    std::vector<Line>& lines = e.lines;

    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(m.font);
    const QColor ink = style.color.isValid() ? style.color : QColor(Qt::black);
    p.setPen(ink);
    if (overflow_ == Overflow::Clip) p.setClipRect(rect());
    const qsizetype selStart = std::min(anchor_, cursor_), selEnd = std::max(anchor_, cursor_);
    const bool anySelection = selStart >= 0 && selEnd > selStart;
    for (size_t i = first; i < std::min(last, lines.size()); ++i) {
        Line& line = lines[i];
        const double y = top + double(i) * m.lineHeight;
        double x = 0;
        if (alignment_ & Qt::AlignHCenter) x = (width() - line.width) / 2;
        else if (alignment_ & Qt::AlignRight) x = width() - line.width;
        const QPointF at(x, y + m.baseline);
        drawShaped(p, at, line, m.font);
        const qsizetype from = std::max(selStart, line.start), to = std::min(selEnd, line.start + line.text.size());
        if (!anySelection || from >= to) continue;
        // The selected stretch: highlighted, and its text drawn again over
        // it in the highlight's text colour.
        QTextLayout layout(line.text, m.font);
        const QTextLine tl = singleLine(layout);
        const double x1 = tl.cursorToX(int(from - line.start)), x2 = tl.cursorToX(int(to - line.start));
        const QRectF band(x + std::min(x1, x2), y, std::abs(x2 - x1), m.lineHeight);
        p.save();
        p.fillRect(band, palette().brush(QPalette::Active, QPalette::Highlight));
        p.setClipRect(band, Qt::IntersectClip);
        p.setPen(palette().color(QPalette::Active, QPalette::HighlightedText));
        p.drawText(at, line.text);
        p.restore();
    }
}

void Label::setSelectable(bool selectable) {
    if (selectable == selectable_) return;
    selectable_ = selectable;
    setAttribute(Qt::WA_TransparentForMouseEvents, !selectable);
    // A click gives it focus (for Ctrl+C); Tab passes it by.
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    if (selectable) setCursor(Qt::IBeamCursor);
    else unsetCursor();
    if (!selectable) setSelection(-1, -1);
}

QString Label::selectedText() const {
    const qsizetype a = std::min(anchor_, cursor_), b = std::max(anchor_, cursor_);
    if (a < 0 || b <= a) return {};
    return text_.mid(a, b - a);
}

void Label::setSelection(qsizetype start, qsizetype end) {
    anchor_ = start < 0 ? -1 : std::clamp<qsizetype>(start, 0, text_.size());
    cursor_ = end < 0 ? -1 : std::clamp<qsizetype>(end, 0, text_.size());
    update();
}

qsizetype Label::positionAt(const QPointF& point) const {
    const Metrics m = metricsAt(currentTextScale() * shrinkFactor());
    LinesEntry& e = entryFor(width(), m.font);
    const double top = blockTop(e, m.lineHeight);
    const double row = std::floor((point.y() - top) / std::max(1.0, m.lineHeight));
    if (row < 0) return 0;
    if (!e.complete && double(e.lines.size()) <= row) extend(e, size_t(row) + 1, kPaintBudgetNs);
    if (e.lines.empty()) return 0;
    if (double(e.lines.size()) <= row) return text_.size();
    const Line& line = e.lines[size_t(row)];
    double x = 0;
    if (alignment_ & Qt::AlignHCenter) x = (width() - line.width) / 2;
    else if (alignment_ & Qt::AlignRight) x = width() - line.width;
    QTextLayout layout(line.text, m.font);
    const QTextLine tl = singleLine(layout);
    const int within = tl.xToCursor(point.x() - x);
    // An ellipsis stands for text past the line: it maps to the line's end.
    const qsizetype real = std::min<qsizetype>(line.text.size(), text_.size() - line.start);
    return line.start + std::clamp<qsizetype>(within, 0, real);
}

void Label::copy() const {
    const QString selected = selectedText();
    QGuiApplication::clipboard()->setText(selected.isEmpty() ? text_ : selected);
}

void Label::mousePressEvent(QMouseEvent* e) {
    if (!selectable_ || e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    const qsizetype at = positionAt(e->position());
    if (e->modifiers() & Qt::ShiftModifier && anchor_ >= 0) cursor_ = at;
    else anchor_ = cursor_ = at;
    dragging_ = true;
    update();
}

void Label::mouseMoveEvent(QMouseEvent* e) {
    if (!selectable_ || !dragging_) return QWidget::mouseMoveEvent(e);
    cursor_ = positionAt(e->position());
    update();
}

void Label::mouseReleaseEvent(QMouseEvent* e) {
    if (!selectable_ || e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    dragging_ = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && !selectedText().isEmpty()) clipboard->setText(selectedText(), QClipboard::Selection);
}

void Label::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!selectable_ || e->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(e);
    // The word under the pointer.
    const qsizetype at = positionAt(e->position());
    const qsizetype from = std::max<qsizetype>(0, at - 256), to = std::min(text_.size(), at + 256);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, QStringView(text_).mid(from, to - from).toString());
    words.setPosition(int(at - from));
    const qsizetype before = words.isAtBoundary() ? words.position() : words.toPreviousBoundary();
    words.setPosition(int(at - from));
    const qsizetype after = words.toNextBoundary();
    const qsizetype start = before < 0 ? from : from + before;
    setSelection(start, std::max(start, after < 0 ? to : from + after));
    dragging_ = false;
}

void Label::keyPressEvent(QKeyEvent* e) {
    if (selectable_ && e->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (selectable_ && e->matches(QKeySequence::SelectAll)) {
        setSelection(0, text_.size());
        return;
    }
    QWidget::keyPressEvent(e);
}

void Label::contextMenuEvent(QContextMenuEvent* e) {
    if (!selectable_) return QWidget::contextMenuEvent(e);
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copyAction = menu->addAction(QStringLiteral("Copy"));
    copyAction->setShortcut(QKeySequence::Copy);
    connect(copyAction, &QAction::triggered, this, [this] { copy(); });
    menu->popup(e->globalPos());
}

void Label::focusOutEvent(QFocusEvent* e) {
    // Its own context menu keeps the selection it is about.
    if (selectable_ && e->reason() != Qt::PopupFocusReason) setSelection(-1, -1);
    QWidget::focusOutEvent(e);
}

void Label::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LayoutDirectionChange) update();
    QWidget::changeEvent(e);
}

}  // namespace ui
