/*
 * Shows a moving placeholder for a set time and then a fixed list of notifications grouped under
 * two headings. The constructor puts up skeleton() and starts a timer; its timeout calls
 * showList(), which builds the real content from entries() and swaps it in once. During the wait
 * one Shimmer drives the bars: it repaints them on each animation step and paints them all from
 * the same sweep position. Rows, group cards and headings come from plain functions that return
 * ready widgets.
 */
#include "features/notifications/presentation/pages/notifications_page.h"

#include "core/app/quorvin_app.h"
#include "core/ui/accessible.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/palette.h"
#include "core/ui/tappable.h"
#include "core/ui/ui_helpers.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QVBoxLayout>

using ui::Label;

namespace {

// title, time and icon pass through QString::fromLatin1(), so they have to be Latin-1 text; body
// is a QString and has no such limit. unread adds the dot and an accessible description, priority
// adds the chip, and the two are independent.
struct Entry {
    const char* group;
    const char* title;
    QString body;
    const char* time;
    const char* icon;
    QColor color;
    bool unread;
    bool priority;
};

// Built on the first call and then kept. The order here is the order on screen within a group, and
// `group` has to match a name showList() asks for exactly, or the entry doesn't appear.
const QList<Entry>& entries() {
    static const QList<Entry> list = {
        {"Today", "New AI Credits added", QStringLiteral("Your monthly 500 AI credits have been topped up."), "2m ago",
         "auto_awesome_rounded", dash::accent, true, false},
        {"Today", "Assignment submitted",
         QStringLiteral("Abena Owusu submitted \"Photosynthesis Worksheet\"."), "25m ago",
         "assignment_turned_in_rounded", dash::teal, true, false},
        {"Today", "Payment received", QStringLiteral("You earned $45.00 from a marketplace sale."), "1h ago",
         "payments_rounded", dash::green, true, false},
        {"Today", "Device offline", QStringLiteral("The attendance device in Room 204 is offline."), "3h ago",
         "warning_amber_rounded", dash::amber, false, true},
        {"Earlier", "New message", QStringLiteral("Mr. Mensah sent you a message about Kofi."), "Yesterday",
         "forum_rounded", dash::blue, false, false},
        {"Earlier", "Report ready", QStringLiteral("Term 3 performance reports are ready to download."), "Yesterday",
         "insights_rounded", dash::violet, false, false},
        {"Earlier", "Subscription reminder", QStringLiteral("Your free trial ends in 3 days. Upgrade to keep Pro."),
         "2 days ago", "workspace_premium_rounded", dash::red, false, true},
    };
    return list;
}

// ---- placeholder

// The sweep shared by every shape of the placeholder: one pass from left to
// right every 1.5 s, without end.
class Shimmer : public QObject {
public:
    // Owned by `area`, so the endless animation stops when the placeholder is destroyed.
    explicit Shimmer(QWidget* area) : QObject(area), area_(area) {
        anim_ = new QVariantAnimation(this);
        anim_->setStartValue(0.0);
        anim_->setEndValue(1.0);
        anim_->setDuration(1500);
        anim_->setLoopCount(-1);
        // Each step repaints the registered shapes. The QPointer turns null when a shape is
        // destroyed, hence the check.
        connect(anim_, &QVariantAnimation::valueChanged, this, [this] {
            for (QWidget* w : shapes_)
                if (w) w->update();
        });
        anim_->start();
    }
    void add(QWidget* shape) { shapes_ << shape; }
    // Paints a placeholder shape of `w` in the base colour with the highlight over it.
    void paint(QWidget* w, QPainter& p, const QRectF& r, double radius) const {
        const bool dark = currentTheme().isDark();
        const QColor base = dark ? palette::skeletonDark : palette::skeletonLight;
        const QColor light = dark ? palette::skeletonDarkShine : palette::skeletonLightShine;
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintRoundedRect(p, r, radius, base);
        const double span = area_->width();
        // The band is 30 percent of the area but at least 120 pixels: an area of 1000 gives 300,
        // one of 300 gives 120.
        const double band = std::max(120.0, span * 0.3);
        // Runs from one band left of the area to one band past its right edge: at width 400 and
        // band 120, from -120 to 520, with 200 at halfway. Subtracting the shape's offset gives
        // the shape's own coordinates (offset 58: 142), so the sweep crosses the shapes as one.
        // mapTo() needs area_ to be an ancestor of `w`.
        const double x = -band + (span + 2 * band) * anim_->currentValue().toDouble() - w->mapTo(area_, QPoint()).x();
        QLinearGradient g(QPointF(x, 0), QPointF(x + band, 0));
        // The ends are the highlight colour at zero alpha. A gradient extends its end colours by
        // default, so outside the band the base colour shows unchanged.
        QColor clear = light;
        clear.setAlpha(0);
        g.setColorAt(0, clear);
        g.setColorAt(0.5, light);
        g.setColorAt(1, clear);
        ui::paintRoundedRect(p, r, radius, g);
    }

private:
    QWidget* area_;
    QVariantAnimation* anim_;
    QList<QPointer<QWidget>> shapes_;
};

class Bar : public QWidget {
public:
    // A width of 0 means flexible: only the height is fixed and the layout decides the rest.
    // Registering here is what gets the bar its repaints.
    Bar(Shimmer* shimmer, int width, int height, double radius) : shimmer_(shimmer), radius_(radius) {
        if (width > 0) setFixedSize(width, height);
        else setFixedHeight(height);
        shimmer->add(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        shimmer_->paint(this, p, rect(), radius_);
    }

private:
    Shimmer* shimmer_;
    double radius_;
};

QWidget* placeholderRow(Shimmer* s, bool divider) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("placeholderRow"));
    auto* col = new QVBoxLayout(row);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (divider) col->addWidget(new DashDivider);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 14, 0, 14);
    line->setSpacing(14);
    line->addWidget(new Bar(s, 44, 44, 12), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    // The stretch pairs set the line lengths: 3 to 2 is about 60 percent of the column, 4 to 1
    // about 80, 1 to 3 about 25.
    auto* first = new QHBoxLayout;
    first->addWidget(new Bar(s, 0, 12, 6), 3);
    first->addStretch(2);
    auto* second = new QHBoxLayout;
    second->addWidget(new Bar(s, 0, 10, 5), 4);
    second->addStretch(1);
    auto* third = new QHBoxLayout;
    third->addWidget(new Bar(s, 0, 10, 5), 1);
    third->addStretch(3);
    texts->addLayout(first);
    texts->addLayout(second);
    texts->addLayout(third);
    line->addLayout(texts, 1);
    col->addLayout(line);
    return row;
}

QWidget* skeleton() {
    auto* w = new QWidget;
    ui::setAccessibleRole(w, QAccessible::Animation);
    w->setAccessibleName(QStringLiteral("Loading notifications"));
    auto* s = new Shimmer(w);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Four and three rows match the Today and Earlier entries. The counts are written out here, so
    // they don't follow a change to entries().
    for (int rows : {4, 3}) {
        auto* caption = new QHBoxLayout;
        caption->addWidget(new Bar(s, 70, 12, 6));
        caption->addStretch(1);
        col->addLayout(caption);
        col->addSpacing(12);
        QList<QWidget*> items;
        for (int i = 0; i < rows; ++i) items << placeholderRow(s, i > 0);
        col->addWidget(new DashCard(dashColumn(items), QMargins(18, 4, 18, 4)));
        col->addSpacing(22);
    }
    return w;
}

// ---- list

class Dot : public QWidget {
public:
    Dot() {
        setFixedSize(9, 9);
        setObjectName(QStringLiteral("unreadDot"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(dash::accent);
        p.drawEllipse(QRectF(rect()));
    }
};

QWidget* notificationRow(const Entry& e, bool showDivider) {
    auto* holder = new QWidget;
    auto* col = new QVBoxLayout(holder);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (showDivider) col->addWidget(new DashDivider);
    auto* tap = new ui::Tappable(nullptr, QAccessible::Button);
    tap->setCornerRadius(12);
    tap->setAccessibleName(QString::fromLatin1(e.title));
    // The dot is only painted, so the unread state is given in words for screen readers.
    if (e.unread) tap->setAccessibleDescription(QStringLiteral("Unread"));
    auto* row = new QHBoxLayout(tap);
    row->setContentsMargins(6, 14, 6, 14);
    row->setSpacing(14);
    row->addWidget(new DashIconTile(QString::fromLatin1(e.icon), 44, 12, 22, e.color, 0.12), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(dashLabel(QString::fromLatin1(e.title), dash::text(dash::type::emphasis, 700), Label::Overflow::Ellipsis), 1,
                    Qt::AlignVCenter);
    if (e.priority) head->addWidget(new DashStatusChip(QStringLiteral("Priority"), dash::red), 0, Qt::AlignVCenter);
    texts->addLayout(head);
    texts->addWidget(dashLabel(e.body, dash::text(dash::type::note, 400, dash::mutedColor()), Label::Overflow::Wrap, nullptr, 2));
    texts->addWidget(dashLabel(QString::fromLatin1(e.time), dash::text(dash::type::footnote, 500, dash::mutedColor()),
                               Label::Overflow::Ellipsis));
    row->addLayout(texts, 1);
    if (e.unread) row->addWidget(new Dot, 0, Qt::AlignTop);
    tap->setOnTap(ui::Tappable::doNothing);
    col->addWidget(tap);
    return holder;
}

// qstrcmp() compares the text, since equal literals needn't share an address. The divider depends
// on the rows gathered so far, so the first match has none, whatever its place in the table.
QWidget* group(const char* name) {
    QList<QWidget*> rows;
    for (const Entry& e : entries())
        if (qstrcmp(e.group, name) == 0) rows << notificationRow(e, !rows.isEmpty());
    return new DashCard(dashColumn(rows), QMargins(14, 4, 14, 4));
}

// Uppercases for display only: "Today" is shown as TODAY, while group() needs the original
// spelling.
Label* groupLabel(const char* name) {
    return dashLabel(QString::fromLatin1(name).toUpper(), dash::text(dash::type::secondary, 800, dash::mutedColor()).withLetterSpacing(0.8),
                     Label::Overflow::Ellipsis);
}

class MarkAllRead : public ui::Tappable {
public:
    MarkAllRead() : Tappable(nullptr, QAccessible::Button) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setFeedbackColor(dash::accent);
        setAccessibleName(QStringLiteral("Mark all read"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 9, 16, 9);
        row->setSpacing(7);
        row->addWidget(new ui::Icon(QStringLiteral("done_all_rounded"), 18, dash::accentTextColor()));
        row->addWidget(dashLabel(QStringLiteral("Mark all read"), dash::text(dash::type::body, 700, dash::accentTextColor()), Label::Overflow::Clip));
        setOnTap([this] { showSnack(this, QStringLiteral("All notifications marked as read")); });
    }

protected:
    void paintContent(QPainter& p) override {
        p.setRenderHint(QPainter::Antialiasing);
        // Half the height gives round ends (height 36: radius 18). The height is known only after
        // layout, so the radius is set on each paint.
        setCornerRadius(height() / 2.0);
        ui::paintPill(p, rect(), dash::withAlpha(dash::accent, 0.1));
    }
};

}  // namespace

NotificationsPage::NotificationsPage(QWidget* parent) : QWidget(parent) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    frame_ = new DashScaffold({skeleton()});
    root->addWidget(frame_);
    timer_ = QuorvinApp::current().get<Timers>().create(this);
    connect(timer_, &AppTimer::timeout, this, [this] { showList(); });
    timer_->start(loadingMs, false);
}

// Stops the timer while the page is still intact, so that no timeout arrives during teardown.
NotificationsPage::~NotificationsPage() { timer_->stop(); }

void NotificationsPage::showList() {
    // Only the first call swaps; a further timeout would otherwise build the list again.
    if (!loading_) return;
    loading_ = false;
    auto* list = new DashScaffold({new DashFilterChips({QStringLiteral("All"), QStringLiteral("Unread"),
                                                        QStringLiteral("Mentions"), QStringLiteral("System"),
                                                        QStringLiteral("Payments")}),
                                   dashGap(22), groupLabel("Today"), dashGap(10), group("Today"), dashGap(22),
                                   groupLabel("Earlier"), dashGap(10), group("Earlier")},
                                  new MarkAllRead);
    // replaceWidget() returns the old layout item, which the caller has to delete; the old frame
    // itself remains a child of the page. It is therefore hidden at once and deleted later, and
    // frame_ moves to the list only after its last use for the old one.
    delete layout()->replaceWidget(frame_, list);
    frame_->deleteLater();
    frame_->hide();
    frame_ = list;
}
