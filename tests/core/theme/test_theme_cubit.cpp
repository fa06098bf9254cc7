/*
 * Checks which mode ThemeCubit holds after each call and that it signals only real changes.
 */
#include "core/theme/theme_cubit.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QSignalSpy>
#include <QtTest>

class TestThemeCubit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsAtSystemAndTogglesByHeldMode() {
        quorvin::test::TestScope scope;
        ThemeCubit& cubit = ThemeCubit::instance();
        QCOMPARE(cubit.state().themeMode, ThemeMode::system);
        QList<ThemeMode> seen;
        for (int i = 0; i < 3; ++i) {
            cubit.toggleTheme();
            seen << cubit.state().themeMode;
        }
        // Leaving system mode, the first toggle goes to dark; after that it flips between the two
        // fixed modes and never returns to system.
        QCOMPARE(seen, (QList<ThemeMode>{ThemeMode::dark, ThemeMode::light, ThemeMode::dark}));
    }

    void sameModeNotifiesNobody() {
        ThemeCubit cubit;
        QSignalSpy spy(&cubit, &CubitBase::changed);
        cubit.setDarkMode();
        cubit.setDarkMode();
        // The second setDarkMode finds the mode already held, so it emits nothing.
        QCOMPARE(spy.count(), 1);
        cubit.setSystemMode();
        cubit.setLightMode();
        QCOMPARE(spy.count(), 3);
        QCOMPARE(cubit.state(), ThemeState{ThemeMode::light});
    }
};

QUORVIN_TEST(TestThemeCubit)
#include "test_theme_cubit.moc"
