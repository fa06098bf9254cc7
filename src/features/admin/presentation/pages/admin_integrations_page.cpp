/*
 * Builds the integrations screen from the catalogue and keeps it in step with the connection
 * statuses held in state_. The constructor makes the chips, category sections and cards once;
 * after that apply() brings them in line with state_ and replaces the stat tiles when the
 * connected count changes. A chip tap, a finished load and a save each change state_ first and
 * then call apply(). The cards must exist before the first apply(), because it takes the card of
 * each catalogue row without checking for null.
 */
#include "features/admin/presentation/pages/admin_integrations_page.h"

#include "core/services/admin_api.h"
#include "core/ui/changes.h"
#include "core/ui/external_url.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/painters.h"
#include "core/ui/reading_order.h"
#include "core/ui/tappable.h"
#include "core/ui/wheel.h"
#include "features/admin/presentation/pages/admin_integration_dialog.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/admin/presentation/widgets/admin_kit.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>

using integrations::Integ;
using ui::Label;
using ui::Tappable;

namespace {

// Only this exact text counts as connected; isConnected() treats each other status as not
// connected.
const QString kConnected = QStringLiteral("connected");
const QString kNotSet = QStringLiteral("not_set");

// A category pill: the brand gradient with a white label when selected, else
// the surface colour with a divider border and the secondary text colour.
class CategoryChip : public Tappable {
public:
    // One of a row of choices, as every page's filter chips are (and apart
    // from the sidebar's entry of the same name).
    CategoryChip(const QString& label, Action onTap, QWidget* parent) : Tappable(parent, QAccessible::RadioButton) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCornerRadius(19);
        setAccessibleName(label);
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(16, 9, 16, 9);
        // The text colour comes from a function that reads selected_, so a new selection needs a
        // repaint of the label and not a new style. The same function gives the muted colour of
        // the current theme when the chip is not selected.
        label_ = dashLabel(label, dash::text(dash::type::note, 700, ui::ThemeColor::from([this](const ThemeData& t) {
                               return selected_ ? QColor(Qt::white) : dash::muted(t);
                           })),
                           Label::Overflow::Clip, this);
        // Mouse events go to the chip itself, which owns the tap action, and not to the label that
        // covers most of it.
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->addWidget(label_);
        setOnTap(std::move(onTap));
        dash::followTheme(this);
    }
    void setChipSelected(bool on) {
        // apply() calls this for every chip after each change of state, so a chip whose selection
        // stays the same returns before any repaint.
        if (selected_ == on) return;
        selected_ = on;
        setChecked(on);
        label_->update();
        update();
    }

protected:
    void paintContent(QPainter& p) override {
        // The half-pixel inset keeps the 1 px border inside the widget: for a chip 100 px wide the
        // line is centred on 0.5 and 99.5, not on the edges, where half of it would be cut off. A
        // radius of half the height makes the ends full half circles.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (selected_) ui::paintRoundedRect(p, r, r.height() / 2, ui::brandGradient(rect()));
        else ui::paintRoundedRect(p, r, r.height() / 2, dash::surface(currentTheme()), dash::divider(currentTheme()), 1);
    }

private:
    Label* label_;
    bool selected_ = false;
};

// A scroll area that turns the wheel into sideways scrolling.
class SidewaysScroll : public QScrollArea {
public:
    explicit SidewaysScroll(QWidget* content, QWidget* parent = nullptr) : QScrollArea(parent) {
        ui::scrollOnly(this);
        setWidget(content);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        viewport()->setAutoFillBackground(false);
        // QScrollArea::setWidget() switches background filling on for its content, so this has to
        // come after that call for the page to show through.
        content->setAutoFillBackground(false);
        setStyleSheet(QString());
        // The height is read once from the content's size hint, so the content must already hold
        // its chips when it is passed in. The page fills chipRow before it makes this scroll area.
        setFixedHeight(content->sizeHint().height());
    }

protected:
    void wheelEvent(QWheelEvent* e) override { ui::scrollSideways(this, e); }
};

// The provider's name, linked to its console page when it has one.
QWidget* nameLink(const QString& name, QWidget* parent) {
    // A provider without a console address gets a plain label, so it has neither a link role nor a
    // tap action.
    const std::optional<QString> url = integrations::consoleUrl(name);
    if (!url) return dashLabel(name, dash::text(dash::type::emphasis, 800), Label::Overflow::Ellipsis, parent);
    auto* link = new Tappable(parent, QAccessible::Link);
    link->setAccessibleName(name);
    link->setCornerRadius(6);
    link->setFeedbackColor(dash::accent);
    // Maximum lets the link shrink, which shortens the name with an ellipsis, but does not let it
    // grow past its text. The tappable area therefore ends where the icon ends.
    link->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(link);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* label = dashLabel(name, dash::text(dash::type::emphasis, 800, dash::accentTextColor()), Label::Overflow::Ellipsis, link);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label, 1);
    auto* icon = new ui::Icon(QStringLiteral("open_in_new_rounded"), 14, dash::accent, link);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    // The tap action runs long after this function has returned, so it keeps its own copy of the
    // address and not a reference into the local optional.
    const QString target = *url;
    link->setOnTap([target, link] { openExternalUrl(target, link); });
    return link;
}

QWidget* tierBadge(const QString& tier, QWidget* parent) {
    // One colour serves both the text and the 0.12 tint behind it, so a tier is recognised by a
    // single hue.
    const QColor c = integrations::tierColor(tier);
    auto* pill = new DashPill(tier.toUpper(), dash::text(dash::type::tag, 800, c).withLetterSpacing(0.4), c, 0.12, 6,
                              QMargins(6, 2, 6, 2), parent);
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pill;
}

}  // namespace

// ---- card ----

class AdminIntegrationsPage::Card : public DashCard {
public:
    // The base class receives an empty widget, which the body fetches back through child() and
    // fills. `connected` only sets the pill's first state; apply() updates it later through
    // pill().
    Card(const Integ& row, bool connected, std::function<void()> onConfigure)
        : DashCard(new QWidget, QMargins(18, 16, 18, 16)) {
        QWidget* content = child();
        auto* col = new QVBoxLayout(content);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        auto* top = new QHBoxLayout;
        top->setSpacing(12);
        top->addWidget(new DashIconTile(row.icon, 44, 13, 22, row.color, 0.12, content), 0, Qt::AlignTop);
        auto* names = new QVBoxLayout;
        names->setSpacing(4);
        auto* nameRow = new QHBoxLayout;
        nameRow->setSpacing(8);
        nameRow->addWidget(nameLink(row.name, content), 0, Qt::AlignVCenter);
        nameRow->addWidget(tierBadge(row.tier, content), 0, Qt::AlignVCenter);
        nameRow->addStretch(1);
        names->addLayout(nameRow);
        names->addWidget(dashLabel(row.description, dash::text(dash::type::meta, 500, dash::mutedColor()), Label::Overflow::Wrap,
                                   content, 2));
        top->addLayout(names, 1);
        col->addLayout(top);
        col->addSpacing(10);
        auto* price = new QHBoxLayout;
        price->setSpacing(6);
        price->addWidget(new ui::Icon(QStringLiteral("sell_rounded"), 14, dash::mutedColor(), content), 0,
                         Qt::AlignVCenter);
        price->addWidget(dashLabel(row.pricing, dash::text(dash::type::secondary, 600, dash::mutedColor()), Label::Overflow::Ellipsis,
                                   content),
                         1, Qt::AlignVCenter);
        col->addLayout(price);
        // The stretch takes the spare height, so the status pill and the button sit at the bottom
        // of the card however many lines the description needs.
        col->addStretch(1);
        auto* bottom = new QHBoxLayout;
        pill_ = new IntegrationStatusPill(connected, content);
        bottom->addWidget(pill_, 0, Qt::AlignVCenter);
        bottom->addStretch(1);
        AdminButton::Look look;
        look.fill = dash::withAlpha(dash::accent, 0.08);
        // The readable label colour is worked out for the same 0.08 tint as the fill above, so the
        // two numbers must change together.
        look.labelColor = dash::readableColor(dash::accent, 0.08);
        look.radius = 10;
        look.padding = QMargins(12, 7, 12, 7);
        look.fontSize = 12.5;
        look.iconSize = 16;
        configure_ = new AdminButton(QStringLiteral("Configure"), QStringLiteral("settings_rounded"), look,
                                     std::move(onConfigure), content);
        // Screen readers hear which integration it configures.
        configure_->setAccessibleName(QStringLiteral("Configure ") + row.name);
        bottom->addWidget(configure_, 0, Qt::AlignVCenter);
        col->addLayout(bottom);
    }
    IntegrationStatusPill* pill() const { return pill_; }

private:
    IntegrationStatusPill* pill_;
    AdminButton* configure_;
};

// ---- page ----

AdminIntegrationsPage::AdminIntegrationsPage(QWidget* parent) : QWidget(parent) {
    auto* tilesHolder = new QWidget;
    tilesBox_ = new QVBoxLayout(tilesHolder);
    tilesBox_->setContentsMargins(0, 0, 0, 0);
    // The error card and the stat tiles share one holder, and apply() shows one of them and hides
    // the other. Its action starts a new load.
    error_ = new AdminErrorCard([this] { loadStatuses(); }, tilesHolder);
    error_->hide();
    tilesBox_->addWidget(error_);

    auto* chipRow = new QWidget;
    auto* chipLayout = new QHBoxLayout(chipRow);
    chipLayout->setContentsMargins(0, 2, 0, 2);
    chipLayout->setSpacing(8);
    for (const QString& label : integrations::filterLabels()) {
        // The label is captured by value because the loop's reference ends with the loop. It is
        // also the filter value, so a tap only stores it and lets apply() work out what to show.
        auto* chip = new CategoryChip(label, [this, label] {
            state_.filter = label;
            apply();
        }, chipRow);
        chips_ << chip;
        chipLayout->addWidget(chip);
    }
    chipLayout->addStretch(1);
    // Made after the loop because SidewaysScroll takes its fixed height from the finished row of
    // chips.
    auto* chips = new SidewaysScroll(chipRow);

    QList<QWidget*> children{tilesHolder, dashGap(22), chips};
    // The dialog's callbacks may run when the page is already gone. The QPointer is null by then,
    // so each of them checks it before touching the page.
    QPointer<AdminIntegrationsPage> self(this);
    for (const QString& category : integrations::categories()) {
        QList<QWidget*> cards;
        for (const Integ& row : integrations::catalogue()) {
            // Every catalogue row needs a category from this list and a key of its own: a row left
            // out here would have no entry in cards_, and apply() relies on finding one.
            if (row.category != category) continue;
            const QString key = row.key();
            // No status has been loaded at this point, so the pill starts from the row's default.
            // The configure action works the state out again at the moment of the tap, so the
            // dialog opens with what the page shows then.
            auto* card = new Card(row, isConnected(row, state_.statuses), [self, row, key] {
                if (!self) return;
                IntegrationDialog::open(
                    self, row, isConnected(row, self->state_.statuses),
                    [self, key](const QString& status) {
                        // A save that reports its status changes this one row without a request;
                        // the callback after it reads all statuses again.
                        if (self) self->markSaved(key, status);
                    },
                    [self] {
                        if (self) self->loadStatuses();
                    });
            });
            cards_.insert(key, card);
            cards << card;
        }
        auto* section = dashColumn({dashGap(26), new DashSectionHeader(category), dashGap(14),
                                    new DashAutoGrid(cards, 340, 1.85, 16)});
        sections_.insert(category, section);
        children << section;
    }
    scaffold_ = new AdminScaffold(
        QStringLiteral("Integrations"), QStringLiteral("API keys & services that power every part of Quorvin."),
        {new AdminActionButton(QStringLiteral("health_and_safety_rounded"), QStringLiteral("Test All"), true)}, children,
        this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scaffold_);
    // A save whose dialog closed before its answer: the statuses are read again.
    changes::reloadOn(this, {changes::adminIntegrations}, [this] { loadStatuses(); });
    apply();
    loadStatuses();
}

bool AdminIntegrationsPage::isConnected(const Integ& row, const QHash<QString, QString>& statuses) {
    const auto it = statuses.constFind(row.key());
    // A stored status wins over the default. A row with defaultConnected true and no entry is
    // connected; once "not_set" is stored under its key, it is not.
    const QString status = it != statuses.constEnd() ? *it : (row.defaultConnected ? kConnected : kNotSet);
    return status == kConnected;
}

int AdminIntegrationsPage::connectedCount() const {
    int n = 0;
    // Each true adds 1. Counting over the catalogue and not over the hash leaves out statuses
    // whose key belongs to no row, and brings in the defaults of rows without a status.
    for (const Integ& row : integrations::catalogue()) n += isConnected(row, state_.statuses);
    return n;
}

// An unknown key gives null.
QWidget* AdminIntegrationsPage::card(const QString& key) const { return cards_.value(key); }

void AdminIntegrationsPage::loadStatuses() {
    // The number identifies this load. The answer hands it back to finish(), and when that returns
    // false the answer is dropped without touching the page.
    const int number = state_.load.begin();
    apply();
    AdminApi().integrationStatuses(this, [this, number](Result<OrderedMap<QString>> r) {
        if (!state_.load.finish(number, r)) return;
        // Unknown statuses are not shown as the defaults: that would claim a
        // connection nobody confirmed.
        if (!r.ok()) return apply();
        // A successful answer replaces the whole set, so a key the server no longer sends falls
        // back to its row's default. After a failed load the earlier statuses stay in place.
        state_.statuses.clear();
        for (const auto& [key, status] : r.value()) state_.statuses.insert(key, status);
        apply();
    });
}

void AdminIntegrationsPage::markSaved(const QString& key, const QString& status) {
    // Overwrites the status held for this row; the next successful load replaces it along with the
    // rest.
    state_.statuses.insert(key, status);
    apply();
}

QWidget* AdminIntegrationsPage::makeTiles() {
    const int connected = connectedCount();
    const int total = int(integrations::catalogue().size());
    // Both numbers come from the catalogue, so this cannot go below zero. With 10 rows and 4
    // connected it is 6 and the tile reads "ACTION" in amber; at 0 it reads "OK" in green.
    const int missing = total - connected;
    return adminStatGrid({
        new AdminStatCard({QStringLiteral("hub_rounded"), dash::accent, QStringLiteral("Integrations"),
                           QStringLiteral("47"), std::nullopt, std::nullopt, std::nullopt}),
        new AdminStatCard({QStringLiteral("check_circle_rounded"), dash::green, QStringLiteral("Connected"),
                           QString::number(connected), std::nullopt, QStringLiteral("OK"), dash::green}),
        new AdminStatCard({QStringLiteral("error_outline_rounded"), dash::amber, QStringLiteral("Not configured"),
                           QString::number(missing), std::nullopt,
                           missing > 0 ? QStringLiteral("ACTION") : QStringLiteral("OK"),
                           missing > 0 ? dash::amber : dash::green}),
        new AdminStatCard({QStringLiteral("category_rounded"), dash::violet, QStringLiteral("Categories"),
                           QStringLiteral("14"), std::nullopt, std::nullopt, std::nullopt}),
    });
}

void AdminIntegrationsPage::apply() {
    const bool failed = state_.load.hasFailed();
    // The message is set on every pass, empty when there is no error, so the card does not keep an
    // old text.
    error_->setMessage(state_.load.error().value_or(QString()));
    error_->setVisible(failed);
    const int connected = connectedCount();
    // The tiles are rebuilt only when the connected count changes. tilesFor_ starts at -1, which
    // no count can equal, so the first call always makes them and tiles_ is set before it is used
    // below.
    if (connected != tilesFor_) {
        tilesFor_ = connected;
        if (tiles_) {
            // deleteLater() waits for the event loop, so the old tiles are hidden at once;
            // otherwise both sets could be on screen together.
            tiles_->hide();
            tiles_->deleteLater();
        }
        tiles_ = makeTiles();
        tilesBox_->addWidget(tiles_);
    }
    // Set on every pass, since a load can fail or recover while the count stays the same.
    tiles_->setVisible(!failed);
    for (QWidget* w : chips_) {
        // chips_ is a list of QWidget because the chip class is local to this file; the
        // constructor puts nothing but CategoryChip into it, which makes the cast valid.
        auto* chip = static_cast<CategoryChip*>(w);
        chip->setChipSelected(chip->accessibleName() == state_.filter);
    }
    const bool all = state_.filter == QLatin1String("All");
    // Filtering hides whole sections and destroys nothing, so cards keep their state. A filter has
    // to equal a category's text exactly, or be "All", for a section to show.
    for (auto it = sections_.cbegin(); it != sections_.cend(); ++it) it.value()->setVisible(all || it.key() == state_.filter);
    for (const Integ& row : integrations::catalogue()) {
        IntegrationStatusPill* pill = cards_.value(row.key())->pill();
        pill->setConnected(isConnected(row, state_.statuses));
        // After a failed load only a row saved since has a known status.
        pill->setVisible(!failed || state_.statuses.contains(row.key()));
    }
}
