#include "support/snack_reader.h"

#include "core/ui/overlay_host.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QList>
#include <QWidget>

namespace quorvin::test {

namespace {

// Breadth first: the host puts its snack bar right under the window, so it
// is met before the page's own tree.
QAccessibleInterface* findSnack(QAccessibleInterface* root, const QWidget* window) {
    QList<QAccessibleInterface*> level{root};
    for (int depth = 0; depth <= 64 && !level.isEmpty(); ++depth) {
        QList<QAccessibleInterface*> next;
        for (QAccessibleInterface* node : level) {
            if (!node || !node->isValid()) continue;
            auto* widget = qobject_cast<QWidget*>(node->object());
            // Hidden parts hold no shown snack bar; a dismissed one is hidden before it goes.
            if (widget && widget != window && !widget->isVisibleTo(window)) continue;
            if (node->role() == QAccessible::Notification && qobject_cast<ui::SnackBar*>(widget)) return node;
            for (int i = 0; i < node->childCount(); ++i) next << node->child(i);
        }
        level = std::move(next);
    }
    return nullptr;
}

QAccessibleInterface* snackNode(const QWidget* context) {
    QWidget* window = context ? context->window() : nullptr;
    if (!window) return nullptr;
    return findSnack(QAccessible::queryAccessibleInterface(window), window);
}

}  // namespace

ui::SnackBar* shownSnack(const QWidget* context) {
    QAccessibleInterface* node = snackNode(context);
    return node ? qobject_cast<ui::SnackBar*>(node->object()) : nullptr;
}

QString shownSnackText(const QWidget* context) {
    QAccessibleInterface* node = snackNode(context);
    return node ? node->text(QAccessible::Name) : QString();
}

}  // namespace quorvin::test
