#pragma once
// The columns of a grid of cards as they stand, found from the cards' texts:
// for pages whose grid has no accessible form of its own.
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "support/screen_driver.h"

#include <QSet>
#include <QStringList>

#include <cmath>

namespace quorvin::test {

// How many different columns the cards start in, and how many columns their
// width makes room for (16 apart).
struct GridColumns {
    int used = 0;
    int fitting = 0;
};

inline GridColumns gridColumnsOf(ScreenDriver& screen, const QStringList& titles) {
    QList<QWidget*> cards;
    for (const QString& t : titles) {
        QWidget* card = screen.find(QAccessible::StaticText, t);
        if (!card) return {};
        while (card->parentWidget() && !qobject_cast<DashAutoGrid*>(card->parentWidget())) card = card->parentWidget();
        cards << card;
    }
    QWidget* grid = cards.first()->parentWidget();
    QSet<int> starts;
    for (QWidget* c : cards) starts << c->x();
    return {int(starts.size()), int(std::lround((grid->width() + 16.0) / (cards.first()->width() + 16.0)))};
}

}  // namespace quorvin::test
