#include "core/ui/conversation_list.h"

#include "core/theme/theme_controller.h"
#include "core/ui/accessible.h"
#include "core/ui/label.h"
#include "core/ui/painters.h"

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
    // A Tab stop while its keys move through the conversation (it is longer
    // than the view), and then it says what it is; an owner with two on one
    // screen names them apart. A conversation that fits is no stop: there the
    // keys would do nothing, and its controls are stops of their own.
    setAccessibleRole(this, QAccessible::List);
    setAccessibleName(QStringLiteral("Messages"));
    setFocusPolicy(Qt::NoFocus);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int max) { setFocusPolicy(max > 0 ? Qt::StrongFocus : Qt::NoFocus); });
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
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ConversationList::placeStale);
    // A control inside an item that takes the focus is brought into view
    // where it really is.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (stale_ > 0 && now && column_->isAncestorOf(now)) placeItemOf(now);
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
}

void ConversationList::remove(int from, int n) {
    from = std::clamp(from, 0, count());
    n = std::clamp(n, 0, count() - from);
    if (n == 0) return;
    for (int i = from; i < from + n; ++i) {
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
}

void ConversationList::place(int index) {
    if (holding_ == 0) {
        placeFrom(index);
        return;
    }
    pendingFrom_ = pendingFrom_ < 0 ? index : std::min(pendingFrom_, index);
}

ConversationList::Batch::~Batch() {
    if (--list_->holding_ > 0 || list_->pendingFrom_ < 0) return;
    const int from = std::min(list_->pendingFrom_, list_->count());
    list_->pendingFrom_ = -1;
    list_->placeFrom(from);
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

void ConversationList::placeItemOf(QWidget* inside) {
    QWidget* item = inside;
    while (item && item->parentWidget() != column_) item = item->parentWidget();
    const int i = item ? indexOf(item) : -1;
    if (i < 0) return;
    Entry& e = entries_[size_t(i)];
    if (e.stale && !e.hidden) {
        setAt(e, QRect(padding_.left(), e.y, itemWidth(), e.height));
        e.stale = false;
        --stale_;
    }
    ensureWidgetVisible(inside, 0, 0);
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
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = mods == Qt::NoModifier || mods == Qt::ControlModifier;
    if (plain && event->key() == Qt::Key_Home) {
        scrollToStart();
        event->accept();
        return;
    }
    if (plain && event->key() == Qt::Key_End) {
        scrollToEnd();
        event->accept();
        return;
    }
    QScrollArea::keyPressEvent(event);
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

QRect ChatBubble::boxRect() const {
    // The box is the label and its padding.
    return label_->geometry().marginsAdded(look_.padding);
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
    const QRect r = boxRect();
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
    QPainter(this).drawPixmap(r.topLeft(), box);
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
