#pragma once

#include "core/ui/theme_values.h"

#include <QEasingCurve>
#include <QMargins>
#include <QPointer>
#include <QScrollArea>
#include <QSet>

#include <deque>

class QLineEdit;
class QVariantAnimation;
class QVBoxLayout;

namespace ui {

class Label;

// A scrolling column of conversation items (bubbles, notes, suggestions) that
// grows in constant time: the column stacks its items itself and keeps each
// item's height for the width, so adding, removing or changing an item
// measures that item alone and moves only the items after it. The whole
// column is measured again only when its width changes (or it is shown).
//
// Items far from what shows are not moved when the items above them change:
// each is put in its place when the view comes near it (scrolled to, or the
// focus going into it), so making many items at the top of a long list moves
// only those in view.
//
// Items span the column's width and align their content themselves. An item
// must have a layout of its own: a change of its content reaches the column
// through that layout; so does showing or hiding it. Screen readers get the
// items in the order drawn, wherever one was inserted.
//
// Its list items (the bubbles) are read one at a time: one of them, the
// current one, is the list's single Tab stop and takes the focus, so a screen
// reader speaks its name as it would a list's row. Up and Down move it to the
// item above or below, Page Up and Page Down to one in the view a page on,
// Home and Ctrl+Home to the first item, End and Ctrl+End to the last; a
// click gives an item the focus too. While the focus is elsewhere the current
// item follows the view (the newest at the end), so Tab comes back where the
// user looks. A list without list items takes a Tab stop only while it is
// longer than its view, and its keys scroll. A list that makes its older
// items on demand hears `startRequested` and makes them then.
class ConversationList : public QScrollArea {
    Q_OBJECT
public:
    explicit ConversationList(QWidget* parent = nullptr);
    ~ConversationList() override;

    void setPadding(const QMargins& padding);
    void setSpacing(int spacing);

    int count() const { return int(entries_.size()); }
    QWidget* itemAt(int index) const { return entries_[size_t(index)].widget; }
    // -1 when `item` is not in the list; searched from the end.
    int indexOf(const QWidget* item) const;
    // Puts `item` at `index` (0 to count()) and shows it unless it was hidden
    // explicitly; the list owns it.
    void insert(int index, QWidget* item);
    void append(QWidget* item) { insert(count(), item); }
    // Deletes `n` items from `from` on.
    void remove(int from, int n = 1);

    // While one lives, inserts and removes put off moving the items after
    // them; it moves them once, when it ends.
    class Batch {
    public:
        explicit Batch(ConversationList* list) : list_(list) { ++list_->holding_; }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ConversationList* list_;
    };

    // Goes to the end of the list: gliding over `ms` on `curve`, or at once
    // when `ms` is 0 or the list is not on screen; again after the layouts
    // still pending, when they move the end.
    void scrollToEnd(int ms = 0, const QEasingCurve& curve = QEasingCurve::OutCubic);
    bool isAtEnd() const;
    // Goes to the top at once and tells `startRequested`.
    void scrollToStart();
    // The list item that Tab reaches and the keys move from; null when the
    // list has none.
    QWidget* currentItem() const { return current_; }

    QWidget* column() const;
    // The top of an item in the column and its height (tests).
    QRect itemGeometry(int index) const;
    // Items measured, and passes over the whole column, since creation (tests).
    int measuredItems() const { return measured_; }
    int fullPasses() const { return fullPasses_; }

Q_SIGNALS:
    // The user asked for the first item of the conversation.
    void startRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    class Column;
    struct Entry {
        QWidget* widget = nullptr;
        int y = 0;
        int height = 0;
        QRect at;  // the widget's geometry, as last set
        bool hidden = false;
        bool stale = false;  // not moved to its place yet (far from the view)
        bool reads = false;     // a list item: the keys stop on it
        bool controls = false;  // holds controls that take Tab
    };

    int itemWidth() const;
    int measure(QWidget* item);
    void relayoutAll();
    void placeFrom(int index);
    void place(int index);
    void remeasureDirty();
    // What the viewport shows and a viewport's height above and below it,
    // in the column: an item there is kept in its place.
    struct Near {
        int top = 0;
        int bottom = 0;
        bool has(const QRect& r) const { return r.bottom() >= top && r.top() <= bottom; }
    };
    Near nearView() const;
    void setAt(Entry& e, const QRect& r);
    // Moves the items left out of their place that the view has come near.
    void placeStale();
    void setColumnWidth(int width);
    void goToEnd(int ms, const QEasingCurve& curve);

    bool isStop(int index) const;
    // The first stop from `index` on in the direction `step` (+1 or -1), or -1.
    int stopFrom(int index, int step) const;
    // The stop at the top (`step` +1) or bottom (-1) of what the view shows.
    int stopInView(int step) const;
    // The item that holds `inside` (or is it), or -1.
    int itemIndexOf(const QWidget* inside) const;
    bool focusInside() const;
    void setCurrent(int index, bool focus);
    // Scrolls the least that shows the item, its top first.
    void bringIntoView(int index);
    // Keeps the Tab stop on a shown item: where the view is while the focus
    // is elsewhere, on the first one after Home.
    void syncCurrent();
    void updateOwnStop();
    // Items join the window's Tab chain at its end: their Tab stops (the
    // current item, controls in items) go after the last one before the
    // list, in item order.
    void orderTabs();

    Column* column_;
    // Made at both ends (older messages above, newer below) in constant time.
    std::deque<Entry> entries_;
    QSet<const QObject*> dirty_;
    QMargins padding_{16, 16, 16, 16};
    int spacing_ = 10;
    int width_ = 0;
    int measured_ = 0;
    int fullPasses_ = 0;
    int holding_ = 0;
    int pendingFrom_ = -1;
    int stale_ = 0;
    quint64 moves_ = 0;  // scrollToEnd and scrollToStart calls, so a later one wins
    QVariantAnimation* glide_;
    QPointer<QWidget> current_;
    int stops_ = 0;
    bool syncPending_ = false;
    // Home was the last move: items made above the first one take its place.
    bool followStart_ = false;
};

// One message of a conversation in its rounded box, for a ConversationList:
// the own on the right in the brand gradient with white text, the other side
// on the left on the highest surface colour (at `otherAlpha`, with a hairline
// in the outline colour when `otherOutline`) in the on-surface colour; the
// text exactly as it came. The box is as wide as its text needs, at most
// `setMaxBubbleWidth` and the row. A leading widget (an avatar) may stand
// before the other side's box, and a footer (a delivery note) under it.
class ChatBubble : public QWidget {
    Q_OBJECT
public:
    struct Look {
        ThemeTextStyle text = ThemeTextStyle(&TextTheme::bodyMedium);
        double radius = 16;
        QMargins padding{14, 10, 14, 10};
        double otherAlpha = 1.0;
        bool otherOutline = false;
        int leadSpacing = 10;
    };

    ChatBubble(const QString& text, bool own, const Look& look, QWidget* lead = nullptr, QWidget* parent = nullptr);

    bool isOwn() const { return own_; }
    Label* label() const { return label_; }
    // 0: only the row limits it.
    void setMaxBubbleWidth(int width);
    // Who wrote it, for screen readers: the bubble, a list item, is named
    // "<who>: <text>", which they speak when it takes the focus.
    void setSpeaker(const QString& who);
    // Under the box on its side; replaces (and deletes) an earlier one; null removes it.
    void setFooter(QWidget* footer);
    QWidget* footer() const { return footer_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool own_;
    Look look_;
    Label* label_;
    QVBoxLayout* column_;
    QWidget* footer_ = nullptr;
};

// The message field of a conversation's composer: one line, no frame and no
// fill of its own (the box around it paints), the hint as its placeholder and
// accessible name, the text in `style` at the live text scale.
QLineEdit* composerField(const QString& hint, const ThemeTextStyle& style, QWidget* parent = nullptr);

}  // namespace ui
