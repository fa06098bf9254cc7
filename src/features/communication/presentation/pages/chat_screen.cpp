#include "features/communication/presentation/pages/chat_screen.h"

#include "core/app/quorvin_app.h"
#include "core/responsive/responsive_helper.h"
#include "core/router/router.h"
#include "core/services/reverb_service.h"
#include "core/storage/token_store.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "features/billing/presentation/widgets/account_parts.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {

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

// One message: the text only, mine at the right on the brand gradient in
// white, the peer's at the left on the highest surface colour.
class Bubble final : public QWidget {
public:
    Bubble(const ChatMessage& m, QWidget* parent = nullptr) : QWidget(parent), mine_(m.mine()) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(14, 10, 14, 10);
        text_ = dashLabel(m.body(), dash::text(14, 400, mine_ ? ui::ThemeColor(Qt::white) : ui::ThemeColor::onSurface()),
                          ui::Label::Overflow::Wrap, this);
        box->addWidget(text_);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        dash::followTheme(this);
    }
    bool mine() const { return mine_; }
    ui::Label* text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        if (mine_) ui::paintRoundedRect(p, r, 18, ui::brandGradient(r));
        else ui::paintRoundedRect(p, r, 18, dash::withAlpha(dash::highest(currentTheme()), 0.6));
    }

private:
    bool mine_;
    ui::Label* text_;
};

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
    br->addWidget(dashLabel(name, dash::text(18, 800), ui::Label::Overflow::Ellipsis), 1);
    col->addWidget(bar);

    progress_ = account::progressBlock(0, 0);
    col->addWidget(progress_, 1);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    bubbles_ = new QVBoxLayout(list);
    bubbles_->setContentsMargins(16, 12, 16, 12);
    bubbles_->setSpacing(10);
    bubbles_->addStretch(1);
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(list);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    col->addWidget(scroll_, 1);

    auto* composer = new QWidget;
    auto* cr = new QHBoxLayout(composer);
    cr->setContentsMargins(12, 8, 12, 12);
    cr->setSpacing(8);
    input_ = new QLineEdit;
    input_->setFrame(false);
    input_->setPlaceholderText(QStringLiteral("Message\u2026"));
    input_->setAccessibleName(QStringLiteral("Message\u2026"));
    input_->setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(input_, &QLineEdit::returnPressed, this, [this] { send(); });
    cr->addWidget(new Filled(input_), 1);
    cr->addWidget(new RoundButton(QStringLiteral("send_rounded"), QStringLiteral("Send"), dash::accent, Qt::white,
                                  [this] { send(); }));
    col->addWidget(composer);

    scrollAnimation_ = new QVariantAnimation(this);
    scrollAnimation_->setDuration(200);
    scrollAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { scroll_->verticalScrollBar()->setValue(v.toInt()); });
    new WidthWatcher(this, WidthOf::window, [this](int width) {
        bubbleWidth_ = int(width * 0.72);
        sizeBubbles();
    });
    reverb_ = new ReverbService(this);
    apply();

    load();
    connectReverb();
    poll_ = QuorvinApp::current().get<Timers>().create(this);
    connect(poll_, &AppTimer::timeout, this, [this] { refresh(); });
    poll_->start(pollMs, true);
}

ChatScreen::~ChatScreen() {
    poll_->stop();
    if (eventSub_) disconnect(eventSub_);
    reverb_->dispose();
}

void ChatScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), currentTheme().scaffoldBackground);
}

void ChatScreen::load() {
    service_.thread(userId_, this, [this](Result<QList<ChatMessage>> r) {
        state_.loading = false;
        if (r.ok()) replaceList(r.value());
        else apply();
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

void ChatScreen::refresh() {
    service_.thread(userId_, this, [this](Result<QList<ChatMessage>> r) {
        // Only a change in the number of messages counts.
        if (r.ok() && r.value().size() != state_.messages.size()) replaceList(r.value());
    });
}

void ChatScreen::replaceList(QList<ChatMessage> messages) {
    state_.messages = std::move(messages);
    ++state_.version;
    apply();
    toEnd();
}

void ChatScreen::send() {
    const QString text = input_->text().trimmed();
    if (text.isEmpty()) return;
    input_->clear();
    QList<ChatMessage> next = state_.messages;
    next << ChatMessage(true, text);
    replaceList(std::move(next));
    service_.send(userId_, text, this, [](Result<Json>) {});
}

void ChatScreen::toEnd() {
    // After the list has been laid out with its new bubbles.
    QTimer::singleShot(0, this, [this] {
        if (!scroll_->isVisible()) return;
        scroll_->widget()->adjustSize();
        QScrollBar* bar = scroll_->verticalScrollBar();
        scrollAnimation_->stop();
        scrollAnimation_->setStartValue(bar->value());
        scrollAnimation_->setEndValue(bar->maximum());
        scrollAnimation_->start();
    });
}

void ChatScreen::apply() {
    progress_->setVisible(state_.loading);
    scroll_->setVisible(!state_.loading);
    if (shownVersion_ == state_.version) return;
    shownVersion_ = state_.version;
    while (bubbles_->count() > 1) {
        QLayoutItem* item = bubbles_->takeAt(0);
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const ChatMessage& m : state_.messages) {
        auto* bubble = new Bubble(m);
        bubbles_->insertWidget(bubbles_->count() - 1, bubble, 0, m.mine() ? Qt::AlignRight : Qt::AlignLeft);
        bubble->show();
    }
    sizeBubbles();
}

void ChatScreen::sizeBubbles() {
    if (bubbleWidth_ <= 0) return;
    for (int i = 0; i < bubbles_->count(); ++i)
        if (QWidget* w = bubbles_->itemAt(i)->widget()) w->setMaximumWidth(bubbleWidth_);
}
