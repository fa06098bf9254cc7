/*
 * Shows the marketplace's resources in a grid that makes its cards on demand, with filter chips
 * above it. A chip, the error card's retry and a marketplace change all lead to load(), which asks
 * the service for a list and puts the answer in state_. apply() then brings the widgets in line
 * with state_, and it is the one place that shows, hides or replaces them. itemsVersion goes up
 * with each new list, and apply() compares it with gridVersion_ to know when the grid must be
 * rebuilt. The list itself is constant and shared by pointer between the state, the page and the
 * grid's card builder.
 */
#include "features/marketplace/presentation/pages/marketplace_page.h"

#include "core/network/off_thread.h"
#include "core/ui/changes.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/palette.h"
#include "core/ui/reading_order.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/dashboard/presentation/widgets/dash_lazy_grid.h"
#include "features/dashboard/presentation/widgets/dash_sheets.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "features/dashboard/presentation/widgets/live_dashboard_stats.h"
#include "features/marketplace/presentation/widgets/earnings_sheet.h"
#include "features/marketplace/presentation/widgets/resource_detail_sheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>
#include <QVBoxLayout>

#include <utility>

namespace {

// A filter: a pill, the selected one in the brand gradient with white text.
class FilterChip final : public ui::Tappable {
public:
    FilterChip(const QString& label, Action onTap, QWidget* parent = nullptr) : ui::Tappable(parent) {
        setCornerRadius(18);
        setAccessibleName(label);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(18, 9, 18, 9);
        text_ = dashLabel(label, dash::text(dash::type::body, 700), ui::Label::Overflow::Clip, this);
        row->addWidget(text_);
        setOnTap(std::move(onTap));
        dash::followTheme(this);
    }
    // Called by apply() for every chip at each change of state, so it has to set both looks in
    // full. The tap feedback is white on the gradient, and the invalid QColor takes that setting
    // back. The repaint is needed because paintContent() picks its fill from isSelected().
    void setChosen(bool chosen) {
        setSelected(chosen);
        setFeedbackColor(chosen ? QColor(Qt::white) : QColor());
        text_->setColor(chosen ? ui::ThemeColor(Qt::white) : dash::mutedColor());
        update();
    }

protected:
    void paintContent(QPainter& p) override {
        // Half a pixel in on each side, so the border, 1 wide, lies wholly inside the widget and
        // is not cut at the edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const ThemeData& t = currentTheme();
        if (isSelected()) ui::paintPill(p, r, ui::brandGradient(r));
        else ui::paintPill(p, r, dash::surface(t), dash::withAlpha(dash::divider(t), 0.7), 1);
    }

private:
    ui::Label* text_;
};

// The featured banner: fixed words on a violet gradient, no action.
class FeaturedBanner final : public QWidget {
public:
    FeaturedBanner() {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(26, 24, 26, 24);
        row->setSpacing(16);
        row->addWidget(dashColumn({dashLabel(QStringLiteral("Sell your resources, keep 80%"),
                                             dash::text(dash::type::dialogTitle, 800, ui::ThemeColor(Qt::white))),
                                   dashLabel(QStringLiteral("Join thousands of educators earning from their best work."),
                                             dash::text(dash::type::body, 400, ui::ThemeColor(dash::withAlpha(Qt::white, 0.85))))},
                                  6),
                       1);
        // Holds the text off the painted icon. The text ends 26 + 72 = 98 from the right edge,
        // while the icon's box runs from 110 to 30 from it, so they share at most the box's first
        // 12. Change this together with the box in paintEvent().
        row->addSpacing(72);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        ui::paintRoundedRect(p, r, 24, dashHeroGradient(r));
        // An 80 by 80 box at mid height: in a banner 600 wide it runs from 490 to 570.
        const QRectF icon(r.right() - 110, r.center().y() - 40, 80, 80);
        ui::paintIcon(p, icon, u"storefront_rounded", 76, dash::withAlpha(Qt::white, 0.18));
    }
};

// Without a rating there is no average to show, so a dash stands in for a figure that would read
// as a bad score.
QString ratingText(const MarketResource& r) {
    return r.ratingCount() < 1 ? QStringLiteral("\u2014") : textOf(Json(r.ratingAvg()));
}

// The price pill at the top right of a card's band.
class PricePill final : public QWidget {
public:
    explicit PricePill(const MarketResource& r, QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 4, 10, 4);
        // The pill is white in every theme, so its text forms are the ones on white.
        label_ = dashLabel(r.priceLabel(),
                           dash::text(dash::type::meta, 800, ui::ThemeColor(r.isFree() ? palette::greenOnWhite : dash::accent)),
                           ui::Label::Overflow::Clip, this);
        row->addWidget(label_);
        // Lets a press on the pill through to the card beneath, so that the card reacts there as
        // well.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    ui::Label* label() const { return label_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintPill(p, rect(), Qt::white);
    }

private:
    ui::Label* label_;
};

// One resource: a card that reacts to a tap anywhere.
class ResourceCard final : public ui::Tappable {
public:
    // The height of the coloured strip at the top. The text's top margin, the painted strip and
    // its cached picture all derive from it.
    static constexpr int band = 92;

    ResourceCard(const MarketResource& r, const QColor& accent, Action onTap) : accent_(accent) {
        setCornerRadius(20);
        setAccessibleName(r.title());
        castDashCardShadow(this);
        auto* col = new QVBoxLayout(this);
        // The text starts 92 + 14 = 106 down, clear of the band, which is painted and not part of
        // the layout.
        col->setContentsMargins(16, band + 14, 16, 14);
        col->setSpacing(0);
        col->addWidget(dashLabel(r.title(), dash::text(dash::type::lead, 800), ui::Label::Overflow::Wrap, this, 2));
        col->addSpacing(4);
        col->addWidget(dashLabel(QStringLiteral("by ") + r.seller().value_or(QStringLiteral("Creator")),
                                 dash::text(dash::type::meta, 400, dash::mutedColor()), ui::Label::Overflow::Ellipsis, this));
        // Pushes the rating and sales to the bottom edge, so they line up across cards whose
        // titles take one line or two.
        col->addStretch(1);
        auto* meta = new QHBoxLayout;
        meta->setSpacing(4);
        meta->addWidget(new ui::Icon(QStringLiteral("star_rounded"), 16, ui::ThemeColor(dash::amber), this));
        meta->addWidget(dashLabel(ratingText(r), dash::text(dash::type::meta, 700), ui::Label::Overflow::Clip, this));
        meta->addSpacing(12);
        meta->addWidget(new ui::Icon(QStringLiteral("file_download_outlined"), 16, dash::mutedColor(), this));
        meta->addWidget(dashLabel(QString::number(r.salesCount()), dash::text(dash::type::meta, 600, dash::mutedColor()),
                                  ui::Label::Overflow::Clip, this));
        meta->addStretch(1);
        col->addLayout(meta);
        // Left out of the layout because it lies over the band; resizeEvent() places it.
        price_ = new PricePill(r, this);
        setOnTap(std::move(onTap));
        dash::followTheme(this);
    }
    QColor accent() const { return accent_; }
    PricePill* price() const { return price_; }

protected:
    void resizeEvent(QResizeEvent*) override {
        const QSize s = price_->sizeHint();
        // Keeps the pill 10 from the top and right edges: one 60 wide in a card 260 wide starts at
        // 260 - 10 - 60 = 190.
        price_->setGeometry(width() - 10 - s.width(), 10, s.width(), s.height());
    }
    void paintContent(QPainter& p) override {
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The card's own surface goes first, since the band is drawn over its top part.
        dashCardDecoration().paint(p, r);
        const QRectF bandRect(r.left(), r.top(), r.width(), band);
        // Every card of a width and colour has the same band: drawn once, then copied.
        ui::paintCached(p, QRect(0, 0, width(), band + 1), QStringLiteral("market band %1").arg(accent_.rgba(), 0, 16),
                        [&](QPainter& bp) {
                            // This drawing is reused for cards of equal width and accent, so it
                            // may depend on nothing else. Whatever else comes to vary from card to
                            // card must go into the cache key or be painted outside.
                            QPainterPath top = ui::roundedPath(QRectF(r.left(), r.top(), r.width(), band + 20), 20);
                            QPainterPath clip;
                            clip.addRect(bandRect);
                            QColor dark = accent_;
                            // Each channel at 80 percent, so 200 becomes 160; the gradient runs to
                            // this darker shade at the bottom right.
                            dark.setRgbF(dark.redF() * 0.8f, dark.greenF() * 0.8f, dark.blueF() * 0.8f);
                            bp.save();
                            // The rounded shape is 20 taller than the band, so its lower corners
                            // begin just where the band ends and are cut away. What remains has
                            // round top corners, matching the card's radius of 20, and a straight
                            // lower edge.
                            bp.setClipPath(top.intersected(clip));
                            bp.fillRect(bandRect, ui::linearGradient(bandRect, dash::withAlpha(accent_, 0.85), dark,
                                                                     ui::topLeft, ui::bottomRight));
                            bp.restore();
                            ui::paintIcon(bp, bandRect, u"collections_bookmark_rounded", 38,
                                          dash::withAlpha(Qt::white, 0.9));
                        });
    }

private:
    QColor accent_;
    PricePill* price_;
};

}  // namespace

// Each row holds the label, the type and the sort order for the service, and whether paid
// resources are dropped. The label doubles as the key that select(), load() and apply() go by, so
// labels must differ. The row order is the chip order, and the first row is the fallback in
// load().
const QList<MarketplacePage::Filter>& MarketplacePage::filters() {
    static const QList<Filter> table{
        {QStringLiteral("All"), std::nullopt, QStringLiteral("popular"), false},
        {QStringLiteral("Worksheets"), QStringLiteral("worksheet"), QStringLiteral("popular"), false},
        {QStringLiteral("Slides"), QStringLiteral("slides"), QStringLiteral("popular"), false},
        {QStringLiteral("Quizzes"), QStringLiteral("quiz"), QStringLiteral("popular"), false},
        {QStringLiteral("Posters"), QStringLiteral("poster"), QStringLiteral("popular"), false},
        {QStringLiteral("Free"), std::nullopt, QStringLiteral("price_low"), true},
    };
    return table;
}

QColor MarketplacePage::accentAt(int position) {
    static const QColor colours[] = {palette::teal, palette::accent, palette::blue,
                                     palette::violet, palette::amber, palette::red};
    // The second step brings negative positions into range: -1 gives (-1 + 6) % 6 = 5, the red,
    // and 7 gives 1. The 6 must stay equal to the number of colours.
    return colours[((position % 6) + 6) % 6];
}

MarketplacePage::MarketplacePage(QWidget* parent) : QWidget(parent) {
    progress_ = dash::progressBlock(60, 60);
    empty_ = new DashEmptyState(QStringLiteral("storefront_rounded"), QStringLiteral("No resources"),
                                QStringLiteral("Nothing here yet \u2014 check back soon."));
    // A failed load says so; "No resources" is only for a reply with none.
    failed_ = new AdminErrorCard([this] { load(); });
    // A lasting place for the grid inside the scaffold: apply() swaps the grid within it, and the
    // scaffold's own list of widgets never changes.
    auto* slot = new QWidget;
    gridSlot_ = new QVBoxLayout(slot);
    gridSlot_->setContentsMargins(0, 0, 0, 0);
    auto* earnings = new DashActionButton(QStringLiteral("account_balance_wallet_rounded"), QStringLiteral("Earnings"),
                                          [this] { openEarnings(); });
    auto* scaffold = new DashScaffold({new FeaturedBanner, dashGap(20), new LiveDashboardStats, chipRow(), dashGap(20),
                                       progress_, empty_, failed_, slot},
                                      earnings);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(scaffold);
    // A purchase whose sheet closed before its answer: the resources are read again.
    changes::reloadOn(this, {changes::marketplace}, [this] { load(); });
    // Has to come last: load() calls apply() at once, and that uses the chips, the three status
    // widgets and the grid's slot.
    load();
}

// Fills chips_ in the order of filters(), which apply() relies on when it matches the two by
// index. The row scrolls sideways without a bar when the chips do not fit.
QWidget* MarketplacePage::chipRow() {
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(0);
    for (const Filter& f : filters()) {
        auto* chip = new FilterChip(f.label, [this, label = f.label] { select(label); }, strip);
        chips_ << chip;
        row->addWidget(chip);
        row->addSpacing(10);
    }
    row->addStretch(1);
    auto* scroll = new QScrollArea;
    ui::scrollOnly(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(strip);
    // Lets the strip grow to the full width; the stretch at its end then keeps the chips at the
    // left.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // Must follow setWidget(), which turns the background fill on for the widget it is given. With
    // all three fills off, the page shows through behind the chips.
    strip->setAutoFillBackground(false);
    // Measured once the chips are in, as the strip has no useful height before that.
    scroll->setFixedHeight(strip->sizeHint().height());
    return scroll;
}

// There is no test for the chip already chosen, so tapping it again reloads the list.
void MarketplacePage::select(const QString& label) {
    state_.filter = label;
    load();
}

// Each call takes a new generation number, and an answer has to present its number to finish()
// before it may change anything. That keeps a slow answer for an earlier filter from replacing a
// later one.
void MarketplacePage::load() {
    const int generation = state_.load.begin();
    // Shows the chosen chip and the progress block right away, before the service has answered.
    apply();
    // A label that matches no row leaves the first filter, "All", in force.
    Filter filter = filters().first();
    for (const Filter& f : filters())
        if (f.label == state_.filter) filter = f;
    const bool freeOnly = filter.freeOnly;
    // Holds a copy of the flag and nothing of the page, so it can also run on the worker thread.
    // Paid resources are dropped here, after the reply; the service is given just sort and type.
    auto keep = [freeOnly](QList<MarketResource> all) {
        if (freeOnly) all.removeIf([](const MarketResource& m) { return !m.isFree(); });
        return std::make_shared<const QList<MarketResource>>(std::move(all));
    };
    service_.browse(filter.sort, filter.type, this, [this, generation, freeOnly, keep](Result<QList<MarketResource>> r) {
        if (r.ok() && freeOnly && r.value().size() >= kOffThreadFrom) {
            // A long list is sorted out on a worker thread (the records it
            // drops are freed there too); the page loads until it is back.
            // A list kept whole goes to the grid at once.
            runOffThread(
                this, [keep, all = std::move(r.value())]() mutable { return keep(std::move(all)); },
                [this, generation](std::shared_ptr<const QList<MarketResource>> items) {
                    // finish() waits until the worker is done, so the page counts as loading until
                    // then. It gets a plain success because the reply's own list has been moved
                    // into the worker.
                    if (!state_.load.finish(generation, Result<Unit>(Unit{}))) return;
                    state_.items = std::move(items);
                    ++state_.itemsVersion;
                    apply();
                });
            return;
        }
        // Comes before the list is moved out below, as finish() takes the reply itself and, on
        // failure, its error.
        if (!state_.load.finish(generation, r)) return;
        // A failure leaves the old list and its version alone, so apply() hides the present grid
        // and does not rebuild it.
        if (r.ok()) {
            state_.items = keep(std::move(r.value()));
            ++state_.itemsVersion;
        }
        apply();
    });
}

// Can be called at any time and as often as needed: it derives everything from state_ and rebuilds
// the grid just when the list has changed.
void MarketplacePage::apply() {
    const State& s = state_;
    for (int i = 0; i < chips_.size(); ++i)
        static_cast<FilterChip*>(chips_[i])->setChosen(filters()[i].label == s.filter);
    progress_->setVisible(s.load.isLoading());
    // The loaded test comes first, so the list is looked at here only once there is an answer.
    empty_->setVisible(s.load.isLoaded() && s.items->isEmpty());
    failed_->setVisible(s.load.hasFailed());
    if (s.load.hasFailed()) failed_->setMessage(*s.load.error());
    // The last line of apply() uses grid_ unchecked, so the first call must pass through here:
    // gridVersion_ has to start out different from itemsVersion, and items must already point to a
    // list, even an empty one.
    if (gridVersion_ != s.itemsVersion) {
        gridVersion_ = s.itemsVersion;
        if (grid_) {
            // deleteLater() acts when control is back in the event loop; hidden now, the old grid
            // does not show beside the new one in the meantime.
            grid_->hide();
            // The list the old grid read is let go on a worker once the grid
            // is gone: freeing a long list's records takes longer than a frame.
            connect(grid_, &QObject::destroyed, this,
                    [old = std::exchange(shownItems_, nullptr)]() mutable {
                        // destroyed() is sent from QObject's destructor, when the grid's own
                        // members are already gone. If another holder is left, letting go of this
                        // pointer frees no records and needs no worker.
                        if (old.use_count() > 1) return;  // still held here
                        // The pointer is moved, not copied, so the last hold on the list ends on
                        // the worker and the records are freed there.
                        QThreadPool::globalInstance()->start([old = std::move(old)]() mutable { old.reset(); });
                    });
            grid_->deleteLater();
        }
        // Remembers the list the new grid reads, so that the next swap can hand it to the clean-up
        // above.
        shownItems_ = s.items;
        // A card is made when its row comes into view.
        grid_ = new DashLazyGrid(
            int(s.items->size()),
            [this, items = s.items](int i) -> QWidget* {
                // A copy of the record, which the tap handler keeps for itself and so does not
                // depend on the list. The accent goes by position, so a resource can change colour
                // from one filter to another.
                const MarketResource item = items->at(i);
                return new ResourceCard(item, accentAt(i), [this, item] { openDetail(item); });
            },
            260, 0.95);
        gridSlot_->addWidget(grid_);
    }
    // The counterpart of the test for empty_: a loaded list with at least one entry. During a
    // reload or after a failure the old grid stays in place but hidden.
    grid_->setVisible(s.load.isLoaded() && !s.items->isEmpty());
}

// Hands on the slug and not the record, so the sheet has to get the details through the service.
void MarketplacePage::openDetail(const MarketResource& resource) {
    showResourceDetailSheet(this, service_, resource.slug());
}

void MarketplacePage::openEarnings() { showEarningsSheet(this, service_); }
