/*
 * Draws the wallet page from fixed sample values. The helper functions and classes in the unnamed
 * namespace each build one card, and the WalletPage constructor creates every card once and keeps
 * pointers to them. setWide then arranges those same widgets for a wide or a narrow page, moving
 * them between layouts instead of making them again. It runs once from the constructor and
 * afterwards from a width watcher, and it returns early when the mode has not changed. Painting is
 * split: the page paints its background, and the balance card paints its own gradient, icon and
 * divider beneath its child labels.
 */
#include "features/wallet/presentation/pages/wallet_page.h"

#include "core/responsive/responsive_helper.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/palette.h"
#include "core/ui/shadow_caster.h"
#include "core/ui/tappable.h"
#include "core/ui/ui_helpers.h"
#include "features/dashboard/presentation/widgets/dash_blocks.h"
#include "features/dashboard/presentation/widgets/dash_layouts.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

using ui::Label;
using ui::ThemeColor;

namespace {

// A rounded button for the balance card in two looks: the primary one is filled white with
// accent-coloured ink, the other uses the hero pill fill with white ink and a translucent white
// border. The base class handles the tap; this class supplies the content and the background.
class PillButton : public ui::Tappable {
public:
    PillButton(const QString& label, const QString& icon, bool primary, Action onTap)
        : Tappable(nullptr, QAccessible::Button), primary_(primary) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(label);
        setFeedbackColor(primary ? dash::accent : QColor(Qt::white));
        const QColor ink = primary ? dash::accent : QColor(Qt::white);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 18, 10);
        row->setSpacing(8);
        row->addWidget(new ui::Icon(icon, 18, ink));
        row->addWidget(dashLabel(label, dash::text(dash::type::label, 700, ink), Label::Overflow::Clip));
        setOnTap(std::move(onTap));
    }

protected:
    void paintContent(QPainter& p) override {
        p.setRenderHint(QPainter::Antialiasing);
        // Set at every paint so that the ends stay half circles whatever height the font gives the
        // button; a height of 40 gives a radius of 20.
        setCornerRadius(height() / 2.0);
        // The half-pixel inset keeps a one-pixel border inside the widget. A 100 by 40 button is
        // drawn from 0.5 to 99.5 across and from 0.5 to 39.5 down; without the inset the outer
        // half of the line would be cut off.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (primary_) ui::paintPill(p, r, QColor(Qt::white));
        else ui::paintPill(p, r, palette::onHeroPill, QColor(255, 255, 255, 170), 1);
    }

private:
    bool primary_;
};

QWidget* miniBalance(const QString& label, const QString& value) {
    return dashColumn({dashLabel(label, dash::text(dash::type::meta, 500, palette::onHeroSoftText), Label::Overflow::Ellipsis),
                       dashLabel(value, dash::text(dash::type::sectionTitle, 800, Qt::white), Label::Overflow::Ellipsis)},
                      3);
}

// The gradient card at the top of the page. Qt paints a parent before its children, so everything
// drawn in paintEvent lies under the labels and buttons that the constructor lays out.
class BalanceCard : public QWidget {
public:
    BalanceCard() {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(28, 26, 28, 26);
        col->setSpacing(0);
        col->addWidget(dashLabel(QStringLiteral("Available Balance"), dash::text(dash::type::label, 600, palette::onHeroSoftText)));
        col->addSpacing(6);
        col->addWidget(dashLabel(QStringLiteral("$1,245.00"), dash::text(dash::type::balance, 800, Qt::white), Label::Overflow::ShrinkToFit));
        col->addSpacing(18);
        auto* buttons = new QWidget;
        auto* flow = new DashFlowLayout(12, 10, buttons);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->addWidget(new PillButton(QStringLiteral("Withdraw"), QStringLiteral("north_east_rounded"), true,
                                       [this] { withdraw(); }));
        flow->addWidget(new PillButton(QStringLiteral("Add Method"), QStringLiteral("add_rounded"), false,
                                       ui::Tappable::doNothing));
        // The buttons can wrap onto another line on a narrow card, so the container's height
        // depends on its width; the policy announces that to the column.
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        buttons->setSizePolicy(sp);
        col->addWidget(buttons);
        col->addSpacing(22);
        auto* minis = new QHBoxLayout;
        minis->setSpacing(20);
        minis->addWidget(miniBalance(QStringLiteral("Pending"), QStringLiteral("$320.00")));
        // The thin rule between the two figures, painted by the card.
        rule_ = new QWidget;
        // The widget draws nothing itself. It reserves a space of 1 by 36 in the row, and
        // paintEvent reads its position from there.
        rule_->setFixedSize(1, 36);
        minis->addWidget(rule_, 0, Qt::AlignVCenter);
        minis->addWidget(miniBalance(QStringLiteral("Lifetime Earnings"), QStringLiteral("$8,940.00")));
        minis->addStretch(1);
        col->addLayout(minis);
        // The closing 24 equals the corner radius used in paintEvent; change them together, or
        // shadow and card no longer have the same outline.
        ui::castShadow(this, std::vector<ui::BoxShadow>{{dash::withAlpha(dash::violet, 0.3), {0, 14}, 30, 0}}, 24);
    }

private:
    void withdraw() { showSnack(this, QStringLiteral("Withdrawal request started")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        ui::paintRoundedRect(p, r, 24, dashHeroGradient(r));
        p.save();
        // Keeps the large background icon inside the rounded corners. The restore below lifts the
        // clip again before the divider is drawn.
        p.setClipPath(ui::roundedPath(r, 24));
        // The icon takes 90 % of the card's height, at most 180. A card 150 high gives 135, one
        // 250 high would give 225 and is held at 180. The rectangle below starts 0.95 of that size
        // from the right edge, so at 180 the last 9 pixels fall outside and are clipped.
        const double s = std::min(r.height() * 0.9, 180.0);
        ui::paintIcon(p, QRectF(r.right() - s * 0.95, r.top() + (r.height() - s) / 2, s, s),
                      u"account_balance_wallet_rounded", s, QColor(255, 255, 255, 28));
        p.restore();
        // The layout makes rule_ a direct child of the card, so its geometry is already in the
        // card's coordinates and needs no mapping. Reading it at paint time lets the line follow
        // each new layout.
        const QRect line = rule_->geometry();
        p.fillRect(line, QColor(255, 255, 255, 90));
    }

private:
    QWidget* rule_ = nullptr;
};

QWidget* statGrid() {
    struct Stat {
        const char* label;
        const char* value;
        const char* icon;
        QColor color;
        const char* trend;
        std::vector<double> spark;
    };
    // Tiles appear in the order of this table. The texts are converted with fromLatin1, so a
    // character outside Latin-1 would come out garbled here.
    const Stat stats[] = {
        {"Total Earnings", "$8,940", "payments_rounded", dash::teal, "24%", {2.0, 2.6, 3.0, 3.4, 3.2, 4.0, 4.6}},
        {"This Month", "$1,245", "trending_up_rounded", dash::accent, "18%", {2.0, 2.8, 2.6, 3.2, 3.0, 3.6, 4.0}},
        {"Withdrawn", "$7,375", "account_balance_rounded", dash::blue, "9%", {3.0, 3.2, 3.4, 3.3, 3.6, 3.8, 4.0}},
        {"Pending Payout", "$320", "schedule_rounded", dash::amber, "2%", {1.5, 2.0, 1.8, 2.2, 2.0, 2.4, 2.3}},
    };
    QList<QWidget*> tiles;
    for (const Stat& s : stats)
        tiles << new DashStatCard({QString::fromLatin1(s.icon), s.color, QString::fromLatin1(s.label),
                                   QString::fromLatin1(s.value), QString::fromLatin1(s.trend), true,
                                   QStringLiteral("vs last month"), s.spark});
    return new DashAutoGrid(tiles, 230, 1.5, 16);
}

// The match is exact and case-sensitive. Any other text, "Pending" included, falls through to
// amber.
QColor statusColor(const QString& status) {
    if (status == QLatin1String("Completed")) return dash::green;
    if (status == QLatin1String("Processing")) return dash::blue;
    return dash::amber;
}

// Builds one transaction line: icon, title over date, then amount over status. The credit flag
// alone decides the arrow, the colour and the sign; the sign of amount has no influence.
QWidget* txRow(const QString& title, const QString& date, double amount, bool credit, const QString& status) {
    const QColor color = credit ? dash::green : dash::red;
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 10, 0, 10);
    box->setSpacing(12);
    box->addWidget(new DashIconTile(credit ? QStringLiteral("south_west_rounded") : QStringLiteral("north_east_rounded"),
                                    40, 12, 20, color, 0.12),
                   0, Qt::AlignVCenter);
    // The stretch of 1 gives the texts the spare width, and they are shortened with an ellipsis
    // when it runs out, so the amount and the status keep their room.
    box->addWidget(dashColumn({dashLabel(title, dash::text(dash::type::label, 700), Label::Overflow::Ellipsis),
                               dashLabel(date, dash::text(dash::type::secondary, 400, dash::mutedColor()), Label::Overflow::Ellipsis)},
                              3),
                   1, Qt::AlignVCenter);
    // fabs drops the stored sign so that it is not shown twice: -200 with credit false becomes
    // "-$200", and 45 with credit true becomes "+$45". llround gives whole dollars, halves away
    // from zero, so 12.5 would show as 13.
    const QString shown = (credit ? QStringLiteral("+") : QStringLiteral("-")) + QStringLiteral("$") +
                          QString::number(std::llround(std::fabs(amount)));
    auto* amountLabel = dashLabel(shown, dash::text(dash::type::emphasis, 800, dash::readableColor(color)), Label::Overflow::Clip);
    amountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* right = dashColumn({amountLabel, dashGap(4), new DashStatusChip(status, statusColor(status))});
    // The cast is unchecked: it holds only while dashColumn returns a widget whose layout is a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(right->layout())->setAlignment(Qt::AlignRight);
    box->addWidget(right, 0, Qt::AlignVCenter);
    return row;
}

QWidget* transactionsCard() {
    struct Tx {
        const char* title;
        const char* date;
        double amount;
        bool credit;
        const char* status;
    };
    // Rows are shown in table order without sorting, so the newest goes first by hand. Keep credit
    // in step with the sign of the amount, because txRow trusts the flag.
    const Tx txs[] = {
        {"Sale: Photosynthesis Worksheet", "Jun 24, 2026", 45, true, "Completed"},
        {"Sale: Algebra Quiz Pack", "Jun 22, 2026", 30, true, "Completed"},
        {"Withdrawal to HDFC Bank", "Jun 20, 2026", -200, false, "Processing"},
        {"Sale: Science Diagram Bundle", "Jun 18, 2026", 60, true, "Completed"},
        {"Sale: English Essay Templates", "Jun 15, 2026", 25, true, "Pending"},
        {"Withdrawal to PayPal", "Jun 10, 2026", -150, false, "Completed"},
    };
    QList<QWidget*> items{new DashSectionHeader(QStringLiteral("Transactions"), QStringLiteral("View all")), dashGap(8)};
    for (const Tx& t : txs)
        items << txRow(QString::fromLatin1(t.title), QString::fromLatin1(t.date), t.amount, t.credit,
                       QString::fromLatin1(t.status));
    return new DashCard(dashColumn(items));
}

// One payout method: icon, then title with an optional "Default" chip over the detail, then a menu
// icon at the right edge.
class MethodRow : public DashOutlinedTile {
public:
    MethodRow(const QString& icon, const QString& title, const QString& detail, bool isDefault, const QColor& color) {
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(14, 12, 10, 12);
        box->setSpacing(12);
        box->addWidget(new DashIconTile(icon, 42, 12, 22, color, 0.12), 0, Qt::AlignVCenter);
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        head->addWidget(dashLabel(title, dash::text(dash::type::label, 700), Label::Overflow::Ellipsis), 0, Qt::AlignVCenter);
        if (isDefault) head->addWidget(new DashStatusChip(QStringLiteral("Default"), dash::green), 0, Qt::AlignVCenter);
        // Takes up the rest of the line, so the chip stays beside the title instead of drifting to
        // the right.
        head->addStretch(1);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addLayout(head);
        texts->addWidget(dashLabel(detail, dash::text(dash::type::meta, 400, dash::mutedColor()), Label::Overflow::Ellipsis));
        box->addLayout(texts, 1);
        box->addWidget(new ui::Icon(QStringLiteral("more_vert_rounded"), 20, dash::mutedColor()), 0, Qt::AlignVCenter);
    }
};

QWidget* methodsCard() {
    return new DashCard(dashColumn(
        {new DashSectionHeader(QStringLiteral("Payout Methods"), QStringLiteral("Add")), dashGap(14),
         new MethodRow(QStringLiteral("account_balance_rounded"), QStringLiteral("Bank Account"),
                       QStringLiteral("HDFC \u2022\u2022\u2022\u2022 4242"), true, dash::accent),
         dashGap(10),
         new MethodRow(QStringLiteral("account_balance_wallet_rounded"), QStringLiteral("PayPal"),
                       QStringLiteral("payouts@quorvin-teacher.com"), false, dash::blue)}));
}

// The amount in the sentence below is a literal of its own, equal to the one on the balance card;
// edit both to keep them the same.
QWidget* scheduleCard() {
    auto* head = new QWidget;
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new DashIconTile(QStringLiteral("event_repeat_rounded"), 40, 12, 20, dash::accent, 0.12), 0,
                   Qt::AlignVCenter);
    row->addWidget(dashLabel(QStringLiteral("Next Payout"), dash::text(dash::type::cardTitle, 800), Label::Overflow::Ellipsis), 1,
                   Qt::AlignVCenter);
    return new DashCard(dashColumn(
        {head, dashGap(14),
         dashLabel(QStringLiteral("$1,245.00 will be sent to your default method on"), dash::text(dash::type::note, 400, dash::mutedColor())),
         dashGap(4), dashLabel(QStringLiteral("July 1, 2026"), dash::text(dash::type::lead, 800, dash::accentTextColor()))}));
}

}  // namespace

WalletPage::WalletPage(QWidget* parent) : QWidget(parent) {
    content_ = new QWidget;
    balance_ = new BalanceCard;
    stats_ = statGrid();
    transactions_ = transactionsCard();
    methods_ = methodsCard();
    schedule_ = scheduleCard();
    side_ = new QWidget;
    columns_ = new QWidget;
    auto* ratio = new DashRatioLayout({3, 2}, 24);
    columns_->setLayout(ratio);
    // Gives every part an owner before any layout exists. In the narrow arrangement schedule_ is
    // in no layout, and without a parent it would be a separate window that nobody deletes.
    for (QWidget* w : {balance_, stats_, transactions_, methods_, schedule_, side_, columns_}) w->setParent(content_);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(dashScrollArea(content_, this));
    dash::followTheme(this);
    // Arranges the page at once for the present width; the watcher below calls setWide again when
    // the width changes.
    setWide(width() >= wideFrom);
    new WidthWatcher(this, WidthOf::self, [this](int w) { setWide(w >= wideFrom); });
}

void WalletPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintDashPageBackground(p, rect());
}

// Rebuilds the layouts around the existing widgets. The order matters: old layouts go first, then
// the widgets are added again, and visibility is set last.
void WalletPage::setWide(bool wide) {
    // laidOut_ lets the first call through. A page that starts narrow passes false while wide_ is
    // already false, and without the flag it would never be laid out.
    if (laidOut_ && wide == wide_) return;
    laidOut_ = true;
    wide_ = wide;
    // A widget accepts a new layout only after the old one is gone. Deleting a layout leaves its
    // widgets alive as children of their parent, and on the first call both pointers are null,
    // which delete ignores.
    delete content_->layout();
    delete side_->layout();
    // This layout is kept and emptied instead. takeAt hands over the item, and deleting the item
    // does not delete the widget in it. The cast relies on the constructor having set a
    // DashRatioLayout.
    auto* ratio = static_cast<DashRatioLayout*>(columns_->layout());
    while (QLayoutItem* item = ratio->takeAt(0)) delete item;
    const int m = wide ? 28 : 16;
    auto* col = new QVBoxLayout(content_);
    col->setContentsMargins(m, m, m, m);
    col->setSpacing(wide ? 24 : 18);
    col->addWidget(balance_);
    col->addWidget(stats_);
    // addWidget also changes the parent: methods_ and schedule_ move into side_, and transactions_
    // and side_ into columns_. In the narrow branch methods_ and transactions_ move back to
    // content_.
    if (wide) {
        auto* side = new QVBoxLayout(side_);
        side->setContentsMargins(0, 0, 0, 0);
        side->setSpacing(24);
        side->addWidget(methods_);
        side->addWidget(schedule_);
        side->addStretch(1);
        ratio->addWidget(transactions_);
        ratio->addWidget(side_);
        col->addWidget(columns_);
    } else {
        col->addWidget(methods_);
        col->addWidget(transactions_);
    }
    col->addStretch(1);
    // In narrow mode these containers are in no active layout but still exist as children, so they
    // have to be hidden or they would remain at their old place.
    columns_->setVisible(wide);
    side_->setVisible(wide);
    schedule_->setVisible(wide);
    // Qt hides a widget when its parent changes, so the two that move between the arrangements are
    // shown explicitly.
    methods_->show();
    transactions_->show();
}
