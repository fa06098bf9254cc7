#include "features/communication/presentation/pages/chat_screen.h"

#include "core/app/quorvin_app.h"
#include "core/json/json_read.h"
#include "core/responsive/responsive_helper.h"
#include "core/responsive/shell_parts.h"
#include "core/router/navigator_view.h"
#include "core/router/router.h"
#include "core/services/reverb_service.h"
#include "core/storage/token_store.h"
#include "core/ui/accessible.h"
#include "core/ui/changes.h"
#include "core/ui/conversation_list.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/ui_helpers.h"
#include "features/dashboard/presentation/widgets/dash_blocks.h"
#include "features/dashboard/presentation/widgets/dash_sheets.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kGlideMs = 200;
// What one step towards the first message may take, so keys and paints are
// served between steps: a bubble takes about a millisecond to make.
constexpr qint64 kStepBudgetNs = 8'000'000;

// The peer's own event names the sender by number; "7" as text is not 7.
bool fromPeer(const ReverbEvent& e, qint64 peer) {
    if (e.event != QLatin1String("message.sent")) return false;
    auto it = e.data.find("from");
    if (it == e.data.end()) return false;
    if (it->is_number_integer()) return it->is_number_unsigned() ? it->get<quint64>() == quint64(peer) && peer >= 0
                                                                 : it->get<qint64>() == peer;
    if (it->is_number_float()) return it->get<double>() == double(peer);
    return false;
}

// Mine on the brand gradient, the peer's on the highest surface colour at
// 60 % with a hairline, so it stands out from a page of nearly that colour.
ui::ChatBubble::Look bubbleLook() {
    ui::ChatBubble::Look look;
    look.text = dash::text(dash::type::label, 400);
    look.radius = 18;
    look.otherAlpha = 0.6;
    look.otherOutline = true;
    return look;
}

// The composer's field: a filled box of radius 24 with no line.
class Filled final : public QWidget {
public:
    explicit Filled(QWidget* input) {
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(18, 8, 18, 8);
        box->addWidget(input);
        dash::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintRoundedRect(p, rect(), 24, dash::withAlpha(dash::highest(currentTheme()), 0.5));
    }
};

class RoundButton final : public ui::Tappable {
public:
    RoundButton(const QString& icon, const QString& name, const QColor& fill, const QColor& ink, Action onTap)
        : icon_(icon), fill_(fill), ink_(ink) {
        setCircular(true);
        setFixedSize(46, 46);
        setAccessibleName(name);
        if (fill.isValid()) setFeedbackColor(Qt::white);
        setOnTap(std::move(onTap));
    }

protected:
    void paintContent(QPainter& p) override {
        if (fill_.isValid()) {
            p.setPen(Qt::NoPen);
            p.setBrush(fill_);
            p.drawEllipse(QRectF(rect()));
        }
        ui::paintIcon(p, rect(), icon_, 22, ink_.isValid() ? ink_ : currentTheme().colors.onSurface);
    }

private:
    QString icon_;
    QColor fill_, ink_;
};

std::optional<qint64> lastId(const QList<ChatMessage>& list) { return list.isEmpty() ? std::nullopt : list.back().id(); }

// Failures of conversations whose screen is closed are told in the window,
// wherever the user is, naming the person, as every change's outcome is;
// once per outbox.
void tellUndeliveredInTheWindow(ChatOutbox& outbox) {
    static const char* const kTold = "quorvin.chat.told";
    if (outbox.property(kTold).toBool()) return;
    outbox.setProperty(kTold, true);
    QObject::connect(&outbox, &ChatOutbox::undelivered, &outbox, [](qint64, const QString& peerName) {
        Router* router = QuorvinApp::current().find<Router>();
        QWidget* view = router ? router->view() : nullptr;
        if (!view) view = QApplication::activeWindow();
        changes::tell(view ? view->window() : nullptr, QStringLiteral("Your message to %1 was not sent.").arg(peerName));
    });
}

}  // namespace

ChatScreen::ChatScreen(const CommunicationService& service, qint64 userId, const QString& name, QWidget* parent)
    : QWidget(parent), service_(service), userId_(userId), name_(name) {
    setAccessibleName(name);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // The title bar of a pushed page: back, then the peer's name.
    auto* bar = new QWidget;
    auto* br = new QHBoxLayout(bar);
    br->setContentsMargins(8, 8, 16, 8);
    br->setSpacing(8);
    br->addWidget(new RoundButton(QStringLiteral("arrow_back_rounded"), QStringLiteral("Back"), QColor(), QColor(), [] {
        if (Router* router = QuorvinApp::current().find<Router>()) router->pop();
    }));
    br->addWidget(dashLabel(name, dash::text(dash::type::panelTitle, 800), ui::Label::Overflow::Ellipsis), 1);
    col->addWidget(bar);

    progress_ = dash::progressBlock(0, 0);
    col->addWidget(progress_, 1);
    list_ = new ui::ConversationList;
    list_->setPadding(QMargins(16, 12, 16, 12));
    list_->setSpacing(10);
    col->addWidget(list_, 1);
    // Only the user's own scrolling (wheel, keys, bar) reaches for older
    // messages: the list's moves while it is built do not.
    connect(list_->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
        QMetaObject::invokeMethod(this, &ChatScreen::showOlderAtTop, Qt::QueuedConnection);
    });

    startStepper_ = new QTimer(this);
    startStepper_->setSingleShot(true);
    startStepper_->setInterval(0);
    connect(startStepper_, &QTimer::timeout, this, &ChatScreen::stepOlder);
    connect(list_, &ui::ConversationList::startRequested, this, [this] { makeOlder(0, true); });

    auto* composer = new QWidget;
    auto* cr = new QHBoxLayout(composer);
    cr->setContentsMargins(12, 8, 12, 12);
    cr->setSpacing(8);
    input_ = ui::composerField(QStringLiteral("Message\u2026"), dash::text(dash::type::label));
    connect(input_, &QLineEdit::returnPressed, this, [this] { send(); });
    cr->addWidget(new Filled(input_), 1);
    sendButton_ = new RoundButton(QStringLiteral("send_rounded"), QStringLiteral("Send"), dash::accent, Qt::white,
                                  [this] { send(); });
    cr->addWidget(sendButton_);
    col->addWidget(composer);

    new WidthWatcher(this, WidthOf::window, [this](int width) {
        bubbleWidth_ = int(width * 0.72);
        sizeBubbles();
    });
    reverb_ = new ReverbService(this);
    outbox_ = &ChatOutbox::instance();
    tellUndeliveredInTheWindow(*outbox_);
    outbox_->watch(userId_);
    connect(outbox_, &ChatOutbox::changed, this, [this](qint64 peer) {
        if (peer == userId_) outboxChanged();
    });
    // Either way the conversation is read again, so a reply that came
    // meanwhile shows.
    connect(outbox_, &ChatOutbox::answered, this, [this](qint64 peer) {
        if (peer == userId_) refresh();
    });
    apply();

    load();
    connectReverb();
    poll_ = QuorvinApp::current().get<Timers>().create(this);
    connect(poll_, &AppTimer::timeout, this, [this] { refresh(); });
    poll_->start(pollMs, true);
}

ChatScreen::~ChatScreen() {
    stopWatching();
    poll_->stop();
    if (eventSub_) disconnect(eventSub_);
    reverb_->dispose();
}

void ChatScreen::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // A screen on its way out hears nothing more for the user: what fails
    // from now on is told in the window.
    if (NavigatorView::isLeaving(this)) stopWatching();
}

void ChatScreen::stopWatching() {
    if (!watching_) return;
    watching_ = false;
    if (outbox_) outbox_->unwatch(userId_);
}

void ChatScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), currentTheme().scaffoldBackground);
}

void ChatScreen::load() { read(true); }

void ChatScreen::refresh() { read(false); }

void ChatScreen::read(bool first) {
    const quint64 number = ++state_.reads;
    service_.thread(userId_, this, [this, first, number](Result<QList<ChatMessage>> r) {
        // The first load ends the loading state whatever it brings; any read
        // applies only when it is newer than the list shown.
        if (first) state_.loading = false;
        if (r.ok()) applyServer(r.value(), number);
        else if (first) apply();
    });
}

void ChatScreen::connectReverb() {
    const std::optional<Json> user = TokenStore::cachedUser();
    if (!user || !user->contains("id") || (*user)["id"].is_null()) return;  // polling alone
    reverb_->connect();
    reverb_->subscribePrivate(QStringLiteral("chat.") + textOf((*user)["id"]));
    eventSub_ = connect(reverb_->events(), &ReverbEventStream::received, this, [this](const ReverbEvent& e) {
        if (fromPeer(e, userId_)) refresh();
    });
}

const std::vector<ChatOutbox::Message>& ChatScreen::outbox() const {
    static const std::vector<ChatOutbox::Message> none;
    return outbox_ ? outbox_->messages(userId_) : none;
}

void ChatScreen::outboxChanged() {
    reconciler_.outboxChanged(outbox(), state_.reads);
    apply();
}

void ChatScreen::applyServer(QList<ChatMessage> messages, quint64 readNumber) {
    if (readNumber <= state_.shownRead) {
        apply();  // an older answer than the one shown: dropped
        return;
    }
    state_.shownRead = readNumber;
    state_.server = std::move(messages);
    // Texts written here that this list shows now leave the outbox; their
    // bubbles stay and stand for the server's message from now on.
    const std::vector<quint64> settled = reconciler_.reconcile(state_.server, readNumber, outbox());
    if (outbox_)
        for (quint64 local : settled) outbox_->settle(userId_, local);
    apply();
}

void ChatScreen::send() {
    const QString text = input_->text().trimmed();
    if (text.isEmpty()) return;
    input_->clear();
    if (outbox_) outbox_->send(userId_, name_, text, state_.server.isEmpty(), lastId(state_.server));
}

BubbleKey ChatScreen::keyOf(qsizetype index) const {
    const ChatMessage& m = state_.server[index];
    BubbleKey k;
    if (m.id()) {
        if (const std::optional<quint64> local = reconciler_.adopted(*m.id())) {
            k.kind = BubbleKey::local;
            k.value = qint64(*local);
        } else {
            k.value = *m.id();
        }
    } else {
        k.kind = BubbleKey::place;
        k.value = index;
        k.content = qHash(m.body()) ^ size_t(m.mine());
    }
    return k;
}

void ChatScreen::apply(bool keepPlace) {
    progress_->setVisible(state_.loading);
    list_->setVisible(!state_.loading);

    // What should be shown, by key: of a long conversation the newest, and
    // as many older ones as the user scrolled back to.
    const QList<ChatMessage>& server = state_.server;
    if (older_ < 0 && state_.shownRead > 0) older_ = std::max<qsizetype>(0, server.size() - bubblesAtOnce);
    const qsizetype first = firstShown();
    // Into the buffer of the keys before (as long as the list): a long
    // conversation is applied often on the way to its first message.
    std::deque<BubbleKey> keys = std::move(spareKeys_);
    keys.clear();
    const std::vector<ChatOutbox::Message>& waiting = outbox();
    for (qsizetype i = first; i < server.size(); ++i) keys.push_back(keyOf(i));
    for (const ChatOutbox::Message& o : waiting) {
        BubbleKey k;
        k.kind = BubbleKey::local;
        k.value = qint64(o.local);
        k.delivery = o.delivery;
        keys.push_back(k);
    }

    diff_.compute(keys_, keys);
    const std::vector<qsizetype>& kept = diff_.kept();
    const size_t newN = keys.size(), head = diff_.head(), tail = diff_.tail();
    bool changed = false;
    {
        ui::ConversationList::Batch batch(list_);
        for (const auto& [from, n] : diff_.removals()) {
            list_->remove(int(from), int(n));
            shown_.remove(from, n);
            changed = true;
        }
        // What is left is the kept bubbles in order: the new ones go between.
        for (size_t i = head; i < newN - tail; ++i) {
            if (kept[i] >= 0) continue;
            ChatMessage m;
            quint64 local = 0;
            if (qsizetype(i) < server.size() - first) {
                m = server[first + qsizetype(i)];
                if (keys[i].kind == BubbleKey::local) local = quint64(keys[i].value);
            } else {
                const ChatOutbox::Message& o = waiting[i - size_t(server.size() - first)];
                m = ChatMessage(true, o.text);
                local = o.local;
            }
            list_->insert(int(i), makeBubble(m, keys[i].delivery, local));
            shown_.insert(qsizetype(i), m);
            changed = true;
        }
    }
    // A kept bubble whose delivery changed gets its new note and name.
    bool notes = false;
    for (size_t i = 0; i < newN; ++i) {
        if (kept[i] < 0) {
            notes = notes || keys[i].delivery != Delivery::sent;
            continue;
        }
        if (keys_[size_t(kept[i])].delivery != keys[i].delivery) {
            setFooter(list_->itemAt(int(i)), keys[i].delivery, quint64(keys[i].value));
            notes = true;
        }
    }
    spareKeys_ = std::move(keys_);
    keys_ = std::move(keys);
    if ((changed || notes) && !keepPlace) toEnd();
}

void ChatScreen::showOlderAtTop() {
    QScrollBar* bar = list_->verticalScrollBar();
    if (older_ <= 0 || bar->value() > list_->viewport()->height() / 2) return;
    makeOlder(std::max<qsizetype>(0, older_ - bubblesAtOnce), false);
}

void ChatScreen::makeOlder(qsizetype target, bool toStart) {
    if (older_ <= target) return;
    if (olderTarget_ >= 0) {
        // Already on the way: Ctrl+Home goes on to the first message.
        if (toStart) {
            olderTarget_ = 0;
            toStart_ = true;
        }
        return;
    }
    olderTarget_ = target;
    toStart_ = toStart;
    stepOlder();
}

void ChatScreen::stepOlder() {
    QScrollBar* bar = list_->verticalScrollBar();
    // On the way to the first message the user went elsewhere: the rest
    // waits for the next time.
    if (olderTarget_ < 0 || older_ <= olderTarget_ || (toStart_ && bar->value() != 0)) {
        olderTarget_ = -1;
        toStart_ = false;
        return;
    }
    QElapsedTimer took;
    took.start();
    // What is in view stays in view: its distance from the end is kept.
    const int fromEnd = bar->maximum() - bar->value();
    prependOlder(std::max<qsizetype>(olderTarget_, older_ - olderStep_));
    bar->setValue(toStart_ ? 0 : bar->maximum() - fromEnd);
    const qint64 ns = std::max<qint64>(1, took.nsecsElapsed());
    // As many as fit in the time of a step (the next one is like this one).
    olderStep_ = int(std::clamp<qint64>(qint64(olderStep_) * kStepBudgetNs / ns, 1, bubblesAtOnce));
    // A timer rather than a posted call: the loop's own timers and input
    // come between two steps.
    if (older_ > olderTarget_) {
        startStepper_->start();
    } else {
        olderTarget_ = -1;
        toStart_ = false;
    }
}

void ChatScreen::prependOlder(qsizetype to) {
    // Nothing else changed since the last apply: the older messages go
    // above what is shown, and the work is what they add.
    const qsizetype from = firstShown();
    older_ = to;
    ui::ConversationList::Batch batch(list_);
    for (qsizetype i = from - 1; i >= to; --i) {
        const BubbleKey k = keyOf(i);
        const ChatMessage& m = state_.server[i];
        keys_.push_front(k);
        shown_.prepend(m);
        list_->insert(0, makeBubble(m, k.delivery, k.kind == BubbleKey::local ? quint64(k.value) : 0));
    }
}

QWidget* ChatScreen::makeBubble(const ChatMessage& m, Delivery delivery, quint64 local) {
    ++bubblesMade_;
    auto* bubble = new ui::ChatBubble(m.body(), m.mine(), bubbleLook());
    if (bubbleWidth_ > 0) bubble->setMaxBubbleWidth(bubbleWidth_);
    if (delivery != Delivery::sent) setFooter(bubble, delivery, local);
    else nameBubble(bubble, delivery);
    return bubble;
}

// Who wrote it, and whether it is still on its way or was not sent, before
// the text: a screen reader going through the list hears what the bubble's
// side, colour and note show.
void ChatScreen::nameBubble(ui::ChatBubble* bubble, Delivery delivery) const {
    QString who = bubble->isOwn() ? QStringLiteral("You") : name_;
    if (delivery == Delivery::sending) who += QStringLiteral(", sending");
    if (delivery == Delivery::failed) who += QStringLiteral(", not sent");
    bubble->setSpeaker(who);
}

// Under a text on its way: "Sending…"; under one that could not be sent:
// "Not sent" and "Send again".
void ChatScreen::setFooter(QWidget* item, Delivery delivery, quint64 local) {
    auto* bubble = qobject_cast<ui::ChatBubble*>(item);
    if (!bubble) return;
    nameBubble(bubble, delivery);
    if (delivery == Delivery::sent) {
        bubble->setFooter(nullptr);
        return;
    }
    auto* note = new QWidget;
    auto* row = new QHBoxLayout(note);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const bool failed = delivery == Delivery::failed;
    auto* icon = new ui::Icon(failed ? QStringLiteral("error_outline_rounded") : QStringLiteral("schedule_rounded"), 16,
                              failed ? ui::ThemeColor(dash::red) : dash::mutedColor(), note);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    row->addWidget(dashLabel(failed ? QStringLiteral("Not sent") : QStringLiteral("Sending\u2026"),
                             dash::text(dash::type::secondary, 600, dash::mutedColor()), ui::Label::Overflow::Clip, note));
    if (failed) {
        // The mark is a message that appears: spoken once, as a failed sign-in's banner is.
        ui::setAccessibleRole(note, QAccessible::Notification);
        note->setAccessibleName(QStringLiteral("Not sent"));
        DashCardButton::Look look;
        look.fontSize = 12;
        look.iconSize = 14;
        look.padding = QMargins(10, 5, 10, 5);
        auto* again =
            new DashCardButton(QStringLiteral("refresh_rounded"), QStringLiteral("Send again"), false, look, note);
        again->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Each one says which message it sends.
        again->setAccessibleName(QStringLiteral("Send again"));
        again->setAccessibleDescription(ui::spokenText(bubble->label()->text()));
        again->setOnTap([this, local] {
            if (outbox_) outbox_->sendAgain(userId_, local);
        });
        row->addWidget(again);
    }
    bubble->setFooter(note);
    if (failed) ui::announce(note);
}

void ChatScreen::toEnd() { list_->scrollToEnd(shell::animationsEnabled() ? kGlideMs : 0); }

void ChatScreen::sizeBubbles() {
    if (bubbleWidth_ <= 0) return;
    for (int i = 0; i < list_->count(); ++i)
        if (auto* b = qobject_cast<ui::ChatBubble*>(list_->itemAt(i))) b->setMaxBubbleWidth(bubbleWidth_);
}
