#pragma once

#include "core/network/list_load.h"
#include "core/services/ordered_map.h"
#include "features/admin/presentation/pages/admin_integrations_catalogue.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class AdminErrorCard;
class AdminScaffold;
class QHBoxLayout;
class QVBoxLayout;

// The console's integrations: every catalogue row as a card, grouped by
// category and filtered by a category chip, with the connection status the
// server reports (the catalogue's defaults until the first answer; a failed
// load shows its message with "Retry" and no row's status), links to each
// provider's console and the configuration dialog. A save shows the status
// its reply reports; one whose reply cannot be read loads the statuses again.
class AdminIntegrationsPage : public QWidget {
    Q_OBJECT
public:
    explicit AdminIntegrationsPage(QWidget* parent = nullptr);

    // Connected exactly when the status held for the row's key, else its
    // default ("connected" or "not_set"), is "connected".
    static bool isConnected(const integrations::Integ& row, const QHash<QString, QString>& statuses);

    QString filter() const { return state_.filter; }
    int connectedCount() const;
    AdminScaffold* scaffold() const { return scaffold_; }
    // The card of a row (hidden when the filter leaves it out).
    QWidget* card(const QString& key) const;

private:
    class Card;
    struct State {
        QString filter = QStringLiteral("All");
        QHash<QString, QString> statuses;
        ListLoad load;  // of the statuses; the newest load wins
    };

    void loadStatuses();
    void markSaved(const QString& key, const QString& status);
    void apply();
    QWidget* makeTiles();

    State state_;
    AdminScaffold* scaffold_;
    QVBoxLayout* tilesBox_;
    QWidget* tiles_ = nullptr;
    AdminErrorCard* error_ = nullptr;
    int tilesFor_ = -1;
    QList<QWidget*> chips_;
    QHash<QString, QWidget*> sections_;
    QHash<QString, Card*> cards_;
};
