#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AuthBackground;
class AuthGradientButton;
class AuthSecondaryButton;

// The frame of the full-window status screens: the logo, a tinted disc with
// the icon, the title, the message, the primary button and an optional
// secondary one, centred on the sign-in background (no language chip, no
// footer). The screens read nothing and call no server.
class StatusScaffold : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    StatusScaffold(const QString& icon, const QColor& color, const QString& title, const QString& message,
                   const QString& primaryLabel, Action onPrimary,
                   const std::optional<QString>& secondaryLabel = std::nullopt, Action onSecondary = {},
                   QWidget* parent = nullptr);

    AuthGradientButton* primaryButton() const { return primary_; }
    AuthSecondaryButton* secondaryButton() const { return secondary_; }

    // A button action that replaces the location (go, not push).
    static Action goTo(const QString& location);

private:
    AuthGradientButton* primary_;
    AuthSecondaryButton* secondary_ = nullptr;
};
