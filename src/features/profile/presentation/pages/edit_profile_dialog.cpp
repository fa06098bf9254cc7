/*
 * Builds the name dialog, checks what was typed, sends it to the server and publishes the user
 * that comes back to the session. showEditProfile() makes the dialog from the session's current
 * user and hands it to the window's overlay host. Enter and the save button both lead to save(),
 * which changes saving_ and error_text_ and then calls apply() to bring the buttons and the error
 * line into step. A reply takes one of two routes: into the open dialog, or into a handler that
 * works without the dialog once it is gone.
 */
#include "features/profile/presentation/pages/edit_profile_dialog.h"

#include "core/services/auth_service.h"
#include "core/session/session_cubit.h"
#include "core/storage/token_store.h"
#include "core/theme/theme_controller.h"
#include "core/ui/accessible.h"
#include "core/ui/changes.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/overlay_host.h"
#include "core/ui/progress_ring.h"
#include "core/ui/tappable.h"
#include "core/ui/ui_helpers.h"
#include "features/dashboard/presentation/widgets/dash_tools.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using ui::Label;

namespace {

// A bad reply to the save (no user in it, or a user that could not be stored).
const QString kSaveFailed = QStringLiteral("Something went wrong on our end. Please try again shortly.");

// The filled, borderless one-line field; a primary edge while it has focus.
class NameField : public DashFilledField {
public:
    // The base class is built before this object exists, so the style comes from a static look()
    // that needs no member. The QLineEdit handed over here is what makes the cast in edit() valid.
    explicit NameField(const QString& text) : DashFilledField(new QLineEdit(text), dash::text(dash::type::lead, 500), look()) {
        setFixedHeight(48);
        edit()->setFrame(false);
        edit()->setAccessibleName(QStringLiteral("Full name"));
    }
    QLineEdit* edit() const { return static_cast<QLineEdit*>(editor()); }

private:
    static Look look() {
        return {.radius = 12,
                .focusRadius = 11,
                .padding = QMargins(14, 0, 14, 0),
                .fill = ui::ThemeColor::from(
                    [](const ThemeData& t) { return t.input.fill.isValid() ? t.input.fill : dash::highest(t); })};
    }
};

// "Cancel" (outlined) and "Save changes" (filled, a ring while saving).
class DialogButton : public ui::Tappable {
public:
    DialogButton(const QString& label, bool filled, Action onTap) : Tappable(nullptr, QAccessible::Button), filled_(filled) {
        setCornerRadius(12);
        // The name sits on the button itself, so it stays in place while setBusy() hides the text
        // label.
        setAccessibleName(label);
        setMinimumHeight(46);
        if (filled_) {
            setFeedbackColor(Qt::white);
            setHoverTint(false);
        }
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        text_ = dashLabel(label, dash::text(dash::type::emphasis, 700, filled_ ? ui::ThemeColor(Qt::white) : dash::accentTextColor()),
                          Label::Overflow::Ellipsis);
        text_->setAlignment(Qt::AlignCenter);
        row->addWidget(text_);
        if (filled_) {
            spinner_ = new ui::ProgressRing(18, 2, Qt::white, this);
            spinner_->hide();
            row->addWidget(spinner_, 0, Qt::AlignCenter);
        }
        setOnTap(std::move(onTap));
    }
    // Both variants are disabled while busy. The outlined one has no spinner and stops there; the
    // filled one swaps its text for the ring, and the minimum height of 46 keeps it from shrinking
    // during the swap.
    void setBusy(bool busy) {
        setEnabled(!busy);
        if (!spinner_) return;
        text_->setVisible(!busy);
        spinner_->setVisible(busy);
    }

protected:
    void paintContent(QPainter& p) override {
        p.setRenderHint(QPainter::Antialiasing);
        // A 1 px stroke is centred on its path, so the half-pixel inset keeps it inside the
        // widget: at a height of 46 the path runs from 0.5 to 45.5 and the stroke from 0 to 46.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor c = dash::accent;
        if (!isEnabled()) c.setAlphaF(0.6f);
        if (filled_) ui::paintRoundedRect(p, r, 12, c);
        else ui::paintRoundedRect(p, r, 12, Qt::NoBrush, c, 1);
    }

private:
    bool filled_;
    Label* text_;
    ui::ProgressRing* spinner_ = nullptr;
};

// Stays enabled during a save, unlike the two lower buttons, so the dialog can be closed while a
// request is still under way.
class CloseButton : public ui::Tappable {
public:
    explicit CloseButton(Action onTap) : Tappable(nullptr, QAccessible::Button) {
        setCircular(true);
        setFixedSize(36, 36);
        setAccessibleName(QStringLiteral("Close"));
        setOnTap(std::move(onTap));
    }

protected:
    void paintContent(QPainter& p) override {
        ui::paintIcon(p, rect(), u"close_rounded", 22, dash::muted(currentTheme()));
    }
};

// The user is a shared snapshot taken at opening. It fills the email line and the starting name
// and is not refreshed if the session's user changes meanwhile.
class EditProfileDialog : public QWidget {
public:
    EditProfileDialog(SessionCubit& session, std::shared_ptr<const AppUser> user)
        : session_(&session), user_(std::move(user)) {
        setMinimumWidth(300);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(24, 20, 24, 24);
        col->setSpacing(0);
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        head->addWidget(dashLabel(QStringLiteral("Edit profile"), dash::text(dash::type::sheetTitle, 800), Label::Overflow::Ellipsis), 1,
                        Qt::AlignVCenter);
        head->addWidget(new CloseButton([this] { ui::Modal::closeWith(this); }), 0, Qt::AlignVCenter);
        col->addLayout(head);
        col->addSpacing(2);
        col->addWidget(dashLabel(user_->email(), dash::text(dash::type::meta, 400, dash::mutedColor()), Label::Overflow::Ellipsis));
        col->addSpacing(18);
        col->addWidget(dashLabel(QStringLiteral("Full name"), dash::text(dash::type::note, 700), Label::Overflow::Ellipsis));
        col->addSpacing(8);
        field_ = new NameField(user_->name());
        connect(field_->edit(), &QLineEdit::returnPressed, this, [this] { save(); });
        col->addWidget(field_);
        error_ = dashLabel(QString(), dash::text(dash::type::meta, 500, dash::readableColor(dash::red)));
        ui::setAccessibleRole(error_, QAccessible::Notification);
        error_->hide();
        col->addSpacing(6);
        col->addWidget(error_);
        col->addSpacing(18);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(12);
        cancel_ = new DialogButton(QStringLiteral("Cancel"), false, [this] { ui::Modal::closeWith(this); });
        save_ = new DialogButton(QStringLiteral("Save changes"), true, [this] { save(); });
        buttons->addWidget(cancel_, 1);
        buttons->addWidget(save_, 1);
        col->addLayout(buttons);
        setFocusProxy(field_);
    }

    QLineEdit* edit() const { return field_->edit(); }

private:
    // Must follow each change of saving_ or error_text_. The old text is compared before it is
    // overwritten, so a message is announced when it is new: saving an empty name twice in a row
    // announces it once.
    void apply() {
        cancel_->setBusy(saving_);
        save_->setBusy(saving_);
        const bool news = error_->text() != error_text_;
        error_->setText(error_text_);
        error_->setVisible(!error_text_.isEmpty());
        if (news && !error_text_.isEmpty()) ui::announce(error_);
    }

    void save() {
        // Enter still reaches this method while the buttons are disabled, so this flag is what
        // stops a second request before the first is answered.
        if (saving_) return;
        // Trimming makes a name of spaces count as empty, and "  Ann Lee " goes out as "Ann Lee".
        // The result is not compared with the current name, so an unchanged one is sent too.
        const QString name = field_->edit()->text().trimmed();
        if (name.isEmpty()) {
            error_text_ = QStringLiteral("Please enter your name.");
            apply();
            return;
        }
        saving_ = true;
        // Clearing the old message before the request means that the same failure on a retry
        // counts as new again and is announced.
        error_text_.clear();
        apply();
        // The save belongs to the process: a reply that comes after the
        // dialog has closed is still published and said in the window; one
        // about a session that has ended since changes and says nothing.
        SessionCubit* session = session_;
        const quint64 sentUnder = TokenStore::session();
        runChange<AppUser>(
            this, {},
            [&](Callback<AppUser> done) { AuthService().updateProfile(Json{{"name", sstr(name)}}, nullptr, std::move(done)); },
            [this, session](Result<AppUser> r) {
                if (r.ok()) {
                    // This handler owns its result, so the user can be moved into the new state;
                    // the handler below gets a const result and has to copy.
                    session->emit(std::make_shared<const AppUser>(std::move(r.value())));
                    ui::Modal::closeWith(this);
                    return;
                }
                // A failure gives the buttons back and leaves the typed name alone, ready for
                // another try. The server's message is preferred when the reply carries an API
                // error.
                saving_ = false;
                error_text_ = r.apiError() ? r.apiError()->message : kSaveFailed;
                apply();
            },
            [session, sentUnder](const Result<AppUser>& r, QWidget* window) {
                if (r.ok()) {
                    session->emit(std::make_shared<const AppUser>(r.value()));
                    if (window) showSnack(window, QStringLiteral("Profile updated."));
                } else if (r.readError() && TokenStore::session() == sentUnder && window) {
                    // The reply could not be read, so whether the name was stored is unknown. The
                    // notice needs the session that sent the request to be still current and a
                    // window to show it in.
                    showSnack(window, changes::unknownOutcomeText());
                }
            });
    }

    SessionCubit* session_;
    std::shared_ptr<const AppUser> user_;
    NameField* field_;
    Label* error_;
    DialogButton* cancel_;
    DialogButton* save_;
    bool saving_ = false;
    QString error_text_;
};

}  // namespace

ui::Modal* showEditProfile(QWidget* context, std::function<void()> closed) {
    ui::OverlayHost* host = ui::OverlayHost::of(context);
    // Without a host nothing is built, and `closed` is not called either.
    if (!host) return nullptr;
    SessionCubit& session = SessionCubit::instance();
    auto* dialog = new EditProfileDialog(session, session.statePtr());
    ui::DialogOptions options;
    options.maxWidth = 420;
    options.accessibleName = QStringLiteral("Edit profile");
    ui::Modal* modal = host->showDialog(dialog, options, [closed = std::move(closed)](const QVariant&) {
        if (closed) closed();
    });
    // Focus comes after the dialog has been handed to the host, and selecting the whole name lets
    // the first typed character replace it.
    dialog->edit()->setFocus();
    dialog->edit()->selectAll();
    return modal;
}
