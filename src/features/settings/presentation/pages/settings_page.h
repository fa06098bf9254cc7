#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace ui {
class Label;
class Switch;
class Tappable;
}  // namespace ui

// The settings screen at "/settings": theme, notification switches,
// accessibility options and text size, the account, plan, community and
// about links, and "Log Out". Theme and accessibility live in their state
// holders (so they outlive the screen and apply everywhere at once); the
// three notification switches live here only and start afresh each time.
// Nothing but the sign-out reaches the server. Breaks on no width of its
// own (the page frame pads by its own width).
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);

    // The text-size step: `scale` + `delta`, held between 0.9 and 1.4 and
    // rounded to two decimals, so taps stay on the grid 0.90, 1.00, ... 1.40.
    static double stepTextScale(double scale, double delta);
    static constexpr double minTextScale = 0.9;
    static constexpr double maxTextScale = 1.4;

private:
    class ThemeOption;
    class SizeButton;
    struct State {
        bool emailNotifications = true;
        bool pushNotifications = true;
        bool smsAlerts = false;
    };
    void apply();

    State state_;
    QList<ThemeOption*> themeTiles_;
    ui::Switch* email_ = nullptr;
    ui::Switch* push_ = nullptr;
    ui::Switch* sms_ = nullptr;
    ui::Switch* highContrast_ = nullptr;
    ui::Switch* reduceMotion_ = nullptr;
    ui::Switch* dyslexia_ = nullptr;
    ui::Switch* tts_ = nullptr;
    ui::Switch* stt_ = nullptr;
    ui::Switch* screenReader_ = nullptr;
    ui::Label* textScale_ = nullptr;
    SizeButton* smaller_ = nullptr;
    SizeButton* larger_ = nullptr;
    ui::Label* colorBlind_ = nullptr;
};
