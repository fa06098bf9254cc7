#include "core/ui/label.h"

#include "core/theme/theme_controller.h"
#include "core/ui/accessible.h"

#include <QAccessible>
#include <QCache>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// An unbounded wrapping label shows at most this many lines, the last cut
// with an ellipsis: text from a server can be megabytes long, and what is
// laid out must stay near what anyone can read.
constexpr int kMaxWrapLines = 500;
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
    for (LinesEntry& e : lines_) e.width = -1;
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
    // Line by line, paragraph by paragraph, only as far as lines are shown.
    const int limit = maxLines_ > 0 ? maxLines_ : kMaxWrapLines;
    qsizetype pos = 0;
    while (int(lines.size()) < limit) {
        // The paragraph's end, looked for no further than the lines left can hold.
        const qsizetype reach = std::min(n, pos + qsizetype(limit - int(lines.size())) * window + 1);
        qsizetype end = pos;
        while (end < reach && !isBreak(text[end])) ++end;
        qsizetype lineStart = pos;
        if (end == pos) lines.push_back({QString(), 0});
        while (pos < end && int(lines.size()) < limit) {
            lineStart = pos;
            double natural = 0;
            pos = wrapLineEnd(text, pos, end, width, font, fm, &natural);
            lines.push_back({text.mid(lineStart, pos - lineStart).toString(), natural});
        }
        const qsizetype step = breakLength(text, pos);
        if (int(lines.size()) == limit) {
            // Cut the last line with an ellipsis over what is left, unless
            // nothing is left but a final line break.
            const qsizetype rest = pos + step;
            if (pos < n && !(step > 0 && rest == n)) {
                const qsizetype take = std::min(n - lineStart, window + 2);
                const QString cut = elideRight(fm, oneLine(text.mid(lineStart, take)), width, lineStart + take < n);
                lines.back() = {cut, fm.horizontalAdvance(cut)};
            }
            break;
        }
        if (pos >= n) break;
        // A final line break leaves an empty last line.
        pos += step;
        if (pos == n && step > 0) lines.push_back({QString(), 0});
        if (pos >= n) break;
    }
    return lines;
}

const std::vector<Label::Line>& Label::linesFor(int width, const QFont& font) const {
    for (const LinesEntry& e : lines_)
        if (e.width == width && e.font == font) return e.lines;
    LinesEntry& slot = lines_[size_t(nextEntry_)];
    nextEntry_ = (nextEntry_ + 1) % int(lines_.size());
    slot.font = font;
    slot.width = width;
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
                return slot.lines;
            }
        }
    }
    slot.lines = sharedLines(width, font);
    return slot.lines;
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
    QStringList out;
    for (const Line& l : linesFor(width(), m.font)) out << l.text;
    return out;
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
        const int limit = maxLines_ > 0 ? maxLines_ : kMaxWrapLines;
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
    const size_t n = std::max<size_t>(1, linesFor(width, m.font).size());
    return int(std::ceil(double(n) * m.lineHeight));
}

void Label::paintEvent(QPaintEvent*) {
    if (text_.isEmpty()) return;
    const TextStyle style = resolvedStyle();
    const Metrics m = metricsAt(currentTextScale() * shrinkFactor());
    const std::vector<Line>& lines = linesFor(width(), m.font);
    const double block = m.lineHeight * double(lines.size());
    double y = 0;
    if (alignment_ & Qt::AlignVCenter) y = (height() - block) / 2;
    else if (alignment_ & Qt::AlignBottom) y = height() - block;

    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(m.font);
    p.setPen(style.color.isValid() ? style.color : QColor(Qt::black));
    if (overflow_ == Overflow::Clip) p.setClipRect(rect());
    for (const Line& line : lines) {
        double x = 0;
        if (alignment_ & Qt::AlignHCenter) x = (width() - line.width) / 2;
        else if (alignment_ & Qt::AlignRight) x = width() - line.width;
        p.drawText(QPointF(x, y + m.baseline), line.text);
        y += m.lineHeight;
    }
}

void Label::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LayoutDirectionChange) update();
    QWidget::changeEvent(e);
}

}  // namespace ui
