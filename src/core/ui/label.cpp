#include "core/ui/label.h"

#include "core/theme/theme_controller.h"
#include "core/ui/accessible.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace ui {

namespace {

// Text as one run: line breaks become the layout's own separators.
QString forLayout(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return t;
}

QString oneLine(const QString& text) {
    QString t = text;
    for (QChar& c : t)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator) c = QLatin1Char(' ');
    return t;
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
    return m;
}

std::vector<Label::Line> Label::layoutLines(double width, const QFont& font) const {
    std::vector<Line> lines;
    const QFontMetricsF fm(font);
    if (text_.isEmpty()) return lines;
    if (overflow_ != Overflow::Wrap) {
        const QString single = oneLine(text_);
        const double natural = fm.horizontalAdvance(single);
        if (overflow_ == Overflow::Clip || natural <= width + 0.5) {
            lines.push_back({single, natural});
        } else {
            const QString cut = fm.elidedText(single, Qt::ElideRight, width);
            lines.push_back({cut, fm.horizontalAdvance(cut)});
        }
        return lines;
    }
    const QString laid = forLayout(text_);
    QTextLayout layout(laid, font);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // A hair of slack, so text measured to fit this width is not broken by rounding.
        line.setLineWidth(std::max(1.0, width + 0.5));
        QString part = laid.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && (part.back() == QChar::LineSeparator)) part.chop(1);
        lines.push_back({part, line.naturalTextWidth()});
        if (maxLines_ > 0 && int(lines.size()) == maxLines_) {
            const int rest = line.textStart() + line.textLength();
            if (rest < laid.size()) {
                // Cut the last allowed line with an ellipsis over what is left.
                const QString tail = oneLine(laid.mid(line.textStart()));
                const QString cut = fm.elidedText(tail, Qt::ElideRight, width);
                lines.back() = {cut, fm.horizontalAdvance(cut)};
            }
            break;
        }
    }
    layout.endLayout();
    return lines;
}

const std::vector<Label::Line>& Label::linesFor(int width, const QFont& font) const {
    for (const LinesEntry& e : lines_)
        if (e.width == width && e.font == font) return e.lines;
    LinesEntry& slot = lines_[size_t(nextEntry_)];
    nextEntry_ = (nextEntry_ + 1) % int(lines_.size());
    slot.lines = layoutLines(width, font);
    slot.font = font;
    slot.width = width;
    return slot.lines;
}

double Label::shrinkFactor() const {
    if (overflow_ != Overflow::ShrinkToFit || text_.isEmpty() || width() <= 0) return 1.0;
    const QString single = oneLine(text_);
    const double scale = currentTextScale();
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
    const QFontMetricsF fm(m.font);
    double w = 0;
    int count = 0;
    if (overflow_ == Overflow::Wrap) {
        for (const QString& part : text_.split(QLatin1Char('\n'))) {
            w = std::max(w, fm.horizontalAdvance(part));
            ++count;
        }
        if (maxLines_ > 0) count = std::min(count, maxLines_);
    } else {
        w = fm.horizontalAdvance(oneLine(text_));
        count = 1;
    }
    return {int(std::ceil(w + 0.5)), int(std::ceil(std::max(1, count) * m.lineHeight))};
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
    const std::vector<Line> lines = linesFor(width(), m.font);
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
