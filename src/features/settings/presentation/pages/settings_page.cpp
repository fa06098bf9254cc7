/*
 * Builds a scrolling column of titled cards from small row factories and tappable widgets, then
 * keeps the controls in step with the state behind them. Data runs in a loop: a tap calls a setter
 * on ThemeCubit or AccessibilityCubit, or writes the page's own State, and apply() then copies the
 * current values back into the widgets. The cubits reach apply() through their changed signal,
 * while the notification switches call it directly. The constructor must create every control that
 * apply() touches before the first apply(), because nearly all of those pointers are used there
 * without a null check.
 */
#include "features/settings/presentation/pages/settings_page.h"

#include "core/responsive/profile_menu.h"
#include "core/router/router.h"
#include "core/session/accessibility_cubit.h"
#include "core/theme/theme_cubit.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/switch.h"
#include "core/ui/tappable.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using ui::Label;
using ui::ThemeColor;

namespace {

using Action = ui::Tappable::Action;

// Constructing the layout with the row as its parent installs it on that row, so widgets added to
// the returned box become the row's children. The shared margins and spacing keep switch rows,
// link rows and the text-size row aligned with one another.
QHBoxLayout* rowLayout(QWidget* row) {
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(4, 10, 4, 10);
    box->setSpacing(14);
    return box;
}

// A card with the section's header (icon tile, title, subtitle), then its rows.
QWidget* section(const QString& icon, const QString& title, const QString& subtitle, QList<QWidget*> rows) {
    auto* head = new QWidget;
    auto* box = new QHBoxLayout(head);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    box->addWidget(new DashIconTile(icon, 40, 12, 20, dash::accent, 0.1), 0, Qt::AlignVCenter);
    auto* texts = dashColumn({dashLabel(title, dash::text(dash::type::cardTitle, 800), Label::Overflow::Ellipsis),
                              dashLabel(subtitle, dash::text(dash::type::meta, 400, dash::mutedColor()), Label::Overflow::Ellipsis)},
                             2);
    // The stretch of 1 gives the texts all the width left beside the icon tile, and the ellipsis
    // mode handles titles longer than that.
    box->addWidget(texts, 1, Qt::AlignVCenter);
    QList<QWidget*> items{head, dashGap(10)};
    // The rows go in after the header and its gap in list order, so the order in which a caller
    // lists them is the order on screen.
    items << rows;
    return new DashCard(dashColumn(items), QMargins(20, 18, 20, 12));
}

Label* rowLabel(const QString& text) { return dashLabel(text, dash::text(dash::type::label, 600), Label::Overflow::Ellipsis); }

ui::Icon* rowIcon(const QString& icon) { return new ui::Icon(icon, 20, dash::mutedColor()); }

// Icon, label filling the row and a switch named after the label.
QWidget* toggleRow(const QString& icon, const QString& label, ui::Switch** out, std::function<void(bool)> onChanged) {
    auto* row = new QWidget;
    auto* box = rowLayout(row);
    box->addWidget(rowIcon(icon), 0, Qt::AlignVCenter);
    box->addWidget(rowLabel(label), 1, Qt::AlignVCenter);
    // The switch starts off whatever the stored value is. The row knows nothing of the state
    // behind it; the page hands the pointer returned through `out` to apply(), which sets the real
    // position.
    auto* sw = new ui::Switch(false, std::move(onChanged), row);
    // The visible text is a separate label widget, so the switch needs the name itself for
    // assistive tools to announce what it controls.
    sw->setAccessibleName(label);
    box->addWidget(sw, 0, Qt::AlignVCenter);
    *out = sw;
    return row;
}

// A row that leads on: reacts only when it has an action; the chevron is
// drawn either way. Its value (when it has one) is read as its description.
class LinkRow : public ui::Tappable {
public:
    // `value` decides whether a value label exists at all: std::nullopt creates none, while any
    // QString, even one without text, creates a label that can be filled later. `chip` may be
    // null, and an empty `onTap` is how callers make a row without an action.
    LinkRow(const QString& icon, const QString& label, const std::optional<QString>& value, QWidget* chip,
            Action onTap)
        : Tappable(nullptr, QAccessible::Button) {
        setCornerRadius(12);
        setAccessibleName(label);
        auto* box = rowLayout(this);
        box->addWidget(rowIcon(icon), 0, Qt::AlignVCenter);
        box->addWidget(rowLabel(label), 1, Qt::AlignVCenter);
        if (chip) box->addWidget(chip, 0, Qt::AlignVCenter);
        if (value) {
            value_ = dashLabel(*value, dash::text(dash::type::note, 500, dash::mutedColor()), Label::Overflow::Clip);
            box->addWidget(value_, 0, Qt::AlignVCenter);
            setAccessibleDescription(*value);
        }
        box->addWidget(new ui::Icon(QStringLiteral("chevron_right_rounded"), 20, dash::mutedColor()), 0,
                       Qt::AlignVCenter);
        setOnTap(std::move(onTap));
    }
    // Null for a row built with std::nullopt, so a caller that means to change the text later must
    // have passed a value.
    Label* valueLabel() const { return value_; }

private:
    Label* value_ = nullptr;
};

// The path is converted once, when the row is built, and the action owns that QString, so it does
// not depend on the lifetime of `path`. The router is looked up at the tap. fromLatin1 means the
// path has to stay within Latin-1.
Action goTo(const char* path) {
    return [p = QString::fromLatin1(path)] { Router::instance().go(p); };
}

// "Log Out": the full-width red button.
class LogOutButton : public ui::Tappable {
public:
    explicit LogOutButton(Action onTap) : Tappable(nullptr, QAccessible::Button) {
        setCornerRadius(16);
        setFeedbackColor(dash::red);
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(16, 16, 16, 16);
        box->setSpacing(10);
        // This stretch and the equal one after the label share the spare width, which keeps the
        // icon and text centred as a pair however wide the button gets.
        box->addStretch(1);
        box->addWidget(new ui::Icon(QStringLiteral("logout_rounded"), 20, dash::red));
        box->addWidget(dashLabel(QStringLiteral("Log Out"), dash::text(dash::type::lead, 700, dash::readableColor(dash::red)), Label::Overflow::Clip));
        box->addStretch(1);
        setOnTap(std::move(onTap));
    }

protected:
    void paintContent(QPainter& p) override {
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintRoundedRect(p, rect(), 16, dash::withAlpha(dash::red, 0.1));
    }
};

}  // namespace

// A theme tile: icon over label; selected: brand gradient and white, else a
// thin divider-coloured border.
class SettingsPage::ThemeOption : public ui::Tappable {
public:
    // The icon and label take their colours from functions that read selected_ through `this`, so
    // a change of selection needs only a repaint, not new widgets. Both are children of the tile
    // and so do not outlive the object those functions point to.
    ThemeOption(const QString& icon, const QString& label, Action onTap) : Tappable(nullptr, QAccessible::RadioButton) {
        setCornerRadius(14);
        setAccessibleName(label);
        setMinimumHeight(76);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(8, 12, 8, 12);
        col->setSpacing(6);
        icon_ = new ui::Icon(icon, 24, ThemeColor::from([this](const ThemeData& t) {
                                 return selected_ ? QColor(Qt::white) : dash::muted(t);
                             }));
        col->addWidget(icon_, 0, Qt::AlignHCenter);
        label_ = dashLabel(label, dash::text(dash::type::note, 700, ThemeColor::from([this](const ThemeData& t) {
                                                  return selected_ ? QColor(Qt::white) : t.colors.onSurface;
                                              })),
                           Label::Overflow::Ellipsis);
        label_->setAlignment(Qt::AlignCenter);
        col->addWidget(label_);
        setOnTap(std::move(onTap));
    }
    void setOn(bool on) {
        // A new tile already has selected_ == false, so comparing the values alone would make the
        // first setOn(false) return before setChecked(). The checked() test lets that call through
        // while no checked state has been set, so unselected tiles also report themselves as
        // unchecked radio buttons.
        if (on == selected_ && checked().has_value()) return;
        selected_ = on;
        setChecked(on);
        update();
        // The icon and label are widgets of their own whose colours depend on selected_, so each
        // is asked to repaint along with the tile's background.
        icon_->update();
        label_->update();
    }
    bool isOn() const { return selected_; }

protected:
    void paintContent(QPainter& p) override {
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps a one-pixel outline, which is centred on the edge of the
        // shape, inside the widget. For a tile 100 wide, r runs from 0.5 to 99.5, and the stroke
        // covers 0 to 1 and 99 to 100.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (selected_) ui::paintRoundedRect(p, r, 14, ui::brandGradient(r));
        else dash::paintBox(p, r, 14, Qt::NoBrush, dash::withAlpha(dash::divider(currentTheme()), 0.7));
    }

private:
    bool selected_ = false;
    ui::Icon* icon_;
    Label* label_;
};

// "A−" / "A+": primary tint and text while enabled; a faint grey tint and
// muted text, not reacting, while disabled.
class SettingsPage::SizeButton : public ui::Tappable {
public:
    SizeButton(const QString& text, Action onTap) : Tappable(nullptr, QAccessible::Button) {
        setCornerRadius(10);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(12, 6, 12, 6);
        // The text colour is worked out from isEnabled() at the time it is asked for, so the
        // button keeps no separate flag that could drift from the widget's enabled state.
        label_ = dashLabel(text, dash::text(dash::type::label, 800, ThemeColor::from([this](const ThemeData& t) {
                                                 return isEnabled() ? dash::accentText(t) : dash::muted(t);
                                             })),
                           Label::Overflow::Clip);
        box->addWidget(label_);
        setOnTap(std::move(onTap));
    }
    void setLive(bool live) {
        // The enabled state has to change before the repaints are requested, since both the fill
        // and the label's colour read it.
        setEnabled(live);
        update();
        label_->update();
    }

protected:
    void paintContent(QPainter& p) override {
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& t = currentTheme();
        // The toolkit's disabled colour: on-surface at 38 %.
        const QColor fill = isEnabled() ? dash::withAlpha(dash::accent, 0.1)
                                        : dash::withAlpha(dash::withAlpha(t.colors.onSurface, 0.38), 0.06);
        ui::paintRoundedRect(p, rect(), 10, fill);
    }

private:
    Label* label_;
};

// Rounding through text removes the drift of binary fractions: 1.1 + 0.1 gives 1.2000000000000002,
// which is written as "1.20" and read back as 1.2. At the ends the clamp holds the value, so 0.9 -
// 0.1 stays 0.9. Both limits have fewer than three decimals, so rounding after the clamp cannot
// push the result past them, and apply() can compare it with the limits exactly.
double SettingsPage::stepTextScale(double scale, double delta) {
    const double next = std::clamp(scale + delta, minTextScale, maxTextScale);
    return QString::number(next, 'f', 2).toDouble();
}

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent) {
    ThemeCubit& theme = ThemeCubit::instance();
    AccessibilityCubit& a11y = AccessibilityCubit::instance();

    // 1 Appearance
    auto* themeRow = new QWidget;
    auto* themeBox = new QHBoxLayout(themeRow);
    themeBox->setContentsMargins(0, 6, 0, 8);
    themeBox->setSpacing(12);
    struct ThemeChoice {
        const char* icon;
        const char* label;
        void (ThemeCubit::*set)();
    };
    // The order must match the `modes` array in apply(), which pairs tiles and modes by index.
    // Adding or moving a choice here means making the same change there.
    const ThemeChoice choices[] = {{"light_mode_rounded", "Light", &ThemeCubit::setLightMode},
                                   {"dark_mode_rounded", "Dark", &ThemeCubit::setDarkMode},
                                   {"brightness_auto_rounded", "System", &ThemeCubit::setSystemMode}};
    for (const ThemeChoice& c : choices) {
        // The member pointer is copied into the action because `choices` and `c` are gone once the
        // constructor returns, while the tile can be tapped long after.
        auto* tile = new ThemeOption(QString::fromLatin1(c.icon), QString::fromLatin1(c.label),
                                     [set = c.set] { (ThemeCubit::instance().*set)(); });
        themeTiles_ << tile;
        // Equal stretch factors let the three tiles share the row's width evenly.
        themeBox->addWidget(tile, 1);
    }

    // 2 Notifications: the screen's own values, sent nowhere.
    auto setField = [this](bool State::*field) {
        // Turns a State member into a change callback. `field` is captured by value, so it stays
        // valid after setField returns. With &State::smsAlerts, for example, a switch reporting
        // true sets state_.smsAlerts and apply() then writes the stored values back to the
        // controls.
        return [this, field](bool v) {
            state_.*field = v;
            apply();
        };
    };
    // Building this list also fills email_, push_ and sms_, as toggleRow stores each new switch
    // through its `out` argument.
    QList<QWidget*> notificationRows{
        toggleRow(QStringLiteral("mail_outline_rounded"), QStringLiteral("Email Notifications"), &email_,
                  setField(&State::emailNotifications)),
        toggleRow(QStringLiteral("notifications_active_rounded"), QStringLiteral("Push Notifications"), &push_,
                  setField(&State::pushNotifications)),
        toggleRow(QStringLiteral("sms_rounded"), QStringLiteral("SMS Alerts"), &sms_, setField(&State::smsAlerts)),
    };

    // 3 Preferences
    QList<QWidget*> preferenceRows{
        new LinkRow(QStringLiteral("language_rounded"), QStringLiteral("Language"), QStringLiteral("English"), nullptr, {}),
        new LinkRow(QStringLiteral("public_rounded"), QStringLiteral("Region"), QStringLiteral("Ghana (GMT+0)"), nullptr,
                    {}),
    };

    // 4 Accessibility: the holder's setters are the change callbacks.
    auto setter = [&a11y](void (AccessibilityCubit::*set)(bool)) {
        // Capturing `a11y` by reference binds to the cubit itself, not to the constructor's local
        // name for it, so the callback remains usable after the constructor ends. The switch is
        // not updated here; that happens when the cubit signals a change and apply() runs.
        return [&a11y, set](bool v) { (a11y.*set)(v); };
    };
    auto* sizeRow = new QWidget;
    {
        auto* box = rowLayout(sizeRow);
        box->addWidget(rowIcon(QStringLiteral("format_size_rounded")), 0, Qt::AlignVCenter);
        box->addWidget(rowLabel(QStringLiteral("Text Size")), 1, Qt::AlignVCenter);
        auto step = [](double delta) {
            return [delta] {
                AccessibilityCubit& c = AccessibilityCubit::instance();
                // The current scale is read at each tap, not when the button is built, so repeated
                // taps add up: from 1.0, two taps on "A+" give 1.1 and then 1.2.
                c.setTextScale(stepTextScale(c.state().textScale, delta));
            };
        };
        smaller_ = new SizeButton(QStringLiteral("A\u2212"), step(-0.1));
        smaller_->setAccessibleName(QStringLiteral("A\u2212"));
        larger_ = new SizeButton(QStringLiteral("A+"), step(0.1));
        larger_->setAccessibleName(QStringLiteral("A+"));
        // Created without text because apply() writes the percentage before the constructor ends.
        textScale_ = dashLabel(QString(), dash::text(dash::type::label, 700), Label::Overflow::Clip);
        textScale_->setAlignment(Qt::AlignCenter);
        // The minimum width keeps the two buttons from shifting as the percentage gains or loses a
        // digit, as long as the text fits within 48.
        textScale_->setMinimumWidth(48);
        box->addWidget(smaller_, 0, Qt::AlignVCenter);
        box->addWidget(textScale_, 0, Qt::AlignVCenter);
        box->addWidget(larger_, 0, Qt::AlignVCenter);
        // Replaces the spacing of 14 set by rowLayout(), so this row's controls sit closer
        // together.
        box->setSpacing(10);
    }
    // Passing a QString where the other rows may pass std::nullopt is what makes LinkRow create
    // the value label. Its text and the row's description come from apply().
    auto* colorBlindRow = new LinkRow(QStringLiteral("palette_rounded"), QStringLiteral("Color-Blind Mode"), QString(),
                                      nullptr, [] {
                                          AccessibilityCubit& c = AccessibilityCubit::instance();
                                          // Each tap moves to the next mode and wraps round: 0, 1,
                                          // 2, 3, then (3 + 1) % 4 = 0. This relies on
                                          // ColorBlindMode having the consecutive values 0 to 3,
                                          // so a change to that enum must be matched by the 4
                                          // here.
                                          const int next = (int(c.state().colorBlind) + 1) % 4;
                                          c.setColorBlind(ColorBlindMode(next));
                                      });
    colorBlind_ = colorBlindRow->valueLabel();
    QList<QWidget*> accessibilityRows{
        toggleRow(QStringLiteral("contrast_rounded"), QStringLiteral("High Contrast Mode"), &highContrast_,
                  setter(&AccessibilityCubit::setHighContrast)),
        toggleRow(QStringLiteral("animation_rounded"), QStringLiteral("Reduce Motion"), &reduceMotion_,
                  setter(&AccessibilityCubit::setReduceMotion)),
        toggleRow(QStringLiteral("abc_rounded"), QStringLiteral("Dyslexia-Friendly Font"), &dyslexia_,
                  setter(&AccessibilityCubit::setDyslexiaFont)),
        toggleRow(QStringLiteral("record_voice_over_rounded"), QStringLiteral("Text-to-Speech"), &tts_,
                  setter(&AccessibilityCubit::setTextToSpeech)),
        toggleRow(QStringLiteral("mic_rounded"), QStringLiteral("Speech-to-Text"), &stt_,
                  setter(&AccessibilityCubit::setSpeechToText)),
        sizeRow,
        colorBlindRow,
        toggleRow(QStringLiteral("accessibility_rounded"), QStringLiteral("Screen Reader Support"), &screenReader_,
                  setter(&AccessibilityCubit::setScreenReader)),
    };

    // 5 to 8: links; those without a destination do not react.
    QList<QWidget*> securityRows{
        new LinkRow(QStringLiteral("lock_rounded"), QStringLiteral("Change Password"), std::nullopt, nullptr, {}),
        new LinkRow(QStringLiteral("verified_user_rounded"), QStringLiteral("Two-Factor Authentication"), std::nullopt,
                    new DashStatusChip(QStringLiteral("Enabled"), dash::green), {}),
        new LinkRow(QStringLiteral("devices_rounded"), QStringLiteral("Trusted Devices"), std::nullopt, nullptr, {}),
        new LinkRow(QStringLiteral("privacy_tip_rounded"), QStringLiteral("Privacy Center"), std::nullopt, nullptr, {}),
    };
    // Both rows lead to the same route, so a tap on either opens the same destination.
    QList<QWidget*> subscriptionRows{
        new LinkRow(QStringLiteral("workspace_premium_rounded"), QStringLiteral("Current Plan"), QStringLiteral("Free"),
                    nullptr, goTo("/subscription")),
        new LinkRow(QStringLiteral("receipt_long_rounded"), QStringLiteral("Billing History"), std::nullopt, nullptr,
                    goTo("/subscription")),
    };
    QList<QWidget*> communityRows{
        new LinkRow(QStringLiteral("person_add_alt_1_rounded"), QStringLiteral("Invite Friends"),
                    QStringLiteral("Earn $10"), nullptr, goTo("/referral")),
        new LinkRow(QStringLiteral("star_rounded"), QStringLiteral("Rate Quorvin"), std::nullopt, nullptr, goTo("/rate")),
        new LinkRow(QStringLiteral("new_releases_rounded"), QStringLiteral("What's New"), QStringLiteral("v2.4.0"),
                    nullptr, goTo("/whats-new")),
    };
    QList<QWidget*> aboutRows{
        new LinkRow(QStringLiteral("info_outline_rounded"), QStringLiteral("Version"), QStringLiteral("1.0.0"), nullptr,
                    {}),
        new LinkRow(QStringLiteral("description_rounded"), QStringLiteral("Terms of Service"), std::nullopt, nullptr, {}),
        new LinkRow(QStringLiteral("policy_rounded"), QStringLiteral("Privacy Policy"), std::nullopt, nullptr, {}),
    };

    const QList<QWidget*> sections{
        section(QStringLiteral("palette_rounded"), QStringLiteral("Appearance"), QStringLiteral("Theme and display"),
                {themeRow}),
        section(QStringLiteral("notifications_outlined"), QStringLiteral("Notifications"),
                QStringLiteral("How you hear from us"), notificationRows),
        section(QStringLiteral("tune_rounded"), QStringLiteral("Preferences"),
                QStringLiteral("Language, region and accessibility"), preferenceRows),
        section(QStringLiteral("accessibility_rounded"), QStringLiteral("Accessibility"),
                QStringLiteral("Make Quorvin work for everyone"), accessibilityRows),
        section(QStringLiteral("shield_outlined"), QStringLiteral("Account & Security"),
                QStringLiteral("Privacy and protection"), securityRows),
        section(QStringLiteral("workspace_premium_rounded"), QStringLiteral("Subscription"),
                QStringLiteral("Plan and billing"), subscriptionRows),
        section(QStringLiteral("favorite_rounded"), QStringLiteral("Community"),
                QStringLiteral("Share Quorvin and help us improve"), communityRows),
        section(QStringLiteral("info_outline_rounded"), QStringLiteral("About"), QStringLiteral("App information"),
                aboutRows),
    };
    QList<QWidget*> children;
    // A gap follows each section, the last one included, which also sets the log-out button apart.
    // The eight sections give sixteen entries before the button is added.
    for (QWidget* s : sections) children << s << dashGap(18);
    // A tap only opens the dialog, with this page passed to it; the button itself changes no
    // session state.
    children << new LogOutButton([this] { shell::showLogoutDialog(this); });

    auto* frame = new DashScaffold(children);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(frame);

    // Passing `this` as the context object ends the connection when the page is destroyed. Without
    // it, a cubit that outlives the screen could call apply() on a deleted page.
    connect(&theme, &CubitBase::changed, this, [this] { apply(); });
    connect(&a11y, &CubitBase::changed, this, [this] { apply(); });
    // Needed once by hand, since changed has not been emitted for values that were set before the
    // page opened. Until this call the switches are all off, no tile is selected and the text-size
    // label has no text.
    apply();
}

// Rewrites the controls from the state on each call instead of tracking what changed, so it can be
// run after any change and repeated without harm to the state. A new control bound to state needs
// a line here, or it will not follow changes made elsewhere.
void SettingsPage::apply() {
    const ThemeMode mode = ThemeCubit::instance().state().themeMode;
    // Same order as `choices` in the constructor. Since the modes differ, at most one tile is
    // switched on; with ThemeMode::dark only index 1 matches.
    const ThemeMode modes[] = {ThemeMode::light, ThemeMode::dark, ThemeMode::system};
    for (int i = 0; i < themeTiles_.size(); ++i) themeTiles_[i]->setOn(modes[i] == mode);

    email_->setValue(state_.emailNotifications);
    push_->setValue(state_.pushNotifications);
    sms_->setValue(state_.smsAlerts);

    const AccessibilityState& a = AccessibilityCubit::instance().state();
    highContrast_->setValue(a.highContrast);
    reduceMotion_->setValue(a.reduceMotion);
    dyslexia_->setValue(a.dyslexiaFont);
    tts_->setValue(a.textToSpeech);
    stt_->setValue(a.speechToText);
    screenReader_->setValue(a.screenReader);
    textScale_->setText(dash::percentText(a.textScale));
    // Strict comparisons switch off the button that could go no further: at 0.9 "A−" is disabled
    // and "A+" is live, at 1.4 it is the other way round, and in between both react.
    smaller_->setLive(a.textScale > minTextScale);
    larger_->setLive(a.textScale < maxTextScale);
    colorBlind_->setText(colorBlindModeLabel(a.colorBlind));
    // Adding the label to the row's layout made the row its parent, so parentWidget() leads back
    // to the LinkRow. Its description was set once at construction and has to be renewed with the
    // visible text, or assistive tools would go on reading the old mode.
    if (auto* row = colorBlind_->parentWidget()) row->setAccessibleDescription(colorBlindModeLabel(a.colorBlind));
}
