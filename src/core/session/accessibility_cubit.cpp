/*
 * Holds the accessibility options as one immutable state and publishes a replacement for each
 * change. A setter names one field in a Changes value, copyWith() lays it over a copy of the
 * current state, and emit() hands the result to the listeners. Two functions at the top turn a
 * colour mode into text, one form with the type's name in front and one for display.
 */
#include "core/session/accessibility_cubit.h"

#include "core/app/quorvin_app.h"

QString colorBlindModeText(ColorBlindMode mode) {
    switch (mode) {
    case ColorBlindMode::off: return QStringLiteral("ColorBlindMode.off");
    case ColorBlindMode::protanopia: return QStringLiteral("ColorBlindMode.protanopia");
    case ColorBlindMode::deuteranopia: return QStringLiteral("ColorBlindMode.deuteranopia");
    case ColorBlindMode::tritanopia: return QStringLiteral("ColorBlindMode.tritanopia");
    }
    // Reached only by a value outside the enumerators; with no default case a compiler can warn
    // when a new mode lacks its text.
    return {};
}

QString colorBlindModeLabel(ColorBlindMode mode) {
    switch (mode) {
    case ColorBlindMode::off: return QStringLiteral("Off");
    case ColorBlindMode::protanopia: return QStringLiteral("Protanopia");
    case ColorBlindMode::deuteranopia: return QStringLiteral("Deuteranopia");
    case ColorBlindMode::tritanopia: return QStringLiteral("Tritanopia");
    }
    return {};
}

AccessibilityState AccessibilityState::copyWith(const Changes& c) const {
    AccessibilityState s = *this;
    // Presence decides, not the value: an optional holding false is set and turns the option off,
    // while an empty one leaves the field alone.
    if (c.highContrast) s.highContrast = *c.highContrast;
    if (c.dyslexiaFont) s.dyslexiaFont = *c.dyslexiaFont;
    if (c.reduceMotion) s.reduceMotion = *c.reduceMotion;
    if (c.textToSpeech) s.textToSpeech = *c.textToSpeech;
    if (c.speechToText) s.speechToText = *c.speechToText;
    if (c.screenReader) s.screenReader = *c.screenReader;
    if (c.textScale) s.textScale = *c.textScale;
    if (c.colorBlind) s.colorBlind = *c.colorBlind;
    return s;
}

AccessibilityCubit::AccessibilityCubit() : Cubit<AccessibilityState>(std::make_shared<const AccessibilityState>()) {}

std::shared_ptr<AccessibilityCubit> AccessibilityCubit::createDefault() { return std::make_shared<AccessibilityCubit>(); }

AccessibilityCubit& AccessibilityCubit::instance() { return QuorvinApp::current().get<AccessibilityCubit>(); }

// Each setter starts from the current state, so setHighContrast(true) followed by
// setTextScale(1.2) leaves both in force.
void AccessibilityCubit::setHighContrast(bool v) { emit(state().copyWith({.highContrast = v})); }
void AccessibilityCubit::setDyslexiaFont(bool v) { emit(state().copyWith({.dyslexiaFont = v})); }
void AccessibilityCubit::setReduceMotion(bool v) { emit(state().copyWith({.reduceMotion = v})); }
void AccessibilityCubit::setTextToSpeech(bool v) { emit(state().copyWith({.textToSpeech = v})); }
void AccessibilityCubit::setSpeechToText(bool v) { emit(state().copyWith({.speechToText = v})); }
void AccessibilityCubit::setScreenReader(bool v) { emit(state().copyWith({.screenReader = v})); }
void AccessibilityCubit::setTextScale(double v) { emit(state().copyWith({.textScale = v})); }
void AccessibilityCubit::setColorBlind(ColorBlindMode v) { emit(state().copyWith({.colorBlind = v})); }
