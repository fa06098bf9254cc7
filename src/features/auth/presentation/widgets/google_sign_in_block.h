#pragma once

#include "core/services/auth_service.h"
#include "core/session/session_cubit.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class SocialButton;
namespace ui {
class ProgressRing;
}  // namespace ui

// The Google button of the sign-in and registration screens. It asks the
// server once (GET "/auth/social/providers") whether Google is enabled and
// shows the provider button only then; meanwhile, and during an attempt, a
// slot of the button's shape holds a spinner, and when disabled the slot
// stays empty. A tap signs in through the platform facility
// (googleSignInNative) and exchanges the ID token for a session
// (AuthService::socialLogin); the host hears the user or a text to show.
// It takes an equal share of its row in every state.
class GoogleSignInBlock : public QWidget {
    Q_OBJECT
public:
    using SuccessHandler = std::function<void(const AppUser& user, bool isNew, bool needsPhone)>;
    using ErrorHandler = std::function<void(const QString& message)>;

    GoogleSignInBlock(SuccessHandler onSuccess, ErrorHandler onError, std::optional<UserRole> role = std::nullopt,
                      QWidget* parent = nullptr);

    // The role a new Google account registers with (the registration screen
    // keeps it current); none on the sign-in screen.
    void setRole(std::optional<UserRole> role) { role_ = role; }
    std::optional<UserRole> role() const { return role_; }

    bool ready() const { return ready_; }
    bool enabled() const { return enabled_; }
    bool busy() const { return busy_; }
    std::optional<QString> webClientId() const { return webClientId_; }
    // The Google button while it is shown (the slot stands in its place otherwise).
    SocialButton* button() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void setup();
    void triggerSignIn();
    void finish(const std::function<void()>& report);
    void apply();

    SuccessHandler onSuccess_;
    ErrorHandler onError_;
    std::optional<UserRole> role_;
    AuthService auth_;
    std::optional<QString> webClientId_;
    bool ready_ = false;
    bool enabled_ = false;
    bool busy_ = false;
    QWidget* slot_;
    ui::ProgressRing* spinner_;
    SocialButton* button_;
};
