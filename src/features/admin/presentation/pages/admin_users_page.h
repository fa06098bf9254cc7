#pragma once

#include "core/services/admin_api.h"
#include "core/services/ordered_map.h"
#include "features/admin/presentation/pages/admin_pages.h"
#include "features/admin/presentation/widgets/admin_table.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class AdminErrorCard;
class AdminScaffold;
class QVBoxLayout;

// Every account of the platform: four counters and the accounts in the
// administration table, where a row is edited (name and status) or deleted
// on the server; each successful write, "Refresh" and "Retry" load the whole
// list again, and a new table starts afresh after every load.
class AdminUsersPage : public QWidget {
    Q_OBJECT
public:
    explicit AdminUsersPage(QWidget* parent = nullptr);

    // The table rows for the accounts, in their order; each row keeps its account.
    static QList<AdminRow> rowsFor(QList<AdminUser> users);
    // "U-01" for the first account, "U-100" for the hundredth.
    static QString positionId(int position);

    bool isLoading() const { return state_.load.isLoading(); }
    std::optional<QString> error() const { return state_.load.error(); }
    // Null while loading or after a failed load.
    AdminTable* table() const { return table_; }
    AdminScaffold* scaffold() const { return scaffold_; }

private:
    struct State {
        admin::ListLoad load;
        QList<AdminRow> rows;  // made once per load
        OrderedMap<qint64> counts{{QStringLiteral("total"), 0}, {QStringLiteral("active"), 0},
                                  {QStringLiteral("suspended"), 0}, {QStringLiteral("banned"), 0}};
    };

    // From this many accounts on, the rows are made on a worker thread.
    static constexpr qsizetype kRowsOffThreadFrom = 2000;

    void load();
    void editUser(const AdminRow& row);
    void deleteUser(const AdminRow& row, Callback<bool> done);
    void apply();

    State state_;
    AdminScaffold* scaffold_;
    QVBoxLayout* content_;
    QWidget* shown_ = nullptr;
    AdminTable* table_ = nullptr;
};
