/*
 * Builds the assistant's side panel and runs its conversation. A prompt from the field or a tapped
 * suggestion goes through send(), which adds the user's bubble and asks AiService; the answer or
 * an error text comes back through finish() as the assistant's bubble. Both paths meet in
 * append(), which reads busy_ to show the thinking line and to lock the send button, so busy_ has
 * to be set before it is called. The thinking line stays the last item of the list, and the intro
 * stands first until a prompt is sent.
 */
#include "core/responsive/copilot_panel.h"

#include "core/responsive/shell_parts.h"
#include "core/services/ai_service.h"
#include "core/session/session_cubit.h"
#include "core/theme/theme_controller.h"
#include "core/ui/conversation_list.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/painters.h"
#include "core/ui/tappable.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

// Sellers and buyers share one copilot, and a role without a case of its own falls to "teacher".
QString copilotForRole(UserRole role) {
    switch (role) {
    case UserRole::student: return QStringLiteral("student");
    case UserRole::parent: return QStringLiteral("parent");
    case UserRole::schoolAdmin: return QStringLiteral("school");
    case UserRole::curriculumAuthority: return QStringLiteral("curriculum");
    case UserRole::seller:
    case UserRole::buyer: return QStringLiteral("marketplace");
    default: return QStringLiteral("teacher");
    }
}

namespace shell {

namespace {

const ui::ThemeColor muted = ui::ThemeColor::secondaryText();

// Lets mouse events pass through to the parent, so a press on an icon or text lands on the
// tappable row that holds it.
void inert(QWidget* w) { w->setAttribute(Qt::WA_TransparentForMouseEvents); }

// A bubble: the user's on the right in the brand gradient, the assistant's
// on the left on a pale fill; the text exactly as it came; at most 280 wide.
ui::ChatBubble* panelBubble(const QString& text, bool fromUser) {
    ui::ChatBubble::Look look;
    look.text = ui::ThemeTextStyle(&TextTheme::bodyMedium);
    auto* bubble = new ui::ChatBubble(text, fromUser, look);
    bubble->setMaxBubbleWidth(280);
    bubble->setSpeaker(fromUser ? QStringLiteral("You") : QStringLiteral("AI Assistant"));
    bubble->label()->setObjectName(fromUser ? QStringLiteral("userBubble") : QStringLiteral("assistantBubble"));
    return bubble;
}

// A tappable suggestion. Its icon and label are inert, so the whole row answers as one button, and
// the row's accessible name is the suggestion itself.
class SuggestPrompt final : public ui::Tappable {
public:
    SuggestPrompt(const QString& text, const QString& icon, std::function<void()> onTap, QWidget* parent)
        : ui::Tappable(parent) {
        setCornerRadius(12);
        setAccessibleName(text);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        auto* i = new ui::Icon(icon, 20, ui::ThemeColor(palette::accent), this);
        inert(i);
        row->addWidget(i, 0, Qt::AlignTop);
        auto* l = new ui::Label(text, ui::ThemeTextStyle(&TextTheme::labelLarge).withWeight(500), this);
        inert(l);
        row->addWidget(l, 1);
        setOnTap(std::move(onTap));
    }

protected:
    void paintContent(QPainter& p) override {
        ui::paintRoundedRect(p, QRectF(rect()), 12, currentTheme().colors.surfaceContainerHighest);
    }
};

class GradientTile final : public QWidget {
public:
    explicit GradientTile(QWidget* parent) : QWidget(parent) { setFixedSize(32, 32); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        ui::paintRoundedRect(p, r, 9, ui::brandGradient(r, ui::topLeft, ui::bottomRight));
        ui::paintIcon(p, r, QStringLiteral("auto_awesome_rounded"), 18, Qt::white);
    }
};

class SendButton final : public ui::Tappable {
public:
    explicit SendButton(QWidget* parent) : ui::Tappable(parent) {
        setFixedSize(40, 40);
        setCornerRadius(10);
        setFeedbackColor(Qt::white);
        // Beside a page's own chat, screen readers tell the panel's apart.
        setAccessibleName(QStringLiteral("Send to AI Assistant"));
    }

protected:
    void paintContent(QPainter& p) override {
        QColor fill = palette::accent;
        // Faded while disabled, which append() makes it for as long as an answer is awaited.
        if (!isEnabled()) fill.setAlphaF(0.45f);
        ui::paintRoundedRect(p, QRectF(rect()), 10, fill);
        ui::paintIcon(p, QRectF(rect()), QStringLiteral("send_rounded"), 18, Qt::white);
    }
};

class InputBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel, so that the 1 pixel line, drawn centred on its path, falls inside
        // the widget and is not cut at the edges.
        ui::paintRoundedRect(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, Qt::NoBrush,
                             currentTheme().colors.outline, 1);
    }
};

class PanelHead final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The divider takes the lowest pixel row; the head's layout leaves a bottom margin of 1
        // for it.
        p.fillRect(QRectF(0, height() - 1, width(), 1), currentTheme().dividerColor);
    }
};

}  // namespace

const QStringList& AiPanel::suggestions() {
    // showIntro() pairs these with its icons by position, so a text added, removed or moved here
    // needs the same change there.
    static const QStringList texts{
        QStringLiteral("Generate a lesson plan for Photosynthesis"),
        QStringLiteral("Create a quiz on Algebra Basics"),
        QStringLiteral("Explain Newton's Second Law"),
        QStringLiteral("Generate a worksheet for Grade 8"),
    };
    return texts;
}

AiPanel::AiPanel(const AppUser& user, std::function<void()> onClose, double width, QWidget* parent)
    : QWidget(parent), onClose_(std::move(onClose)), width_(width) {
    setObjectName(QStringLiteral("aiPanel"));
    setAccessibleName(QStringLiteral("AI Assistant"));
    setFixedWidth(int(width));
    // Runs before the list and the intro exist: it stores the name and the copilot but builds
    // nothing. The showIntro() at the end of the constructor then uses that name.
    setUser(user);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* head = new PanelHead(this);
    head->setFixedHeight(68);
    auto* hl = new QHBoxLayout(head);
    hl->setContentsMargins(16, 0, 10, 1);
    hl->setSpacing(10);
    hl->addWidget(new GradientTile(head));
    hl->addWidget(new ui::Label(QStringLiteral("AI Assistant"),
                                ui::ThemeTextStyle(&TextTheme::titleSmall).withWeight(700)
                                    .withColor(ui::ThemeColor::onSurface()), head), 1);
    // onClose_ may be empty, in which case the button does nothing.
    auto* close = new HeaderIcon(QStringLiteral("close_rounded"), std::nullopt, QStringLiteral("Close"),
                                 [this] { if (onClose_) onClose_(); }, head);
    close->setToolTip(QStringLiteral("Close"));
    hl->addWidget(close);
    col->addWidget(head);

    list_ = new ui::ConversationList(this);
    // Beside a page's own conversation.
    list_->setAccessibleName(QStringLiteral("AI Assistant messages"));
    list_->setPadding(QMargins(16, 16, 16, 16));
    list_->setSpacing(10);
    transparent(list_);
    col->addWidget(list_, 1);

    auto* box = new InputBox(this);
    auto* bl = new QHBoxLayout(box);
    bl->setContentsMargins(14, 6, 6, 6);
    bl->setSpacing(8);
    input_ = ui::composerField(QStringLiteral("Ask QuorvinAI anything..."), ui::ThemeTextStyle(&TextTheme::bodyMedium), box);
    input_->setAccessibleName(QStringLiteral("Ask the AI Assistant"));
    // Enter and the send button both call send() without a text, so the field's text is taken.
    connect(input_, &QLineEdit::returnPressed, this, [this] { send(); });
    bl->addWidget(input_, 1);
    auto* sendButton = new SendButton(box);
    sendButton->setOnTap([this] { send(); });
    sendButton_ = sendButton;
    bl->addWidget(sendButton);
    auto* boxRow = new QVBoxLayout;
    boxRow->setContentsMargins(16, 12, 16, 16);
    boxRow->addWidget(box);
    col->addLayout(boxRow);

    auto* thinking = new QWidget;
    auto* tl = new QVBoxLayout(thinking);
    tl->setContentsMargins(0, 0, 0, 0);
    auto* line = new ui::Label(QStringLiteral("QuorvinAI is thinking\u2026"),
                               ui::ThemeTextStyle(&TextTheme::bodySmall).withColor(muted), thinking);
    line->setObjectName(QStringLiteral("thinking"));
    tl->addWidget(line);
    thinking->hide();
    thinking_ = thinking;
    // Has to be in the list before any bubble is added, because append() finds its place by this
    // item's index.
    list_->append(thinking_);
    showIntro();
}

void AiPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), currentTheme().colors.surface);
}

void AiPanel::setUser(const AppUser& user) {
    const QString first = user.firstName();
    // Set ahead of the early return, so a changed role steers the next prompt even when the first
    // name stays the same.
    copilot_ = copilotForRole(user.role());
    // While the constructor runs list_ is still null, so the first call goes on even for an empty
    // first name.
    if (first == firstName_ && list_) return;
    firstName_ = first;
    // The greeting is rebuilt just while it is on show; once a prompt has been sent, the new name
    // is stored and the conversation is left alone.
    if (intro_) showIntro();
}

void AiPanel::setPanelWidth(double width) {
    // Kept unrounded for panelWidth(), while the widget gets whole pixels: 360.7 is stored as it
    // is and shown as 360.
    width_ = width;
    setFixedWidth(int(width));
}

void AiPanel::send(const QString& text) {
    // Tests for null, not for empty: a call without a text reads the field, whereas an empty but
    // non-null text stays empty and is dropped by the next check.
    const QString prompt = (text.isNull() ? input_->text() : text).trimmed();
    // The busy check is needed here too, since Enter in the field and the suggestions do not pass
    // through the disabled send button. One request runs at a time.
    if (prompt.isEmpty() || busy_) return;
    input_->clear();
    if (intro_) {
        list_->remove(list_->indexOf(intro_));
        // Null marks the intro as gone, so setUser() does not bring it back in the middle of a
        // conversation.
        intro_ = nullptr;
    }
    // Before append(), which reads it to show the thinking line and disable the button.
    busy_ = true;
    append({prompt, true});
    // Only the prompt goes out, not the conversation; a closed panel hears nothing.
    AiService().copilot(copilot_, prompt, maxTokens, this, [this](Result<AiResult> r) {
        // Each outcome ends in finish(), failures as a bubble with a warning sign, so busy_ is
        // cleared and the user can send again.
        if (r.ok()) finish(r.value().text);
        else if (const ApiException* e = r.apiError()) finish(QStringLiteral("\u26A0\uFE0F ") + e->message);
        else finish(QStringLiteral("\u26A0\uFE0F The assistant's answer could not be read."));
    });
}

void AiPanel::finish(const QString& reply) {
    // Cleared first, so that the append() below hides the thinking line and enables the button
    // again.
    busy_ = false;
    append({reply, false});
}

// One more bubble before the thinking line; nothing else is made again.
void AiPanel::append(const Message& m) {
    messages_.push_back(m);
    // Inserting at the thinking line's index pushes that line down. With two bubbles it stands at
    // 2; the new bubble takes 2 and the line moves to 3.
    list_->insert(list_->indexOf(thinking_), panelBubble(m.text, m.fromUser));
    thinking_->setVisible(busy_);
    sendButton_->setEnabled(!busy_);
    toEnd();
}

// The greeting with the first name, and the four suggestions.
void AiPanel::showIntro() {
    auto* intro = new QWidget;
    auto* v = new QVBoxLayout(intro);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    auto* hi = new ui::Label(QStringLiteral("Hi ") + firstName_ + QStringLiteral("! \U0001F44B"),
                             ui::ThemeTextStyle(&TextTheme::titleMedium).withWeight(700), intro);
    hi->setObjectName(QStringLiteral("greeting"));
    v->addWidget(hi);
    v->addWidget(new ui::Label(QStringLiteral("How can I help you today?"),
                               ui::ThemeTextStyle(&TextTheme::bodyMedium).withColor(muted), intro));
    v->addSpacing(8);
    // One icon for each entry of suggestions(), in the same order; the loop below indexes this
    // array by the suggestion's position.
    static const char* icons[] = {"menu_book_rounded", "quiz_rounded", "lightbulb_outline_rounded",
                                  "description_outlined"};
    for (int i = 0; i < suggestions().size(); ++i) {
        const QString text = suggestions()[i];
        v->addWidget(new SuggestPrompt(text, QString::fromLatin1(icons[i]), [this, text] { send(text); }, intro));
    }
    // When setUser() rebuilds the greeting, the old intro leaves the list before the pointer to it
    // is overwritten.
    if (intro_) list_->remove(list_->indexOf(intro_));
    intro_ = intro;
    // At the front, so the thinking line keeps its place at the end.
    list_->insert(0, intro_);
}

void AiPanel::toEnd() {
    // Glide to the end of the new bubble.
    list_->scrollToEnd(shell::animationsEnabled() ? 220 : 0, QEasingCurve::OutQuad);
}

}  // namespace shell
