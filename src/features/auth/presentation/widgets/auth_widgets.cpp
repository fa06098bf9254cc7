/*
 * Builds the frame of the sign-in pages: a gradient page with a floating language chip and terms
 * line, a two-column split with a form card, and a compact page with a single card. In
 * AuthBackground, resizes, child swaps, metrics changes and window width changes all end in
 * place(), which positions the extras and then, once layouts have settled, has the scroll views
 * keep clear of them. paintBackdrop() is shared: the page caches its result as a picture, and
 * GlassChip draws the same backdrop again, blurred, to look like frosted glass over the page.
 */
#include "features/auth/presentation/widgets/auth_widgets.h"

#include "core/app/quorvin_app.h"
#include "core/responsive/responsive_helper.h"
#include "core/router/router.h"
#include "core/theme/theme_controller.h"
#include "core/ui/accessible.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/painters.h"
#include "core/ui/palette.h"
#include "core/ui/shadow_caster.h"
#include "core/widgets/quorvin_logo.h"
#include "features/auth/presentation/widgets/auth_internal.h"

#include <QHBoxLayout>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QPainterPath>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

using namespace authkit;

bool isWideAuthWidth(int windowWidth) { return windowWidth >= wideAuthBreakpoint; }

bool isWideAuth(const QWidget* context) {
    // The window's width decides, not the widget's own; without a widget the answer is narrow.
    return context && isWideAuthWidth(ResponsiveHelper::windowWidth(context));
}

QScrollArea* authScrollView(QWidget* content, const QMargins& padding, int maxWidth, bool centre) {
    return detail::scrollView(content, padding, maxWidth, centre);
}

AuthBackground::AuthBackground(QWidget* child, bool showLanguage, bool showFooter, QWidget* parent)
    : QWidget(parent), showLanguage_(showLanguage), showFooter_(showFooter),
      language_(new LanguageSwitcher(this)), footer_(new AuthFooter(this)) {
    setAutoFillBackground(false);
    ui::markShadowHost(this);
    setProperty(QuorvinLogo::lightBackdropProperty, true);  // the gradient is light in every theme
    // Both extras exist before setChild() runs, because the place() it calls uses them. They stay
    // hidden until place() finds the page wide enough.
    language_->hide();
    footer_->hide();
    setChild(child);
    new WidthWatcher(this, WidthOf::window, [this](int w) {
        wide_ = isWideAuthWidth(w);
        place();
    });
    connect(&ThemeController::instance(), &ThemeController::metricsChanged, this, &AuthBackground::place);
    connect(&ThemeController::instance(), &ThemeController::changed, this, [this] {
        // An empty picture no longer matches the size wanted, so the next paintEvent() renders it
        // anew.
        backdrop_ = QImage();
        update();
    });
}

QWidget* AuthBackground::setChild(QWidget* child) {
    QWidget* old = child_;
    // Setting the same child again returns nullptr, so a caller that deletes what it gets back
    // does not delete the child in use.
    if (old == child) return nullptr;
    // The old child leaves without a parent: from here on it belongs to the caller.
    if (old) old->setParent(nullptr);
    child_ = child;
    if (child) {
        child->setParent(this);
        // setParent() hides a widget, so the new child has to be shown explicitly.
        child->show();
    }
    place();
    return old;
}

void AuthBackground::place() {
    if (child_) child_->setGeometry(rect());
    const bool wide = isWideAuth(this);
    language_->setVisible(showLanguage_ && wide);
    footer_->setVisible(showFooter_ && wide);
    // isVisibleTo() tells whether the extra would show along with the page, so it is also placed
    // before the page's first show.
    if (language_->isVisibleTo(this)) {
        const QSize s = language_->sizeHint();
        // On a page 1200 wide a chip of 130 starts at x = 1200 - 32 - 130 = 1038.
        language_->setGeometry(width() - 32 - s.width(), 28, s.width(), s.height());
        // The child fills the whole page, and one set later would lie on top of the chip.
        language_->raise();
    }
    if (footer_->isVisibleTo(this)) {
        const QSize s = footer_->sizeHint();
        footer_->setGeometry((width() - s.width()) / 2, height() - 22 - s.height(), s.width(), s.height());
        footer_->raise();
    }
    // Once the child's layout has placed its scroll views.
    QTimer::singleShot(0, this, [this] {
        // Visibility and geometry are read when the timer fires, so after several place() calls in
        // a row the latest state counts. A hidden extra gives an empty rectangle, which takes its
        // margin away again.
        detail::keepScrollViewsClear(this, language_->isVisibleTo(this) ? language_->geometry() : QRect(),
                                     footer_->isVisibleTo(this) ? footer_->geometry() : QRect());
    });
}

void AuthBackground::resizeEvent(QResizeEvent*) { place(); }

QSize AuthBackground::sizeHint() const { return child_ ? child_->sizeHint() : QSize(); }

void AuthBackground::paintBackdrop(QPainter& p, const QSizeF& size) {
    // Saved and restored because the painter belongs to the caller, which goes on using it.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF all(QPointF(0, 0), size);
    QLinearGradient g(all.topLeft(), all.bottomRight());
    g.setColorAt(0, palette::signin::backdropTop);
    g.setColorAt(1, palette::signin::backdropBottom);
    p.fillRect(all, g);
    // A violet disc whose lower left shows at the top right corner ...
    p.setBrush(withOpacity(palette::violet, 0.10));
    // 260 is the diameter and 80 the part beyond the right edge: on a page 1200 wide the disc runs
    // from x 1020 to 1280.
    p.drawEllipse(QRectF(size.width() + 80 - 260, -120, 260, 260));
    // ... and a blue one at the bottom left.
    p.setBrush(withOpacity(palette::accent, 0.08));
    // On a page 800 high this disc runs from y 640 to 940, 140 below the edge.
    p.drawEllipse(QRectF(-100, size.height() + 140 - 300, 300, 300));
    p.restore();
}

void AuthBackground::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    // Drawn once into a picture of the target's format, so that a repaint of
    // a small part (every frame of an animation over the page) is a plain
    // copy; drawn directly, its gradient and discs are split over Qt's thread
    // pool, which the UI thread then waits on.
    const QPaintDevice* target = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
    QImage::Format format = QImage::Format_Invalid;
    // A QImage gives its format directly; for a QPixmap the alpha channel picks one of two.
    // Another kind of target leaves the format invalid, which leads to direct drawing below.
    if (target && target->devType() == QInternal::Image) format = static_cast<const QImage*>(target)->format();
    else if (target && target->devType() == QInternal::Pixmap)
        format = static_cast<const QPixmap*>(target)->hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                        : QImage::Format_RGB32;
    const qreal dpr = devicePixelRatioF();
    // A copy is the same pixels only on a raster target, at full opacity and
    // without scaling beyond the pixel ratio (QWidget::render can hand over
    // its own painter).
    const QTransform t = p.deviceTransform();
    // The offsets must be whole device pixels too, or the copy would be resampled and blurred.
    const bool copyable = format != QImage::Format_Invalid && p.paintEngine()->type() == QPaintEngine::Raster &&
                          p.opacity() == 1.0 && t.type() <= QTransform::TxScale && t.m11() == dpr &&
                          t.m22() == dpr && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy());
    if (!copyable) {
        paintBackdrop(p, size());
        return;
    }
    // Rounded up so that a last partial pixel is covered: 1001 at a ratio of 1.25 is 1251.25, so
    // 1252 pixels.
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    // Size, format and pixel ratio decide whether the picture still fits; a theme change empties
    // it instead.
    if (backdrop_.size() != pixels || backdrop_.format() != format || backdrop_.devicePixelRatio() != dpr) {
        backdrop_ = QImage(pixels, format);
        backdrop_.setDevicePixelRatio(dpr);
        // A new QImage holds uninitialised pixels. The pixel ratio is set before the painter
        // opens, so paintBackdrop() can work in page units.
        backdrop_.fill(Qt::transparent);
        QPainter b(&backdrop_);
        paintBackdrop(b, size());
        ++backdropRenders_;
    }
    // The gradient is opaque: copying replaces what is under it, as drawing over it would.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Going rectangle by rectangle leaves out what lies between two small dirty areas far apart.
    for (const QRect& r : e->region()) {
        // The rectangle grows outward to whole device pixels. At a ratio of 1.5, x 3 and width 5
        // cover 4.5 to 12, so pixels 4 to 11; the - 1 is there because QRect's corner points are
        // inclusive.
        const QRect source(QPoint(int(std::floor(r.x() * dpr)), int(std::floor(r.y() * dpr))),
                           QPoint(int(std::ceil((r.x() + r.width()) * dpr)) - 1,
                                  int(std::ceil((r.y() + r.height()) * dpr)) - 1));
        // The target is worked back from the whole source pixels, not from r, so each pixel is
        // copied one to one without scaling.
        p.drawImage(QRectF(QPointF(source.topLeft()) / dpr, QSizeF(source.size()) / dpr), backdrop_, source);
    }
}

// ---------------------------------------------------------------------------

namespace {

// One pass of a box blur of radius r over the rows (or columns) of a
// premultiplied ARGB image.
void boxBlur(QImage& img, int r, bool horizontal) {
    if (r <= 0) return;
    const int w = img.width(), h = img.height();
    const int lines = horizontal ? h : w;
    const int len = horizontal ? w : h;
    // The results are written over the image, so each line is copied first; the sums must go on
    // reading unblurred values.
    std::vector<QRgb> buf(static_cast<size_t>(len));
    auto at = [&](int lineIndex, int i) -> QRgb& {
        return horizontal ? reinterpret_cast<QRgb*>(img.scanLine(lineIndex))[i]
                          : reinterpret_cast<QRgb*>(img.scanLine(i))[lineIndex];
    };
    const int span = 2 * r + 1;
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < len; ++i) buf[size_t(i)] = at(l, i);
        long sa = 0, sr = 0, sg = 0, sb = 0;
        auto add = [&](int i, int sign) {
            // Past either end the edge pixel is repeated, so the window always holds span values
            // and the divisor stays right.
            const QRgb c = buf[size_t(std::clamp(i, 0, len - 1))];
            sa += sign * qAlpha(c);
            sr += sign * qRed(c);
            sg += sign * qGreen(c);
            sb += sign * qBlue(c);
        };
        // Fills the window for the first pixel: the 2r + 1 values centred on index 0.
        for (int i = -r; i <= r; ++i) add(i, 1);
        for (int i = 0; i < len; ++i) {
            // The window slides by one value in and one out, so the cost per pixel does not grow
            // with r. With r = 2, pixel 10 gets the mean of 8 to 12, then 13 comes in and 8 goes
            // out, ready for pixel 11.
            at(l, i) = qRgba(int(sr / span), int(sg / span), int(sb / span), int(sa / span));
            add(i + r + 1, 1);
            add(i - r, -1);
        }
    }
}

// Three box blurs in a row approximate a Gaussian of `sigma`.
void gaussianBlur(QImage& img, double sigma) {
    // The ideal width of one box, brought down to an odd number so that the box has a centre
    // pixel. For sigma 12 it is about 24.02, so lower is 23 and upper 25.
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    // How many of the three passes use the smaller box. For sigma 12 this is -144 / -96 = 1.5,
    // rounded to 2: two passes of 23 and one of 25.
    const double m = std::round((12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4));
    for (int pass = 0; pass < 3; ++pass) {
        const int size = pass < m ? lower : upper;
        const int r = (size - 1) / 2;
        boxBlur(img, r, true);
        boxBlur(img, r, false);
    }
}

constexpr double kGlassSigma = 12;

}  // namespace

GlassChip::GlassChip(QWidget* child, const QMargins& padding, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding);
    row->setSpacing(0);
    row->addWidget(child);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QImage GlassChip::blurredBackdrop(const QRect& inPage, const QSize& pageSize, qreal dpr) {
    // The key holds what the picture depends on: the chip's place and size, the page's size and
    // the pixel ratio. One picture is kept, and a move or resize replaces it.
    const QString key = QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
                            .arg(inPage.x()).arg(inPage.y()).arg(inPage.width()).arg(inPage.height())
                            .arg(pageSize.width()).arg(pageSize.height()).arg(dpr);
    if (key == cacheKey_) return cache_;
    // Blur a margin of three sigmas around the chip so its edges blur as the
    // page would.
    const int reach = int(std::ceil(3 * kGlassSigma));
    // With sigma 12 the reach is 36, so a chip of 130 by 40 is blurred as an area of 202 by 112.
    const QRect area = inPage.adjusted(-reach, -reach, reach, reach);
    QImage img((QSizeF(area.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        // Shifts the page's coordinates so that the area's corner falls on the image's origin; the
        // backdrop can then be painted as for the page itself.
        p.translate(-area.topLeft());
        AuthBackground::paintBackdrop(p, pageSize);
    }
    // The blur counts device pixels: at a ratio of 2 the sigma is 24, which looks as wide as 12
    // does at a ratio of 1.
    gaussianBlur(img, kGlassSigma * dpr);
    // Cuts the margin off again, leaving just the chip.
    cache_ = img.copy(QRect((QPointF(reach, reach) * dpr).toPoint(), (QSizeF(inPage.size()) * dpr).toSize()));
    cache_.setDevicePixelRatio(dpr);
    cacheKey_ = key;
    return cache_;
}

void GlassChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QPainterPath shape = ui::roundedPath(r, 14);
    // What lies behind the chip is the page's backdrop (the extras sit in the
    // page's corner, clear of the content).
    AuthBackground* page = nullptr;
    // The chip need not be a direct child of the page. With no such page above it, only the white
    // veil and the border are painted.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if ((page = qobject_cast<AuthBackground*>(w))) break;
    }
    p.save();
    p.setClipPath(shape);
    if (page) {
        const QRect inPage(mapTo(page, QPoint(0, 0)), size());
        p.drawImage(QPointF(0, 0), blurredBackdrop(inPage, page->size(), devicePixelRatioF()));
    }
    p.fillPath(shape, withOpacity(Qt::white, 0.70));
    // Lifts the clip, which would otherwise cut into the antialiased border.
    p.restore();
    p.setPen(QPen(withOpacity(Qt::white, 0.80), 1));
    p.setBrush(Qt::NoBrush);
    // A pen 1 wide is centred on its path: half a pixel inward it fills the outermost pixels
    // exactly. The radius shrinks by the same half, from 14 to 13.5.
    p.drawPath(ui::roundedPath(r.adjusted(0.5, 0.5, -0.5, -0.5), 13.5));
}

namespace {

QWidget* languageRow() {
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(new ui::Icon(QStringLiteral("language"), 18, muted));
    l->addSpacing(8);
    // The empty colour makes authkit::text() fall back to defaultText(), which stays dark under a
    // dark theme.
    l->addWidget(new ui::Label(QStringLiteral("English"), authkit::text(14, 600, {})));
    l->addSpacing(4);
    l->addWidget(new ui::Icon(QStringLiteral("keyboard_arrow_down"), 18, muted));
    return row;
}

}  // namespace

LanguageSwitcher::LanguageSwitcher(QWidget* parent) : GlassChip(languageRow(), QMargins(16, 11, 16, 11), parent) {
    // Announced as plain text, matching what it does: no action is attached to it.
    ui::setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(QStringLiteral("Language: English"));
}

AuthFooter::AuthFooter(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new ui::Icon(QStringLiteral("verified_user"), 15, faint));
    row->addSpacing(6);
    const auto plain = authkit::text(13, 400, muted);
    const auto strong = authkit::text(13, 600, primary);
    // A single widget holds the four runs, so a screen reader gets one sentence. The two document
    // names differ in style only; RunsText lets mouse events through.
    row->addWidget(new RunsText({{QStringLiteral("By continuing, you agree to our "), plain},
                                 {QStringLiteral("Terms of Service"), strong},
                                 {QStringLiteral("  and  "), plain},
                                 {QStringLiteral("Privacy Policy"), strong}}));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

SafeSecureBadge::SafeSecureBadge(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(authkit::iconTile(QStringLiteral("shield"), 34, 10, withOpacity(primary, 0.10), 18, primary));
    row->addSpacing(8);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    // Equal stretches above and below centre the two lines against the tile.
    column->addStretch(1);
    column->addWidget(new ui::Label(QStringLiteral("Safe & Secure"), authkit::text(12.5, 700, primary)));
    column->addWidget(new ui::Label(QStringLiteral("Your data is protected"), authkit::text(11, 400, faint)));
    column->addStretch(1);
    row->addLayout(column);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// ---------------------------------------------------------------------------

AuthSplit::AuthSplit(QWidget* brand, AuthFormCard* card, QWidget* parent)
    : QWidget(parent), brand_(brand), card_(card) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // With its width hint ignored, the stretch factors 6 and 5 alone divide the row: 1100 becomes
    // 600 and 500, however wide the brand's content would like to be. The scroll view below is
    // treated the same way.
    brand->setSizePolicy(QSizePolicy::Ignored, brand->sizePolicy().verticalPolicy());
    row->addWidget(brand, 6);
    // The side padding comes off first: a column of 500 leaves the card 404, and from 576 on the
    // card stays at 480.
    scroll_ = detail::scrollView(card, QMargins(48, 80, 48, 80), 480, true);
    scroll_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    row->addWidget(scroll_, 5);
}

AuthFormCard::AuthFormCard(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(40, 40, 40, 40);
    column_->setSpacing(0);
    setAttribute(Qt::WA_NoSystemBackground);
    ui::markShadowHost(this);
    // The last argument has to stay equal to the 28 used in paintEvent(), so that the shadow
    // follows the card's corners.
    ui::castShadow(this, {{withOpacity(primary, 0.08), QPointF(0, 24), 60, 0}}, 28);
}

void AuthFormCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ui::paintRoundedRect(p, rect(), 28, Qt::white);
}

// ---------------------------------------------------------------------------

namespace {

// The white card of the compact page: radius 28, padding 36.
class CompactCard : public QWidget {
public:
    CompactCard() {
        setAttribute(Qt::WA_NoSystemBackground);
        ui::markShadowHost(this);
        ui::castShadow(this, {{withOpacity(primary, 0.08), QPointF(0, 20), 50, 0}}, 28);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintRoundedRect(p, rect(), 28, Qt::white);
    }
};

}  // namespace

CompactAuthScaffold::CompactAuthScaffold(const QString& icon, const QColor& color, const QString& title,
                                         const QString& message, const QList<QWidget*>& children, bool showBack,
                                         ui::Tappable::Action onBack, QWidget* parent)
    : QWidget(parent), onBack_(std::move(onBack)) {
    auto* column = new QWidget;
    auto* c = new QVBoxLayout(column);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(0);
    c->addWidget(new QuorvinLogo(44, true, false), 0, Qt::AlignHCenter);
    c->addSpacing(36);

    auto* card = new CompactCard;
    content_ = new QVBoxLayout(card);
    content_->setContentsMargins(36, 36, 36, 36);
    content_->setSpacing(0);
    // The row and the gap under it are left out together, so without it the icon tile starts at
    // the card's padding.
    if (showBack) {
        back_ = new ui::Tappable(card, QAccessible::Link);
        back_->setCornerRadius(10);
        back_->setAccessibleName(QStringLiteral("Back"));
        auto* row = new QHBoxLayout(back_);
        row->setContentsMargins(4, 4, 4, 4);
        row->setSpacing(0);
        row->addWidget(new ui::Icon(QStringLiteral("arrow_back"), 18, muted));
        row->addSpacing(6);
        row->addWidget(new ui::Label(QStringLiteral("Back"), authkit::text(13.5, 600, muted)));
        // Keeps the tappable area to the icon and its label instead of the card's full width.
        back_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        back_->setOnTap([this] {
            // An action passed in replaces the navigation altogether; the router is asked only
            // when there is none.
            if (onBack_) {
                onBack_();
                return;
            }
            // On the first route there is nothing to go back to.
            if (Router* router = QuorvinApp::current().find<Router>(); router && router->canPop()) router->pop();
        });
        content_->addWidget(back_, 0, Qt::AlignLeft);
        content_->addSpacing(16);
    }
    // One colour serves twice: at 12 percent for the tile and in full for the icon.
    content_->addWidget(authkit::iconTile(icon, 64, 20, withOpacity(color, 0.12), 30, color), 0, Qt::AlignHCenter);
    content_->addSpacing(22);
    auto* heading = new ui::Label(title, authkit::text(24, 800, ink, 0, -0.5));
    heading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    content_->addWidget(heading);
    content_->addSpacing(10);
    auto* body = new ui::Label(message, authkit::text(14.5, 400, muted, 1.5));
    body->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    content_->addWidget(body);
    content_->addSpacing(28);
    // Adding to the layout makes the card the children's parent, so they are deleted along with
    // it.
    for (QWidget* child : children) content_->addWidget(child);
    c->addWidget(card);

    // The flags ask for the language chip, which still shows only in a wide window, and leave out
    // the terms line. The logo is part of the scrolled column, so it moves with the card.
    background_ = new AuthBackground(detail::scrollView(column, QMargins(24, 40, 24, 40), 460, true), true, false);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(background_);
}
