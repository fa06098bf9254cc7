#pragma once

#include "core/session/session_cubit.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class LottieView;
class QVariantAnimation;

// Where the splash animation comes from: the embedded asset, unless a test
// points it elsewhere.
struct SplashAnimationAsset {
    QString path = QStringLiteral(":/assets/animations/lottie_logo.json");
    static std::shared_ptr<SplashAnimationAsset> createDefault() { return std::make_shared<SplashAnimationAsset>(); }
};

// The first screen of every start, at "/splash". While it shows the logo, the
// tagline and the looping animation, it decides where the start goes: the
// home of the user the stored token belongs to, else "/sign-in" once
// onboarding is done, else "/onboarding". Reacts to no input.
class SplashPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int waitMs = 1500;
    static constexpr int introMs = 800;
    static constexpr int animationSide = 96;

    SplashPage();
    ~SplashPage() override;

    // The first frame of a start, which the window can show before the theme,
    // its fonts or the stored session are ready: the splash's backdrop alone,
    // as the splash itself looks when its intro begins (the column is then
    // fully transparent).
    static QWidget* createFirstFrame();

    // The intro at `progress` (0..1 of its 800 ms): the column's opacity (the
    // eased value clamped to 0..1) and scale (0.8 + 0.2 x the eased value,
    // not clamped, so the overshoot shows).
    struct IntroFrame {
        double opacity;
        double scale;
    };
    static IntroFrame introAt(double progress);
    IntroFrame intro() const;

    // The spinner shown when the animation cannot be played.
    QWidget* spinner() const { return spinner_; }

private:
    class Intro;
    void boot();
    void afterUser(std::optional<AppUser> user);
    void finish(const std::optional<AppUser>& user, bool onboarded);

    QWidget* column_ = nullptr;
    Intro* intro_ = nullptr;
    QVariantAnimation* introAnimation_ = nullptr;
    LottieView* animation_ = nullptr;
    QWidget* spinner_ = nullptr;
};
