/*
 * Settles a finished change: its busy key is freed and, if the screen that began it has gone, the
 * outcome becomes one snack bar text and the touched lists are announced. Those announcements
 * travel through PendingRequests to the callbacks connected by reloadOn. The caller decides with
 * stillShown whether the screen has gone before it calls finish.
 */
#include "core/ui/changes.h"

#include "core/network/list_load.h"
#include "core/router/navigator_view.h"
#include "core/ui/overlay_host.h"

namespace changes {

QString unknownOutcomeText() {
    return QStringLiteral("Your change was sent, but the server's reply could not be read. Showing what is saved now.");
}

void tell(QWidget* window, const QString& text, const std::optional<QColor>& colour) {
    if (text.isEmpty() || !window) return;
    if (ui::OverlayHost* host = ui::OverlayHost::of(window)) host->showSnack(text, {colour});
}

// The connection ends with `receiver`, so `reload` may capture it; an empty `reload` would throw
// when called.
void reloadOn(QObject* receiver, const QStringList& lists, std::function<void()> reload) {
    QObject::connect(&PendingRequests::instance(), &PendingRequests::listChanged, receiver,
                     [lists, reload = std::move(reload)](const QString& list) {
                         if (lists.contains(list)) reload();
                     });
}

}  // namespace changes

namespace change_detail {

QString unknownFailureText() { return ListLoad::failureText(nullptr); }

bool inModal(const QWidget* screen) { return screen && ui::Modal::enclosing(screen) != nullptr; }

bool stillShown(const QPointer<QWidget>& screen, bool beganInModal) {
    // A screen that began in a modal counts as gone once no modal encloses it, even if the widget
    // still exists.
    return screen && !NavigatorView::isLeaving(screen) && (!beganInModal || inModal(screen));
}

void finish(const ChangeNotice& notice, const QPointer<QWidget>& window, bool screenGone, const Ending& ending) {
    PendingRequests& pending = PendingRequests::instance();
    // Comes before the early return, so the key is freed for shown screens and dropped answers
    // too.
    if (!notice.busyKey.isEmpty()) pending.end(notice.busyKey);
    if (!screenGone || notice.dropWhenGone) return;
    QString text;
    std::optional<QColor> colour;
    if (ending.error) {
        text = ending.error->message;
        colour = notice.failureColor;
    } else if (!ending.readable && !notice.unreadableIsDone) {
        text = notice.unknownText.isEmpty() ? changes::unknownOutcomeText() : notice.unknownText;
        colour = notice.unknownColor;
    } else {
        text = notice.doneText;
    }
    changes::tell(window, text, colour);
    // A refusal with a status changed nothing; every other ending may have.
    if (ending.error && ending.error->statusCode) return;
    // Reached even when no message could be shown.
    for (const QString& list : notice.lists) pending.touch(list);
}

}  // namespace change_detail
