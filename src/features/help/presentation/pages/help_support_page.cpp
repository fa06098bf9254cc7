/*
 * Builds the help page in its constructor: a search bar, a grid of channel cards and a card of
 * questions, the last two from tables local to the constructor. Channel cards are plain display,
 * while a FaqTile keeps an open flag that a tap on its header flips through setOpen. The tiles
 * know nothing of one another, so several answers can be open at the same time.
 */
#include "features/help/presentation/pages/help_support_page.h"

#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/tappable.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using ui::Label;
using ui::ThemeColor;

// Shown as the subtitle of the "Email Support" card.
const QString HelpSupportPage::supportEmail = QStringLiteral("support@quorvin.com");

namespace {

// A support channel: the tinted icon tile beside the title over the subtitle.
QWidget* channelCard(const QString& title, const QString& subtitle, const QString& icon, const QColor& color) {
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(new DashIconTile(icon, 48, 14, 24, color, 0.12), 0, Qt::AlignVCenter);
    // Both lines are cut with an ellipsis and not wrapped, so a long subtitle does not make the
    // card taller.
    row->addWidget(dashColumn({dashLabel(title, dash::text(dash::type::lead, 800), Label::Overflow::Ellipsis),
                               dashLabel(subtitle, dash::text(dash::type::meta, 400, dash::mutedColor()), Label::Overflow::Ellipsis)},
                              3),
                   1, Qt::AlignVCenter);
    return new DashCard(body, QMargins(18, 16, 18, 16));
}

// A question: its header opens and closes the answer in place.
class FaqTile : public QWidget {
public:
    FaqTile(const QString& question, const QString& answer, bool showDivider) {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        // The divider belongs to the tile below it. Without one, divider_ stays null, which is
        // what hasDivider() reports.
        if (showDivider) {
            divider_ = new DashDivider;
            // The name lets the divider be found with findChild.
            divider_->setObjectName(QStringLiteral("faqDivider"));
            col->addWidget(divider_);
        }
        header_ = new ui::Tappable(this, QAccessible::Button);
        header_->setAccessibleName(question);
        header_->setCornerRadius(10);
        auto* row = new QHBoxLayout(header_);
        row->setContentsMargins(4, 14, 4, 14);
        row->setSpacing(12);
        row->addWidget(dashLabel(question, dash::text(dash::type::emphasis, 700)), 1, Qt::AlignVCenter);
        // A function and not a fixed colour, because it depends on both open_ and the theme. open_
        // is already false here, as member initialisers run before the constructor's body. The
        // captured `this` stays valid for the arrow, which becomes a child of this tile's header.
        arrow_ = new ui::Icon(QStringLiteral("expand_more_rounded"), 24, ThemeColor::from([this](const ThemeData& t) {
                                  return open_ ? dash::accent : dash::muted(t);
                              }));
        row->addWidget(arrow_, 0, Qt::AlignVCenter);
        col->addWidget(header_);
        answer_ = dashLabel(answer, dash::text(dash::type::body, 400, dash::mutedColor()));
        answer_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        answerBox_ = dashColumn({answer_, dashGap(14)});
        // The left 4 lines the answer up with the question. The right 40 is the header's margin of
        // 4, the arrow's 24 and the spacing of 12, so the answer ends where the question does.
        answerBox_->layout()->setContentsMargins(4, 0, 40, 0);
        // A hidden widget takes no room in a layout. The gap of 14 is inside the box and goes with
        // it, so a closed tile is just its header and divider.
        answerBox_->hide();
        col->addWidget(answerBox_);
        header_->setOnTap([this] { setOpen(!open_); });
        // Gives the header a definite closed state before the first tap; setOpen keeps it up to
        // date afterwards.
        header_->setChecked(false);
    }
    void setOpen(bool open) {
        // Stored before the arrow is touched, as the arrow's colour function reads it.
        open_ = open;
        answerBox_->setVisible(open);
        header_->setChecked(open);
        arrow_->setIcon(open ? QStringLiteral("expand_less_rounded") : QStringLiteral("expand_more_rounded"));
        // The colour changes along with open_, so a repaint is asked for as well.
        arrow_->update();
    }
    bool hasDivider() const { return divider_ != nullptr; }

private:
    QWidget* divider_ = nullptr;
    ui::Tappable* header_;
    ui::Icon* arrow_;
    Label* answer_;
    QWidget* answerBox_;
    bool open_ = false;
};

}  // namespace

HelpSupportPage::HelpSupportPage(QWidget* parent) : QWidget(parent) {
    // The subtitle is a QString, unlike the other texts, because one of them is supportEmail.
    struct Channel {
        const char* title;
        QString subtitle;
        const char* icon;
        QColor color;
    };
    const Channel channels[] = {
        {"Live Chat", QStringLiteral("Chat with our support team"), "chat_bubble_rounded", dash::accent},
        {"Email Support", supportEmail, "mail_outline_rounded", dash::blue},
        {"Documentation", QStringLiteral("Guides and tutorials"), "menu_book_rounded", dash::teal},
        {"Community", QStringLiteral("Ask the Quorvin community"), "groups_rounded", dash::violet},
    };
    QList<QWidget*> cards;
    for (const Channel& c : channels)
        cards << channelCard(QString::fromLatin1(c.title), c.subtitle, QString::fromLatin1(c.icon), c.color);
    grid_ = new DashAutoGrid(cards, 280, 2.2, 16);

    const std::pair<QString, QString> questions[] = {
        {QStringLiteral("How do I generate a lesson plan with AI?"),
         QStringLiteral("Open AI Studio or Lesson Planner, choose your subject and grade, then tap \"AI Lesson\". You "
                        "can refine the result and publish it to a class.")},
        {QStringLiteral("How do I sell resources on the marketplace?"),
         QStringLiteral("Go to Marketplace \u2192 become a seller, upload your resource, set a price, and publish. "
                        "Earnings appear in your Wallet.")},
        {QStringLiteral("How do I withdraw my earnings?"),
         QStringLiteral("Open Wallet, add a payout method, then tap Withdraw. Payouts are processed to your default "
                        "method on the scheduled date.")},
        {QStringLiteral("Can I switch curricula or countries?"),
         QStringLiteral("Yes \u2014 visit Curriculum Hub to browse and map standards across countries and curricula, "
                        "with AI translation available.")},
        {QStringLiteral("How do I enable two-factor authentication?"),
         QStringLiteral("Go to Profile \u2192 Account & Security \u2192 Two-Factor Authentication and follow the "
                        "prompts to secure your account.")},
    };
    QList<QWidget*> tiles;
    bool first = true;
    for (const auto& [q, a] : questions) {
        // False for the first tile alone, so five questions get four dividers and none lies at the
        // card's top edge.
        tiles << new FaqTile(q, a, !first);
        first = false;
    }
    auto* faq = new DashCard(dashColumn(tiles), QMargins(18, 6, 18, 6));

    // Top to bottom as listed. The grid was made earlier and kept in grid_, so the page can still
    // reach it once the scaffold holds it.
    auto* frame = new DashScaffold({new DashSearchBar(QStringLiteral("Search help articles...")), dashGap(20), grid_,
                                    dashGap(26), new DashSectionHeader(QStringLiteral("Frequently Asked Questions")),
                                    dashGap(14), faq});
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(frame);
}
