/*
 * Checks the state that AccessibilityCubit holds: its defaults, that a setter changes one field
 * and leaves the rest, and that each setter call sends changed(). The last test pins the two texts
 * of each colour-blind mode.
 */
#include "core/session/accessibility_cubit.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QSignalSpy>
#include <QtTest>

class TestAccessibilityCubit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshStateHasTheDefaults() {
        quorvin::test::TestScope scope;
        const AccessibilityState& s = AccessibilityCubit::instance().state();
        QVERIFY(!s.highContrast && !s.dyslexiaFont && !s.reduceMotion && !s.textToSpeech && !s.speechToText);
        // The screen reader is the one flag that starts switched on.
        QVERIFY(s.screenReader);
        QCOMPARE(s.textScale, 1.0);
        QCOMPARE(s.colorBlind, ColorBlindMode::off);
    }

    void settersKeepTheOtherFields() {
        AccessibilityCubit cubit;
        cubit.setTextScale(1.2);
        // The second setter must build on the state left by the first: the scale stays 1.2 and
        // doesn't fall back to 1.0.
        cubit.setHighContrast(true);
        const AccessibilityState& s = cubit.state();
        QCOMPARE(s.textScale, 1.2);
        QVERIFY(s.highContrast);
        QVERIFY(!s.dyslexiaFont && !s.reduceMotion && !s.textToSpeech && !s.speechToText);
        QVERIFY(s.screenReader);
        QCOMPARE(s.colorBlind, ColorBlindMode::off);

        // Fields not named here keep their value, while a named false counts as given. Designated
        // initializers must follow the order in which the fields are declared.
        const AccessibilityState c = s.copyWith({.screenReader = false, .colorBlind = ColorBlindMode::tritanopia});
        QVERIFY(!c.screenReader);
        QCOMPARE(c.colorBlind, ColorBlindMode::tritanopia);
        QCOMPARE(c.textScale, 1.2);
        QVERIFY(c.highContrast);
    }

    void everySetterNotifiesEvenUnchanged() {
        AccessibilityCubit cubit;
        QSignalSpy spy(&cubit, &CubitBase::changed);
        cubit.setDyslexiaFont(false);
        cubit.setDyslexiaFont(false);
        cubit.setReduceMotion(true);
        cubit.setTextToSpeech(true);
        cubit.setSpeechToText(true);
        cubit.setScreenReader(true);
        cubit.setTextScale(1.0);
        cubit.setColorBlind(ColorBlindMode::off);
        // Eight calls give eight signals, though five of them set the value already there: the two
        // for the font, the screen reader, the scale and the colour-blind mode. A listener can't
        // take a signal as proof of a change.
        QCOMPARE(spy.count(), 8);
        QVERIFY(cubit.state().reduceMotion && cubit.state().textToSpeech && cubit.state().speechToText);
    }

    void colorBlindModesHaveTextAndLabels() {
        // The list is written by hand, so a mode added to the enum needs its own row here.
        const QList<std::tuple<ColorBlindMode, QString, QString>> modes = {
            {ColorBlindMode::off, "ColorBlindMode.off", "Off"},
            {ColorBlindMode::protanopia, "ColorBlindMode.protanopia", "Protanopia"},
            {ColorBlindMode::deuteranopia, "ColorBlindMode.deuteranopia", "Deuteranopia"},
            {ColorBlindMode::tritanopia, "ColorBlindMode.tritanopia", "Tritanopia"},
        };
        for (const auto& [mode, text, label] : modes) {
            QCOMPARE(colorBlindModeText(mode), text);
            QCOMPARE(colorBlindModeLabel(mode), label);
        }
    }
};

QUORVIN_TEST(TestAccessibilityCubit)
#include "test_accessibility_cubit.moc"
