#pragma once

// system follows the platform's light or dark setting.
enum class ThemeMode { system, light, dark };

struct ThemeState {
    ThemeMode themeMode = ThemeMode::system;
    bool operator==(const ThemeState&) const = default;
};
