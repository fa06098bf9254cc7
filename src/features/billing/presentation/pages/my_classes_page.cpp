/*
 * Shows the user's plan, the classes held and the catalogue codes that can still be added, all
 * taken from one Entitlements value in state_. Loading, adding and removing each put a successful
 * reply into that value, and apply then rebuilds the chips and the visibility from it. Additions
 * carry a key per code that is looked up in the process-wide PendingRequests, so a page opened
 * later knows of a request still running. The cards must be built before the first apply, which
 * writes to their labels and boxes.
 */
#include "features/billing/presentation/pages/my_classes_page.h"

#include "core/ui/changes.h"
#include "core/ui/focus_keeper.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/overlay_host.h"
#include "core/ui/ui_helpers.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/billing/presentation/widgets/upgrade_sheet.h"
#include "features/dashboard/presentation/widgets/dash_sheets.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A class the user teaches: a gradient pill with the code and a close icon;
// only the icon reacts.
class OwnedChip final : public QWidget {
public:
    OwnedChip(const QString& code, ui::Tappable::Action onRemove, QWidget* parent = nullptr) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 6, 8, 6);
        row->setSpacing(6);
        row->addWidget(dashLabel(code, dash::text(dash::type::body, 700, ui::ThemeColor(Qt::white)), ui::Label::Overflow::Clip));
        close_ = new ui::Tappable(this);
        close_->setCircular(true);
        close_->setFeedbackColor(Qt::white);
        close_->setFixedSize(22, 22);
        close_->setAccessibleName(QStringLiteral("Remove ") + code);
        auto* icon = new ui::Icon(QStringLiteral("close_rounded"), 16, ui::ThemeColor(Qt::white), close_);
        // Centres the 16-pixel icon in the 22-pixel button: 3 + 16 + 3 = 22.
        icon->move(3, 3);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        close_->setOnTap(std::move(onRemove));
        row->addWidget(close_);
    }
    ui::Tappable* closeButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        ui::paintPill(p, r, ui::brandGradient(r));
    }

private:
    ui::Tappable* close_;
};

// A class that can be added: an outlined pill on the surface colour, a lock
// or a plus, and the code in the muted colour. The whole chip reacts.
class AddChip final : public ui::Tappable {
public:
    AddChip(const QString& code, bool locked, Action onTap, QWidget* parent = nullptr) : ui::Tappable(parent) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCornerRadius(17);
        setAccessibleName(code);
        // Puts into words for screen readers what the lock icon shows.
        if (locked) setAccessibleDescription(QStringLiteral("Needs an upgrade"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 7, 14, 7);
        row->setSpacing(6);
        row->addWidget(new ui::Icon(locked ? QStringLiteral("lock_rounded") : QStringLiteral("add_rounded"), 16,
                                    dash::mutedColor(), this));
        row->addWidget(dashLabel(code, dash::text(dash::type::body, 600, dash::mutedColor()), ui::Label::Overflow::Clip, this));
        setOnTap(std::move(onTap));
        dash::followTheme(this);
    }

protected:
    void paintContent(QPainter& p) override {
        const ThemeData& t = currentTheme();
        // Inset by half the stroke width, so that a line centred on the outline stays within the
        // widget.
        ui::paintPill(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), dash::surface(t), dash::divider(t), 1);
    }
};

// The box has no parent yet, so the caller must place it in one. The methods that clear and fill
// it rely on its having a layout.
QWidget* flowBox() {
    auto* w = new QWidget;
    auto* flow = new DashFlowLayout(10, 10, w);
    flow->setContentsMargins(0, 0, 0, 0);
    return w;
}

void clearBox(QWidget* box) {
    // Taking item 0 moves the others down, so the loop ends when the layout is empty and takeAt
    // returns null.
    while (QLayoutItem* item = box->layout()->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once, because the deletion waits for the event loop.
            w->hide();
            // Deferred because add() calls apply() from within a chip's own tap handler; a direct
            // delete would destroy the chip while that handler still runs.
            w->deleteLater();
        }
        // A layout item does not own its widget, so the two are released separately.
        delete item;
    }
}

// The plan's tile: a 46-pixel square in the brand gradient with a badge.
class PlanTile final : public QWidget {
public:
    PlanTile() {
        setFixedSize(46, 46);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        ui::paintRoundedRect(p, r, 14, ui::brandGradient(r, ui::topLeft, ui::bottomRight));
        ui::paintIcon(p, r, u"workspace_premium_rounded", 24, Qt::white);
    }
};

}  // namespace

const QStringList& MyClassesPage::catalogue() {
    // The order here is the order of the chips on the page. The codes are compared exactly with
    // the grades in the server's reply and are sent back in requests, so spelling and spaces
    // matter: "KG 1" has a space, "B1" has none.
    static const QStringList codes{
        QStringLiteral("KG 1"),  QStringLiteral("KG 2"),  QStringLiteral("B1"),    QStringLiteral("B2"),
        QStringLiteral("B3"),    QStringLiteral("B4"),    QStringLiteral("B5"),    QStringLiteral("B6"),
        QStringLiteral("JHS 1"), QStringLiteral("JHS 2"), QStringLiteral("JHS 3"), QStringLiteral("SHS 1"),
        QStringLiteral("SHS 2"), QStringLiteral("SHS 3"),
    };
    return codes;
}

MyClassesPage::MyClassesPage(QWidget* parent) : QWidget(parent) {
    progress_ = dash::progressBlock(60, 60);
    auto* retry = new AdminButton(QStringLiteral("Retry"), QString(), AdminButton::filled(dash::accent), [this] { load(); });
    failed_ = dashColumn({new DashEmptyState(QStringLiteral("cloud_off_rounded"), QStringLiteral("Couldn\u2019t load"),
                                             QStringLiteral("Check your connection and try again.")),
                          retry},
                         12);
    failed_->layout()->setAlignment(retry, Qt::AlignHCenter);
    cards_ = dashColumn({planCard(), classesCard(), addCard()}, 20);
    auto* scaffold = new DashScaffold({progress_, failed_, cards_});
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(scaffold);
    changes::reloadOn(this, {changes::grades}, [this] { load(); });
    // An addition begun on an earlier opening of the page frees its chip here.
    connect(&PendingRequests::instance(), &PendingRequests::ended, this, [this] { apply(); });
    apply();
    load();
}

// The two labels start empty; apply() fills them and decides whether the Upgrade button shows.
QWidget* MyClassesPage::planCard() {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(new PlanTile);
    planName_ = dashLabel(QString(), dash::text(dash::type::sectionTitle, 800));
    allowance_ = dashLabel(QString(), dash::text(dash::type::body, 400, dash::mutedColor()));
    // The text column takes the free width, which keeps the Upgrade button at the right edge.
    row->addWidget(dashColumn({planName_, allowance_}, 4), 1);
    upgrade_ = new dash::TextButton(QStringLiteral("Upgrade"), [this] { showUpgrade(); });
    row->addWidget(upgrade_);
    return new DashCard(content);
}

QWidget* MyClassesPage::classesCard() {
    // Shares the card with the chip box; once figures are there, apply() shows one of the two,
    // depending on whether the list of grades is empty.
    noClasses_ = dashLabel(QStringLiteral("No classes yet."), dash::text(dash::type::body, 400, dash::mutedColor()));
    owned_ = flowBox();
    return new DashCard(
        dashColumn({dashLabel(QStringLiteral("Your classes"), dash::text(dash::type::cardTitle, 800)), dashGap(14), noClasses_, owned_}));
}

QWidget* MyClassesPage::addCard() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(dashLabel(QStringLiteral("Add a class"), dash::text(dash::type::cardTitle, 800)), 1);
    // Visible only while canAddGrade() is false, the same condition that puts a lock on the chips
    // below.
    badge_ = new DashStatusChip(QStringLiteral("UPGRADE TO ADD"), dash::amber);
    row->addWidget(badge_);
    addable_ = flowBox();
    return new DashCard(dashColumn({header, dashGap(14), addable_}));
}

// Brings the whole page in line with state_. A first load shows the progress block, a failed one
// the retry section, and otherwise the cards appear once figures have arrived.
void MyClassesPage::apply() {
    const State& s = state_;
    // A reload keeps the cards until it ends; a failed load shows no figures,
    // not even those of an earlier one.
    progress_->setVisible(s.load.isLoading() && !s.entitlements);
    failed_->setVisible(s.load.hasFailed());
    cards_->setVisible(!s.load.hasFailed() && s.entitlements);
    // Everything below, including the two fill methods, dereferences the optional without testing
    // it again.
    if (!s.entitlements) return;
    const Entitlements& e = *s.entitlements;
    // Hiding the old chips lets Qt move the focus on along the chain (to the
    // sidebar, say); it stays with the chips instead.
    QWidget* had = QApplication::focusWidget();
    // Both answers are needed before the boxes are refilled, since by then the focused chip has
    // been hidden and taken out of its layout.
    const bool inOwned = had && owned_->isAncestorOf(had);
    const bool inAddable = had && addable_->isAncestorOf(had);
    planName_->setText(e.name() + QStringLiteral(" plan"));
    allowance_->setText(QStringLiteral("Classes: ") + e.allowanceLabel());
    // The decision rests on the slug; the name is only displayed.
    upgrade_->setVisible(e.slug() == QLatin1String("free"));
    noClasses_->setVisible(e.grades().isEmpty());
    owned_->setVisible(!e.grades().isEmpty());
    badge_->setVisible(!e.canAddGrade());
    fillOwned();
    fillAddable();
    // Runs after both boxes are filled, because it walks the chips now in them.
    chainTabOrder();
    if (inOwned || inAddable) {
        // Removing the last class hides the owned box, so the focus goes to the first chip that
        // can be added. If all 14 catalogue codes are held, that box is empty and the search
        // widens to the cards.
        QWidget* next = ui::firstFocusableIn(inOwned && owned_->isVisible() ? owned_ : addable_);
        if (!next) next = ui::firstFocusableIn(cards_);
        if (next) next->setFocus(Qt::OtherFocusReason);
    }
}

void MyClassesPage::fillOwned() {
    clearBox(owned_);
    for (const QString& code : state_.entitlements->grades()) {
        // The code is captured by value because the chip outlives this pass of the loop and the
        // list it reads.
        auto* chip = new OwnedChip(code, [this, code] { remove(code); }, owned_);
        owned_->layout()->addWidget(chip);
        // A child created under a visible parent starts hidden; showing it now lets it take the
        // focus before apply() returns.
        chip->show();
    }
}

void MyClassesPage::fillAddable() {
    clearBox(addable_);
    const Entitlements& e = *state_.entitlements;
    for (const QString& code : catalogue()) {
        // Classes already held are left out: with "B1" and "B2" held, 12 of the 14 codes get a
        // chip.
        if (e.grades().contains(code)) continue;
        // While its request runs the chip stays live but sends nothing more.
        ui::Tappable::Action tap = isAdding(code) ? ui::Tappable::doNothing
                                                                : ui::Tappable::Action([this, code] { add(code); });
        // The lock does not disable the chip: a tap still calls add(), and a 402 reply then opens
        // the upgrade sheet.
        auto* chip = new AddChip(code, !e.canAddGrade(), std::move(tap), addable_);
        chip->setBusy(isAdding(code));
        addable_->layout()->addWidget(chip);
        chip->show();
    }
}

// Chips made again go to the end of the focus chain; put them back in reading order.
void MyClassesPage::chainTabOrder() {
    QList<QWidget*> order{upgrade_};
    // The focus belongs to the close button and not to the pill around it, so the button is what
    // joins the order.
    for (int i = 0; i < owned_->layout()->count(); ++i)
        if (auto* chip = dynamic_cast<OwnedChip*>(owned_->layout()->itemAt(i)->widget())) order << chip->closeButton();
    for (int i = 0; i < addable_->layout()->count(); ++i) order << addable_->layout()->itemAt(i)->widget();
    // Linked pair by pair from the front, so each step extends a chain that is already in order.
    for (int i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void MyClassesPage::load() {
    const int number = state_.load.begin();
    // Called before the request so that a first load shows its progress while the reply is
    // awaited.
    apply();
    service_.me(this, [this, number](Result<Entitlements> r) {
        // A reply that finish() does not accept for its number is dropped and cannot overwrite
        // state_.
        if (!state_.load.finish(number, r)) return;
        // After a failure the earlier figures stay in state_, and apply() keeps the cards hidden
        // while the load counts as failed.
        if (r.ok()) state_.entitlements = r.value();
        apply();
    });
}

// One key per code, so the pending state of one class does not mark the chip of another.
QString MyClassesPage::addKey(const QString& code) { return QStringLiteral("grade.add:") + code; }

bool MyClassesPage::isAdding(const QString& code) { return PendingRequests::instance().isPending(addKey(code)); }

// Both belong to the process: after the page has gone the outcome shows in
// the window, and an open page reads the classes again.
void MyClassesPage::add(const QString& code) {
    const bool sent = runChange<Entitlements>(
        this, {addKey(code), {changes::grades}, QStringLiteral("Class added.")},
        [&](Callback<Entitlements> done) { service_.addGrade(code, nullptr, std::move(done)); },
        [this](Result<Entitlements> r) {
            if (r.ok()) {
                state_.entitlements = r.value();
            } else if (const ApiException* e = r.apiError()) {
                // 402 is Payment Required in HTTP; other refusals show the server's own message.
                if (e->statusCode == 402) showUpgrade();
                else showSnack(this, e->message);
            }
            // Runs after a failure too, so that the chips are made again from the current pending
            // state.
            apply();
        });
    // Makes the tapped chip again at once, now busy and with an action that does nothing.
    if (sent) apply();
}

// Passes an empty key, so a removal marks no chip as busy. A refused removal leaves state_ as it
// was, which is why only success calls apply().
void MyClassesPage::remove(const QString& code) {
    runChange<Entitlements>(
        this, {QString(), {changes::grades}, QStringLiteral("Class removed.")},
        [&](Callback<Entitlements> done) { service_.removeGrade(code, nullptr, std::move(done)); },
        [this](Result<Entitlements> r) {
            if (r.ok()) {
                state_.entitlements = r.value();
                apply();
            } else if (const ApiException* e = r.apiError()) {
                showSnack(this, e->message);
            }
        });
}

// One sheet at a time: a second refusal while it is open (two additions in
// flight) does not stack another over it.
void MyClassesPage::showUpgrade() {
    if (upgradeSheet_ && upgradeSheet_->isOpen()) return;
    // A sheet that has been closed is not reused; each opening asks for a new one.
    upgradeSheet_ = showUpgradeSheet(this, service_);
}
