/*
 * Runs a chat page on which the composer, the suggestion pills and the tool rows all end in
 * send(). That method records the prompt, raises the sending flag and starts a request; finish()
 * records the reply or an error line and lowers the flag again. Both change State first and then
 * call apply(), which brings the conversation list into line with it. The message list only grows,
 * so a count of the bubbles already built is enough to find the new ones. The width of the page
 * decides on its own path, through setWidth(), whether the tools rail is shown.
 */
#include "features/ai_studio/presentation/pages/ai_studio_page.h"

#include "core/responsive/copilot_panel.h"
#include "core/responsive/responsive_helper.h"
#include "core/responsive/shell_parts.h"
#include "core/services/ai_service.h"
#include "core/session/session_cubit.h"
#include "core/ui/accessible.h"
#include "core/ui/conversation_list.h"
#include "core/ui/icons.h"
#include "core/ui/painters.h"
#include "features/dashboard/presentation/widgets/dash_tools.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

using ui::Label;
using ui::ThemeColor;

// Stands as the first entry in the message list of a new State, so the first apply() turns it into
// a bubble like any other line.
const QString AiStudioPage::greeting =
    QStringLiteral("Hi! I'm QuorvinAI, your teaching assistant. What would you like to create today?");

namespace {

// The label serves twice: as the text of the row and, through toolPrompt(), as part of the prompt.
// Renaming a tool therefore also changes what is asked.
struct Tool {
    const char* label;
    const char* icon;
    QColor color;
};

const Tool kTools[] = {
    {"Lesson Plan", "menu_book", dash::accent},        {"Quiz Builder", "quiz", dash::teal},
    {"Worksheet", "description", dash::blue},          {"Explain Topic", "lightbulb_outline", dash::amber},
    {"Rubric", "grading", dash::violet},               {"Translate", "translate", dash::red},
};

const QString kSpark = QStringLiteral("auto_awesome_rounded");

// The assistant's avatar.
QWidget* avatar(QWidget* parent) { return new DashGradientTile(kSpark, 30, 9, 16, parent); }

// The box of the typing line, as the assistant's bubbles.
class BubbleBox final : public QWidget {
public:
    explicit BubbleBox(QWidget* parent) : QWidget(parent) { dash::followTheme(this); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The colour is looked up from the current theme at paint time and not stored, so a
        // repaint after a theme change picks up the new one.
        ui::paintRoundedRect(p, QRectF(rect()), 16, dash::highest(currentTheme()));
    }
};

// One line of the conversation, right for the user, left after the avatar
// for the assistant; never wider than the row leaves it.
QWidget* bubble(const AiStudioPage::Msg& m) {
    ui::ChatBubble::Look look;
    look.text = dash::text(dash::type::label, 400);
    // Only the assistant's lines are given an avatar; the user's get nullptr in its place.
    auto* b = new ui::ChatBubble(m.text, m.isUser, look, m.isUser ? nullptr : avatar(nullptr));
    b->setSpeaker(m.isUser ? QStringLiteral("You") : QStringLiteral("QuorvinAI"));
    return b;
}

// Three pale dots that stand still.
class Dots final : public QWidget {
public:
    explicit Dots(QWidget* parent) : QWidget(parent) {
        setFixedSize(38, 18);
        // The dots are merely painted, so a role and a name put the typing state into words for
        // assistive technology.
        ui::setAccessibleRole(this, QAccessible::StaticText);
        setAccessibleName(QStringLiteral("QuorvinAI is typing"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(dash::withAlpha(dash::accent, 0.35));
        // The centres lie at x = 5, 19 and 33 with a radius of 4, so the dots span 1 to 37 and fit
        // the fixed width of 38.
        for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(5 + i * 14, height() / 2.0), 4, 4);
    }
};

// Returns the row without a parent, so the caller has to place it. The stretch at the end takes
// the spare width and keeps the box next to the avatar at the size of its dots.
QWidget* typingBubble() {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    auto* box = new BubbleBox(row);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(14, 12, 14, 12);
    inner->addWidget(new Dots(box));
    h->addWidget(avatar(row), 0, Qt::AlignTop);
    h->addWidget(box);
    h->addStretch(1);
    return row;
}

// An outlined primary-blue pill.
class Suggestion final : public ui::Tappable {
public:
    Suggestion(const QString& text, Action onTap, QWidget* parent) : Tappable(parent) {
        setCornerRadius(20);
        // Keeps the pill at the size of its label, whatever room the layout has to give.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 8, 14, 8);
        row->addWidget(dashLabel(text, dash::text(dash::type::note, 600, dash::accentTextColor()), Label::Overflow::Clip, this));
        setAccessibleName(text);
        setOnTap(std::move(onTap));
    }

protected:
    void paintContent(QPainter& p) override {
        p.setRenderHint(QPainter::Antialiasing);
        // An outline straddles its path, so half a pixel of inset keeps a line of width 1 inside
        // the widget: on a pill 100 wide the path runs from 0.5 to 99.5.
        ui::paintRoundedRect(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, Qt::NoBrush,
                             dash::withAlpha(dash::accent, 0.6), 1);
    }
};

// One tool of the rail: its tinted icon square and its label.
class ToolRow final : public ui::Tappable {
public:
    // Reads the tool while constructing and keeps no reference to it. The label has the stretch
    // and may be elided; the icon tile keeps its size.
    ToolRow(const Tool& t, Action onTap, QWidget* parent) : Tappable(parent) {
        setCornerRadius(12);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 7, 8, 7);
        row->setSpacing(12);
        row->addWidget(new DashIconTile(QString::fromLatin1(t.icon), 36, 10, 20, t.color, 0.12, this));
        row->addWidget(dashLabel(QString::fromUtf8(t.label), dash::text(dash::type::label, 600), Label::Overflow::Ellipsis, this), 1);
        setAccessibleName(QString::fromUtf8(t.label));
        setOnTap(std::move(onTap));
    }
};

// The fixed credits line at the foot of the rail.
class CreditsBox final : public QWidget {
public:
    explicit CreditsBox(QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(8);
        row->addWidget(new ui::Icon(QStringLiteral("bolt_rounded"), 18, dash::accentTextColor(), this));
        // The figure is part of a literal, so sending a prompt does not change it.
        row->addWidget(dashLabel(QStringLiteral("1,250 AI credits left"), dash::text(dash::type::note, 700, dash::accentTextColor()),
                                 Label::Overflow::Ellipsis, this),
                       1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintRoundedRect(p, QRectF(rect()), 12, dash::withAlpha(dash::accent, 0.08));
    }
};

// The square send button.
class SendButton final : public ui::Tappable {
public:
    SendButton(Action onTap, QWidget* parent) : Tappable(parent) {
        setFixedSize(44, 44);
        setCornerRadius(12);
        // White feedback, as the button's ground is already filled with the accent colour.
        setFeedbackColor(Qt::white);
        // The button shows an icon without text, so the name and the tooltip are what tells the
        // user its purpose.
        setAccessibleName(QStringLiteral("Send"));
        setToolTip(QStringLiteral("Send"));
        setOnTap(std::move(onTap));
    }

protected:
    void paintContent(QPainter& p) override {
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintRoundedRect(p, QRectF(rect()), 12, dash::accent);
        ui::paintIcon(p, QRectF(rect()), QStringLiteral("send_rounded"), 20, Qt::white);
    }
};

}  // namespace

// What the page knows, apart from how it is shown. The message list starts with the greeting and
// is never emptied; the sending flag both blocks a second request and shows the typing line.
struct AiStudioPage::State {
    std::vector<Msg> messages{{AiStudioPage::greeting, false}};
    bool sending = false;
    bool wide = false;
};

// Plain pointers into the widget tree; this struct deletes none of them. The constructor fills
// them, and the other methods use them without checking for null.
struct AiStudioPage::Widgets {
    QHBoxLayout* row = nullptr;
    QWidget* rail = nullptr;
    ui::ConversationList* list = nullptr;  // the lines, then the typing line and the suggestions
    // The number of messages that already have a bubble, and so also the index of the next one to
    // build. Starting at 0 makes the greeting get its bubble too.
    int shownMessages = 0;
    QWidget* typing = nullptr;
    QLineEdit* input = nullptr;
};

// The list is built at the first call and shared afterwards. Its texts are both the captions of
// the pills and the prompts they send.
const QStringList& AiStudioPage::suggestions() {
    static const QStringList texts{QStringLiteral("Create a quiz from this"), QStringLiteral("Add differentiation"),
                                   QStringLiteral("Translate to Twi"), QStringLiteral("Map to GES standards")};
    return texts;
}

// The name goes in unchanged: "Quiz Builder" gives "Generate a Quiz Builder for JHS 2 Science on
// Photosynthesis."
QString AiStudioPage::toolPrompt(const QString& name) {
    return QStringLiteral("Generate a ") + name + QStringLiteral(" for JHS 2 Science on Photosynthesis.");
}

// Builds the rail and the chat card first, since setWidth() and apply() at the end rely on the
// row, the rail, the list and the typing line being there.
AiStudioPage::AiStudioPage(QWidget* parent)
    : QWidget(parent), s_(std::make_unique<State>()), w_(std::make_unique<Widgets>()) {
    w_->row = new QHBoxLayout(this);
    w_->row->setSpacing(20);

    // The tools rail.
    auto* railCol = new QWidget;
    auto* rv = new QVBoxLayout(railCol);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new DashGradientTile(kSpark, 34, 10, 18, railCol));
    head->addWidget(dashLabel(QStringLiteral("AI Studio"), dash::text(dash::type::cardTitle, 800), Label::Overflow::Ellipsis, railCol), 1);
    rv->addLayout(head);
    rv->addSpacing(16);
    rv->addWidget(dashLabel(QStringLiteral("TOOLS"), dash::text(dash::type::caption, 800, dash::mutedColor()), Label::Overflow::Clip, railCol));
    rv->addSpacing(4);
    for (const Tool& t : kTools) {
        const QString name = QString::fromUtf8(t.label);
        // The name is captured by value, because the tap comes long after the loop variable is
        // gone.
        rv->addWidget(new ToolRow(t, [this, name] { send(toolPrompt(name)); }, railCol));
    }
    rv->addStretch(1);
    rv->addWidget(new CreditsBox(railCol));
    w_->rail = new DashCard(railCol, QMargins(18, 20, 18, 18));
    w_->rail->setFixedWidth(280);
    w_->row->addWidget(w_->rail);

    // The chat card: the conversation, a divider, the input row.
    auto* chat = new QWidget;
    auto* cv = new QVBoxLayout(chat);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->setSpacing(0);
    w_->list = new ui::ConversationList(chat);
    w_->list->setPadding(QMargins(20, 20, 20, 20));
    w_->list->setSpacing(14);
    w_->typing = typingBubble();
    w_->typing->hide();
    // The typing line goes in before the suggestions, and apply() inserts bubbles before the
    // typing line. That keeps the order messages, typing line, suggestions however long the chat
    // grows.
    w_->list->append(w_->typing);
    auto* chips = new QWidget;
    auto* flow = new DashFlowLayout(8, 8, chips);
    for (const QString& text : suggestions()) flow->addWidget(new Suggestion(text, [this, text] { send(text); }, chips));
    w_->list->append(chips);
    cv->addWidget(w_->list, 1);
    cv->addWidget(new DashDivider(0.6, chat));

    auto* inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(16, 12, 12, 12);
    inputRow->setSpacing(10);
    // Attach and microphone are drawn, and do nothing.
    auto* attach = new ui::Icon(QStringLiteral("attach_file_rounded"), 22, dash::mutedColor(), chat);
    // Mouse events pass through the icon to the widget beneath it.
    attach->setAttribute(Qt::WA_TransparentForMouseEvents);
    inputRow->addWidget(attach);
    w_->input = ui::composerField(QStringLiteral("Ask QuorvinAI anything..."), dash::text(dash::type::label), chat);
    // Called without an argument, send() gets a null string, which tells it to read the field.
    connect(w_->input, &QLineEdit::returnPressed, this, [this] { send(); });
    inputRow->addWidget(w_->input, 1);
    auto* mic = new ui::Icon(QStringLiteral("mic_rounded"), 22, dash::mutedColor(), chat);
    mic->setAttribute(Qt::WA_TransparentForMouseEvents);
    inputRow->addWidget(mic);
    inputRow->addWidget(new SendButton([this] { send(); }, chat));
    cv->addLayout(inputRow);
    w_->row->addWidget(new DashCard(chat, QMargins(0, 0, 0, 0)), 1);

    // Called once directly, so that the margins and the rail are right before the watcher reports
    // a change.
    setWidth(width());
    new WidthWatcher(this, WidthOf::self, [this](int w) { setWidth(w); });
    // Shows the greeting, the one message there is at this point.
    apply();
}

// Defined here because the unique pointers need the complete State and Widgets types to delete
// them.
AiStudioPage::~AiStudioPage() = default;

const std::vector<AiStudioPage::Msg>& AiStudioPage::messages() const { return s_->messages; }
bool AiStudioPage::isWide() const { return s_->wide; }
QLineEdit* AiStudioPage::input() const { return w_->input; }

void AiStudioPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintDashPageBackground(p, rect());
}

// Takes the page's own width, not the window's. At 999 the rail is hidden and at 1000 it is shown;
// while it is hidden the chat card, which has the stretch, takes its room.
void AiStudioPage::setWidth(int width) {
    w_->row->setContentsMargins(DashScaffold::paddingFor(width));
    s_->wide = width >= wideFrom;
    w_->rail->setVisible(s_->wide);
}

// A null text stands for the field's content, while an empty but non-null text is taken as it is
// and then dropped, like one made of spaces.
void AiStudioPage::send(const QString& text) {
    const QString prompt = (text.isNull() ? w_->input->text() : text).trimmed();
    // Returning before the field is cleared leaves the typed text in place while an answer is
    // still awaited.
    if (prompt.isEmpty() || s_->sending) return;
    w_->input->clear();
    s_->messages.push_back({prompt, true});
    // Raised before apply(), so the same pass adds the user's bubble and shows the typing line.
    s_->sending = true;
    apply();
    scrollToEnd();
    // The role is read at each send, so a change of session counts from the next prompt on.
    const QString copilot = copilotForRole(SessionCubit::instance().state().role());
    // Only this prompt goes out, never the conversation, and without a token limit.
    AiService().copilot(copilot, prompt, std::nullopt, this, [this](Result<AiResult> r) {
        // All three outcomes must reach finish(), as nothing else lowers the sending flag; a
        // branch without it would block further prompts.
        if (r.ok()) finish(r.value().text);
        else if (const ApiException* e = r.apiError()) finish(QStringLiteral("\u26A0\uFE0F ") + e->message);
        else finish(QStringLiteral("\u26A0\uFE0F The assistant's answer could not be read."));
    });
}

// Takes answers and error lines alike; both become ordinary assistant messages. The flag falls
// before apply(), so the reply appears as the typing line goes.
void AiStudioPage::finish(const QString& line) {
    s_->sending = false;
    s_->messages.push_back({line, false});
    apply();
    scrollToEnd();
}

// May be called at any time, since it builds just what is missing. After the greeting the counter
// is 1; a prompt makes the size 2, so the loop runs once, for index 1. The typing line's position
// is looked up for each insertion because the one before has moved it down.
void AiStudioPage::apply() {
    // Lines are only ever appended: one new bubble before the typing line.
    for (; w_->shownMessages < int(s_->messages.size()); ++w_->shownMessages)
        w_->list->insert(w_->list->indexOf(w_->typing), bubble(s_->messages[size_t(w_->shownMessages)]));
    w_->typing->setVisible(s_->sending);
}

// Must follow apply(), so that the new bubble is already in the list. With animations switched off
// it passes a duration of 0 instead of 250.
void AiStudioPage::scrollToEnd() {
    // After the new line, glide to the end.
    w_->list->scrollToEnd(shell::animationsEnabled() ? 250 : 0, QEasingCurve::OutCubic);
}
