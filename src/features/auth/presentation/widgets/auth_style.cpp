/*
 * Supplies the sign-in kit's colours and text styles, and lays out and paints text made of
 * differently styled runs. RunsText does its measuring and its painting through layoutAt(), so the
 * height it reports and the lines it draws agree. No layout is kept between calls: styles and text
 * scale are resolved afresh each time, and a change needs only a repaint or a new size request.
 */
#include "features/auth/presentation/widgets/auth_style.h"

#include "core/theme/app_theme.h"
#include "core/theme/theme_controller.h"
#include "core/ui/accessible.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace authkit {

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

ui::ThemeColor defaultText() {
    return ui::ThemeColor::from([](const ThemeData& t) {
        // The light theme's colour is fetched on the first call that gets here and kept for later
        // ones.
        static const QColor lightText = QuorvinTheme::light().colors.onSurface;
        return t.isDark() ? lightText : t.colors.onSurface;
    });
}

ui::ThemeTextStyle text(double size, int weight, const ui::ThemeColor& color, double height, double letterSpacing) {
    return ui::ThemeTextStyle(&TextTheme::bodyMedium)
        .withSize(size)
        .withWeight(weight)
        .withColor(color.isSet() ? color : defaultText())
        .withHeight(height)
        .withLetterSpacing(letterSpacing);
}

}  // namespace authkit

struct RunsText::Laid {
    struct Para {
        // Held by pointer because a QTextLayout can be neither copied nor moved.
        std::unique_ptr<QTextLayout> layout;
    };
    std::vector<Para> paras;
    double width = 0;   // widest line
    double height = 0;
};

RunsText::RunsText(std::vector<TextRun> runs, QWidget* parent) : QWidget(parent), runs_(std::move(runs)) {
    ui::setAccessibleRole(this, QAccessible::StaticText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(text());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto& theme = ThemeController::instance();
    // A theme change only repaints; a metrics change can alter the size, so it goes through
    // relayout().
    connect(&theme, &ThemeController::changed, this, qOverload<>(&QWidget::update));
    connect(&theme, &ThemeController::metricsChanged, this, &RunsText::relayout);
}

void RunsText::setRuns(std::vector<TextRun> runs) {
    runs_ = std::move(runs);
    setAccessibleName(text());
    relayout();
}

QString RunsText::text() const {
    QString all;
    for (const TextRun& r : runs_) all += r.text;
    return all;
}

void RunsText::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    // Alignment moves the lines without changing the text's size, so a repaint is enough.
    update();
}

void RunsText::relayout() {
    updateGeometry();
    update();
}

RunsText::Laid RunsText::layoutAt(double width) const {
    const double scale = currentTextScale();
    struct Styled {
        QFont font;
        QColor color;
        double lineHeight;
    };
    std::vector<Styled> styles;
    double lineHeight = 0;
    for (const TextRun& r : runs_) {
        const TextStyle s = r.style.resolve();
        styles.push_back({s.font(scale), s.color, s.lineHeight(scale)});
        lineHeight = std::max(lineHeight, styles.back().lineHeight);
    }

    Laid laid;
    // Split into paragraphs at "\n", keeping each run's format on its part.
    struct Piece {
        QString text;
        QList<QTextLayout::FormatRange> formats;
        QFont font;
    };
    std::vector<Piece> pieces(1);
    for (size_t i = 0; i < runs_.size(); ++i) {
        // A run "a\nb" followed by a run "c" gives the pieces "a" and "bc": a line break starts a
        // new piece, the end of a run does not.
        const QStringList parts = runs_[i].text.split(QLatin1Char('\n'));
        for (int k = 0; k < parts.size(); ++k) {
            if (k > 0) pieces.emplace_back();
            Piece& p = pieces.back();
            // A blank piece has no format ranges, so its line takes this font.
            if (p.formats.isEmpty()) p.font = styles[i].font;
            // The empty middle part of "a\n\nb" adds no range, but its piece stays and becomes a
            // blank line.
            if (parts[k].isEmpty()) continue;
            QTextLayout::FormatRange range;
            range.start = int(p.text.size());
            range.length = int(parts[k].size());
            range.format.setFont(styles[i].font);
            range.format.setForeground(styles[i].color);
            p.formats.push_back(range);
            p.text += parts[k];
        }
    }
    if (runs_.empty()) return laid;

    double y = 0;
    for (Piece& piece : pieces) {
        auto layout = std::make_unique<QTextLayout>(piece.text, piece.font);
        layout->setFormats(piece.formats);
        QTextOption option;
        // A word wider than the line, such as a long address, breaks inside instead of running
        // over the edge.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            const double natural = line.naturalTextWidth();
            laid.width = std::max(laid.width, natural);
            double x = 0;
            // At width 300 a line of 200 starts at x = 50 here, or at 100 when aligned right.
            if (alignment_ & Qt::AlignHCenter) x = (width - natural) / 2;
            else if (alignment_ & Qt::AlignRight) x = width - natural;
            // Every line is lineHeight tall with the glyphs centred in it.
            const double glyphs = line.ascent() + line.descent();
            // With a lineHeight of 24 and glyphs 18 high the line sits 3 lower. y runs on across
            // paragraphs, so positions count from the top of the whole text.
            line.setPosition(QPointF(std::max(0.0, x), y + (lineHeight - glyphs) / 2));
            y += lineHeight;
        }
        layout->endLayout();
        laid.paras.push_back({std::move(layout)});
    }
    laid.height = y;
    return laid;
}

QSize RunsText::sizeHint() const {
    // So wide that in practice only "\n" ends a line: the hint is the width of the longest
    // paragraph unwrapped.
    const Laid laid = layoutAt(1e6);
    return {int(std::ceil(laid.width)), int(std::ceil(laid.height))};
}

// The width may shrink to nothing, while the height is the one needed at the present width.
QSize RunsText::minimumSizeHint() const { return {0, heightForWidth(std::max(1, width()))}; }

int RunsText::heightForWidth(int w) const { return int(std::ceil(layoutAt(std::max(1, w)).height)); }

void RunsText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Laid laid = layoutAt(width());
    double top = 0;
    if (alignment_ & Qt::AlignVCenter) top = (height() - laid.height) / 2;
    else if (alignment_ & Qt::AlignBottom) top = height() - laid.height;
    // The same origin serves each paragraph, as its lines already carry their offset from the top
    // of the text.
    for (const auto& para : laid.paras) para.layout->draw(&p, QPointF(0, top));
}
