#pragma once

#include "core/app/cubit.h"
#include "core/theme/theme_state.h"

#include <memory>

// The theme mode, in memory only; starts at system.
class ThemeCubit : public Cubit<ThemeState> {
    Q_OBJECT
public:
    ThemeCubit();
    static std::shared_ptr<ThemeCubit> createDefault();
    static ThemeCubit& instance();  // the scope's

    void setLightMode();
    void setDarkMode();
    void setSystemMode();
    // Light from dark; dark from light or system (the held mode, not what the platform shows).
    void toggleTheme();
};
