#pragma once

#include "core/theme/theme_data.h"

#include <QObject>

#include <memory>

// The live theme of the application: derives the effective theme from the
// theme mode, the accessibility options and the platform's light/dark
// setting, blends old into new over 200 ms (linear), hands stock widgets one
// palette and proxy style per change, and tells painted widgets to repaint.
class ThemeController : public QObject {
    Q_OBJECT
public:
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
};

// Shorthands for painting code.
const ThemeData& currentTheme();
double currentTextScale();
