/*
 * Builds a grid of class cards from a fixed table. liveCards() walks samples(), and liveCard()
 * joins a LiveBanner, the texts and the button from cardButton() into one card. The status string
 * steers the card in three places: the banner's icon, its "LIVE" pill and the button. The page
 * holds no state, so nothing changes the cards once they are built.
 */
#include "features/live_classes/presentation/pages/live_classes_page.h"

#include "core/ui/icons.h"
#include "core/ui/painters.h"
#include "core/ui/palette.h"
#include "features/dashboard/presentation/widgets/dash_blocks.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using ui::Label;

namespace {

// The white "LIVE" pill with its red dot.
class LivePill : public QWidget {
public:
    LivePill() {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 10, 4);
        row->setSpacing(5);
        // An empty widget that holds a 7 by 7 place for the dot in the row. paintEvent() draws the
        // dot at its geometry, so the dot follows the layout.
        auto* dot = new QWidget(this);
        dot->setFixedSize(7, 7);
        dot_ = dot;
        row->addWidget(dot);
        row->addWidget(dashLabel(QStringLiteral("LIVE"), dash::text(dash::type::overline, 800, ui::readableOn(palette::red, Qt::white)).withLetterSpacing(0.6),
                                 Label::Overflow::Clip, this));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintPill(p, rect(), QColor(Qt::white));
        p.setPen(Qt::NoPen);
        p.setBrush(palette::red);
        // The placeholder is a direct child, so its geometry is already in the pill's own
        // coordinates and needs no mapping.
        p.drawEllipse(QRectF(dot_->geometry()));
    }

private:
    QWidget* dot_;
};

// The card's banner: the white video or play icon in the middle, and for a
// live class the "LIVE" pill at the top left.
class LiveBanner : public DashAccentBanner {
public:
    // The layout carries just the pill; the icon is painted in paintOver(), so it stays in the
    // middle whether or not there is a pill.
    LiveBanner(const QColor& color, bool recorded, bool live) : DashAccentBanner(color, 0.18), recorded_(recorded) {
        setMinimumHeight(70);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(12, 12, 12, 12);
        if (live) box->addWidget(new LivePill, 0, Qt::AlignLeft | Qt::AlignTop);
        // Takes up the height below the pill and so holds it at the top.
        box->addStretch(1);
    }

protected:
    // A live and an upcoming class both get the camera; just a recorded one gets the play icon.
    void paintOver(QPainter& p, const QRectF& r) override {
        ui::paintIcon(p, r, recorded_ ? u"play_circle_fill_rounded" : u"videocam_rounded", 44, Qt::white);
    }

private:
    bool recorded_;
};

// A transparent button outlined in primary blue, its icon and label centred
// in the same blue, as tall as "Join Now"; a tap ripples and does nothing.
DashCardButton* outlineButton(const QString& icon, const QString& label) {
    auto* b = new DashCardButton(icon, label, false, {18, 14, 13, QMargins(14, 12, 14, 12)});
    // Gives the button an action, though an empty one; the callers add no other.
    b->setOnTap(ui::Tappable::doNothing);
    return b;
}

// Picks the button by an exact, case-sensitive match on the status. The layout comes back without
// a parent, and its button gets one when the card takes the layout in.
QLayout* cardButton(const LiveClassesPage::LiveClass& c) {
    auto* box = new QVBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    if (c.status == QLatin1String("live")) {
        auto* join = new DashActionButton(QStringLiteral("login_rounded"), QStringLiteral("Join Now"),
                                          ui::Tappable::doNothing);
        // Over the card's full width, its content centred.
        join->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The cast is unchecked and relies on DashActionButton arranging its content in a
        // QHBoxLayout; a change of layout there must be followed here. The equal stretches before
        // and after the content share the spare width, which centres it.
        auto* row = static_cast<QHBoxLayout*>(join->layout());
        row->insertStretch(0, 1);
        row->addStretch(1);
        box->addWidget(join);
    } else if (c.status == QLatin1String("recorded")) {
        auto* watch = outlineButton(QStringLiteral("play_arrow_rounded"), QStringLiteral("Watch Recording"));
        // Several cards say the same: screen readers hear which class.
        watch->setAccessibleName(QStringLiteral("Watch Recording of ") + c.title);
        box->addWidget(watch);
    } else {
        // This branch takes "upcoming" and also any status that is neither "live" nor "recorded",
        // so a misspelt one shows a reminder button.
        auto* remind = outlineButton(QStringLiteral("notifications_rounded"), QStringLiteral("Set Reminder"));
        remind->setAccessibleName(QStringLiteral("Set Reminder for ") + c.title);
        box->addWidget(remind);
    }
    return box;
}

DashCard* liveCard(const LiveClassesPage::LiveClass& c) {
    return dashBannerCard(new LiveBanner(c.color, c.status == QLatin1String("recorded"), c.status == QLatin1String("live")),
                          c.title, c.teacher + QStringLiteral(" \u00B7 ") + c.when, cardButton(c));
}

// Makes new widgets at every call, in the order of the table; the caller has to place them.
QList<QWidget*> liveCards() {
    QList<QWidget*> cards;
    for (const LiveClassesPage::LiveClass& c : LiveClassesPage::samples()) cards << liveCard(c);
    return cards;
}

}  // namespace

// The third text of a row is for display and the fourth is the status the code tests. Nothing
// derives one from the other, so "Live now" and "live" have to be kept in step by hand.
const std::vector<LiveClassesPage::LiveClass>& LiveClassesPage::samples() {
    static const std::vector<LiveClass> rows{
        {QStringLiteral("Algebra Basics"), QStringLiteral("Mr. Mensah"), QStringLiteral("Live now"), QStringLiteral("live"),
         palette::red},
        {QStringLiteral("Photosynthesis Deep Dive"), QStringLiteral("Mrs. Owusu"), QStringLiteral("Today \u00B7 02:00 PM"),
         QStringLiteral("upcoming"), palette::accent},
        {QStringLiteral("English Grammar Workshop"), QStringLiteral("Ms. Adjei"),
         QStringLiteral("Tomorrow \u00B7 10:00 AM"), QStringLiteral("upcoming"), palette::blue},
        {QStringLiteral("Introduction to Forces"), QStringLiteral("Dr. Boateng"), QStringLiteral("Jun 27 \u00B7 09:00 AM"),
         QStringLiteral("upcoming"), palette::teal},
        {QStringLiteral("World Geography"), QStringLiteral("Mr. Appiah"), QStringLiteral("Recorded"),
         QStringLiteral("recorded"), palette::violet},
        {QStringLiteral("Chemical Reactions"), QStringLiteral("Mrs. Darko"), QStringLiteral("Recorded"),
         QStringLiteral("recorded"), palette::amber},
    };
    return rows;
}

// The whole content is built before the base class is constructed, so liveCards() must not depend
// on the page object.
LiveClassesPage::LiveClassesPage(QWidget* parent)
    : DashScaffold({new DashFilterChips({QStringLiteral("All"), QStringLiteral("Live Now"), QStringLiteral("Upcoming"),
                                         QStringLiteral("Recorded")}),
                    dashGap(20), new DashAutoGrid(liveCards(), 280, 1.55, 16)},
                   new DashActionButton(QStringLiteral("videocam_rounded"), QStringLiteral("Host a Class")), parent) {}
