#pragma once

#include "core/network/api_result.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class AdminDropdown;
class AdminTextField;
class AppCheckbox;
class QVBoxLayout;
class WidthWatcher;

namespace ui {
class Label;
class Tappable;
}

// One cell of an administration table row. The search and the filter look
// at `text` only.
struct AdminCell {
    QString text;
    std::optional<QColor> pillColor;  // drawn as a tinted pill in this colour (a status)
    bool mono = false;                // identifier style
    bool primary = false;             // names the row (the first primary cell does)

    static AdminCell plain(const QString& text) { return {text, std::nullopt, false, false}; }
    static AdminCell name(const QString& text) { return {text, std::nullopt, false, true}; }
    static AdminCell identifier(const QString& text) { return {text, std::nullopt, true, false}; }
    static AdminCell pill(const QString& text, const QColor& color) { return {text, color, false, false}; }
};

// One row: its cells in column order and the caller's source record, which
// the table never reads and hands back to the handlers. Rows are told apart
// by the record itself, not by equal contents. The cells may be made from
// the record when they are first asked for (on any thread, once): a long
// list's rows then cost their making only as they are shown or searched.
class AdminRowData {
public:
    using MakeCells = std::function<QList<AdminCell>(const std::any& raw)>;
    AdminRowData(QList<AdminCell> cells, std::any raw = {});
    AdminRowData(MakeCells make, std::any raw = {});
    const QList<AdminCell>& cells() const;
    bool cellsMade() const { return made_.load(std::memory_order_acquire); }
    const std::any& raw() const { return raw_; }

private:
    mutable std::once_flag once_;
    mutable std::atomic<bool> made_{false};
    mutable MakeCells make_;
    mutable QList<AdminCell> cells_;
    std::any raw_;
};
using AdminRow = std::shared_ptr<const AdminRowData>;
inline AdminRow adminRow(QList<AdminCell> cells, std::any raw = {}) {
    return std::make_shared<const AdminRowData>(std::move(cells), std::move(raw));
}
inline AdminRow adminRow(AdminRowData::MakeCells make, std::any raw = {}) {
    return std::make_shared<const AdminRowData>(std::move(make), std::move(raw));
}

// The data table of the administration console. It searches, filters and
// pages the whole list it is given in memory (8 rows a page), keeps a
// selection with a bulk bar, reports exports, shows a row's details, and
// hands edits and deletes to the caller, who reloads and gives it new rows.
// Below 640 of its own width the rows show as cards. Its state (search,
// filter, page, selection) lasts as long as the table; new rows keep it.
class AdminTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int pageSize = 8;
    static constexpr int maxPages = 9999;
    static constexpr int cardsBelow = 640;
    // From this many rows the search texts are made on a worker thread.
    static constexpr int haystacksOffThreadFrom = 2000;

    // Yields true when the row was deleted, false when nothing was done, or a
    // failure; only while the table exists does it hear the answer.
    using DeleteHandler = std::function<void(const AdminRow& row, Callback<bool> done)>;
    using EditHandler = std::function<void(const AdminRow& row)>;

    struct Fields {
        QString title;
        QStringList columns;
        QList<AdminRow> rows;
        QList<int> flex;           // one per column
        QStringList filters;       // the first means no filtering; may be empty
        QString searchHint;
        QString entityNoun;        // "user", "record"
        EditHandler onEdit;        // none: editing is not available
        DeleteHandler onDelete;    // none: confirming a delete does nothing
    };

    explicit AdminTable(Fields fields, QWidget* parent = nullptr);
    ~AdminTable() override;

    // The caller's new rows; the state stays, only the page is corrected.
    void setRows(QList<AdminRow> rows);
    const Fields& fields() const { return f_; }

    // The rules, as pure functions.
    // Rows passing the search (trimmed, case-insensitive substring of any
    // cell) and the filter (the first option, or a cell equal to it exactly).
    static QList<AdminRow> filterRows(const QList<AdminRow>& rows, const QString& query, const QStringList& filters,
                                      const QString& filter);
    struct Paging {
        int pages = 1;
        int page = 0;   // corrected into range
        int start = 0;  // first filtered index shown
        int end = 0;    // one past the last
    };
    static Paging paging(int filteredCount, int page);
    // "No entries", or "Showing 9–16 of 20".
    static QString footerText(int filteredCount, int start, int end);
    // The text of the first primary cell, else of the first cell, else "".
    static QString primaryText(const AdminRowData& row);
    // The position of the first primary cell, else 0.
    static int primaryIndex(const AdminRowData& row);
    // "Delete this user?" and its message for a row name.
    static QString deleteTitle(const QString& noun);
    static QString deleteMessage(const QString& noun, const QString& name);

private:
    class RowView;
    friend class RowView;

    bool isSelected(const AdminRow& row) const;
    // The row actions, as the row's buttons run them.
    void view(const AdminRow& row);
    void edit(const AdminRow& row);
    void confirmDelete(const AdminRow& row);

    void apply();
    // Searches and filters the rows again (when they, the search or the filter changed).
    void refilter();
    // How many rows the search and the filter leave, and the k-th of them.
    int filteredCount() const;
    const AdminRow& filteredRow(int k) const;
    void rebuildBody();
    void makeHaystacksOffThread();
    void toggle(const AdminRow& row, bool on);
    void setAllSelected(bool on);
    void clearSelection();
    void exported(int count);
    void toast(const QString& message);
    QWidget* makeToolbar();
    QWidget* makeBulkBar();
    QWidget* makeHeaderRow();
    QWidget* makeFooter();

    Fields f_;
    QString query_;
    QString filter_;
    int page_ = 0;
    QHash<const AdminRowData*, AdminRow> selected_;  // holds replaced records too
    // The rows the search and the filter leave, as positions in f_.rows, and
    // the search and filter they answer: a longer search looks only among them.
    std::vector<int> filteredAt_;
    bool allPass_ = false;  // every row passes: the rows are f_.rows as they stand
    QString filteredQuery_;
    QString filteredBy_;
    bool filterStale_ = true;
    // Each row's cells in lower case, joined by line breaks: made on a worker
    // thread once a long list is given, or at the first search before that.
    std::vector<QString> haystacks_;
    // Set once the texts being made on a worker are not wanted (the table
    // has gone or has newer rows); only the newest list's texts are taken.
    std::shared_ptr<std::atomic<bool>> haystacksDropped_;
    QList<AdminRow> shown_;
    Paging paging_;
    bool cards_ = false;
    int builtWidthMode_ = -1;
    QList<const AdminRowData*> builtKey_;

    QVBoxLayout* column_;
    ui::Label* countLabel_;
    AdminTextField* search_;
    AdminDropdown* filterMenu_ = nullptr;
    QWidget* toolbarLast_ = nullptr;
    QWidget* bulk_;
    ui::Label* bulkCount_;
    QWidget* body_;
    QVBoxLayout* bodyLayout_;
    QWidget* header_ = nullptr;
    AppCheckbox* selectAll_ = nullptr;
    QWidget* empty_ = nullptr;
    QList<RowView*> rowViews_;
    ui::Label* footer_;
    ui::Label* indicator_;
    ui::Tappable* prev_;
    ui::Tappable* next_;
    WidthWatcher* width_;
};
