#pragma once

#include "core/network/list_load.h"
#include "core/services/marketplace_service.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AdminErrorCard;
class DashEmptyState;
class QHBoxLayout;
class QVBoxLayout;

namespace ui {
class Tappable;
}  // namespace ui

// "/marketplace": teaching resources for sale or for free, filtered by kind,
// with the featured banner, the live counters, a resource's detail sheet and
// the seller earnings sheet. The grid takes as many columns as its own width
// holds (DashAutoGrid); nothing else changes with the width.
class MarketplacePage : public QWidget {
    Q_OBJECT
public:
    explicit MarketplacePage(QWidget* parent = nullptr);

    // One filter chip: its label and the query it sends.
    struct Filter {
        QString label;
        std::optional<QString> type;  // "type"; none: not sent
        QString sort;                 // "sort"
        bool freeOnly = false;        // keep only the free resources of the reply
    };
    static const QList<Filter>& filters();
    // The accent of the card at `position`: six colours in turn.
    static QColor accentAt(int position);
    // From this many resources a reply is sorted out (the free ones kept),
    // and an old list let go, on a worker thread.
    static constexpr qsizetype kOffThreadFrom = 2000;

private:
    struct State {
        ListLoad load;         // the newest load; older answers are dropped
        std::shared_ptr<const QList<MarketResource>> items = std::make_shared<const QList<MarketResource>>();
        QString filter = QStringLiteral("All");
        int itemsVersion = 0;  // counts the lists stored, so the grid is made once per list
    };

    void load();
    void select(const QString& label);
    void openDetail(const MarketResource& resource);
    void openEarnings();
    void apply();
    QWidget* chipRow();

    MarketplaceService service_;
    State state_;

    QList<ui::Tappable*> chips_;
    QWidget* progress_;
    DashEmptyState* empty_;
    AdminErrorCard* failed_;
    QVBoxLayout* gridSlot_;
    QWidget* grid_ = nullptr;
    std::shared_ptr<const QList<MarketResource>> shownItems_;  // what grid_ reads
    int gridVersion_ = -1;
};
