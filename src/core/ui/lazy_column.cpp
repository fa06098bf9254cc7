#include "core/ui/lazy_column.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QAbstractScrollArea>
#include <QScrollArea>

#include <algorithm>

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
    heights_.assign(size_t(count_), -1);
    estimate_ = 0;
    builtTotal_ = 0;
    topsDirty_ = true;
    withFlag(settle_, [this] {
        relayout();
        refresh();
    });
}

void LazyColumn::setGap(int gap, PaintGap paint) {
    gap_ = std::max(0, gap);
    paintGap_ = std::move(paint);
    topsDirty_ = true;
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

int LazyColumn::heightOf(int index) const {
    const int h = heights_[size_t(index)];
    return h >= 0 ? h : (estimate_ > 0 ? estimate_ : kFirstGuess);
}

void LazyColumn::ensureTops() const {
    if (!topsDirty_ && tops_.size() == size_t(count_) + 1) return;
    tops_.resize(size_t(count_) + 1);
    int y = 0;
    for (int i = 0; i < count_; ++i) {
        tops_[size_t(i)] = y;
        y += heightOf(i) + (i + 1 < count_ ? gap_ : 0);
    }
    tops_[size_t(count_)] = y;
    topsDirty_ = false;
}

QRect LazyColumn::rowRect(int index) const {
    ensureTops();
    return QRect(0, tops_[size_t(index)], width(), heightOf(index));
}

int LazyColumn::indexAt(int y) const {
    ensureTops();
    if (count_ == 0) return -1;
    // The last row whose top is at or above y.
    const auto it = std::upper_bound(tops_.begin(), tops_.begin() + count_, y);
    return std::clamp(int(it - tops_.begin()) - 1, 0, count_ - 1);
}

void LazyColumn::relayout() {
    ensureTops();
    const int total = std::min(tops_[size_t(count_)], QWIDGETSIZE_MAX);
    const bool grew = minimumHeight() != total || maximumHeight() != total;
    if (grew) setFixedHeight(total);
    for (const auto& [index, row] : rows_) {
        const QRect r(0, tops_[size_t(index)], width(), heightOf(index));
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
        std::fill(heights_.begin(), heights_.end(), -1);
        estimate_ = 0;
        for (const auto& [index, row] : rows_) {
            const int h = measure(row);
            heights_[size_t(index)] = h;
            if (estimate_ <= 0) estimate_ = h;
        }
        topsDirty_ = true;
        relayout();
    }
    for (int pass = 0; pass < 8; ++pass) {
        refreshAgain_ = false;
        const QRect view = viewRect();
        if (view.isEmpty() || count_ == 0 || !build_) break;
        ensureTops();
        const int total = tops_[size_t(count_)];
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
                estimate_ = h;
                topsDirty_ = true;
            }
            if (heights_[size_t(i)] != h) {
                if (h != heightOf(i)) topsDirty_ = true;
                heights_[size_t(i)] = h;
            }
            if (!topsDirty_) row->setGeometry(0, tops_[size_t(i)], width(), h);
            row->show();
            built.push_back(row);
        }
        if (topsDirty_) {
            // Rows moved: what is in view changed.
            moved = true;
            relayout();
        }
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
    QWidget* before = nullptr;
    for (QWidget* w = previousInFocusChain(); w && w != this; w = w->previousInFocusChain()) {
        if (isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->window() == window()) {
            before = w;
            break;
        }
    }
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

QSize LazyColumn::sizeHint() const {
    ensureTops();
    return QSize(0, std::min(tops_[size_t(count_)], QWIDGETSIZE_MAX));
}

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
        heights_[size_t(index)] = h;
        changed = true;
    }
    if (!changed) return;
    topsDirty_ = true;
    relayout();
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
        paintGap_(p, QRect(0, tops_[size_t(i)] + heightOf(i), width(), gap_));
}

bool LazyColumn::focusNextPrevChild(bool next) {
    // The row with the focus comes back into view first, so the rows
    // around it are built when Tab moves on.
    if (const int index = rowOf(QApplication::focusWidget()); index >= 0) scrollToRow(index);
    return QWidget::focusNextPrevChild(next);
}

}  // namespace ui
