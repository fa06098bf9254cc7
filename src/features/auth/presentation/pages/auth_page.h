#pragma once

#include "core/network/api_result.h"
#include "core/network/proxy_answers.h"
#include "core/session/session_cubit.h"
#include "features/auth/presentation/widgets/auth_messages.h"
#include "features/auth/presentation/widgets/auth_style.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AuthBackground;
class AuthErrorBanner;
class GoogleSignInBlock;
class OtpInput;
class QVBoxLayout;

namespace ui {
class Label;
}

// The frame of a sign-in screen with a wide (two panes) and a narrow (one
// column) layout, chosen by isWideAuth of the window. The screen makes its
// controls once and keeps them; each layout is built around them and the
// previous one is thrown away, so typed text, the error banner and the
// loading state survive a resize (and a change of step). After every build
// the Tab order is set to reading order.
class AuthAdaptivePage : public QWidget {
    Q_OBJECT
public:
    bool wide() const { return wide_; }
    AuthBackground* background() const { return background_; }

protected:
    AuthAdaptivePage(bool showLanguage, bool showFooter, QWidget* parent = nullptr);

    // The whole layout for `wide`, holding the kept controls that it shows.
    virtual QWidget* buildLayout(bool wide) = 0;
    // Brings the kept controls in line with the screen's state.
    virtual void apply() = 0;

    // A control made once and moved between layouts; kept ones a layout does
    // not show wait, hidden, for the next.
    template <class W>
    W* keep(W* widget) {
        // Owned by the page until a layout takes it.
        widget->setParent(parking_);
        kept_.push_back(widget);
        return widget;
    }

    // The first layout; the screen calls it at the end of its constructor.
    void startLayout();
    // Builds the current layout again (after a change of step), then apply().
    void relayout();

    void showEvent(QShowEvent* e) override;

private:
    void build(bool wide);

    AuthBackground* background_;
    QWidget* parking_;
    std::vector<QPointer<QWidget>> kept_;
    bool wide_ = false;
    bool started_ = false;
};

// Sets the Tab order of every focusable control under `root` to the order of
// the layouts (reading order).
void orderTabsByLayout(QWidget* root);

namespace authpage {

// The number of digits 0 to 9 in `text` (other scripts' digits do not count).
int digitCount(const QString& text);

// The banner text for a failed request: the server's message, or `noAnswer`
// when no answer arrived and one is given (else the client's own message),
// except when the network's proxy turned the request away (its own message);
// nothing for any other failure (a reply that could not be read).
template <class T>
std::optional<QString> failureText(const Result<T>& result, const std::optional<QString>& noAnswer) {
    if (const ApiException* e = result.apiError())
        return (!e->statusCode && !proxyAnswers::isProxyAnswer(*e) && noAnswer) ? *noAnswer : e->message;
    return std::nullopt;
}

// Whether `page` is still one of the router's pages, shown or covered (true
// without a router). A page navigated away from may live on a moment before
// it is deleted: what arrives for it then is dropped.
bool onStack(const QWidget* page);
// `apply` for a result of `page`, called only while the page is on the stack.
template <class T, class F>
Callback<T> whileShown(QWidget* page, F apply) {
    return [p = QPointer<QWidget>(page), apply = std::move(apply)](Result<T> r) mutable {
        if (p && onStack(p)) apply(std::move(r));
    };
}

// Publishes the signed-in user into SessionCubit.
void publish(const AppUser& user);
// Publishes the signed-in user, then goes to `location` (the router's gates
// do the rest).
void publishAndGo(const AppUser& user, const QString& location);
// publishAndGo to the home of the user's role.
void publishAndGoHome(const AppUser& user);
// The Google block's success on the sign-in and registration screens: the
// phone step when a number is needed, else the home of the role.
void googleSignedIn(const AppUser& user, bool isNew, bool needsPhone);
// Navigation through the scope's router, when there is one.
void go(const QString& location);
void push(const QString& location);

// Layout pieces shared by the screens.
void gap(QVBoxLayout* column, int height);
// A text of two runs, the second in the primary colour.
RunsText* twoPart(const QString& text, const QString& highlight, double size, int weight = 800,
                  Qt::Alignment align = Qt::AlignHCenter);
// A wrapping text, centred.
ui::Label* centred(const QString& text, double size = 14.5, double height = 1.5);
// A link-styled text button (role Link, named by its text).
QWidget* textLink(const QString& text, std::function<void()> onTap);
// The card column inside AuthSplit's form card, filled by `fill`.
QWidget* split(QWidget* brand, const std::function<void(QVBoxLayout*)>& fill);
// The narrow layout: a scrolling column, at most 520 wide, filled by `fill`.
QWidget* narrowColumn(const std::function<void(QVBoxLayout*)>& fill);
// A column with 24 pixels of side margin for the narrow form.
QWidget* sideMargins(const std::function<void(QVBoxLayout*)>& fill);
// The row of provider buttons of the sign-in and registration screens: the
// Google block and the inert Microsoft and Apple buttons, 12 apart.
QWidget* socialButtonsRow(GoogleSignInBlock* google);
// The narrow layout of the one-card screens: the logo, the card between
// side margins and the wide desk scene.
QWidget* narrowCard(QWidget* card);
// The top of a card: the 72-pixel `icon` badge, 20 below it `title`, then 8.
void cardHead(QVBoxLayout* column, const QString& icon, QWidget* title);
// A code screen's title: `mobileTitle` in one colour on a phone, else
// `text` and `highlight` as twoPart.
QWidget* codeTitle(bool mobile, const QString& mobileTitle, const QString& text, const QString& highlight);
// The runs of "`line`" and the address or number `to` in bold primary, 14.5.
std::vector<TextRun> sentToRuns(const QString& line, const QString& to);
// The wide brand panel of the verification screens: `title` and "to
// continue", the line of where the code went (`sentLine`, then `to` in bold
// primary), 14 below it `line`, and `picture`.
QWidget* verifyBrand(const QString& title, const QString& sentLine, const QString& to, const QString& line,
                     QWidget* picture);
// Six code boxes: each complete code is stored in `code` (a member of the
// screen `context`), then `changed` and `submit` run; Enter in a box runs
// `submit`, which leaves alone a code that is not complete or a request that runs.
OtpInput* codeInput(QObject* context, QString& code, std::function<void()> changed, std::function<void()> submit);
// A form's field, its error banner and its main button, 26 below the intro line.
void fieldBlock(QVBoxLayout* column, QWidget* field, QWidget* bannerSlot, QWidget* button);
// The code screens' block under their intro line: the code boxes,
// countdown, error banner, main button, "or", the way back (to sign-in
// unless told otherwise) and resend.
void codeBlock(QVBoxLayout* column, QWidget* code, QWidget* clock, QWidget* bannerSlot, QWidget* verify,
               std::function<void()> resend, const QString& backLabel = QStringLiteral("Back to Login"),
               std::function<void()> back = {});
// The error banner with the gap above it, shown and hidden as one.
QWidget* bannerSlot(AuthErrorBanner* banner, int gapAbove);
// Shows `error` in the banner of `slot`, or hides the slot.
void showError(QWidget* slot, AuthErrorBanner* banner, const std::optional<QString>& error);

}  // namespace authpage
