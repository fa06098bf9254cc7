/*
 * Turns the theme mode, the accessibility options and the platform's setting into the theme on
 * show. A change in one of them runs refresh(), which works out the target and either publishes it
 * at once or starts a timer whose step() publishes blends until the target is reached. All output
 * goes through publish(), which updates the application's style, palette and font before it
 * signals. Metrics are tracked apart from colours, because only they make widgets lay out again.
 */
#include "core/theme/theme_controller.h"

#include "core/app/quorvin_app.h"
#include "core/session/accessibility_cubit.h"
#include "core/theme/app_theme.h"
#include "core/theme/font_loader.h"
#include "core/theme/system_appearance.h"
#include "core/theme/theme_cubit.h"
#include "core/theme/theme_style.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

// About 12 steps for a blend of 200 ms.
constexpr int kFrameMs = 16;

// Whether two text themes lay out alike (everything but colour).
bool sameMetrics(const TextTheme& a, const TextTheme& b) {
    const auto as = a.all();
    const auto bs = b.all();
    for (size_t i = 0; i < as.size(); ++i) {
        const TextStyle& x = *as[i];
        const TextStyle& y = *bs[i];
        if (x.family != y.family || x.size != y.size || x.weight != y.weight || x.height != y.height ||
            x.letterSpacing != y.letterSpacing)
            return false;
    }
    return true;
}

}  // namespace

struct ThemeController::Private {
    // These pointers turn null if their objects go first; refresh() then falls back to default
    // options, the system mode and light.
    QPointer<ThemeCubit> themeCubit;
    QPointer<AccessibilityCubit> accessibility;
    QPointer<SystemAppearance> appearance;
    int durationMs = 200;
    bool animate = true;

    ThemeData data;    // shown now
    ThemeData from;    // blend start
    ThemeData target;  // blend end
    double scale = 1.0;
    bool first = true;

    // Not null exactly while a blend is running.
    AppTimer* frames = nullptr;
    QDateTime blendStart;
};

ThemeController::ThemeController() : d_(std::make_unique<Private>()) {
    QuorvinApp& scope = QuorvinApp::current();
    d_->themeCubit = &scope.get<ThemeCubit>();
    d_->accessibility = &scope.get<AccessibilityCubit>();
    d_->appearance = &scope.get<SystemAppearance>();
    d_->durationMs = scope.get<ThemeAnimation>().durationMs;

    connect(d_->themeCubit, &CubitBase::changed, this, &ThemeController::refresh);
    connect(d_->accessibility, &CubitBase::changed, this, &ThemeController::refresh);
    connect(d_->appearance, &SystemAppearance::changed, this, &ThemeController::refresh);

    // Publishes the first theme, so data() is filled before the constructor ends. The appearance
    // was fetched above, ahead of the first setPalette().
    refresh();

    // A font that arrives later (a download) changes sizes.
    if (FontLoader* fonts = scope.find<FontLoader>())
        connect(fonts, &FontLoader::fontLoaded, this, [this] { publish(d_->data, true); });
}

ThemeController::~ThemeController() = default;

std::shared_ptr<ThemeController> ThemeController::createDefault() { return std::make_shared<ThemeController>(); }

ThemeController& ThemeController::instance() { return QuorvinApp::current().get<ThemeController>(); }

const ThemeData& ThemeController::data() const { return d_->data; }

double ThemeController::textScale() const { return d_->scale; }

// Switching off in the middle of a blend jumps to its target, so no half-blended theme stays on
// show.
void ThemeController::setAnimationsEnabled(bool on) {
    d_->animate = on;
    if (!on && d_->frames) {
        stopBlend();
        publish(d_->target, false);
    }
}

void ThemeController::refresh() {
    const AccessibilityState options = d_->accessibility ? d_->accessibility->state() : AccessibilityState{};
    if (options.dyslexiaFont) ensureDyslexiaFontsLoaded();
    const ThemeMode mode = d_->themeCubit ? d_->themeCubit->state().themeMode : ThemeMode::system;
    const bool dark = mode == ThemeMode::dark ||
                      (mode == ThemeMode::system && d_->appearance && d_->appearance->prefersDark());
    ThemeData target = QuorvinApp::withA11y(dark ? QuorvinTheme::dark() : QuorvinTheme::light(), options);

    const bool scaleChanged = options.textScale != d_->scale;
    d_->scale = options.textScale;
    // An unrelated change, such as another accessibility option, ends here and does not restart a
    // running blend.
    if (!d_->first && !scaleChanged && target == d_->target) return;
    d_->target = std::move(target);

    // The first theme appears at once, as there is nothing to blend from. A duration of 0 also
    // never gets past this, which keeps step() from dividing by it.
    const bool blend = !d_->first && d_->animate && d_->durationMs > 0 && d_->target != d_->data &&
                       qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!blend) {
        stopBlend();
        publish(d_->target, scaleChanged);
        return;
    }
    // From whatever is shown now, also mid-blend.
    d_->from = d_->data;
    d_->blendStart = QuorvinApp::current().get<Clock>().now();
    if (!d_->frames) {
        d_->frames = QuorvinApp::current().get<Timers>().create(this);
        connect(d_->frames, &AppTimer::timeout, this, &ThemeController::step);
    }
    // A timer already running is reused, and the new blend gets the full duration from now.
    d_->frames->start(kFrameMs, true);
    // The text scale is not blended.
    if (scaleChanged) publish(d_->data, true);
}

void ThemeController::step() {
    // Progress comes from the clock, not from counting ticks, so late ticks do not lengthen the
    // blend: 50 ms into 200 gives t = 0.25. The clamp covers a clock that has moved back.
    const qint64 elapsed = d_->blendStart.msecsTo(QuorvinApp::current().get<Clock>().now());
    const double t = std::clamp(static_cast<double>(elapsed) / d_->durationMs, 0.0, 1.0);
    if (t >= 1) {
        stopBlend();
        publish(d_->target, false);
        return;
    }
    publish(ThemeData::lerp(d_->from, d_->target, t), false);
}

void ThemeController::stopBlend() {
    if (!d_->frames) return;
    // Deleted at once: the timer may come from a test's timer source that goes before this.
    AppTimer* doomed = d_->frames;
    // Cleared first, so d_->frames never points at a deleted timer.
    d_->frames = nullptr;
    doomed->stop();
    delete doomed;
}

void ThemeController::publish(const ThemeData& next, bool scaleChanged) {
    // Compared before d_->data is overwritten, since the old text themes are needed. `next` may be
    // d_->data itself, as when a font arrives; only scaleChanged then forces a new layout.
    const bool metrics = d_->first || scaleChanged || !sameMetrics(d_->data.text, next.text) ||
                         !sameMetrics(d_->data.primaryText, next.primaryText);
    d_->first = false;
    d_->data = next;

    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The style is installed once and kept; later themes change only the palette and font.
        if (!qobject_cast<ThemeStyle*>(QApplication::style())) QApplication::setStyle(new ThemeStyle);
        QApplication::setPalette(paletteFor(d_->data));
        // Stock widgets take the body text at the client's scale, whatever the platform's setting.
        if (metrics) QApplication::setFont(d_->data.text.bodyMedium.font(d_->scale));
    }
    // Sent after the data and palette are in place, so a slot that reads currentTheme() gets the
    // new theme. During a blend this goes out at each step, metricsChanged() only when sizes may
    // differ.
    Q_EMIT changed();
    if (!metrics) return;
    Q_EMIT metricsChanged();
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        for (QWidget* w : QApplication::allWidgets()) w->updateGeometry();
}

const ThemeData& currentTheme() { return ThemeController::instance().data(); }

double currentTextScale() { return ThemeController::instance().textScale(); }
