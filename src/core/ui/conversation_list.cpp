#include "core/ui/conversation_list.h"

#include "core/theme/theme_controller.h"
#include "core/ui/accessible.h"
#include "core/ui/label.h"
#include "core/ui/painters.h"
#include "core/ui/reading_order.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

bool takesTab(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && !w->isWindow(); }

bool hasTabControls(const QWidget* item) {
    const QList<QWidget*> all = item->findChildren<QWidget*>();
    return std::any_of(all.begin(), all.end(), takesTab);
}

}  // namespace

// The scrolled widget: its children are the items, placed by the list.
class ConversationList::Column final : public QWidget {
public:
    explicit Column(ConversationList* list) : list_(list) {}

protected:
    bool event(QEvent* e) override {
        // An item's layout changed (see eventFilter): measure what changed.
        if (e->type() == QEvent::LayoutRequest) {
            list_->remeasureDirty();
            return true;
        }
        return QWidget::event(e);
    }

private:
    ConversationList* list_;
};

ConversationList::ConversationList(QWidget* parent) : QScrollArea(parent), column_(new Column(this)) {
    // Its Tab stop is its current list item (see updateOwnStop for a list
    // without one); it says what it is as the focus enters it, and an owner
    // with two on one screen names them apart.
    setAccessibleRole(this, QAccessible::List);
    setAccessibleName(QStringLiteral("Messages"));
    setFocusPolicy(Qt::NoFocus);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ConversationList::updateOwnStop);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setWidget(column_);
    // setWidget() turns the column's own fill on; the page shows through.
    column_->setAutoFillBackground(false);
    glide_ = new QVariantAnimation(this);
    connect(glide_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { verticalScrollBar()->setValue(v.toInt()); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        placeStale();
        if (holding_ > 0) syncPending_ = true;
        else syncCurrent();
    });
    // An item that takes the focus is brought into view where it really is,
    // and a list item becomes the current one (a click, a control in it).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || !column_->isAncestorOf(now)) return;
        const int i = itemIndexOf(now);
        if (i < 0) return;
        const bool anyStale = stale_ > 0;
        Entry& e = entries_[size_t(i)];
        if (e.stale && !e.hidden) {
            setAt(e, QRect(padding_.left(), e.y, itemWidth(), e.height));
            e.stale = false;
            --stale_;
        }
        if (e.reads) {
            if (e.widget != current_) {
                followStart_ = false;
                setCurrent(i, false);
            }
            if (now == e.widget) {
                bringIntoView(i);
                return;
            }
        }
        if (anyStale) ensureWidgetVisible(now, 0, 0);
    });
}

ConversationList::~ConversationList() {
    for (const Entry& e : entries_) e.widget->removeEventFilter(this);
}

QWidget* ConversationList::column() const { return column_; }

void ConversationList::setPadding(const QMargins& padding) {
    if (padding == padding_) return;
    padding_ = padding;
    relayoutAll();
}

void ConversationList::setSpacing(int spacing) {
    if (spacing == spacing_) return;
    spacing_ = spacing;
    placeFrom(0);
}

int ConversationList::indexOf(const QWidget* item) const {
    for (int i = count() - 1; i >= 0; --i)
        if (entries_[size_t(i)].widget == item) return i;
    return -1;
}

QRect ConversationList::itemGeometry(int index) const {
    const Entry& e = entries_[size_t(index)];
    return QRect(padding_.left(), e.y, itemWidth(), e.height);
}

int ConversationList::itemWidth() const { return std::max(0, width_ - padding_.left() - padding_.right()); }

int ConversationList::measure(QWidget* item) {
    // Hidden items are never measured; a new item is not shown yet.
    const int width = itemWidth();
    if (width <= 0) return 0;
    ++measured_;
    int h = item->hasHeightForWidth() ? item->heightForWidth(width) : -1;
    if (h < 0) h = item->sizeHint().height();
    return std::clamp(h, item->minimumHeight(), item->maximumHeight());
}

void ConversationList::insert(int index, QWidget* item) {
    index = std::clamp(index, 0, count());
    const bool hidden = item->isHidden() && item->testAttribute(Qt::WA_WState_ExplicitShowHide);
    item->setParent(column_);
    item->ensurePolished();
    Entry e;
    e.widget = item;
    e.hidden = hidden;
    e.reads = accessibleRole(item) == QAccessible::ListItem;
    e.controls = hasTabControls(item);
    if (e.reads) {
        // Not a Tab stop of its own: the list's current item is (setCurrent).
        item->setFocusPolicy(Qt::ClickFocus);
        ++stops_;
    }
    if (hidden) item->hide();
    e.height = hidden ? 0 : measure(item);
    e.at = item->geometry();
    entries_.insert(entries_.begin() + index, e);
    // Screen readers take the column's children in their order: the item
    // goes before the one it was inserted above.
    if (size_t(index) + 1 < entries_.size()) item->stackUnder(entries_[size_t(index) + 1].widget);
    item->installEventFilter(this);
    place(index);
    if (!hidden) item->show();
    if (holding_ > 0) {
        syncPending_ = true;
    } else {
        syncCurrent();
        if (e.controls) orderTabs();
    }
}

void ConversationList::remove(int from, int n) {
    from = std::clamp(from, 0, count());
    n = std::clamp(n, 0, count() - from);
    if (n == 0) return;
    // A list item that has the focus hands it to its neighbour before it
    // goes, so the focus stays in the conversation.
    QWidget* focus = QApplication::focusWidget();
    const int focused = focus ? itemIndexOf(focus) : -1;
    if (focused >= from && focused < from + n && entries_[size_t(focused)].reads) {
        int to = stopFrom(from + n, 1);
        if (to < 0) to = stopFrom(from - 1, -1);
        if (to >= 0) setCurrent(to, true);
    }
    for (int i = from; i < from + n; ++i) {
        if (entries_[size_t(i)].reads) --stops_;
        if (entries_[size_t(i)].stale) --stale_;
        QWidget* w = entries_[size_t(i)].widget;
        w->removeEventFilter(this);
        dirty_.remove(w);
        w->hide();
        // Later: the tap that removes an item may be running in it.
        w->deleteLater();
    }
    entries_.erase(entries_.begin() + from, entries_.begin() + from + n);
    place(from);
    if (holding_ > 0) syncPending_ = true;
    else syncCurrent();
}

void ConversationList::place(int index) {
    if (holding_ == 0) {
        placeFrom(index);
        return;
    }
    pendingFrom_ = pendingFrom_ < 0 ? index : std::min(pendingFrom_, index);
}

ConversationList::Batch::~Batch() {
    if (--list_->holding_ > 0) return;
    if (list_->pendingFrom_ < 0) {
        if (list_->syncPending_) {
            list_->syncCurrent();
            list_->orderTabs();
        }
        return;
    }
    const int from = std::min(list_->pendingFrom_, list_->count());
    list_->pendingFrom_ = -1;
    list_->placeFrom(from);
    if (list_->syncPending_) {
        list_->syncCurrent();
        list_->orderTabs();
    }
}

void ConversationList::relayoutAll() {
    ++fullPasses_;
    dirty_.clear();
    for (Entry& e : entries_) e.height = e.hidden ? 0 : measure(e.widget);
    placeFrom(0);
}

void ConversationList::placeFrom(int index) {
    int y = padding_.top();
    bool any = false;
    for (int i = index - 1; i >= 0; --i) {
        const Entry& e = entries_[size_t(i)];
        if (e.hidden) continue;
        y = e.y + e.height + spacing_;
        any = true;
        break;
    }
    if (!any)
        for (int i = 0; i < index; ++i) any = any || !entries_[size_t(i)].hidden;
    const int width = itemWidth();
    // Off screen, every item is placed: nothing shows the moves. On screen,
    // the far ones only learn their place: a long list moves what is near.
    const bool shown = isVisible();
    const Near near = nearView();
    for (size_t i = size_t(index); i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        e.y = y;
        if (e.hidden) continue;
        const QRect r(padding_.left(), y, width, e.height);
        y += e.height + spacing_;
        any = true;
        if (e.at == r) {
            if (e.stale) --stale_;
            e.stale = false;
        } else if (!shown || near.has(r) || near.has(e.at)) {
            setAt(e, r);
            if (e.stale) --stale_;
            e.stale = false;
        } else if (!e.stale) {
            e.stale = true;
            ++stale_;
        }
    }
    const int bottom = (any ? y - spacing_ : y) + padding_.bottom();
    if (column_->size() != QSize(width_, bottom)) column_->resize(width_, bottom);
}

void ConversationList::setAt(Entry& e, const QRect& r) {
    e.widget->setGeometry(r);
    e.at = r;
}

ConversationList::Near ConversationList::nearView() const {
    const int h = std::max(1, viewport()->height());
    const int value = verticalScrollBar()->value();
    return {value - h, value + 2 * h};
}

void ConversationList::placeStale() {
    if (stale_ == 0) return;
    const int width = itemWidth();
    const Near near = nearView();
    for (Entry& e : entries_) {
        if (!e.stale || e.hidden) continue;
        const QRect r(padding_.left(), e.y, width, e.height);
        if (!near.has(r) && !near.has(e.at)) continue;
        setAt(e, r);
        e.stale = false;
        --stale_;
    }
}

int ConversationList::itemIndexOf(const QWidget* inside) const {
    const QWidget* item = inside;
    while (item && item->parentWidget() != column_) item = item->parentWidget();
    return item ? indexOf(item) : -1;
}

bool ConversationList::focusInside() const {
    const QWidget* f = QApplication::focusWidget();
    return f && (f == this || isAncestorOf(f));
}

bool ConversationList::isStop(int index) const {
    const Entry& e = entries_[size_t(index)];
    return e.reads && !e.hidden;
}

int ConversationList::stopFrom(int index, int step) const {
    for (int i = index; i >= 0 && i < count(); i += step)
        if (isStop(i)) return i;
    return -1;
}

int ConversationList::stopInView(int step) const {
    const int top = verticalScrollBar()->value();
    const int bottom = top + std::max(1, viewport()->height());
    // Items stand in order: the first that reaches into the view, by halving.
    const auto first = std::partition_point(entries_.begin(), entries_.end(),
                                            [top](const Entry& e) { return e.y + e.height <= top; });
    int any = -1;
    int whole = -1;
    for (auto it = first; it != entries_.end() && it->y < bottom; ++it) {
        const int i = int(it - entries_.begin());
        if (!isStop(i)) continue;
        if (any < 0 || step < 0) any = i;
        const bool fits = step > 0 ? it->y >= top : it->y + it->height <= bottom;
        if (fits && (whole < 0 || step < 0)) whole = i;
        if (step > 0 && whole >= 0) break;
    }
    return whole >= 0 ? whole : any;
}

void ConversationList::setCurrent(int index, bool focus) {
    QWidget* w = index >= 0 ? entries_[size_t(index)].widget : nullptr;
    if (w != current_) {
        if (current_) current_->setFocusPolicy(Qt::ClickFocus);
        current_ = w;
        if (w) w->setFocusPolicy(Qt::StrongFocus);
        updateOwnStop();
        orderTabs();
    }
    if (focus && w && !w->hasFocus()) w->setFocus(Qt::OtherFocusReason);
}

void ConversationList::updateOwnStop() {
    // Without list items the list is a stop only while its keys scroll it:
    // in one that fits they would do nothing.
    setFocusPolicy(!current_ && verticalScrollBar()->maximum() > 0 ? Qt::StrongFocus : Qt::NoFocus);
}

void ConversationList::orderTabs() {
    if (isWindow() || entries_.empty()) return;
    QWidget* before = lastStopBefore(this);
    if (!before) return;  // no stop in the window yet: placed later
    // Qt leaves a chain that is already right as it is: the work is a look
    // at each item and a step for each stop.
    QWidget* prev = before;
    for (const Entry& e : entries_) {
        if (e.widget == current_) {
            QWidget::setTabOrder(prev, e.widget);
            prev = e.widget;
        }
        if (!e.controls) continue;
        for (QWidget* w : e.widget->findChildren<QWidget*>()) {
            if (!takesTab(w)) continue;
            QWidget::setTabOrder(prev, w);
            prev = w;
        }
    }
}

void ConversationList::bringIntoView(int index) {
    const Entry& e = entries_[size_t(index)];
    if (e.hidden) return;
    QScrollBar* bar = verticalScrollBar();
    const int h = viewport()->height();
    if (e.y >= bar->value() && e.y + e.height <= bar->value() + h) return;
    // With the gap to its neighbours; the first one shows the top padding too.
    const int top = e.y - spacing_ <= padding_.top() ? 0 : e.y - spacing_;
    const int bottom = e.y + e.height + spacing_;
    int v = bar->value();
    if (bottom > v + h) v = bottom - h;
    if (top < v) v = top;
    if (v == bar->value()) return;
    ++moves_;
    glide_->stop();
    bar->setValue(v);
}

void ConversationList::syncCurrent() {
    syncPending_ = false;
    int at = current_ ? indexOf(current_) : -1;
    if (at >= 0 && !isStop(at)) at = -1;
    int to = at;
    const QWidget* f = QApplication::focusWidget();
    const bool holds = at >= 0 && f && (f == current_ || current_->isAncestorOf(f));
    if (stops_ == 0) {
        to = -1;
    } else if (followStart_) {
        to = stopFrom(0, 1);
    } else if (!holds) {
        const QScrollBar* bar = verticalScrollBar();
        const int top = bar->value(), bottom = top + viewport()->height();
        const auto inView = [&](int i) {
            const Entry& e = entries_[size_t(i)];
            return e.y + e.height > top && e.y < bottom;
        };
        if (isAtEnd()) to = stopFrom(count() - 1, -1);
        else if (at < 0 || !inView(at)) to = stopInView(-1);
        if (to < 0) to = at >= 0 ? at : stopFrom(count() - 1, -1);
    }
    setCurrent(to, followStart_ && to != at && focusInside());
}

void ConversationList::remeasureDirty() {
    if (dirty_.isEmpty()) return;
    if (dirty_.size() > count() / 2) {
        relayoutAll();
        return;
    }
    // Changed items are mostly at an end: the newest, or older ones made
    // above. Looked for from both ends, so the work is how far in they are.
    int first = -1;
    qsizetype left = dirty_.size();
    auto check = [&](int i) {
        Entry& e = entries_[size_t(i)];
        if (!dirty_.contains(e.widget)) return;
        --left;
        const int h = e.hidden ? 0 : measure(e.widget);
        if (h != e.height) {
            e.height = h;
            first = first < 0 ? i : std::min(first, i);
        } else if (!e.hidden && e.widget->width() != itemWidth()) {
            first = first < 0 ? i : std::min(first, i);
        }
    };
    for (int lo = 0, hi = count() - 1; lo <= hi && left > 0; ++lo, --hi) {
        check(hi);
        if (lo < hi && left > 0) check(lo);
    }
    dirty_.clear();
    if (first >= 0) placeFrom(first);
}

void ConversationList::setColumnWidth(int width) {
    if (width == width_) return;
    width_ = width;
    relayoutAll();
}

bool ConversationList::eventFilter(QObject* watched, QEvent* event) {
    if (watched != column_ && watched->isWidgetType() && watched->parent() == column_) {
        switch (event->type()) {
        case QEvent::LayoutRequest:
            // The item's layout is about to take its new size; the column
            // measures it after that, on its own request.
            dirty_.insert(watched);
            QCoreApplication::postEvent(column_, new QEvent(QEvent::LayoutRequest));
            break;
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved: {
            // A control that appears in an item (a footer's button) takes its place.
            const int i = indexOf(static_cast<QWidget*>(watched));
            if (i < 0) break;
            Entry& e = entries_[size_t(i)];
            const bool had = e.controls;
            e.controls = hasTabControls(e.widget);
            if (e.controls || had) orderTabs();
            break;
        }
        case QEvent::ShowToParent:
        case QEvent::HideToParent: {
            auto* w = static_cast<QWidget*>(watched);
            const int i = indexOf(w);
            if (i < 0) break;
            Entry& e = entries_[size_t(i)];
            if (e.hidden == w->isHidden()) break;
            e.hidden = w->isHidden();
            e.height = e.hidden ? 0 : measure(w);
            placeFrom(i);
            if (e.reads) syncCurrent();
            break;
        }
        default: break;
        }
        return false;
    }
    return QScrollArea::eventFilter(watched, event);
}

bool ConversationList::viewportEvent(QEvent* event) {
    const bool handled = QScrollArea::viewportEvent(event);
    if (event->type() == QEvent::Resize) setColumnWidth(viewport()->width());
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) placeStale();
    return handled;
}

void ConversationList::scrollToEnd(int ms, const QEasingCurve& curve) {
    goToEnd(ms, curve);
    // Once more when layouts that are still to run (the list just shown, a
    // window just resized) move the end, unless the user went to the start.
    const int end = verticalScrollBar()->maximum();
    const quint64 move = ++moves_;
    QTimer::singleShot(0, this, [this, ms, curve, end, move] {
        if (move == moves_ && verticalScrollBar()->maximum() != end) goToEnd(ms, curve);
    });
}

void ConversationList::goToEnd(int ms, const QEasingCurve& curve) {
    QScrollBar* bar = verticalScrollBar();
    glide_->stop();
    if (ms <= 0 || !isVisible()) {
        bar->setValue(bar->maximum());
        return;
    }
    glide_->setDuration(ms);
    glide_->setEasingCurve(curve);
    glide_->setStartValue(bar->value());
    glide_->setEndValue(bar->maximum());
    glide_->start();
}

void ConversationList::scrollToStart() {
    ++moves_;
    glide_->stop();
    verticalScrollBar()->setValue(0);
    Q_EMIT startRequested();
}

void ConversationList::keyPressEvent(QKeyEvent* event) {
    // Keys pressed on a list item or a control in it come here too.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = mods == Qt::NoModifier || mods == Qt::ControlModifier;
    const int key = event->key();
    if (plain && key == Qt::Key_Home) {
        const bool focus = focusInside();
        // Set first: the older items made on the way take the first place.
        followStart_ = true;
        scrollToStart();
        setCurrent(stopFrom(0, 1), focus);
        event->accept();
        return;
    }
    if (plain && key == Qt::Key_End) {
        followStart_ = false;
        setCurrent(stopFrom(count() - 1, -1), focusInside());
        scrollToEnd();
        event->accept();
        return;
    }
    if (mods == Qt::NoModifier && current_ && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        const QWidget* f = QApplication::focusWidget();
        int from = f ? itemIndexOf(f) : -1;
        if (from < 0) from = indexOf(current_);
        const int step = key == Qt::Key_Up ? -1 : 1;
        const int to = stopFrom(from + step, step);
        if (to >= 0) {
            followStart_ = false;
            setCurrent(to, true);
            bringIntoView(to);
            // The user's own move, as a scroll by the keys is (an owner may
            // make older items when it nears the top).
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderMove);
            event->accept();
            return;
        }
        // Past the last one the view still scrolls, to what is made on demand.
    }
    if (mods == Qt::NoModifier && current_ && (key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
        QScrollArea::keyPressEvent(event);
        followStart_ = false;
        const int to = stopInView(key == Qt::Key_PageUp ? 1 : -1);
        if (to >= 0) setCurrent(to, focusInside());
        return;
    }
    QScrollArea::keyPressEvent(event);
}

void ConversationList::focusInEvent(QFocusEvent* event) {
    // Given the focus itself (by code): its current item takes it.
    if (current_) {
        current_->setFocus(event->reason());
        return;
    }
    QScrollArea::focusInEvent(event);
}

bool ConversationList::isAtEnd() const {
    const QScrollBar* bar = verticalScrollBar();
    return bar->value() >= bar->maximum();
}

// ---- ChatBubble

ChatBubble::ChatBubble(const QString& text, bool own, const Look& look, QWidget* lead, QWidget* parent)
    : QWidget(parent), own_(own), look_(look) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(look.leadSpacing);
    auto* box = new QVBoxLayout;
    box->setContentsMargins(look.padding);
    label_ = new Label(text, look.text.withColor(own ? ThemeColor(Qt::white) : ThemeColor::onSurface()), this);
    label_->setOverflow(Label::Overflow::Wrap);
    // A code or an address someone sent can be copied out.
    label_->setSelectable(true);
    box->addWidget(label_);
    if (own) {
        line->addStretch(1);
        line->addLayout(box);
    } else {
        if (lead) line->addWidget(lead, 0, Qt::AlignTop);
        line->addLayout(box);
        line->addStretch(1);
    }
    column_->addLayout(line);
    setAccessibleRole(this, QAccessible::ListItem);
    connect(&ThemeController::instance(), &ThemeController::changed, this, qOverload<>(&QWidget::update));
}

void ChatBubble::setSpeaker(const QString& who) {
    setAccessibleName(spokenText(who + QStringLiteral(": ") + label_->text()));
}

void ChatBubble::setMaxBubbleWidth(int width) {
    const int inner = width > 0 ? std::max(1, width - look_.padding.left() - look_.padding.right()) : QWIDGETSIZE_MAX;
    if (label_->maximumWidth() != inner) label_->setMaximumWidth(inner);
}

void ChatBubble::setFooter(QWidget* footer) {
    if (footer_) {
        footer_->hide();
        footer_->deleteLater();
    }
    footer_ = footer;
    if (!footer_) return;
    footer_->setParent(this);
    column_->addWidget(footer_, 0, own_ ? Qt::AlignRight : Qt::AlignLeft);
    footer_->show();
}

void ChatBubble::paintEvent(QPaintEvent*) {
    // The box is drawn once per size and colours and kept in the pixmap
    // cache: a long conversation repaints its bubbles often (scrolling, older
    // ones made above), and an antialiased outline is slow to draw.
    // The box is the label and its padding.
    const QRect r = label_->geometry().marginsAdded(look_.padding);
    if (r.isEmpty()) return;
    const ThemeData& t = currentTheme();
    QColor fill, outline;
    if (!own_) {
        fill = t.colors.surfaceContainerHighest.isValid() ? t.colors.surfaceContainerHighest : t.colors.surface;
        fill.setAlphaF(float(fill.alphaF() * look_.otherAlpha));
        if (look_.otherOutline) outline = t.colors.outline;
    }
    const qreal dpr = devicePixelRatioF();
    const QString key = QStringLiteral("quorvin-bubble:%1x%2@%3:%4:%5:%6:%7")
                            .arg(r.width())
                            .arg(r.height())
                            .arg(dpr)
                            .arg(look_.radius)
                            .arg(own_ ? QStringLiteral("own") : QString::number(fill.rgba(), 16))
                            .arg(outline.isValid() ? outline.rgba() : 0u, 0, 16)
                            .arg(own_ ? 1 : 0);
    QPixmap box;
    if (!QPixmapCache::find(key, &box)) {
        box = QPixmap((QSizeF(r.size()) * dpr).toSize());
        box.setDevicePixelRatio(dpr);
        box.fill(Qt::transparent);
        QPainter bp(&box);
        bp.setRenderHint(QPainter::Antialiasing);
        const QRectF local(QPointF(0, 0), QSizeF(r.size()));
        if (own_) paintRoundedRect(bp, local, look_.radius, brandGradient(local));
        else paintRoundedRect(bp, local, look_.radius, fill, outline, outline.isValid() ? 1 : 0);
        bp.end();
        QPixmapCache::insert(key, box);
    }
    QPainter p(this);
    p.drawPixmap(r.topLeft(), box);
    // The current bubble of a list the keys are in. Inside the box: the row
    // leaves it no room outside; white on the brand gradient, as its text.
    if (hasFocus())
        paintFocusRing(p, QRectF(r).adjusted(2, 2, -2, -2), std::max(0.0, look_.radius - 2),
                       own_ ? QColor(Qt::white) : focusRingColor(t));
}

// ---- composerField

QLineEdit* composerField(const QString& hint, const ThemeTextStyle& style, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setFrame(false);
    field->setPlaceholderText(hint);
    field->setAccessibleName(hint);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Only the base is transparent; text and hint colours follow the theme's palette.
    QPalette pal = field->palette();
    pal.setBrush(QPalette::Base, Qt::transparent);
    field->setPalette(pal);
    auto fit = [field, style] { field->setFont(style.resolve().font(currentTextScale())); };
    fit();
    QObject::connect(&ThemeController::instance(), &ThemeController::metricsChanged, field, fit);
    return field;
}

}  // namespace ui
