#pragma once

#include "core/app/cubit.h"

#include <QString>

#include <memory>
#include <optional>

enum class ColorBlindMode { off, protanopia, deuteranopia, tritanopia };

// "ColorBlindMode." followed by the name, e.g. "ColorBlindMode.protanopia".
QString colorBlindModeText(ColorBlindMode mode);
// What the settings screen shows: "Off", "Protanopia", "Deuteranopia", "Tritanopia".
QString colorBlindModeLabel(ColorBlindMode mode);

// The accessibility options, in memory only. No value equality: every state
// published is new and reaches every listener.
struct AccessibilityState {
    bool highContrast = false;
    bool dyslexiaFont = false;
    bool reduceMotion = false;
    bool textToSpeech = false;
    bool speechToText = false;
    bool screenReader = true;
    double textScale = 1.0;
    ColorBlindMode colorBlind = ColorBlindMode::off;

    // The fields to replace; the rest stay. s.copyWith({.textScale = 1.2})
    // (Each member has its own initialiser, so naming only some is no warning.)
    struct Changes {
        std::optional<bool> highContrast = {}, dyslexiaFont = {}, reduceMotion = {}, textToSpeech = {},
                            speechToText = {}, screenReader = {};
        std::optional<double> textScale = {};
        std::optional<ColorBlindMode> colorBlind = {};
    };
    AccessibilityState copyWith(const Changes& c) const;
};

class AccessibilityCubit : public Cubit<AccessibilityState> {
    Q_OBJECT
public:
    AccessibilityCubit();
    static std::shared_ptr<AccessibilityCubit> createDefault();
    static AccessibilityCubit& instance();  // the scope's

    // Each publishes a new state, even when the value is the same; none checks its value.
    void setHighContrast(bool v);
    void setDyslexiaFont(bool v);
    void setReduceMotion(bool v);
    void setTextToSpeech(bool v);
    void setSpeechToText(bool v);
    void setScreenReader(bool v);
    void setTextScale(double v);
    void setColorBlind(ColorBlindMode v);
};
