/*
 * Builds the admin start page and fills its changing parts from one request. The constructor lays
 * out the frame once: two empty holders for the counters and the newest users, plus the chart,
 * earnings and activity blocks, whose content is fixed. Then apply() draws the start values and
 * load() asks for the overview; the reply is written to state_ and apply() runs again. Each
 * apply() replaces the counters and the user rows completely, so state_ is the only thing that
 * carries over between two drawings. A failure puts an error card in place of the counters, and
 * its Retry runs the same path again.
 */
#include "features/admin/presentation/pages/admin_dashboard_page.h"

#include "core/network/list_load.h"
#include "core/services/admin_api.h"
#include "features/admin/presentation/pages/admin_pages.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/painters.h"
#include "core/ui/palette.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/admin/presentation/widgets/admin_kit.h"
#include "features/admin/presentation/widgets/admin_table.h"
#include "features/dashboard/presentation/widgets/dash_blocks.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using ui::Label;

namespace {

// The sign-ups of the last 14 days: a curved line over a fading area, with
// horizontal grid lines every 100; the points are all zero (there is no
// source for them yet).
class SignupsChart : public QWidget {
public:
    // The parentheses matter: they make fourteen zeros, while braces would make a list of the two
    // values 14 and 0.
    explicit SignupsChart(QWidget* parent = nullptr) : QWidget(parent), points_(14, 0.0) {
        setFixedHeight(200);
        setAccessibleName(QStringLiteral("Signups chart"));
        dash::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset leaves room for the 3 px line, half of which lies outside its path, at the
        // edges of the widget.
        const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
        double top = 0;
        for (double v : points_) top = std::max(top, v);
        // The scale ends at the next full hundred and never below 100, which also keeps the
        // divisions by maxY away from zero. All zeros give 100 with grid lines at 0 and 100; a
        // peak of 230 gives 300 and four lines.
        const double maxY = std::max(100.0, std::ceil(top / 100.0) * 100.0);
        const QColor grid = dash::withAlpha(dash::divider(currentTheme()), 0.5);
        // The small allowance keeps rounding from losing the topmost line.
        for (double y = 0; y <= maxY + 0.001; y += 100) {
            const double py = area.bottom() - area.height() * y / maxY;
            p.fillRect(QRectF(area.left(), std::round(py) - 0.5, area.width(), 1), grid);
        }
        QList<QPointF> pts;
        // Fourteen points make thirteen gaps, so the first lies on the left edge and the last on
        // the right one. The division needs at least two points. Qt's y axis points down, so
        // values are subtracted from the bottom.
        for (int i = 0; i < points_.size(); ++i)
            pts << QPointF(area.left() + area.width() * i / (points_.size() - 1),
                           area.bottom() - area.height() * points_.at(i) / maxY);
        // Curved through the points, smoothness 0.35.
        QPainterPath line(pts.first());
        // Each control point lies on the direction between the neighbours of its end, at 0.175 of
        // their distance. Two segments that meet use the same direction, so the curve has no kink
        // there. At the ends the missing neighbour is replaced by the end point itself. For x
        // values 0, 10 and 20 the first segment gets control points at 1.75 and 6.5.
        for (int i = 1; i < pts.size(); ++i) {
            const QPointF prev = pts.at(i - 1), cur = pts.at(i);
            const QPointF before = i > 1 ? pts.at(i - 2) : prev;
            const QPointF after = i + 1 < pts.size() ? pts.at(i + 1) : cur;
            line.cubicTo(prev + (cur - before) * 0.35 / 2, cur - (after - prev) * 0.35 / 2, cur);
        }
        // The area is closed on a copy, so the line stays open and its stroke does not run down
        // the sides and along the bottom.
        QPainterPath fill = line;
        fill.lineTo(area.right(), area.bottom());
        fill.lineTo(area.left(), area.bottom());
        fill.closeSubpath();
        QLinearGradient g(area.topLeft(), area.bottomLeft());
        g.setColorAt(0, dash::withAlpha(dash::accent, 0.18));
        g.setColorAt(1, dash::withAlpha(dash::accent, 0));
        p.fillPath(fill, g);
        // The line is drawn after the fill, so that the fading area does not tint it.
        p.setPen(QPen(dash::accent, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(line);
    }

private:
    QList<double> points_;
};

// The 8-px green dot before "live".
class LiveDot : public QWidget {
public:
    explicit LiveDot(QWidget* parent) : QWidget(parent) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(dash::green);
        p.drawEllipse(rect());
    }
};

// Callers give only the horizontal side; the vertical centring is added here for all the headings.
QWidget* caption(const QString& text, Qt::Alignment align, QWidget* parent) {
    auto* l = dashLabel(text, dash::text(dash::type::caption, 800, dash::mutedColor()).withLetterSpacing(0.4), Label::Overflow::Ellipsis,
                        parent);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

QWidget* miniTotal(const QString& label, const QString& value, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto* l = dashLabel(label, dash::text(dash::type::footnote, 600, dash::mutedColor()), Label::Overflow::Clip, box);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* v = dashLabel(value, dash::text(dash::type::cardTitle, 800), Label::Overflow::Clip, box);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    col->addWidget(l);
    col->addWidget(v);
    return box;
}

// The fixed earnings panel: totals and one row per sales platform, all $0.
class EarningsTable : public QWidget {
public:
    // The headings and the platform rows all go through row(), whose fixed ratios keep the amounts
    // under their headings.
    explicit EarningsTable(QWidget* parent = nullptr) : QWidget(parent) {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(16, 12, 16, 12);
        col->setSpacing(0);
        col->addWidget(row({caption(QStringLiteral("PLATFORM"), Qt::AlignLeft, this),
                            caption(QStringLiteral("TODAY"), Qt::AlignRight, this),
                            caption(QStringLiteral("THIS MONTH"), Qt::AlignRight, this),
                            caption(QStringLiteral("ALL-TIME"), Qt::AlignRight, this)},
                           6));
        struct Platform {
            const char* name;
            const char* icon;
            QColor color;
        };
        const Platform platforms[] = {{"Web (Stripe)", "language_rounded", palette::accent},
                                      {"Google Play", "android_rounded", palette::green},
                                      {"Apple App Store", "apple_rounded", palette::nearBlack},
                                      {"Desktop", "desktop_windows_rounded", palette::blue}};
        for (const Platform& pl : platforms) {
            auto* name = new QWidget(this);
            auto* line = new QHBoxLayout(name);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(10);
            line->addWidget(new DashIconTile(QString::fromLatin1(pl.icon), 32, 9, 17, pl.color, 0.12, name),
                            0, Qt::AlignVCenter);
            line->addWidget(dashLabel(QString::fromUtf8(pl.name), dash::text(dash::type::note, 600), Label::Overflow::Wrap, name, 2), 1,
                            Qt::AlignVCenter);
            // A row needs exactly four cells, the name and three amounts, to match the four ratios
            // in row().
            QList<QWidget*> cells{name};
            for (int i = 0; i < 3; ++i) {
                // The third amount is the all-time one and is set heavier than the other two.
                auto* amount = dashLabel(QStringLiteral("$0"), dash::text(dash::type::note, i == 2 ? 800 : 500), Label::Overflow::Clip, this);
                amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                cells << amount;
            }
            col->addWidget(row(cells, 9));
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The colour is read from the current theme at each paint, so a repaint is enough after a
        // theme change.
        ui::paintRoundedRect(p, rect(), 14, dash::withAlpha(dash::highest(currentTheme()), 0.4));
    }

private:
    // Puts the cells side by side in the ratio 4:2:2:2. They are created with the table as parent,
    // because the row does not exist yet, and move into the row here, which then owns them.
    QWidget* row(const QList<QWidget*>& cells, int pad) {
        auto* w = new QWidget(this);
        w->setContentsMargins(0, pad, 0, pad);
        auto* layout = new DashRatioLayout({4, 2, 2, 2}, 8, 0, w);
        for (QWidget* c : cells) {
            c->setParent(w);
            layout->addWidget(c);
        }
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // A platform name can wrap to a second line, so the row's height depends on its width, and
        // the policy says so.
        sp.setHeightForWidth(true);
        w->setSizePolicy(sp);
        return w;
    }
};

// All amounts are literals, so the panel is built once and apply() does not touch it. The content
// is created without a parent and handed to the card that is returned.
QWidget* earningsPanel() {
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    auto* header = new QWidget(content);
    auto* ends = new AdminEndsLayout(12, header);
    auto* title = new QWidget(header);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    titleRow->addWidget(dashLabel(QStringLiteral("Earnings by Platform"), dash::text(dash::type::sectionTitle, 800).withLetterSpacing(-0.3),
                                  Label::Overflow::Clip, title),
                        0, Qt::AlignVCenter);
    titleRow->addWidget(new LiveDot(title), 0, Qt::AlignVCenter);
    // The word uses a readable variant of the green because it is text; the dot beside it keeps
    // the plain colour.
    titleRow->addWidget(dashLabel(QStringLiteral("live"), dash::text(dash::type::secondary, 700, dash::readableColor(dash::green)), Label::Overflow::Clip, title),
                        0, Qt::AlignVCenter);
    ends->addWidget(title);
    auto* totals = new QWidget(header);
    auto* totalsRow = new QHBoxLayout(totals);
    totalsRow->setContentsMargins(0, 0, 0, 0);
    totalsRow->setSpacing(22);
    totalsRow->addWidget(miniTotal(QStringLiteral("All-time"), QStringLiteral("$0"), totals));
    totalsRow->addWidget(miniTotal(QStringLiteral("This month"), QStringLiteral("$0"), totals));
    totalsRow->addWidget(miniTotal(QStringLiteral("Today"), QStringLiteral("$0"), totals));
    ends->addWidget(totals);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    header->setSizePolicy(sp);
    col->addWidget(header);
    col->addWidget(new EarningsTable(content));
    return new DashCard(content, QMargins(20, 20, 20, 20));
}

QWidget* signupsCard() {
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    // Created without a parent; adding it to the layout of content makes it a child of that
    // widget.
    col->addWidget(new DashSectionHeader(QStringLiteral("Signups \u2014 last 14 days")));
    col->addWidget(new SignupsChart(content));
    // Beside a taller neighbour the chart stays at the top of its card.
    col->addStretch(1);
    return new DashCard(content);
}

AdminTable* recentActivity() {
    AdminTable::Fields f;
    f.title = QStringLiteral("Recent Wallet Activity");
    f.columns = {QStringLiteral("ID"),     QStringLiteral("User"),     QStringLiteral("Type"),
                 QStringLiteral("Amount"), QStringLiteral("Platform"), QStringLiteral("When")};
    // One weight for each column, in the same order: the user column gets 3, the others 2. A new
    // column needs an entry in both lists.
    f.flex = {2, 3, 2, 2, 2, 2};
    f.filters = {QStringLiteral("All types"), QStringLiteral("Subscription"), QStringLiteral("Marketplace"),
                 QStringLiteral("Payout"), QStringLiteral("Refund")};
    f.searchHint = QStringLiteral("Search activity...");
    f.entityNoun = QStringLiteral("record");
    // The fields are moved into the table, so f must not be used after this.
    return new AdminTable(std::move(f));
}

}  // namespace

AdminDashboardPage::AdminDashboardPage(QWidget* parent) : QWidget(parent) {
    // The holders stay for the page's whole life, while apply() swaps the widgets inside them.
    // This way the frame around them never has to be rebuilt.
    auto* statsHolder = new QWidget;
    statsBox_ = new QVBoxLayout(statsHolder);
    statsBox_->setContentsMargins(0, 0, 0, 0);

    auto* newestContent = new QWidget;
    newestBox_ = new QVBoxLayout(newestContent);
    newestBox_->setContentsMargins(0, 0, 0, 0);
    newestBox_->setSpacing(0);
    // The heading and the gap are added once; the user rows are appended after them on each
    // apply(), so they always end up below.
    newestBox_->addWidget(new DashSectionHeader(QStringLiteral("Newest users"), QStringLiteral("View all")));
    newestBox_->addSpacing(12);
    auto* newest = new DashCard(newestContent);

    QWidget* middle = new DashBreakpointRow({signupsCard(), newest}, 900, {3, 2}, 20, 20);
    AdminTable* activity = recentActivity();
    scaffold_ = new AdminScaffold(
        QStringLiteral("Admin Overview"), QStringLiteral("Monitor everything happening across the Quorvin platform."),
        {new AdminActionButton(QStringLiteral("file_download_outlined"), QStringLiteral("Export Report"), true),
         new AdminActionButton(QStringLiteral("bolt_rounded"), QStringLiteral("Live"), false)},
        {statsHolder, dashGap(20), earningsPanel(), dashGap(20), middle, dashGap(20), activity}, this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scaffold_);
    // Drawn before the request, so the page shows zeros and the empty list while the reply is on
    // its way.
    apply();
    load();
}

// Turns a stored role into a display text. No role gives "User", four known roles have their own
// labels, and any other is shown with spaces for underscores: "content_editor" becomes "content
// editor".
QString AdminDashboardPage::roleLabel(const AdminUser& user) {
    const std::optional<QString>& role = user.role;
    if (!role) return QStringLiteral("User");
    if (*role == QLatin1String("teacher")) return QStringLiteral("Teacher");
    if (*role == QLatin1String("student")) return QStringLiteral("Student");
    if (*role == QLatin1String("parent")) return QStringLiteral("Parent");
    if (*role == QLatin1String("school_admin")) return QStringLiteral("School");
    // replace() changes the string it is called on, so it works on a copy and the user's role
    // stays as it was.
    return QString(*role).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// Joins the role and the country with a dot and drops blank parts, so no separator is left
// hanging: "Teacher" and "Kenya" give "Teacher · Kenya", without a country just "Teacher".
// Trimming serves only the test; the part itself is added unchanged.
QString AdminDashboardPage::newestUserLine(const AdminUser& user) {
    QStringList parts;
    for (const QString& part : {roleLabel(user), user.country.value_or(QString())})
        if (!part.trimmed().isEmpty()) parts << part;
    return parts.join(QStringLiteral(" \u00b7 "));
}

QColor AdminDashboardPage::avatarColor(int position) {
    static const QColor colours[] = {palette::accent, palette::teal, palette::violet, palette::green,
                                     palette::blue};
    // The 5 must equal the number of colours above. Position 5 starts again with the first one; a
    // negative position would read outside the array, and the rows pass indexes from 0.
    return colours[position % 5];
}

// On failure only the failure text changes: totals and users from an earlier reply stay in state_,
// so the rows remain while the error card replaces the counters. A success clears the failure
// first, which brings the counters back.
void AdminDashboardPage::load() {
    AdminApi().overview(this, [this](Result<AdminOverview> r) {
        if (!r.ok()) {
            state_.failure = ListLoad::failureText(r.apiError());
            apply();
            return;
        }
        state_.failure.reset();
        const OrderedMap<qint64>& stats = r.value().stats();
        state_.totalUsers = stats.value(QStringLiteral("total_users"));
        state_.schools = stats.value(QStringLiteral("schools"));
        state_.activeSubscriptions = stats.value(QStringLiteral("active_subscriptions"));
        state_.newest = r.value().newest();
        apply();
    });
}

// Redraws both changing blocks from state_, whatever was there before. It runs for the start
// values, after each reply and on Retry, so it must cope with having no earlier widgets.
void AdminDashboardPage::apply() {
    struct Stat {
        const char* label;
        QString value;
        const char* icon;
        QColor color;
    };
    // Three values come from state_: users, subscriptions and schools. The other five are literals
    // and stay the same after a reply.
    const Stat stats[] = {
        {"Total Users", QString::number(state_.totalUsers), "groups_rounded", palette::accent},
        {"Active Subscriptions", QString::number(state_.activeSubscriptions), "workspace_premium_rounded", palette::teal},
        {"Monthly Revenue", QStringLiteral("$0"), "payments_rounded", palette::green},
        {"AI Generations", QStringLiteral("0"), "auto_awesome_rounded", palette::violet},
        {"Marketplace Sales", QStringLiteral("$0"), "storefront_rounded", palette::blue},
        {"Lessons Created", QStringLiteral("0"), "menu_book_rounded", palette::amber},
        {"Schools", QString::number(state_.schools), "account_balance_rounded", palette::accent},
        {"Ad Revenue", QStringLiteral("$0"), "ads_click_rounded", palette::teal},
    };
    // The old block is hidden at once but deleted only after the current event, because Retry
    // calls apply() from a handler that belongs to this very card.
    if (stats_) {
        stats_->hide();
        stats_->deleteLater();
    }
    if (state_.failure) {
        // Retry shows the start values again while it loads, as the first load did.
        auto* error = new AdminErrorCard([this] {
            state_.failure.reset();
            apply();
            load();
        });
        error->setMessage(*state_.failure);
        stats_ = error;
    } else {
        QList<QWidget*> cards;
        for (const Stat& s : stats)
            cards << new AdminStatCard({QString::fromLatin1(s.icon), s.color, QString::fromLatin1(s.label),
                                        s.value, QString(), std::nullopt, std::nullopt});
        stats_ = adminStatGrid(cards);
    }
    statsBox_->addWidget(stats_);
    // On a page that is already visible, the new block is shown explicitly, in the same step that
    // hid the old one.
    stats_->show();

    if (newestRows_) {
        newestRows_->hide();
        newestRows_->deleteLater();
    }
    newestRows_ = new QWidget;
    auto* col = new QVBoxLayout(newestRows_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    // The empty message needs a list that is empty without a failure. After a failed first load it
    // would claim something unknown, so the block stays blank and the error card speaks.
    if (state_.newest.isEmpty() && !state_.failure) {
        auto* none = dashLabel(QStringLiteral("No users yet"), dash::text(dash::type::body, 500, dash::mutedColor()),
                               Label::Overflow::Wrap, newestRows_);
        none->setAlignment(Qt::AlignCenter);
        col->addSpacing(24);
        col->addWidget(none);
        col->addSpacing(24);
    }
    for (int i = 0; i < state_.newest.size(); ++i) {
        const AdminUser& user = state_.newest.at(i);
        // Only a missing name becomes "User"; a name that is present but empty is kept as it is.
        const QString name = user.name.value_or(QStringLiteral("User"));
        auto* row = new QWidget(newestRows_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        line->setSpacing(12);
        // The colour follows the position in the list, not the person, so a user who moves down a
        // row after a reload changes colour.
        line->addWidget(new DashPersonAvatar(name, 38, avatarColor(i), row), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(dashLabel(name, dash::text(dash::type::label, 700), Label::Overflow::Ellipsis, row));
        texts->addWidget(dashLabel(newestUserLine(user), dash::text(dash::type::secondary, 500, dash::mutedColor()), Label::Overflow::Ellipsis,
                                   row));
        // The texts take the spare width, which pushes the arrow to the right edge; long names and
        // lines are cut with an ellipsis.
        line->addLayout(texts, 1);
        line->addWidget(new ui::Icon(QStringLiteral("chevron_right_rounded"), 20, dash::mutedColor(), row), 0,
                        Qt::AlignVCenter);
        col->addWidget(row);
    }
    // Keeps the rows together at the top when the card is taller than they are, for example beside
    // a higher sign-ups card.
    col->addStretch(1);
    // The stretch gives the rows all the height left under the heading.
    newestBox_->addWidget(newestRows_, 1);
    newestRows_->show();
}
