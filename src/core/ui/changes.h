#pragma once

#include "core/network/api_result.h"
#include "core/services/pending_requests.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// A change the user started (a POST, PUT or DELETE) belongs to the process,
// not to the screen, dialog or sheet that started it. While that screen
// exists it hears the answer and reports it as it always has; once it has
// gone, the answer still ends visibly: its message as a snack bar in the
// window the screen was in, and the lists it changed are told so
// (PendingRequests::listChanged), so a screen showing them loads them again.
//
//   runChange<qint64>(this, {busyKey, {changes::school}, "Invoice issued."},
//       [&](Callback<qint64> done) { service_.createInvoice(..., nullptr, std::move(done)); },
//       [this](Result<qint64> r) { ... });
struct ChangeNotice {
    ChangeNotice() = default;
    ChangeNotice(QString key, QStringList touched, QString done)
        : busyKey(std::move(key)), lists(std::move(touched)), doneText(std::move(done)) {}

    // While a change of this key runs no second one starts (empty: no guard).
    QString busyKey;
    // What the change touches; each is told changed once it has ended.
    QStringList lists;
    // The success message shown when the screen has gone.
    QString doneText;
    // A success status whose reply cannot be read: the server made the
    // change (done), or what it made is not known (a save: `unknownText`, or
    // a general text when empty, is shown).
    bool unreadableIsDone = true;
    QString unknownText;
    // The snack bar colours of a failure and of an unknown outcome (none:
    // the theme's).
    std::optional<QColor> failureColor;
    std::optional<QColor> unknownColor;
    // The answer is dropped once the screen has gone (a checkout: no payment
    // page opens that the user is no longer waiting for).
    bool dropWhenGone = false;
};

// The names of the lists changes touch.
namespace changes {
inline const QString school = QStringLiteral("school");
inline const QString adminUsers = QStringLiteral("admin.users");
inline const QString adminDevices = QStringLiteral("admin.devices");
inline const QString adminIntegrations = QStringLiteral("admin.integrations");
inline const QString announcements = QStringLiteral("announcements");
inline const QString grades = QStringLiteral("billing.grades");
inline const QString marketplace = QStringLiteral("marketplace");

// The message a change's failure shows: the server's text, or the outcome
// nobody knows.
QString unknownOutcomeText();

// Says the outcome of a change whose screen has gone, in `window` (nothing
// when that has gone too), as a snack bar in `colour` (none: the theme's).
void tell(QWidget* window, const QString& text, const std::optional<QColor>& colour = std::nullopt);

// Runs `reload` on `receiver` whenever one of `lists` was changed by a change
// whose screen had gone.
void reloadOn(QObject* receiver, const QStringList& lists, std::function<void()> reload);
}  // namespace changes

namespace change_detail {
// A failure that carries no message of its own.
QString unknownFailureText();

struct Ending {
    bool done = false;        // a success status
    bool readable = true;     // and its reply could be read
    std::optional<ApiException> error;
};
// Ends the busy key; when the screen has gone, says the outcome in `window`
// and tells the lists.
void finish(const ChangeNotice& notice, const QPointer<QWidget>& window, bool screenGone, const Ending& ending);
// Whether `screen` is in an open dialog or sheet (whose closing ends it).
bool inModal(const QWidget* screen);
// Whether `screen` is still there to hear its answer: it exists, has not
// left its navigator and, when it began in a dialog or sheet, that is still
// open.
bool stillShown(const QPointer<QWidget>& screen, bool beganInModal);

template <class T>
Ending endingOf(const Result<T>& r) {
    Ending e;
    if (r.ok()) {
        e.done = true;
    } else if (r.readError()) {
        e.done = true;
        e.readable = false;
    } else if (const ApiException* a = r.apiError()) {
        e.error = *a;
    } else {
        e.error = ApiException{unknownFailureText(), std::nullopt};
    }
    return e;
}
}  // namespace change_detail

// What a change does after its screen has gone, beside the notice's
// message: the answer and the window (null when that has gone too).
template <class T>
using WhenGone = std::function<void(const Result<T>&, QWidget* window)>;

// Starts the change `send` sends (with a callback that runs whatever became
// of the screen: call the service with no context). `onScreen` hears the
// answer while `screen` is shown (it exists, and the dialog or sheet it began
// in is open); `whenGone` after it has gone. False, and nothing is sent,
// while a change of the same busy key runs, or when `send` itself returns
// false.
template <class T, class Send>
bool runChange(QWidget* screen, ChangeNotice notice, Send&& send, Callback<T> onScreen, WhenGone<T> whenGone = {}) {
    PendingRequests& pending = PendingRequests::instance();
    if (!notice.busyKey.isEmpty() && !pending.begin(notice.busyKey)) return false;
    QPointer<QWidget> alive(screen);
    QPointer<QWidget> window(screen ? screen->window() : nullptr);
    const bool beganInModal = change_detail::inModal(screen);
    Callback<T> done = [alive, window, beganInModal, notice, onScreen = std::move(onScreen),
                        whenGone = std::move(whenGone)](Result<T> r) {
        const bool gone = !change_detail::stillShown(alive, beganInModal);
        change_detail::finish(notice, window, gone, change_detail::endingOf(r));
        if (!gone) {
            if (onScreen) onScreen(std::move(r));
        } else if (whenGone && !notice.dropWhenGone) {
            whenGone(r, window.data());
        }
    };
    if constexpr (std::is_same_v<std::invoke_result_t<Send, Callback<T>>, bool>) {
        if (send(std::move(done))) return true;
        if (!notice.busyKey.isEmpty()) pending.end(notice.busyKey);
        return false;
    } else {
        send(std::move(done));
        return true;
    }
}
