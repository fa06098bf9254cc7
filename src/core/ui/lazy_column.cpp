#include "core/ui/lazy_column.h"
#include "core/ui/reading_order.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QAbstractScrollArea>
#include <QScrollArea>

#include <algorithm>
#include <limits>

namespace ui {

namespace {

// Before any row is built: a guess that keeps the first pass to a screenful.
constexpr int kFirstGuess = 56;

// Runs `f` with `flag` set, and puts it back as it was.
template <class F>
void withFlag(bool& flag, F&& f) {
    const bool was = flag;
    flag = true;
    f();
    flag = was;
}

}  // namespace

LazyColumn::LazyColumn(QWidget* parent) : QWidget(parent) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setSizePolicy(sp);
    setFixedHeight(0);
    watchAncestors();
}

LazyColumn::~LazyColumn() {
    for (const QPointer<QObject>& o : watched_)
        if (o) o->removeEventFilter(this);
}

void LazyColumn::setRows(int count, Build build) {
    dropAll();
    count_ = std::max(0, count);
    build_ = std::move(build);
    forgetHeights();
    estimate_ = 0;
    builtTotal_ = 0;
    withFlag(settle_, [this] {
        relayout();
        refresh();
    });
}

void LazyColumn::setGap(int gap, PaintGap paint) {
    gap_ = std::max(0, gap);
    paintGap_ = std::move(paint);
    relayout();
    refresh();
}

void LazyColumn::setMargin(int pixels) {
    margin_ = std::max(0, pixels);
    refresh();
}

QWidget* LazyColumn::rowWidget(int index) const {
    const auto it = rows_.find(index);
    return it == rows_.end() ? nullptr : it->second;
}

int LazyColumn::rowOf(const QWidget* w) const {
    while (w && w->parentWidget() != this) w = w->parentWidget();
    if (!w) return -1;
    for (const auto& [index, row] : rows_)
        if (row == w) return index;
    return -1;
}

std::vector<int> LazyColumn::builtRows() const {
    std::vector<int> out;
    out.reserve(rows_.size());
    for (const auto& entry : rows_) out.push_back(entry.first);
    return out;
}

int LazyColumn::estimate() const { return estimate_ > 0 ? estimate_ : kFirstGuess; }

int LazyColumn::heightOf(int index) const {
    const int h = heights_[size_t(index)];
    return h >= 0 ? h : estimate();
}

void LazyColumn::forgetHeights() {
    heights_.assign(size_t(count_), -1);
    knownSum_.assign(size_t(count_) + 1, 0);
    knownCount_.assign(size_t(count_) + 1, 0);
}

void LazyColumn::setHeight(int index, int h) {
    const int old = heights_[size_t(index)];
    if (old == h) return;
    heights_[size_t(index)] = h;
    const qint64 sum = qint64(std::max(h, 0)) - std::max(old, 0);
    const int known = int(h >= 0) - int(old >= 0);
    for (size_t i = size_t(index) + 1; i < knownSum_.size(); i += i & (~i + 1)) {
        knownSum_[i] += sum;
        knownCount_[i] += known;
    }
}

int LazyColumn::topOf(int index) const {
    qint64 sum = 0;
    qint64 known = 0;
    for (size_t i = size_t(index); i > 0; i -= i & (~i + 1)) {
        sum += knownSum_[i];
        known += knownCount_[i];
    }
    const qint64 top = sum + (index - known) * estimate() + qint64(index) * gap_;
    return int(std::min<qint64>(top, std::numeric_limits<int>::max()));
}

int LazyColumn::totalHeight() const { return count_ > 0 ? topOf(count_) - gap_ : 0; }

QRect LazyColumn::rowRect(int index) const { return QRect(0, topOf(index), width(), heightOf(index)); }

int LazyColumn::indexAt(int y) const {
    if (count_ == 0) return -1;
    // The last row whose top is at or above y: down the tree, taking each
    // node's rows while they end at or above y.
    const qint64 est = estimate();
    size_t pos = 0;
    qint64 top = 0;
    size_t step = 1;
    while (step * 2 <= size_t(count_)) step *= 2;
    for (; step > 0; step /= 2) {
        const size_t next = pos + step;
        if (next > size_t(count_)) continue;
        const qint64 len = qint64(step);
        const qint64 span = knownSum_[next] + (len - knownCount_[next]) * est + len * gap_;
        if (top + span <= y) {
            pos = next;
            top += span;
        }
    }
    return std::clamp(int(pos), 0, count_ - 1);
}

void LazyColumn::relayout() {
    const int total = std::min(totalHeight(), QWIDGETSIZE_MAX);
    const bool grew = minimumHeight() != total || maximumHeight() != total;
    if (grew) setFixedHeight(total);
    for (const auto& [index, row] : rows_) {
        const QRect r(0, topOf(index), width(), heightOf(index));
        if (row->geometry() != r) row->setGeometry(r);
    }
    update();
    if (grew && settle_) settleAncestors();
}

void LazyColumn::settleAncestors() {
    // The widgets around take the column's new height now, not on the next
    // turn of the loop: until then the rows just built would show clipped
    // or out of place, and a click or a screen reader would miss them. Only
    // where no layout is at work (new rows, showing): a layout that resized
    // the column finishes its own pass.
    settle_ = false;
    for (QWidget* p = parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) {
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(area, &request);
            break;
        }
        if (p->layout()) p->layout()->activate();
    }
    settle_ = true;
}


QRect LazyColumn::viewRect() const {
    if (!isVisible()) return {};
    // Clipped by every widget around it up to the window: a scroll area's
    // viewport is one of them.
    QRect r = rect();
    QPoint offset(0, 0);
    for (const QWidget* w = this; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        offset += w->pos();
        r &= w->parentWidget()->rect().translated(-offset);
        if (r.isEmpty()) return {};
    }
    return r;
}

void LazyColumn::watchAncestors() {
    for (const QPointer<QObject>& o : watched_)
        if (o) o->removeEventFilter(this);
    watched_.clear();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        w->installEventFilter(this);
        watched_.emplace_back(w);
        if (w->isWindow()) break;
    }
}

int LazyColumn::measure(QWidget* row) const {
    const int w = width();
    int h = row->hasHeightForWidth() && w > 0 ? row->heightForWidth(w) : -1;
    if (h < 0) h = row->sizeHint().height();
    return std::clamp(h, row->minimumHeight(), row->maximumHeight());
}

void LazyColumn::refresh() {
    if (refreshing_) {
        refreshAgain_ = true;
        return;
    }
    refreshing_ = true;
    if (laidWidth_ != width()) {
        // Heights hold for one width; the rows in view measure again.
        laidWidth_ = width();
        forgetHeights();
        estimate_ = 0;
        for (const auto& [index, row] : rows_) {
            const int h = measure(row);
            setHeight(index, h);
            if (estimate_ <= 0) estimate_ = h;
        }
        relayout();
    }
    for (int pass = 0; pass < 8; ++pass) {
        refreshAgain_ = false;
        const QRect view = viewRect();
        if (view.isEmpty() || count_ == 0 || !build_) break;
        const int total = totalHeight();
        const int first = indexAt(std::max(0, view.top() - margin_));
        const int last = indexAt(std::min(total - 1, view.bottom() + margin_));
        // Rows well out of view go; the one holding the focus stays.
        const int keepFirst = indexAt(std::max(0, view.top() - 2 * margin_));
        const int keepLast = indexAt(std::min(total - 1, view.bottom() + 2 * margin_));
        const QWidget* focus = QApplication::focusWidget();
        for (auto it = rows_.begin(); it != rows_.end();) {
            QWidget* row = it->second;
            const bool holdsFocus = focus && (row == focus || row->isAncestorOf(focus));
            if ((it->first < keepFirst || it->first > keepLast) && !holdsFocus) {
                row->removeEventFilter(this);
                row->hide();
                // Later: the event that scrolled may still be on its way through it.
                row->deleteLater();
                it = rows_.erase(it);
            } else {
                ++it;
            }
        }
        bool moved = false;
        std::vector<QWidget*> built;
        for (int i = first; i <= last; ++i) {
            if (rows_.count(i)) continue;
            QWidget* row = build_(i);
            if (!row) row = new QWidget;
            row->setParent(this);
            row->ensurePolished();
            row->installEventFilter(this);
            rows_[i] = row;
            ++builtTotal_;
            unordered_.push_back(i);
            const int h = measure(row);
            if (estimate_ <= 0) {
                if (h != estimate()) moved = true;
                estimate_ = h;
            }
            // Only the rows after this one move, and only the built ones are placed.
            if (h != heightOf(i)) moved = true;
            setHeight(i, h);
            if (!moved) row->setGeometry(0, topOf(i), width(), h);
            row->show();
            built.push_back(row);
        }
        // Rows moved: what is in view changed.
        if (moved) relayout();
        // A new row is laid out at once, so what it holds can be reached
        // (and painted) where it shows, not after the next turn of the loop.
        for (QWidget* row : built) layOut(row);
        if (!moved && !refreshAgain_) break;
    }
    if (!unordered_.empty()) orderTabs();
    refreshing_ = false;
}

void LazyColumn::layOut(QWidget* row) {
    if (row->layout()) row->layout()->activate();
    for (QWidget* w : row->findChildren<QWidget*>())
        if (w->layout() && !w->isHidden()) w->layout()->activate();
}

namespace {

// The controls of a row that Tab stops at, in the order Tab takes them.
QList<QWidget*> tabStopsOf(QWidget* row) {
    QList<QWidget*> controls;
    if (row->focusPolicy() & Qt::TabFocus) controls << row;
    for (QWidget* w : row->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) controls << w;
    return controls;
}

}  // namespace

void LazyColumn::orderTabs() {
    if (rows_.empty() || isWindow()) {
        unordered_.clear();
        return;
    }
    // The rows' controls follow the last control before the column, in
    // index order; what follows the column stays after them. Only rows new
    // since the last time are placed: each goes after the row before it, so
    // the cost follows what scrolled in, not what is built.
    QWidget* before = lastStopBefore(this);
    if (!before) return;  // not in a window's chain yet: placed later
    std::sort(unordered_.begin(), unordered_.end());
    for (const int index : unordered_) {
        const auto at = rows_.find(index);
        if (at == rows_.end()) continue;  // let go meanwhile
        QWidget* prev = before;
        for (auto it = std::make_reverse_iterator(at); it != rows_.rend(); ++it) {
            const QList<QWidget*> earlier = tabStopsOf(it->second);
            if (!earlier.isEmpty()) {
                prev = earlier.last();
                break;
            }
        }
        for (QWidget* w : tabStopsOf(at->second)) {
            QWidget::setTabOrder(prev, w);
            prev = w;
        }
    }
    unordered_.clear();
}

void LazyColumn::dropAll() {
    for (const auto& [index, row] : rows_) {
        row->removeEventFilter(this);
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    unordered_.clear();
}

QWidget* LazyColumn::scrollToRow(int index) {
    if (index < 0 || index >= count_) return nullptr;
    const QRect r = rowRect(index);
    for (QWidget* p = parentWidget(); p; p = p->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(p);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(this)) continue;
        const QPoint centre = mapTo(area->widget(), r.center());
        area->ensureVisible(centre.x(), centre.y(), 0, r.height() / 2 + 1);
        break;
    }
    refresh();
    return rowWidget(index);
}

QSize LazyColumn::sizeHint() const { return QSize(0, std::min(totalHeight(), QWIDGETSIZE_MAX)); }

bool LazyColumn::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        break;
    case QEvent::Show:
        // The ancestors may have changed without telling the column (a
        // parent put into a scroll area).
        watchAncestors();
        {
            const bool handled = QWidget::event(e);
            withFlag(settle_, [this] { refresh(); });
            return handled;
        }
    case QEvent::Move: {
        const bool handled = QWidget::event(e);
        refresh();
        return handled;
    }
    case QEvent::LayoutRequest:
        // A built row's content changed: the rows measure again.
        remeasureBuilt();
        refresh();
        return true;
    default: break;
    }
    return QWidget::event(e);
}

void LazyColumn::remeasureBuilt() {
    bool changed = false;
    for (const auto& [index, row] : rows_) {
        const int h = measure(row);
        if (h == heights_[size_t(index)]) continue;
        setHeight(index, h);
        changed = true;
    }
    if (changed) relayout();
}

bool LazyColumn::eventFilter(QObject* watched, QEvent* e) {
    if (watched->isWidgetType() && static_cast<QWidget*>(watched)->parentWidget() == this) {
        // A row's layout takes its new size first; the column measures it
        // after that, once for all the rows that changed.
        if (e->type() == QEvent::LayoutRequest) QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
        return false;
    }
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        refresh();
        break;
    case QEvent::ParentChange:
        watchAncestors();
        refresh();
        break;
    default: break;
    }
    return false;
}

void LazyColumn::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    refresh();
}

void LazyColumn::paintEvent(QPaintEvent* e) {
    if (!paintGap_ || gap_ <= 0 || count_ < 2) return;
    QPainter p(this);
    const int first = indexAt(e->rect().top());
    const int last = indexAt(e->rect().bottom());
    for (int i = std::max(0, first); i <= last && i + 1 < count_; ++i)
        paintGap_(p, QRect(0, topOf(i) + heightOf(i), width(), gap_));
}

bool LazyColumn::focusNextPrevChild(bool next) {
    // The row with the focus comes back into view first, so the rows
    // around it are built when Tab moves on.
    if (const int index = rowOf(QApplication::focusWidget()); index >= 0) scrollToRow(index);
    return QWidget::focusNextPrevChild(next);
}

}  // namespace ui
