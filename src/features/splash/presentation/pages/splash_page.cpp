#include "features/splash/presentation/pages/splash_page.h"

#include "core/app/quorvin_app.h"
#include "core/app/startup.h"
#include "core/router/router.h"
#include "core/services/auth_service.h"
#include "core/storage/device_info.h"
#include "core/storage/token_store.h"
#include "core/ui/label.h"
#include "core/ui/palette.h"
#include "core/widgets/quorvin_logo.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/splash/presentation/widgets/lottie_view.h"

#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// The toolkit's easeOutBack: a cubic from (0, 0) to (1, 1) through
// (0.175, 0.885) and (0.32, 1.275), which rises above 1 before it settles.
QEasingCurve easeOutBack() {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.175, 0.885), QPointF(0.32, 1.275), QPointF(1, 1));
    return c;
}

}  // namespace

// Draws the column faded and scaled about its centre while the intro runs.
// Switched off once it ends, so later frames of the animation are drawn
// directly.
class SplashPage::Intro : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    void setFrame(IntroFrame f) {
        frame_ = f;
        update();
    }
    IntroFrame frame() const { return frame_; }

    QRectF boundingRectFor(const QRectF& rect) const override {
        // Room for the overshoot (at most 1.02 with this curve).
        const double grow = 0.05;
        return rect.adjusted(-rect.width() * grow, -rect.height() * grow, rect.width() * grow, rect.height() * grow);
    }

protected:
    void draw(QPainter* p) override {
        if (frame_.opacity <= 0) return;
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pixmap.isNull()) return;
        const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
        p->save();
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        p->setOpacity(p->opacity() * frame_.opacity);
        p->translate(source.center());
        p->scale(frame_.scale, frame_.scale);
        p->translate(-source.center());
        p->drawPixmap(offset, pixmap);
        p->restore();
    }

private:
    IntroFrame frame_{0, 0.8};
};

SplashPage::IntroFrame SplashPage::introAt(double progress) {
    const double v = easeOutBack().valueForProgress(std::clamp(progress, 0.0, 1.0));
    return {std::clamp(v, 0.0, 1.0), 0.8 + 0.2 * v};
}

SplashPage::SplashPage() {
    column_ = new QWidget;
    auto* c = new QVBoxLayout(column_);
    // Room for the mark's shadow, which is drawn inside the column.
    c->setContentsMargins(40, 40, 40, 40);
    c->setSpacing(0);
    c->setSizeConstraint(QLayout::SetMinimumSize);
    c->addWidget(new QuorvinLogo(64, true, false, QuorvinLogo::brandHeroTag), 0, Qt::AlignHCenter);
    c->addSpacing(24);
    auto* tagline = new ui::Label(QuorvinLogo::tagline, authkit::text(15, 500, palette::signin::graphite));
    tagline->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    c->addWidget(tagline);
    c->addSpacing(28);
    animation_ = new LottieView(QuorvinApp::current().get<SplashAnimationAsset>().path,
                                QSize(animationSide, animationSide));
    if (animation_->isLoaded()) {
        animation_->setAccessibleName(QStringLiteral("Loading"));
        c->addWidget(animation_, 0, Qt::AlignHCenter);
    } else {
        delete animation_;
        animation_ = nullptr;
        spinner_ = new ui::ProgressRing(26, 2.6, authkit::withOpacity(authkit::primary, 0.7));
        c->addWidget(spinner_, 0, Qt::AlignHCenter);
    }

    auto* centre = new QWidget;
    auto* v = new QVBoxLayout(centre);
    v->setContentsMargins(0, 0, 0, 0);
    v->addStretch(1);
    v->addWidget(column_, 0, Qt::AlignHCenter);
    v->addStretch(1);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(new AuthBackground(centre, false, false));

    intro_ = new Intro(column_);
    column_->setGraphicsEffect(intro_);
    introAnimation_ = new QVariantAnimation(this);
    introAnimation_->setStartValue(0.0);
    introAnimation_->setEndValue(1.0);
    introAnimation_->setDuration(introMs);
    connect(introAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& t) { intro_->setFrame(introAt(t.toDouble())); });
    connect(introAnimation_, &QVariantAnimation::finished, this, [this] {
        intro_->setFrame({1, 1});
        intro_->setEnabled(false);
    });
    intro_->setFrame(introAt(0));
    introAnimation_->start();

    // The decision reads the stored session, so it waits until start-up has
    // restored it (the window shows before that).
    whenStartedUp(this, [this] { boot(); });
}

SplashPage::~SplashPage() = default;

namespace {

// The splash's backdrop and nothing else: no font, theme or stored session.
class Backdrop final : public QWidget {
public:
    Backdrop() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        AuthBackground::paintBackdrop(p, size());
    }
};

}  // namespace

QWidget* SplashPage::createFirstFrame() { return new Backdrop; }

SplashPage::IntroFrame SplashPage::intro() const { return intro_->isEnabled() ? intro_->frame() : IntroFrame{1, 1}; }

void SplashPage::boot() {
    // 1. A non-empty stored token, 2. then its user; any failure means no user.
    if (!TokenStore::hasToken()) {
        afterUser(std::nullopt);
        return;
    }
    AuthService().me(this, [this](Result<AppUser> r) {
        afterUser(r.ok() ? std::optional<AppUser>(r.value()) : std::nullopt);
    });
}

void SplashPage::afterUser(std::optional<AppUser> user) {
    // 3. The onboarding flag, 4. then the wait, which starts only now.
    const bool onboarded = DeviceInfo::isOnboarded();
    AppTimer* wait = QuorvinApp::current().get<Timers>().create(this);
    connect(wait, &AppTimer::timeout, this, [this, user = std::move(user), onboarded] { finish(user, onboarded); });
    wait->start(waitMs, false);
}

void SplashPage::finish(const std::optional<AppUser>& user, bool onboarded) {
    // 5. Only while this page is still on the router's stack.
    Router* router = QuorvinApp::current().find<Router>();
    if (!router || !router->stateOf(this)) return;
    if (!user) {
        router->go(onboarded ? QStringLiteral("/sign-in") : QStringLiteral("/onboarding"));
        return;
    }
    const QString home = homeRouteForRole(user->role());
    SessionCubit::instance().emit(std::make_shared<const AppUser>(*user));
    router->go(home);
}
