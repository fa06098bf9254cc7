/*
 * Builds the brand side of the sign-in pages: headline, feature rows, quote card and two drawn
 * illustrations, stacked by panels that differ in how they deal with spare or scarce height.
 * Constructors do the layout work, and adding a widget to a layout hands it to the Qt parent tree,
 * so widgets passed in need no separate delete. The illustration widgets fix their size from
 * sizeHint() and leave the drawing to free functions, which work on whatever painter and size they
 * get. Those scenes place shapes by fractions of the size but keep some offsets and pen widths in
 * plain pixels, so they do not scale uniformly.
 */
#include "features/auth/presentation/widgets/brand_panels.h"

#include "core/ui/accessible.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/painters.h"
#include "core/ui/palette.h"
#include "core/ui/shadow_caster.h"
#include "core/widgets/quorvin_logo.h"
#include "features/auth/presentation/widgets/auth_internal.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

using namespace authkit;

namespace {

// Degrees clockwise from the x axis, as on screen; Qt turns the other way.
void arcTo(QPainter& p, const QRectF& circle, double startDeg, double sweepDeg) {
    // drawArc counts in sixteenths of a degree, hence the factor 16, and the minus signs reverse
    // the direction. Start 20 with sweep 140 becomes -320 and -2240: an arc running through the
    // bottom of the circle, from lower right to lower left.
    p.drawArc(circle, int(std::lround(-startDeg * 16)), int(std::lround(-sweepDeg * 16)));
}

QRectF circleAt(QPointF c, double radius) { return {c.x() - radius, c.y() - radius, 2 * radius, 2 * radius}; }

// Keeps a widget from growing past `maxWidth`, left-aligned.
QWidget* capped(QWidget* w, int maxWidth) {
    w->setMaximumWidth(maxWidth);
    return w;
}

}  // namespace

// Passes two runs to RunsText with the same size and weight, so the highlight differs from the
// text by colour alone. The style helper is written authkit::text because the parameter `text`
// hides the plain name here.
GradientHeadline::GradientHeadline(const QString& text, const QString& highlight, double fontSize, QWidget* parent)
    : RunsText({{text, authkit::text(fontSize, 800, ink, 1.15, -0.8)},
                {highlight, authkit::text(fontSize, 800, primary, 1.15, -0.8)}},
               parent),
      text_(text), highlight_(highlight), fontSize_(fontSize) {
    ui::setAccessibleRole(this, QAccessible::StaticText);
}

// ---------------------------------------------------------------------------

BrandPanel::BrandPanel(GradientHeadline* headline, const QString& subtitle, QWidget* showcase, QWidget* illustration,
                       QWidget* parent)
    : QWidget(parent) {
    // The column starts without a parent; the scroll view made below takes it in as its content.
    auto* column = new QWidget;
    auto* c = new QVBoxLayout(column);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(0);
    c->addWidget(new QuorvinLogo(46, true, false), 0, Qt::AlignLeft);
    c->addSpacing(56);
    c->addWidget(headline);
    c->addSpacing(20);
    c->addWidget(capped(new ui::Label(subtitle, authkit::text(16, 400, muted, 1.5)), 420));
    c->addSpacing(36);
    // The showcase may be null. The gaps around it stay, so the subtitle is then followed by 36 +
    // 24 = 60 pixels before the illustration box.
    if (showcase) c->addWidget(showcase);
    c->addSpacing(24);
    auto* box = new QWidget;
    // Reserves the same height with or without an illustration. The wide EduIllustration, 212
    // high, fits with 8 pixels to spare above it, as it is aligned to the bottom.
    box->setFixedHeight(220);
    auto* b = new QHBoxLayout(box);
    b->setContentsMargins(0, 0, 0, 0);
    b->addStretch(1);
    if (illustration) b->addWidget(illustration, 0, Qt::AlignBottom | Qt::AlignRight);
    c->addWidget(box);

    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    // The bottom padding is 0 so that the illustration box ends flush with the end of the scrolled
    // content.
    QScrollArea* scroll = detail::scrollView(column, QMargins(64, 56, 56, 0), 0, false);
    // A bar in the middle of the window would split the two panes; the wheel still scrolls.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fill->addWidget(scroll);
}

SimpleBrandPanel::SimpleBrandPanel(const QString& title, const QString& highlight, const QList<QWidget*>& body,
                                   QWidget* visual, QWidget* parent)
    : QWidget(parent) {
    auto* c = new QVBoxLayout(this);
    c->setContentsMargins(64, 56, 56, 40);
    c->setSpacing(0);
    c->addWidget(new QuorvinLogo(46, true, false), 0, Qt::AlignLeft);
    // This stretch and the equal one at the end share the spare height, which centres the block
    // between the logo and the bottom margin. Unlike BrandPanel, this panel has no scroll view.
    c->addStretch(1);
    headline_ = new GradientHeadline(title, highlight, 44);
    c->addWidget(headline_);
    c->addSpacing(20);
    // The body widgets share one box so that a single 420 width cap covers the whole group.
    auto* bodyBox = new QWidget;
    auto* bl = new QVBoxLayout(bodyBox);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(0);
    for (QWidget* w : body) bl->addWidget(w);
    c->addWidget(capped(bodyBox, 420));
    c->addSpacing(30);
    if (visual) c->addWidget(visual, 0, Qt::AlignLeft);
    c->addStretch(1);
}

// ---------------------------------------------------------------------------

namespace {

// The 44 x 44 gradient tile of a feature row.
class FeatureTile : public QWidget {
public:
    FeatureTile(const QString& icon, const QColor& color) : icon_(icon), color_(color) {
        setFixedSize(44, 44);
        // The closing 13 matches the corner radius used in paintEvent; change both together or the
        // shadow will not follow the tile's outline.
        ui::castShadow(this, {{withOpacity(color, 0.32), QPointF(0, 6), 14, 0}}, 13);
    }

protected:
    // The gradient runs from the tile's colour to a darker end colour. Mixing towards opaque black
    // scales each colour channel by 0.88 and moves alpha towards 1: a red of 0.50 becomes 0.44,
    // and an alpha of 0.50 becomes 0.56, while a full alpha stays 1.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The colour mixed 12 % towards black.
        const QColor end = QColor::fromRgbF(float(color_.redF() * 0.88), float(color_.greenF() * 0.88),
                                            float(color_.blueF() * 0.88), float(color_.alphaF() + (1 - color_.alphaF()) * 0.12));
        ui::paintRoundedRect(p, rect(), 13, ui::linearGradient(rect(), color_, end, ui::topLeft, ui::bottomRight));
        ui::paintIcon(p, rect(), icon_, 22, Qt::white);
    }

private:
    QString icon_;
    QColor color_;
};

}  // namespace

BrandFeatureItem::BrandFeatureItem(const QString& icon, const QColor& color, const QString& title,
                                   const QString& subtitle, QWidget* parent)
    : QWidget(parent), title_(title) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new FeatureTile(icon, color), 0, Qt::AlignTop);
    row->addSpacing(14);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(new ui::Label(title, authkit::text(15, 700, ink)));
    column->addSpacing(2);
    // The last items sit over the page's blue disc: the muted grey made to read there too.
    static const QColor onDisc = ui::readableOn(muted, palette::illustration::disc, 4.6);
    // The static colour above is worked out when the first item is built and reused by later ones,
    // so it does not change afterwards.
    column->addWidget(new ui::Label(subtitle, authkit::text(13, 400, onDisc)));
    // Takes up the spare height below the texts, so title and subtitle stay together at the top
    // beside the tile when the row is taller than they are.
    column->addStretch(1);
    row->addLayout(column, 1);
}

BrandFeatureList::BrandFeatureList(QWidget* parent) : QWidget(parent) {
    auto* c = new QVBoxLayout(this);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(20);
    c->addWidget(new BrandFeatureItem(QStringLiteral("auto_awesome"), palette::accent,
                                      QStringLiteral("AI-Powered Learning"),
                                      QStringLiteral("Smart tools that adapt to your needs")));
    c->addWidget(new BrandFeatureItem(QStringLiteral("public"), palette::blue, QStringLiteral("Global Curriculum"),
                                      QStringLiteral("Access world-class content anytime")));
    c->addWidget(new BrandFeatureItem(QStringLiteral("insights"), palette::teal,
                                      QStringLiteral("Real-time Analytics"),
                                      QStringLiteral("Track performance and growth")));
    c->addWidget(new BrandFeatureItem(QStringLiteral("verified_user"), palette::orange,
                                      QStringLiteral("Secure & Reliable"),
                                      QStringLiteral("Enterprise-grade data security")));
}

// The list takes the width the card leaves: in a 700 wide row, 700 - 300 - 28 = 372. With a null
// parent the caller owns the result until a layout or parent adopts it.
QWidget* brandShowcase(const QString& quote, const QString& author, QWidget* parent) {
    auto* showcase = new QWidget(parent);
    auto* row = new QHBoxLayout(showcase);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new BrandFeatureList, 1);
    row->addSpacing(28);
    row->addWidget(new QuoteCard(quote, author), 0, Qt::AlignTop);
    return showcase;
}

QuoteCard::QuoteCard(const QString& quote, const QString& author, QWidget* parent) : QWidget(parent) {
    // Qt lays down no background before paintEvent, so the translucent white mixes with the page
    // behind the card.
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedWidth(300);
    // Maximum makes the size hint the upper limit, so a taller row cannot stretch the card; the
    // height-for-width flag tells layouts that its height follows from how the text wraps.
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    ui::castShadow(this, {{withOpacity(primary, 0.06), QPointF(0, 12), 30, 0}}, 20);
    auto* c = new QVBoxLayout(this);
    c->setContentsMargins(24, 20, 24, 22);
    c->setSpacing(0);
    // The mark is large text: 55 % of the blue read at 2.4:1 on the card, 75 % reads at 3:1.
    c->addWidget(new ui::Label(QStringLiteral("\u201C"), authkit::text(46, 800, withOpacity(primary, 0.75), 0.8)));
    c->addSpacing(4);
    c->addWidget(new ui::Label(quote, authkit::text(15.5, 600, labelInk, 1.5)));
    c->addSpacing(12);
    c->addWidget(new ui::Label(author, authkit::text(13.5, 600, primary)));
}

// QWidget::heightForWidth asks the card's layout, so the hint grows with the wrapped quote. The
// 300 repeats the fixed width set in the constructor and has to change with it.
QSize QuoteCard::sizeHint() const { return {300, heightForWidth(300)}; }

void QuoteCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The radius 20 is the one given to castShadow in the constructor; keep the two equal.
    ui::paintRoundedRect(p, rect(), 20, withOpacity(Qt::white, 0.65), withOpacity(Qt::white, 0.80), 1);
}

AuthIconBadge::AuthIconBadge(const QString& icon, double size, QWidget* parent)
    : QWidget(parent), icon_(icon), size_(size) {
    // The widget needs whole pixels, while paintEvent works with the unrounded size_.
    setFixedSize(int(std::lround(size)), int(std::lround(size)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AuthIconBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(primary, 0.12));
    p.drawEllipse(QRectF(0, 0, size_, size_));
    // The icon takes 45 % of the circle's diameter: a badge of 72 gets an icon of 32.4.
    ui::paintIcon(p, QRectF(0, 0, size_, size_), icon_, 0.45 * size_, primary);
}

// ---------------------------------------------------------------------------

EduIllustration::EduIllustration(bool wide, QWidget* parent) : QWidget(parent), wide_(wide) {
    // wide_ is already set by the initialiser list, which sizeHint() depends on. A virtual call
    // made here resolves to this class's own version, so a subclass override would not be used.
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::setAccessibleRole(this, QAccessible::Graphic);
    setAccessibleName(QStringLiteral("Illustration of a globe, books and a plant on a desk"));
}

QSize EduIllustration::sizeHint() const {
    const double w = wide_ ? 360 : 240;
    return {int(w), int(std::lround(w / (wide_ ? 1.7 : 1.4)))};
}

void EduIllustration::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintEduScene(p, size(), wide_);
}

EnvelopeIllustration::EnvelopeIllustration(double width, QWidget* parent) : QWidget(parent), width_(width) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::setAccessibleRole(this, QAccessible::Graphic);
    setAccessibleName(QStringLiteral("Illustration of an envelope with a protected letter"));
}

// Keeps a ratio of 3 to 2, so a width of 300 gives a height of 200.
QSize EnvelopeIllustration::sizeHint() const { return {int(std::lround(width_)), int(std::lround(width_ / 1.5))}; }

void EnvelopeIllustration::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintEnvelope(p, size());
}

// ---------------------------------------------------------------------------

namespace {

// `ew` and `eh` are full width and height, halved because drawEllipse takes radii. The gradient
// spans the picture's width `w`, not the ellipse. The painter is left with no pen and this brush,
// so callers set their own brush for the next shape.
void groundShadow(QPainter& p, double w, QPointF centre, double ew, double eh) {
    QLinearGradient g(0, 0, w, 0);
    g.setColorAt(0, palette::illustration::glowTop);
    g.setColorAt(1, palette::illustration::glowBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, ew / 2, eh / 2);
}

}  // namespace

// Paints back to front, so the order of the numbered steps decides what covers what: the globe has
// to follow the books it partly hides. G is the ground line on which the building and the globe's
// stand rest. The save and restore pair gives the caller its painter back unchanged.
void paintEduScene(QPainter& p, const QSizeF& size, bool wide) {
    const double w = size.width(), h = size.height();
    const double G = 0.86 * h;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    // 1. Ground shadow.
    groundShadow(p, w, {0.5 * w, G}, 0.95 * w, 0.22 * h);

    // 2. The columned building with its flag.
    if (wide) {
        const double L = 0.66 * w, B = 0.3 * w;
        const QPointF apex(L + B / 2, 0.22 * h);
        p.setBrush(palette::illustration::lilac);
        p.drawPolygon(QPolygonF{QPointF(L, 0.34 * h), QPointF(L + B, 0.34 * h), apex});
        p.setBrush(palette::illustration::lilacLight);
        p.drawRect(QRectF(QPointF(L - 4, 0.34 * h), QPointF(L + B + 4, 0.39 * h)));
        // Four columns stand at the inner fifths of the building, each 45 % of a fifth wide. At w
        // = 360, B is 108, so the centres are 21.6 apart and each column is 9.72 wide.
        const double cw = 0.45 * B / 5;
        for (int i = 1; i <= 4; ++i) {
            const double cx = L + i * B / 5;
            p.drawRoundedRect(QRectF(QPointF(cx - cw / 2, 0.39 * h), QPointF(cx + cw / 2, G)), 3, 3);
        }
        p.setBrush(palette::illustration::lilac);
        p.drawRect(QRectF(QPointF(L - 8, G - 0.03 * h), QPointF(L + B + 8, G)));
        p.setPen(QPen(palette::illustration::lilacLine, 2));
        p.drawLine(apex, QPointF(apex.x(), 0.12 * h));
        p.setPen(Qt::NoPen);
        p.setBrush(primary);
        p.drawPolygon(QPolygonF{QPointF(apex.x(), 0.12 * h), QPointF(apex.x() + 0.05 * w, 0.14 * h),
                                QPointF(apex.x(), 0.16 * h)});
    }

    // 3. Books, stacked upwards.
    const QColor bookColors[] = {palette::gradientStart, palette::amber, palette::violet};
    double bottom = 0.82 * h;
    // Each book is inset 6 pixels more per side than the one below and starts 3 pixels above it;
    // at w = 360 the widths are 93.6 and 81.6. bookColors holds three entries, so a higher count
    // needs more colours.
    for (int k = 0; k < (wide ? 2 : 3); ++k) {
        const double bh = 0.08 * h;
        const QRectF book(0.16 * w + 6 * k, bottom - bh, 0.26 * w - 12 * k, bh);
        p.setBrush(bookColors[k]);
        p.drawRoundedRect(book, 4, 4);
        p.setBrush(withOpacity(Qt::white, 0.70));
        p.drawRoundedRect(QRectF(book.left() + 4, book.top() + 0.3 * bh, book.width() - 8, 2.5), 2, 2);
        bottom = book.top() - 3;
    }

    // 4. The globe on its stand.
    const QPointF C(0.33 * w, G - 0.28 * h);
    const double r = 0.22 * h;
    const QColor stand = palette::signin::labelInk;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(stand, 3));
    // The cradle runs 6 pixels outside the globe, from 20 to 160 degrees, leaving the top open.
    arcTo(p, circleAt(C, r + 6), 20, 140);
    p.drawLine(QPointF(C.x(), C.y() + r), QPointF(0.33 * w, G - 2));
    p.setPen(Qt::NoPen);
    p.setBrush(stand);
    p.drawEllipse(QPointF(0.33 * w, G - 2), 0.35 * r, 0.09 * r);
    const QRectF globe = circleAt(C, r);
    p.setBrush(ui::linearGradient(globe, palette::illustration::globeLight, palette::accent, ui::topLeft, ui::bottomRight));
    p.drawEllipse(globe);
    // No clip is set, so each land patch must fit by its numbers: distance from the centre plus
    // radius has to stay below r. The first one reaches about 0.36 r + 0.32 r = 0.68 r.
    p.setBrush(withOpacity(palette::illustration::land, 0.90));
    p.drawEllipse(C + QPointF(-0.3 * r, -0.2 * r), 0.32 * r, 0.32 * r);
    p.drawEllipse(C + QPointF(0.35 * r, 0.15 * r), 0.26 * r, 0.26 * r);
    p.drawEllipse(C + QPointF(0.1 * r, -0.5 * r), 0.16 * r, 0.16 * r);
    // Without clearing the brush, the outline and the meridian ellipse would be filled and cover
    // the land.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withOpacity(Qt::white, 0.40), 1.4));
    p.drawEllipse(globe);
    p.drawEllipse(C, 0.45 * r, r);
    p.drawLine(QPointF(C.x() - r, C.y()), QPointF(C.x() + r, C.y()));
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(Qt::white, 0.55));
    p.drawEllipse(C + QPointF(-0.4 * r, -0.45 * r), 0.13 * r, 0.13 * r);

    // 5. The potted plant.
    p.setBrush(palette::illustration::lilacPale);
    p.drawPolygon(QPolygonF{QPointF(0.46 * w, 0.74 * h), QPointF(0.54 * w, 0.74 * h), QPointF(0.528 * w, 0.84 * h),
                            QPointF(0.472 * w, 0.84 * h)});
    p.setBrush(palette::illustration::leaf);
    const QPointF P(0.5 * w, 0.74 * h);
    // The angles are radians and set the sideways lean: at w = 360, sin(0.5) * 0.08 * w is about
    // 13.8 pixels. Comparing with 0.0 is exact because the value comes straight from this list; it
    // picks the middle leaf, whose tip is higher.
    for (double angle : {-0.5, 0.0, 0.5}) {
        const double d = std::sin(angle) * 0.08 * w;
        const double tipY = angle == 0.0 ? 0.55 * h : 0.59 * h;
        QPainterPath leaf(P);
        // Two curves, up to the tip and back to the pot, whose control points lie 8 pixels either
        // side of the lean; that distance gives the leaf its width.
        leaf.quadTo(QPointF(P.x() + d - 8, 0.63 * h), QPointF(P.x() + 1.1 * d, tipY));
        leaf.quadTo(QPointF(P.x() + d + 8, 0.63 * h), P);
        leaf.closeSubpath();
        p.drawPath(leaf);
    }
    p.restore();
}

// Paints back to front: the letter comes after the envelope and its flap, so it hides part of
// both. For a 300 x 200 picture the envelope spans x 66 to 216 and y 64 to 148, and the letter
// starts at y 40, standing 24 above it.
void paintEnvelope(QPainter& p, const QSizeF& size) {
    const double w = size.width(), h = size.height();
    const QRectF E(0.22 * w, 0.32 * h, 0.5 * w, 0.42 * h);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    groundShadow(p, w, {0.5 * w, 0.9 * h}, 0.9 * w, 0.18 * h);

    p.setBrush(palette::violet);
    p.drawRoundedRect(E, 10, 10);
    p.setBrush(palette::illustration::shieldLight);
    p.drawPolygon(QPolygonF{E.topLeft(), E.center(), E.topRight()});

    const QRectF letter(E.left() + 0.18 * E.width(), 0.2 * h, 0.64 * E.width(), 0.55 * E.height());
    p.setBrush(Qt::white);
    p.drawRoundedRect(letter, 6, 6);

    p.setPen(QPen(palette::illustration::lilacLight, 2.5, Qt::SolidLine, Qt::RoundCap));
    const double y0 = letter.top() + 0.55 * letter.height();
    // The line spacing is in pixels while the letter scales. The letter has 0.45 of its height
    // left below y0, about 0.104 h, so the third line, 12 down, stays on it from a picture height
    // of about 116.
    for (double dy : {0.0, 6.0, 12.0})
        p.drawLine(QPointF(letter.left() + 8, y0 + dy), QPointF(letter.right() - 8, y0 + dy));

    const QColor lock = palette::heroStart;
    const QPointF bodyCentre(letter.center().x(), letter.top() + 0.32 * letter.height());
    p.setPen(Qt::NoPen);
    p.setBrush(lock);
    p.drawRoundedRect(QRectF(bodyCentre.x() - 11, bodyCentre.y() - 8.5, 22, 17), 4, 4);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(lock, 3));
    // Draws the upper half of a circle as the shackle. Its centre is 8 above the body's centre and
    // the body's top edge 8.5 above, so the ends meet the body without a gap.
    arcTo(p, circleAt(bodyCentre - QPointF(0, 8), 7), 180, 180);

    // The badge is centred just inside the envelope's lower right corner, so its 13 pixel radius
    // reaches past both edges.
    const QPointF badge(E.right() - 4, E.bottom() - 6);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::teal);
    p.drawEllipse(badge, 13, 13);
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const double x = badge.x(), y = badge.y();
    p.drawPolyline(QPolygonF{QPointF(x - 5, y), QPointF(x - 1, y + 4), QPointF(x + 6, y - 5)});
    p.restore();
}
