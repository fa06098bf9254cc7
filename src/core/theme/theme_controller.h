#pragma once

#include "core/theme/theme_data.h"

#include <QObject>

#include <memory>

// How long a theme change blends (linear). Tests provide {0}: changes apply at once.
struct ThemeAnimation {
    int durationMs = 200;
    static std::shared_ptr<ThemeAnimation> createDefault() { return std::make_shared<ThemeAnimation>(); }
};

// The live theme of the application: derives the effective theme from the
// theme mode, the accessibility options and the platform's light/dark
// setting, blends old into new over 200 ms (linear), hands stock widgets one
// palette and proxy style per change, and tells painted widgets to repaint.
class ThemeController : public QObject {
    Q_OBJECT
public:
    // Reads ThemeCubit, AccessibilityCubit, SystemAppearance, ThemeAnimation,
    // Clock and Timers from the scope in force.
    ThemeController();
    ~ThemeController() override;
    static std::shared_ptr<ThemeController> createDefault();
    static ThemeController& instance();  // the scope's

    // The value to paint with now (mid-blend during the animation).
    const ThemeData& data() const;
    // The text scale of every page (replaces the platform's own setting).
    double textScale() const;
    // Tests and benchmarks switch the blend off: changes then apply at once.
    void setAnimationsEnabled(bool on);

Q_SIGNALS:
    // Colours moved: repaint.
    void changed();
    // Font family or text scale changed: sizes change, relayout once.
    void metricsChanged();

private:
    void refresh();
    void step();
    void publish(const ThemeData& next, bool scaleChanged);
    void stopBlend();

    struct Private;
    std::unique_ptr<Private> d_;
};

// Shorthands for painting code.
const ThemeData& currentTheme();
double currentTextScale();
