/*
 * Each setter hands the base Cubit a whole new ThemeState; toggleTheme alone reads the held one
 * first.
 */
#include "core/theme/theme_cubit.h"

#include "core/app/quorvin_app.h"

ThemeCubit::ThemeCubit() : Cubit<ThemeState>(std::make_shared<const ThemeState>()) {}

std::shared_ptr<ThemeCubit> ThemeCubit::createDefault() { return std::make_shared<ThemeCubit>(); }

ThemeCubit& ThemeCubit::instance() { return QuorvinApp::current().get<ThemeCubit>(); }

void ThemeCubit::setLightMode() { emit(ThemeState{ThemeMode::light}); }
void ThemeCubit::setDarkMode() { emit(ThemeState{ThemeMode::dark}); }
void ThemeCubit::setSystemMode() { emit(ThemeState{ThemeMode::system}); }

void ThemeCubit::toggleTheme() {
    // Two calls from system end at light, not back at system; only setSystemMode returns there.
    emit(ThemeState{state().themeMode == ThemeMode::dark ? ThemeMode::light : ThemeMode::dark});
}
