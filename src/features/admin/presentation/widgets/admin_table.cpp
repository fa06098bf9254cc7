/*
 * Shows rows of cells as a searchable, filterable, paged table that turns into cards when narrow,
 * with selection, a details dialog and a delete confirmation. User input changes a piece of state
 * (query_, filter_, page_, selected_ or cards_) and then calls apply(), which filters if
 * filterStale_ is set, cuts out the page, rebuilds the row widgets if they differ and refreshes
 * labels and buttons. Searches run over lower-cased row texts in haystacks_, made on another
 * thread for long lists or on demand by refilter(). Editing and deleting are handed to the
 * callbacks in f_.
 */
#include "features/admin/presentation/widgets/admin_table.h"

#include "core/app/in_parallel.h"
#include "core/network/off_thread.h"
#include "core/responsive/responsive_helper.h"
#include "core/session/initials.h"
#include "core/ui/accessible.h"
#include "core/ui/fitting_scroll.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/painters.h"
#include "core/ui/ui_helpers.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/admin/presentation/widgets/admin_kit.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using ui::Label;
using ui::Tappable;
using ui::ThemeColor;

namespace {

constexpr double kEdge = 2.5;  // the selection edge of a row

// A row's cells in lower case, joined by line breaks: what the search looks in.
QString haystackOf(const AdminRow& row) {
    // A null row gets an empty text, which keeps the list of texts in step with the list of rows,
    // index by index.
    if (!row) return {};
    // One buffer, lowered in place.
    qsizetype size = 0;
    // Room for each text plus one line break. Cells "Ann" and "Admin" reserve 4 + 6 = 10
    // characters and become "ann\nadmin", which takes 9.
    for (const AdminCell& c : row->cells()) size += c.text.size() + 1;
    QString text;
    text.reserve(size);
    for (const AdminCell& c : row->cells()) {
        if (!text.isEmpty()) text += QLatin1Char('\n');
        text += c.text;
    }
    // On an rvalue toLower() may reuse the buffer, which is why the text is moved and not copied.
    return std::move(text).toLower();
}

// The search texts of rows, a long list's on several threads (each row's
// cells are made there too when they were not yet). Once `dropped` is set,
// the stretches not yet begun are left empty: the table they were for is
// gone or has new rows.
std::vector<QString> haystacksOf(const QList<AdminRow>& rows, int threads = 0,
                                 const std::atomic<bool>* dropped = nullptr) {
    std::vector<QString> out(size_t(rows.size()));
    const std::vector<std::pair<size_t, size_t>> stretches = stretchesOf(out.size(), 1024);
    inParallel(
        stretches.size(),
        [&](size_t s) {
            // The flag carries no other data with it, so a relaxed load is enough; seeing it late
            // costs one more stretch of work and nothing else.
            if (dropped && dropped->load(std::memory_order_relaxed)) return false;
            // Each position of `out` has its place before the threads start and is written by the
            // stretch that covers it, so no lock is needed. The vector must not be resized while
            // they run.
            for (size_t i = stretches[s].first; i < stretches[s].second; ++i)
                out[i] = haystackOf(rows.at(qsizetype(i)));
            return true;
        },
        threads);
    return out;
}

QColor disabledColor(const ThemeData& t) { return dash::withAlpha(t.colors.onSurface, 0.38); }

// A compact icon button of the rows and dialogs: padding 4, the icon at 17.
class RowAction : public Tappable {
public:
    RowAction(const QString& icon, const QString& tooltip, bool danger, Action onTap, QWidget* parent = nullptr)
        : Tappable(parent), icon_(icon), danger_(danger) {
        // 17 for the icon and 4 on each side make 25.
        setFixedSize(25, 25);
        setCircular(true);
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setFeedbackColor(danger ? dash::red : dash::accent);
        setOnTap(std::move(onTap));
        dash::followTheme(this);
    }
    QColor iconColor() const { return danger_ ? dash::red : dash::muted(currentTheme()); }

protected:
    void paintContent(QPainter& p) override { ui::paintIcon(p, rect(), icon_, 17, iconColor()); }

private:
    QString icon_;
    bool danger_;
};

// A page button of the footer: 32 × 32, radius 9, the icon at 20; disabled
// it is transparent with the icon in the disabled colour and takes no tap.
class PageButton : public Tappable {
public:
    PageButton(const QString& icon, const QString& name, Action onTap, QWidget* parent)
        : Tappable(parent), icon_(icon) {
        setFixedSize(32, 32);
        setCornerRadius(9);
        setAccessibleName(name);
        setOnTap(std::move(onTap));
        dash::followTheme(this);
    }

protected:
    void paintContent(QPainter& p) override {
        const ThemeData& t = currentTheme();
        // The tile behind the icon is painted just for an enabled button, so a disabled one shows
        // the bare icon.
        if (isEnabled()) ui::paintRoundedRect(p, rect(), 9, dash::withAlpha(dash::highest(t), 0.6));
        ui::paintIcon(p, rect(), icon_, 20, isEnabled() ? t.colors.onSurface : disabledColor(t));
    }
    void changeEvent(QEvent* e) override {
        // The painting depends on isEnabled(), and apply() switches that as pages turn, so a
        // change has to bring a repaint.
        if (e->type() == QEvent::EnabledChange) update();
        Tappable::changeEvent(e);
    }

private:
    QString icon_;
};

// One cell, left-aligned and vertically centred in its space: a tinted pill,
// the identifier style, or plain text on one line.
QWidget* cellWidget(const AdminCell& cell, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    // The 10 at the right keep neighbouring columns apart. makeHeaderRow() gives its titles the
    // same margin, so a title and the text below it are cut at the same place.
    row->setContentsMargins(0, 0, 10, 0);
    row->setSpacing(0);
    // The pill wins when a cell is marked in more than one way, then the identifier style. An
    // identifier wraps and so may make its row taller, while plain text stays on one line and ends
    // in an ellipsis.
    if (cell.pillColor) {
        row->addWidget(new DashPill(cell.text, dash::text(dash::type::secondary, 700), *cell.pillColor, 0.14, 20, QMargins(9, 3, 9, 3), box),
                       0, Qt::AlignLeft | Qt::AlignVCenter);
        row->addStretch(1);
    } else if (cell.mono) {
        row->addWidget(dashLabel(cell.text, dash::text(dash::type::meta, 700, dash::mutedColor()).withLetterSpacing(0.2),
                                 Label::Overflow::Wrap, box),
                       1, Qt::AlignVCenter);
    } else {
        row->addWidget(dashLabel(cell.text, dash::text(dash::type::note, cell.primary ? 700 : 500), Label::Overflow::Ellipsis, box), 1,
                       Qt::AlignVCenter);
    }
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    box->setSizePolicy(sp);
    return box;
}

// The cells region: the width shared by the flex entries.
QWidget* flexRow(const QList<QWidget*>& cells, const QList<int>& flex, QWidget* parent) {
    auto* w = new QWidget(parent);
    // Cells and ratios must match in number, so the ratios are cut to the cells there are: {3, 2,
    // 1} with two cells shares the width 3 to 2. Callers stop adding cells when the ratios run
    // out.
    auto* layout = new DashRatioLayout(flex.mid(0, cells.size()), 0, 0, w);
    for (QWidget* c : cells) {
        c->setParent(w);
        layout->addWidget(c);
    }
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    w->setSizePolicy(sp);
    return w;
}

QWidget* fixedColumn(int width, QWidget* child, Qt::Alignment align, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setFixedWidth(width);
    auto* box = new QHBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // Without a child the column still holds its width. The header row uses this to keep free the
    // space that the action buttons take in the rows.
    if (child) box->addWidget(child, 0, align);
    return w;
}

// The gradient band at the top of the details dialog, rounded at the top.
class DetailsBand : public QWidget {
public:
    explicit DetailsBand(double radius, QWidget* parent) : QWidget(parent), radius_(radius) { dash::followTheme(this); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = rect();
        // The path begins and ends one pixel below the widget, where it is clipped, so
        // antialiasing does not soften the straight lower edge. The two upper corners are curves
        // whose control points are the corners of the rectangle.
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.left(), r.top() + radius_);
        path.quadTo(r.topLeft(), QPointF(r.left() + radius_, r.top()));
        path.lineTo(r.right() - radius_, r.top());
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius_));
        path.lineTo(r.right(), r.bottom() + 1);
        path.closeSubpath();
        p.fillPath(path, ui::linearGradient(r, dash::withAlpha(dash::accent, 0.10), dash::withAlpha(dash::violet, 0.06),
                                            ui::topLeft, ui::bottomRight));
    }

private:
    double radius_;
};

// A square tinted with the primary blue holding the initials (or "#").
class InitialsSquare : public QWidget {
public:
    InitialsSquare(const QString& initials, QWidget* parent) : QWidget(parent) {
        setFixedSize(46, 46);
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        // A row without a usable name yields no initials, and "#" keeps the square from being
        // blank.
        auto* l = dashLabel(initials.isEmpty() ? QStringLiteral("#") : initials, dash::text(dash::type::cardTitle, 800, dash::accentTextColor()),
                            Label::Overflow::Clip, this);
        l->setAlignment(Qt::AlignCenter);
        box->addWidget(l);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintRoundedRect(p, rect(), 14, dash::withAlpha(dash::accent, 0.16));
    }
};

// The red disc of the delete confirmation.
class DangerDisc : public QWidget {
public:
    explicit DangerDisc(QWidget* parent) : QWidget(parent) { setFixedSize(66, 66); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(dash::withAlpha(dash::red, 0.12));
        p.drawEllipse(rect());
        ui::paintIcon(p, rect(), u"delete_outline_rounded", 30, dash::red);
    }
};

QWidget* upperTitle(const QString& title, QWidget* parent) {
    return dashLabel(title.toUpper(), dash::text(dash::type::caption, 800, dash::mutedColor()).withLetterSpacing(0.4),
                     Label::Overflow::Ellipsis, parent);
}

}  // namespace

// ---- one row: the wide data row or the narrow card ----

class AdminTable::RowView : public Tappable {
public:
    // Made without a parent; rebuildBody() puts the view into its block afterwards. `row` must not
    // be null, since it is read at once, and refilter() keeps null rows from getting here.
    // `position` counts within the page, not within the whole list.
    RowView(AdminTable* table, AdminRow row, int position, bool card)
        : Tappable(nullptr, QAccessible::ListItem), table_(table), row_(std::move(row)), position_(position),
          card_(card) {
        const QString name = AdminTable::primaryText(*row_);
        // Without a name the position stands in, counted from 1 for the listener: position 0 is
        // read as "Row 1".
        setAccessibleName(name.isEmpty() ? QStringLiteral("Row %1").arg(position + 1) : name);
        setFeedbackColor(dash::withAlpha(dash::accent, 0.6));
        setHoverTint(true);
        setCornerRadius(card ? 14 : 0);
        // The box does not change the selection itself. It reports to toggle(), whose apply()
        // comes back through setRowSelected() for each row on the page.
        box_ = new AppCheckbox(false, [this](bool on) { table_->toggle(row_, on); }, 15, this);
        box_->setAccessibleName(name.isEmpty() ? QStringLiteral("Select") : QStringLiteral("Select ") + name);
        auto* actions = new QWidget(this);
        auto* actionRow = new QHBoxLayout(actions);
        actionRow->setContentsMargins(0, 0, 0, 0);
        actionRow->setSpacing(4);
        // The handlers hold their own copy of the shared row, so a dialog opened from one has
        // valid data even when the table has received new rows meanwhile. The table pointer can be
        // plain because the views live inside the table.
        const AdminRow r = row_;
        AdminTable* t = table_;
        // Screen readers hear which row an action is for.
        auto named = [&name](RowAction* a) {
            if (!name.isEmpty()) a->setAccessibleName(a->toolTip() + QLatin1Char(' ') + name);
            return a;
        };
        actionRow->addWidget(named(new RowAction(QStringLiteral("visibility_outlined"), QStringLiteral("View"), false,
                                                 [t, r] { t->view(r); }, actions)));
        actionRow->addWidget(named(new RowAction(QStringLiteral("edit_outlined"), QStringLiteral("Edit"), false,
                                                 [t, r] { t->edit(r); }, actions)));
        actionRow->addWidget(named(new RowAction(QStringLiteral("delete_outline_rounded"), QStringLiteral("Delete"), true,
                                                 [t, r] { t->confirmDelete(r); }, actions)));
        card ? buildCard(actions) : buildRow(actions);
        setOnTap([t, r] { t->view(r); });
        dash::followTheme(this);
    }

    const AdminRow& row() const { return row_; }
    AppCheckbox* checkbox() const { return box_; }
    void setRowSelected(bool on) {
        // The box and the row's own flag are compared separately: after a tap the box may show the
        // new value already while the row's background does not. Setting just what differs also
        // avoids needless updates, since apply() calls this for every row shown.
        if (box_->value() != on) box_->setValue(on);
        if (selected_ == on) return;
        selected_ = on;
        setSelected(on);
        update();
    }

protected:
    void paintContent(QPainter& p) override {
        const ThemeData& t = currentTheme();
        const QRectF r = rect();
        if (card_) {
            // Half a pixel inwards on each side puts the 1-pixel border on whole pixels; otherwise
            // it would be blurred over two and cut at the widget's edge.
            const QRectF c = r.adjusted(0.5, 0.5, -0.5, -0.5);
            if (selected_)
                ui::paintRoundedRect(p, c, 14, dash::withAlpha(dash::accent, 0.06), dash::withAlpha(dash::accent, 0.5), 1);
            else
                ui::paintRoundedRect(p, c, 14, dash::surface(t), dash::withAlpha(dash::divider(t), 0.6), 1);
            return;
        }
        // The selection colour replaces the striping, it is not laid over it. Unselected rows at
        // positions 1, 3, 5 and so on are tinted, and because positions start again on each page,
        // the first row of a page is plain.
        if (selected_) {
            p.fillRect(r, dash::withAlpha(dash::accent, 0.07));
            p.fillRect(QRectF(0, 0, kEdge, r.height()), dash::accent);
        } else if (position_ % 2 == 1) {
            p.fillRect(r, dash::withAlpha(dash::highest(t), 0.22));
        }
        p.fillRect(QRectF(0, r.height() - 1, r.width(), 1), dash::withAlpha(dash::divider(t), 0.4));
    }

private:
    void buildRow(QWidget* actions) {
        auto* line = new QHBoxLayout(this);
        // int(2.5 + 16) is 18. The left inset, the 34 for the box, the 96 for the actions and the
        // flex ratios must equal those in makeHeaderRow(), or the titles no longer stand over
        // their columns.
        line->setContentsMargins(int(kEdge + 16), 13, 16, 13);
        line->setSpacing(0);
        line->addWidget(fixedColumn(34, box_, Qt::AlignLeft | Qt::AlignVCenter, this));
        QList<QWidget*> cells;
        const QList<AdminCell>& all = row_->cells();
        // The shorter of the two lists decides: cells without a ratio are left out, and missing
        // cells are not filled in.
        for (int i = 0; i < all.size() && i < table_->f_.flex.size(); ++i) cells << cellWidget(all.at(i), this);
        line->addWidget(flexRow(cells, table_->f_.flex, this), 1);
        line->addWidget(fixedColumn(96, actions, Qt::AlignRight | Qt::AlignVCenter, this));
    }

    void buildCard(QWidget* actions) {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(12, 10, 8, 12);
        col->setSpacing(0);
        auto* top = new QHBoxLayout;
        top->setSpacing(10);
        top->addWidget(box_, 0, Qt::AlignVCenter);
        const int p = AdminTable::primaryIndex(*row_);
        const QList<AdminCell>& all = row_->cells();
        // primaryIndex() answers 0 even for a row without cells, so the index is checked before it
        // is used; such a card gets an empty title.
        const QString title = p < all.size() ? all.at(p).text : QString();
        top->addWidget(dashLabel(title, dash::text(dash::type::label, 700), Label::Overflow::Ellipsis, this), 1, Qt::AlignVCenter);
        top->addWidget(actions, 0, Qt::AlignVCenter);
        col->addLayout(top);
        col->addSpacing(6);
        const QStringList& columns = table_->f_.columns;
        for (int i = 0; i < all.size() && i < columns.size(); ++i) {
            // The primary cell is the card's title already, so it gets no line of its own. Every
            // other cell with a column title is shown next to that title in upper case.
            if (i == p) continue;
            auto* line = new QHBoxLayout;
            line->setContentsMargins(0, 3, 0, 3);
            line->setSpacing(0);
            line->addWidget(fixedColumn(92, upperTitle(columns.at(i), this), Qt::AlignLeft | Qt::AlignVCenter, this));
            line->addWidget(cellWidget(all.at(i), this), 1);
            col->addLayout(line);
        }
    }

    AdminTable* table_;
    AdminRow row_;
    int position_;
    bool card_;
    bool selected_ = false;
    AppCheckbox* box_;
};

// ---- table ----

AdminRowData::AdminRowData(QList<AdminCell> cells, std::any raw) : cells_(std::move(cells)), raw_(std::move(raw)) {
    // The cells are here from the start, so cells() never takes the path that would call the empty
    // make_.
    made_.store(true, std::memory_order_release);
}

AdminRowData::AdminRowData(MakeCells make, std::any raw) : make_(std::move(make)), raw_(std::move(raw)) {
    // Without a maker there is nothing to wait for: the row counts as made and has no cells.
    if (!make_) made_.store(true, std::memory_order_release);
}

// Makes the cells on first use, whichever thread asks first. The release store pairs with the
// acquire load, so a thread that sees true also sees the finished cells and skips call_once.
// Threads that arrive while they are being made wait inside call_once. The reference returned
// stays valid as long as the row does.
const QList<AdminCell>& AdminRowData::cells() const {
    if (!made_.load(std::memory_order_acquire)) {
        std::call_once(once_, [this] {
            cells_ = make_(raw_);
            // The maker is not needed again; dropping it frees whatever it captured. If it throws,
            // this line is not reached and the next call tries again.
            make_ = nullptr;
            made_.store(true, std::memory_order_release);
        });
    }
    return cells_;
}

AdminTable::AdminTable(Fields fields, QWidget* parent) : QWidget(parent), f_(std::move(fields)) {
    // The first filter stands for "everything": refilter() treats it as no filter at all, so a new
    // table starts unfiltered.
    if (!f_.filters.isEmpty()) filter_ = f_.filters.first();
    auto* inner = new QWidget;
    column_ = new QVBoxLayout(inner);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // Toolbar, bulk bar and footer must exist before the first apply(), which writes to their
    // labels and buttons without checking them for null.
    column_->addWidget(makeToolbar());
    bulk_ = makeBulkBar();
    column_->addWidget(bulk_);
    body_ = new QWidget(inner);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(0);
    column_->addWidget(body_);
    column_->addWidget(makeFooter());
    // Room beyond what the rows need (for a moment, while new rows replace
    // taller ones) stays below them, so the toolbar and the footer keep their size.
    column_->addStretch(1);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new DashCard(inner, QMargins(0, 0, 0, 0), this));
    // The table breaks on its own width.
    width_ = new WidthWatcher(this, WidthOf::self, [this](int w) {
        const bool cards = w < cardsBelow;
        // A resize within the same form costs nothing. Once apply() has run, builtWidthMode_ is 0
        // or 1, so the second test lets a call through as long as nothing has been built.
        if (cards == cards_ && builtWidthMode_ >= 0) return;
        cards_ = cards;
        apply();
    });
    // The width is the one the widget starts with, which may not be its final one. The watcher
    // above switches the form when the width crosses the limit.
    cards_ = width() < cardsBelow;
    makeHaystacksOffThread();
    apply();
}

AdminTable::~AdminTable() {
    // The worker shares ownership of the flag, so it can still read it after the table is gone.
    // Work not yet begun is then skipped.
    if (haystacksDropped_) haystacksDropped_->store(true);
}

// All that was derived from the old rows has to go before apply(): the search texts and the
// indexes kept by the last search. page_ stays, and apply() pulls it back into range if the new
// list is shorter.
void AdminTable::setRows(QList<AdminRow> rows) {
    f_.rows = std::move(rows);
    haystacks_.clear();
    makeHaystacksOffThread();
    // A null query tells refilter() that there is no earlier result to narrow. filteredAt_ holds
    // indexes into the old list, which mean nothing for the new one.
    filteredQuery_ = QString();
    filterStale_ = true;
    apply();
}

void AdminTable::makeHaystacksOffThread() {
    // Texts for rows no longer shown are not worth a core, nor the rows' memory.
    if (haystacksDropped_) haystacksDropped_->store(true);
    haystacksDropped_.reset();
    // Shorter lists get no worker; refilter() makes their texts when the first search needs them.
    if (f_.rows.size() < haystacksOffThreadFrom) return;
    // Each run has its own flag. Resetting a shared one would bring the previous run back to life,
    // and its texts belong to other rows.
    haystacksDropped_ = std::make_shared<std::atomic<bool>>(false);
    // The rows are immutable and shared: reading them there is safe.
    runOffThread(
        this,
        // One thread: a long list's cells are made there as well, and the
        // first paint of the page must not wait for the cores they would take.
        [rows = f_.rows, dropped = haystacksDropped_] { return haystacksOf(rows, 1, dropped.get()); },
        [this, dropped = haystacksDropped_](std::vector<QString> made) {
            // A search before they came made them already; newer rows make their own.
            if (!dropped->load() && haystacks_.size() != size_t(f_.rows.size())) haystacks_ = std::move(made);
        });
}

void AdminTable::refilter() {
    // The rule of filterRows, over the rows' lower-cased text kept between
    // searches, so a key typed into the search of a long list is answered
    // within a frame.
    filterStale_ = false;
    const QString q = query_.trimmed().toLower();
    const bool filtering = !f_.filters.isEmpty() && filter_ != f_.filters.first();
    const int n = int(f_.rows.size());
    // A null row must never reach the widgets, so a list that contains one takes the long way,
    // where passes() drops it.
    if (q.isEmpty() && !filtering && !f_.rows.contains(AdminRow())) {
        // Every row passes: the list as it is, without a pass over it.
        allPass_ = true;
        filteredAt_.clear();
        // filteredAt_ is empty here although every row passes. The null query keeps the next
        // search from narrowing that empty list and finding nothing.
        filteredQuery_ = QString();
        filteredBy_ = filter_;
        return;
    }
    // The sizes differ when the texts are missing or have not come from the worker yet. They are
    // then made here, and the worker's copy is ignored when it arrives. A filter without a search
    // does not need them.
    if (!q.isEmpty() && haystacks_.size() != size_t(n)) haystacks_ = haystacksOf(f_.rows);
    // A line break in the search could join two cells: that search looks
    // at each cell alone.
    const bool joined = !q.contains(QLatin1Char('\n'));
    // Runs on several threads at once, so it must only read the table's state. The search ignores
    // case and finds parts of a text; the filter needs a cell whose text equals it exactly.
    auto passes = [&](int i) {
        const AdminRow& row = f_.rows.at(i);
        if (!row) return false;
        // The row itself is read only where its search text does not answer:
        // a pass over a long list touches one string a row.
        if (!q.isEmpty()) {
            const bool found = joined ? haystacks_[size_t(i)].contains(q)
                                      : std::ranges::any_of(row->cells(), [&](const AdminCell& c) {
                                            return c.text.toLower().contains(q);
                                        });
            if (!found) return false;
        }
        return !filtering || std::ranges::any_of(row->cells(), [&](const AdminCell& c) { return c.text == filter_; });
    };
    // A row that holds the longer text also holds the shorter one, so going from "an" to "ann"
    // looks just at the rows already kept. Going back to "an", or changing the filter, starts
    // again from the full list. An empty but non-null earlier query counts too: the rows kept by
    // the filter alone can be narrowed.
    const bool narrowing = !filteredQuery_.isNull() && filteredBy_ == filter_ && q.contains(filteredQuery_);
    // A long pass is shared out in stretches, each keeping its positions in
    // order; shorter ones where the filter makes rows' cells as it reads them.
    const size_t count = narrowing ? filteredAt_.size() : size_t(n);
    const auto stretches = stretchesOf(count, filtering ? 1024 : 8192);
    std::vector<std::vector<int>> kept(stretches.size());
    inParallel(stretches.size(), [&](size_t s) {
        for (size_t k = stretches[s].first; k < stretches[s].second; ++k)
            if (const int i = narrowing ? filteredAt_[k] : int(k); passes(i)) kept[s].push_back(i);
        return true;
    });
    // The parts are joined in the order of their stretches, not in the order the threads finished,
    // so the rows keep the order of the list. With no stretches at all the result is empty.
    std::vector<int> at;
    if (kept.size() == 1) {
        at = std::move(kept.front());
    } else {
        size_t total = 0;
        for (const auto& part : kept) total += part.size();
        at.reserve(total);
        for (const auto& part : kept) at.insert(at.end(), part.begin(), part.end());
    }
    // Kept as indexes: copying a long list's shared rows costs more than the search.
    allPass_ = false;
    filteredAt_ = std::move(at);
    // contains() is true for an empty string, and null is reserved for "no earlier result". After
    // a filter without a search the query is therefore stored as empty but not null.
    filteredQuery_ = q.isNull() ? QStringLiteral("") : q;
    filteredBy_ = filter_;
}

int AdminTable::filteredCount() const { return allPass_ ? int(f_.rows.size()) : int(filteredAt_.size()); }

// `k` counts among the rows that pass and must be below filteredCount(). With filteredAt_ = {2, 5,
// 9}, k = 1 gives row 5 of the list. The reference points into f_.rows and ends with the next
// setRows().
const AdminRow& AdminTable::filteredRow(int k) const {
    return allPass_ ? f_.rows.at(k) : f_.rows.at(filteredAt_[size_t(k)]);
}

// The same rule as refilter() in its plain form, with no state and no threads. The two have to be
// changed together. With filters {"All", "Active"}, the query "ann" and the filter "Active", a row
// passes if one cell contains "ann" in any case and one cell is exactly "Active".
QList<AdminRow> AdminTable::filterRows(const QList<AdminRow>& rows, const QString& query, const QStringList& filters,
                                       const QString& filter) {
    const QString q = query.trimmed().toLower();
    const bool filtering = !filters.isEmpty() && filter != filters.first();
    QList<AdminRow> out;
    for (const AdminRow& row : rows) {
        if (!row) continue;
        const QList<AdminCell>& cells = row->cells();
        if (!q.isEmpty() &&
            std::none_of(cells.begin(), cells.end(), [&](const AdminCell& c) { return c.text.toLower().contains(q); }))
            continue;
        if (filtering &&
            std::none_of(cells.begin(), cells.end(), [&](const AdminCell& c) { return c.text == filter; }))
            continue;
        out << row;
    }
    return out;
}

// Rounds up: one row more than two full pages makes three pages, the last with a single row. An
// empty list still has one page, with start and end both 0. A page number out of range is pulled
// to the nearest valid one, so callers may step past either end.
AdminTable::Paging AdminTable::paging(int n, int page) {
    Paging p;
    p.pages = std::clamp((std::max(0, n) + pageSize - 1) / pageSize, 1, maxPages);
    p.page = std::clamp(page, 0, p.pages - 1);
    p.start = p.page * pageSize;
    p.end = std::min(p.start + pageSize, std::max(0, n));
    return p;
}

// `start` counts from 0 and `end` is the first row not shown, so just `start` needs the + 1: (43,
// 10, 20) gives "Showing 11–20 of 43".
QString AdminTable::footerText(int n, int start, int end) {
    if (n == 0) return QStringLiteral("No entries");
    return QStringLiteral("Showing %1\u2013%2 of %3").arg(start + 1).arg(end).arg(n);
}

// The first cell marked primary names the row. Without a mark the first cell does, and a row
// without cells has an empty name, for which callers have their own wording.
QString AdminTable::primaryText(const AdminRowData& row) {
    const QList<AdminCell>& cells = row.cells();
    for (const AdminCell& c : cells)
        if (c.primary) return c.text;
    return cells.isEmpty() ? QString() : cells.first().text;
}

// 0 means either the first cell or none marked, also for a row without cells, so check the index
// against the size before using it.
int AdminTable::primaryIndex(const AdminRowData& row) {
    const QList<AdminCell>& cells = row.cells();
    for (int i = 0; i < cells.size(); ++i)
        if (cells.at(i).primary) return i;
    return 0;
}

QString AdminTable::deleteTitle(const QString& noun) { return QStringLiteral("Delete this ") + noun + QLatin1Char('?'); }

QString AdminTable::deleteMessage(const QString& noun, const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("This ") + noun + QStringLiteral(" will be permanently removed. This action cannot be undone.");
    return QLatin1Char('"') + name + QStringLiteral("\" will be permanently removed. This action cannot be undone.");
}

// Rows are told apart by address, not by content: a new row object with the same cells counts as
// not selected.
bool AdminTable::isSelected(const AdminRow& row) const { return row && selected_.contains(row.get()); }

QWidget* AdminTable::makeToolbar() {
    auto* bar = new QWidget;
    auto* ends = new AdminEndsLayout(12, bar);
    ends->setContentsMargins(18, 16, 18, 14);

    auto* left = new QWidget(bar);
    auto* leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    leftRow->setSpacing(10);
    leftRow->addWidget(dashLabel(f_.title, dash::text(dash::type::cardTitle, 800).withLetterSpacing(-0.2), Label::Overflow::Clip, left), 0,
                       Qt::AlignVCenter);
    auto* pill = new DashPill(QStringLiteral("0"), dash::text(dash::type::secondary, 800), dash::accent, 0.10, 20, QMargins(9, 3, 9, 3), left);
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The pill owns its label; keeping a pointer to it lets apply() change the number without
    // making a new pill.
    countLabel_ = pill->findChild<Label*>();
    leftRow->addWidget(pill, 0, Qt::AlignVCenter);
    leftRow->addStretch(0);
    ends->addWidget(left);

    auto* right = new QWidget(bar);
    auto* flow = new DashFlowLayout(10, 10, right);
    AdminTextField::Look look;
    look.height = 40;
    look.leadingIcon = QStringLiteral("search_rounded");
    look.fontSize = 13.5;
    search_ = new AdminTextField(f_.searchHint, QString(), look, right);
    search_->setFixedWidth(220);
    connect(search_->input(), &QLineEdit::textChanged, this, [this](const QString& text) {
        query_ = text;
        // A new search starts on the first page, since the old page number says nothing about the
        // new result. Both this and the stale mark must be set before apply() reads them.
        page_ = 0;
        filterStale_ = true;
        apply();
    });
    flow->addWidget(search_);
    if (!f_.filters.isEmpty()) {
        AdminDropdown::Look dl;
        dl.height = 40;
        dl.fontSize = 13.5;
        filterMenu_ = new AdminDropdown(f_.filters, QStringLiteral("Filter"), dl, right);
        // textActivated is sent when the user picks an entry, not when code changes the box, so
        // setting the box from code cannot start another apply().
        connect(filterMenu_, &QComboBox::textActivated, this, [this](const QString& option) {
            filter_ = option;
            page_ = 0;
            filterStale_ = true;
            apply();
        });
        flow->addWidget(filterMenu_);
    }
    auto* exportButton = new AdminActionButton(QStringLiteral("file_download_outlined"), QStringLiteral("Export"), true,
                                               [this] { exported(filteredCount()); }, right);
    // The last stop of the toolbar in Tab's order. rebuildBody() hangs each new block of rows
    // behind it, so a control added after this one would have to take its place here.
    toolbarLast_ = exportButton->button();
    flow->addWidget(exportButton);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    right->setSizePolicy(sp);
    bar->setSizePolicy(sp);
    ends->addWidget(right);
    return bar;
}

namespace {

// The tinted box of the bulk bar.
class BulkBox : public QWidget {
public:
    explicit BulkBox(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintRoundedRect(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, dash::withAlpha(dash::accent, 0.08),
                             dash::withAlpha(dash::accent, 0.20), 1);
    }
};

}  // namespace

QWidget* AdminTable::makeBulkBar() {
    auto* wrap = new QWidget;
    auto* outer = new QVBoxLayout(wrap);
    outer->setContentsMargins(16, 0, 16, 12);
    auto* box = new BulkBox(wrap);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 6, 8, 6);
    row->setSpacing(8);
    row->addWidget(new ui::Icon(QStringLiteral("check_circle_rounded"), 18, dash::accent, box), 0, Qt::AlignVCenter);
    bulkCount_ = dashLabel(QString(), dash::text(dash::type::body, 700, dash::accentTextColor()), Label::Overflow::Ellipsis, box);
    ui::setAccessibleRole(bulkCount_, QAccessible::StaticText);
    row->addWidget(bulkCount_, 1, Qt::AlignVCenter);
    AdminButton::Look textLook = AdminButton::text(dash::accentTextColor());
    textLook.fontSize = 13;
    row->addWidget(new AdminButton(QStringLiteral("Export selected"), QStringLiteral("file_download_outlined"), textLook,
                                   [this] { exported(int(selected_.size())); }, box));
    row->addWidget(new AdminButton(QStringLiteral("Clear"), QString(), textLook, [this] { clearSelection(); }, box));
    outer->addWidget(box);
    // Hidden from the start, as nothing is selected; apply() shows the bar as soon as selected_
    // has an entry.
    wrap->hide();
    return wrap;
}

namespace {

// The header row's band: the highest surface-container colour at 45 % with
// divider lines above and below.
class HeaderBand : public QWidget {
public:
    explicit HeaderBand(QWidget* parent) : QWidget(parent) { dash::followTheme(this); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const ThemeData& t = currentTheme();
        p.fillRect(rect(), dash::withAlpha(dash::highest(t), 0.45));
        const QColor line = dash::withAlpha(dash::divider(t), 0.5);
        p.fillRect(QRectF(0, 0, width(), 1), line);
        p.fillRect(QRectF(0, height() - 1, width(), 1), line);
    }
};

}  // namespace

QWidget* AdminTable::makeHeaderRow() {
    auto* band = new HeaderBand(nullptr);
    auto* line = new QHBoxLayout(band);
    line->setContentsMargins(int(kEdge + 16), 11, 16, 11);
    line->setSpacing(0);
    // Made anew with each rebuild in the wide form. Cards have no header, and selectAll_ is null
    // then, so apply() checks it before use.
    selectAll_ = new AppCheckbox(false, [this](bool on) { setAllSelected(on); }, 15, band);
    selectAll_->setAccessibleName(QStringLiteral("Select all"));
    line->addWidget(fixedColumn(34, selectAll_, Qt::AlignLeft | Qt::AlignVCenter, band));
    QList<QWidget*> titles;
    // Stops at the shorter list, as buildRow() does for the cells.
    for (int i = 0; i < f_.columns.size() && i < f_.flex.size(); ++i) {
        auto* t = new QWidget(band);
        auto* box = new QHBoxLayout(t);
        box->setContentsMargins(0, 0, 10, 0);
        box->addWidget(upperTitle(f_.columns.at(i), t), 1, Qt::AlignVCenter);
        titles << t;
    }
    line->addWidget(flexRow(titles, f_.flex, band), 1);
    line->addWidget(fixedColumn(96, nullptr, Qt::AlignRight, band));
    return band;
}

QWidget* AdminTable::makeFooter() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(18, 12, 18, 14);
    row->setSpacing(8);
    footer_ = dashLabel(QString(), dash::text(dash::type::meta, 500, dash::mutedColor()), Label::Overflow::Ellipsis, bar);
    row->addWidget(footer_, 1, Qt::AlignVCenter);
    prev_ = new PageButton(QStringLiteral("chevron_left_rounded"), QStringLiteral("Previous page"), [this] {
        // May leave the valid range for a moment; apply() takes the clamped number back from
        // paging().
        --page_;
        apply();
    }, bar);
    indicator_ = dashLabel(QString(), dash::text(dash::type::meta, 700), Label::Overflow::Clip, bar);
    next_ = new PageButton(QStringLiteral("chevron_right_rounded"), QStringLiteral("Next page"), [this] {
        ++page_;
        apply();
    }, bar);
    row->addWidget(prev_, 0, Qt::AlignVCenter);
    row->addWidget(indicator_, 0, Qt::AlignVCenter);
    row->addWidget(next_, 0, Qt::AlignVCenter);
    return bar;
}

// The single place that brings the screen in line with the state, called after every change. The
// order counts: paging needs the filtered number, the body needs the page's rows, and the ticks
// need the row views that exist after a rebuild.
void AdminTable::apply() {
    if (filterStale_) refilter();
    const int n = filteredCount();
    paging_ = paging(n, page_);
    // Storing the clamped page means that a list that has shrunk, say from five pages to two,
    // leaves page_ on the last page there is.
    page_ = paging_.page;
    shown_.clear();
    for (int i = paging_.start; i < paging_.end; ++i) shown_.append(filteredRow(i));

    countLabel_->setText(QString::number(n));
    bulk_->setVisible(!selected_.isEmpty());
    bulkCount_->setText(QString::number(selected_.size()) + QStringLiteral(" selected"));

    // The page's widgets are kept when they already show these rows in this form, so ticking a box
    // does not rebuild them. Addresses are enough to compare: the old views still hold their rows,
    // so no new row can have the address of one in builtKey_.
    QList<const AdminRowData*> key;
    for (const AdminRow& r : shown_) key << r.get();
    if (key != builtKey_ || int(cards_) != builtWidthMode_) {
        builtKey_ = key;
        builtWidthMode_ = int(cards_);
        rebuildBody();
    }
    for (RowView* v : rowViews_) v->setRowSelected(isSelected(v->row()));
    if (selectAll_) {
        const int count = filteredCount();
        // "Select all" speaks for every row that passes the filter, not just for this page, and is
        // never ticked for an empty result. The loop ends at the first row not selected.
        bool all = count > 0;
        for (int k = 0; all && k < count; ++k) all = isSelected(filteredRow(k));
        if (selectAll_->value() != all) selectAll_->setValue(all);
    }

    footer_->setText(footerText(n, paging_.start, paging_.end));
    indicator_->setText(QString::number(page_ + 1) + QStringLiteral(" / ") + QString::number(paging_.pages));
    // With a single page both buttons are off: page 0 is not above 0 and not below 1 - 1.
    prev_->setEnabled(page_ > 0);
    next_->setEnabled(page_ < paging_.pages - 1);
}

void AdminTable::rebuildBody() {
    // The old rows go once the event that replaced them is over.
    while (QLayoutItem* item = bodyLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion comes later, so the old widget is hidden at once to keep it from showing
            // beside the new ones. Deleting it here could destroy the control whose tap is still
            // being handled. The layout item is no widget and goes right away.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // These point into the widgets just given up. apply() goes on to read rowViews_ and
    // selectAll_, so they must not keep the old addresses.
    rowViews_.clear();
    header_ = nullptr;
    selectAll_ = nullptr;
    empty_ = nullptr;
    if (shown_.isEmpty()) {
        empty_ = new DashEmptyState(QStringLiteral("search_off_rounded"), QStringLiteral("No results"),
                                    QStringLiteral("Try a different search or filter."), body_);
        bodyLayout_->addWidget(empty_);
        empty_->show();
        return;
    }
    // The page's rows are made inside one hidden block, so their focus chain
    // is one run in the order they are made in (their reading order). That
    // run then moves behind the toolbar in one step: ordering each control
    // on its own walks the window's whole chain each time.
    auto* block = new QWidget(body_);
    QList<QWidget*> parts;
    if (!cards_) {
        header_ = makeHeaderRow();
        header_->setParent(block);
        parts << header_;
    }
    for (int i = 0; i < shown_.size(); ++i) {
        auto* v = new RowView(this, shown_.at(i), i, cards_);
        rowViews_ << v;
        if (cards_) {
            // The view paints its card over its full area, so the space around a card has to come
            // from a wrapper: 12 at the sides and 6 below.
            auto* wrap = new QWidget(block);
            auto* box = new QVBoxLayout(wrap);
            box->setContentsMargins(12, 0, 12, 6);
            box->addWidget(v);
            parts << wrap;
        } else {
            v->setParent(block);
            parts << v;
        }
    }
    // The controls Tab stops at: none hidden on purpose on the way up.
    auto stops = [block](QWidget* w) {
        if (!(w->focusPolicy() & Qt::TabFocus)) return false;
        // Widgets not shown yet also report isHidden(), and the whole block is in that state here.
        // The attribute tells an explicit hide() from this, so a control counts as long as nobody
        // hid it or a parent below the block.
        for (; w && w != block; w = w->parentWidget())
            if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) return false;
        return true;
    };
    const QList<QWidget*> inside = block->findChildren<QWidget*>();
    const auto first = std::find_if(inside.begin(), inside.end(), stops);
    QWidget* last = nullptr;
    if (first != inside.end()) {
        // A focus proxy inside makes the block one compound stop, so Tab's
        // order moves it whole, its controls in their order.
        block->setFocusPolicy(Qt::TabFocus);
        block->setFocusProxy(*first);
        QWidget::setTabOrder(toolbarLast_, block);
        // The proxy and the policy were needed for the move alone. Left in place, they would make
        // the block itself a stop of Tab.
        block->setFocusProxy(nullptr);
        block->setFocusPolicy(Qt::NoFocus);
        // Follows the chain from the block while it stays inside, and remembers the last control
        // that Tab stops at, from which the order continues to the footer.
        for (QWidget* w = block->nextInFocusChain(); w && block->isAncestorOf(w); w = w->nextInFocusChain())
            if (stops(w)) last = w;
    }
    // The rows stay in the block and show with it, at once and in one step:
    // a widget shown activates every layout above it, so rows shown one by
    // one would lay the whole window out again for each row.
    auto* rows = new QVBoxLayout(block);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    if (cards_) rows->addSpacing(2);
    for (QWidget* w : parts) rows->addWidget(w);
    bodyLayout_->addWidget(block);
    block->show();
    // Closes the order: toolbar, rows, then the footer's buttons. Without a stop in the rows there
    // is nothing to link.
    if (last) QWidget::setTabOrder(last, prev_);
}

void AdminTable::toggle(const AdminRow& row, bool on) {
    // The map holds the row besides its address, so a selected row stays alive and its address
    // cannot pass to another row while it is selected.
    if (on) selected_.insert(row.get(), row);
    else selected_.remove(row.get());
    apply();
}

// Ticking adds every row that passes the filter, on all pages, to what is selected already: 30
// passing rows and 2 others ticked earlier make 32. Unticking clears the whole selection,
// including rows the present filter hides.
void AdminTable::setAllSelected(bool on) {
    if (!on) {
        selected_.clear();
    } else {
        for (int k = 0, count = filteredCount(); k < count; ++k) {
            const AdminRow& r = filteredRow(k);
            selected_.insert(r.get(), r);
        }
    }
    apply();
}

void AdminTable::clearSelection() {
    selected_.clear();
    apply();
}

void AdminTable::exported(int count) { toast(QStringLiteral("Exported ") + QString::number(count) + QStringLiteral(" rows to CSV")); }

void AdminTable::toast(const QString& message) { showSnack(this, message); }

// ---- row actions ----

void AdminTable::view(const AdminRow& row) {
    if (!row) return;
    const QString name = primaryText(*row);
    auto* body = new AdminDialogBody(440);
    QVBoxLayout* col = body->column();

    // The radius equals the dialog's o.radius further down; with different values the band would
    // stick out at the corners or leave gaps there.
    auto* band = new DetailsBand(24, body);
    auto* head = new QHBoxLayout(band);
    head->setContentsMargins(20, 18, 12, 18);
    head->setSpacing(14);
    head->addWidget(new InitialsSquare(initialsOf(name), band), 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(dashLabel(name.isEmpty() ? QStringLiteral("Details") : name, dash::text(dash::type::cardTitle, 800),
                               Label::Overflow::Ellipsis, band));
    names->addWidget(dashLabel(f_.title, dash::text(dash::type::meta, 500, dash::mutedColor()), Label::Overflow::Ellipsis, band));
    head->addLayout(names, 1);
    auto* close = new RowAction(QStringLiteral("close_rounded"), QStringLiteral("Close"), false, {}, band);
    // Set after construction because the handler needs the button's own address, which closeWith()
    // takes to find the dialog to close.
    close->setOnTap([close] { ui::Modal::closeWith(close); });
    head->addWidget(close, 0, Qt::AlignTop);
    col->addWidget(band);

    auto* lines = new QWidget;
    auto* linesCol = new QVBoxLayout(lines);
    linesCol->setContentsMargins(20, 8, 20, 8);
    linesCol->setSpacing(0);
    const QList<AdminCell>& cells = row->cells();
    // A detail line needs both a title and a cell, so the shorter list decides. All such cells are
    // shown, the primary one too, although it also stands in the band.
    for (int i = 0; i < f_.columns.size() && i < cells.size(); ++i) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 8, 0, 8);
        line->setSpacing(0);
        line->addWidget(fixedColumn(120,
                                    dashLabel(f_.columns.at(i), dash::text(dash::type::meta, 600, dash::mutedColor()),
                                              Label::Overflow::Ellipsis, lines),
                                    Qt::AlignLeft | Qt::AlignVCenter, lines));
        line->addWidget(cellWidget(cells.at(i), lines), 1);
        linesCol->addLayout(line);
    }
    col->addWidget(new ui::FittingScroll(lines, 60), 1);

    // Without an edit callback the whole foot is left out, and the cross in the band is the button
    // for closing.
    if (f_.onEdit) {
        auto* foot = new QHBoxLayout;
        foot->setContentsMargins(20, 14, 20, 20);
        foot->setSpacing(12);
        AdminButton::Look closeLook = AdminButton::outlined();
        closeLook.expand = true;
        auto* closeButton = new AdminButton(QStringLiteral("Close"), QStringLiteral("close_rounded"), closeLook, {}, body);
        closeButton->setOnTap([closeButton] { ui::Modal::closeWith(closeButton); });
        AdminButton::Look editLook = AdminButton::filled(dash::accent);
        editLook.expand = true;
        auto* editButton = new AdminButton(QStringLiteral("Edit"), QStringLiteral("edit_outlined"), editLook, {}, body);
        // The dialog may outlive the table, so the handler checks a guarded pointer. It captures
        // the row by value, which keeps it alive until then.
        QPointer<AdminTable> self(this);
        editButton->setOnTap([editButton, self, row] {
            // Closed first, so that whatever the edit callback opens does not come up over this
            // dialog.
            ui::Modal::closeWith(editButton);
            if (self) self->edit(row);
        });
        foot->addWidget(closeButton, 1);
        foot->addWidget(editButton, 1);
        col->addLayout(foot);
    } else {
        col->addSpacing(14);
    }
    AdminDialogOptions o;
    o.maxWidth = 440;
    o.radius = 24;
    o.insetH = 20;
    o.insetV = 24;
    o.barrierAlpha = 0.5;
    o.accessibleName = name.isEmpty() ? QStringLiteral("Details") : name;
    showAdminDialog(this, body, o);
}

void AdminTable::edit(const AdminRow& row) {
    if (!row) return;
    // The rows show their edit button with or without a callback, so the missing one is answered
    // with a message instead of nothing.
    if (!f_.onEdit) {
        toast(QStringLiteral("Editing is not available here."));
        return;
    }
    f_.onEdit(row);
}

void AdminTable::confirmDelete(const AdminRow& row) {
    if (!row) return;
    const QString name = primaryText(*row);
    auto* body = new AdminDialogBody(400);
    QVBoxLayout* col = body->column();
    col->setContentsMargins(24, 28, 24, 24);
    col->addWidget(new DangerDisc(body), 0, Qt::AlignHCenter);
    col->addSpacing(18);
    auto* title = dashLabel(deleteTitle(f_.entityNoun), dash::text(dash::type::panelTitle, 800), Label::Overflow::Wrap, body);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    col->addWidget(title);
    col->addSpacing(9);
    auto* message = dashLabel(deleteMessage(f_.entityNoun, name), dash::text(dash::type::body, 400, dash::mutedColor()),
                              Label::Overflow::Wrap, body);
    message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    col->addWidget(message);
    col->addSpacing(24);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    AdminButton::Look cancelLook = AdminButton::outlined();
    cancelLook.expand = true;
    auto* cancel = new AdminButton(QStringLiteral("Cancel"), QString(), cancelLook, {}, body);
    // The answer travels as a bool through closeWith(): false from here, true from the red button,
    // and the handler at the end acts on true alone.
    cancel->setOnTap([cancel] { ui::Modal::closeWith(cancel, false); });
    AdminButton::Look deleteLook = AdminButton::filled(dash::red);
    deleteLook.expand = true;
    auto* confirm = new AdminButton(QStringLiteral("Delete"), QString(), deleteLook, {}, body);
    confirm->setOnTap([confirm] { ui::Modal::closeWith(confirm, true); });
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    col->addLayout(buttons);

    AdminDialogOptions o;
    o.maxWidth = 400;
    o.radius = 26;
    o.insetH = 28;
    o.insetV = 24;
    o.barrierAlpha = 0.55;
    o.accessibleName = deleteTitle(f_.entityNoun);
    QPointer<AdminTable> self(this);
    showAdminDialog(this, body, o, [self, row](const QVariant& answer) {
        // The type is checked as well as the value, so an answer that is no bool, such as an empty
        // one, counts as a refusal. The table may also have gone while the dialog was open.
        if (!self || answer.typeId() != QMetaType::Bool || !answer.toBool()) return;
        if (!self->f_.onDelete) return;  // nothing to do it with
        // The result may come much later, hence the guarded pointer in the inner handler as well.
        // The table does not take the row out itself; it disappears when setRows() brings a list
        // without it.
        self->f_.onDelete(row, [self](Result<bool> r) {
            // Only a table still on the screen reports.
            if (!self || !self->isVisible()) return;
            // Three outcomes: an error is reported as a failure, true as done, and a successful
            // result of false passes without a message.
            if (!r.ok()) self->toast(QStringLiteral("Could not delete. Please try again."));
            else if (r.value()) self->toast(QStringLiteral("Deleted."));
        });
    });
}
