/*
 * Shows the session user's profile as cards, in one column or two depending on the page's width.
 * The constructor builds the cards once; setWide() takes the layouts apart and puts the same
 * widgets into new ones. Data runs one way: a session change or a flipped switch calls apply(),
 * which reads the session's user and the switch state and hands them to the cards. Editing goes
 * through the name dialog, whose published user comes back along the same path. The first show
 * also starts a country lookup for a user without a location.
 */
#include "features/profile/presentation/pages/profile_page.h"

#include "core/responsive/responsive_helper.h"
#include "core/services/geo_service.h"
#include "core/session/session_cubit.h"
#include "core/ui/accessible.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/palette.h"
#include "core/ui/switch.h"
#include "core/ui/tappable.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/dashboard/presentation/widgets/dash_blocks.h"
#include "features/dashboard/presentation/widgets/dash_layouts.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "features/profile/presentation/pages/edit_profile_dialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <initializer_list>
#include <functional>

using ui::Label;
using ui::ThemeColor;

namespace {

using Action = ui::Tappable::Action;

// Wraps a layout in a plain widget, which becomes its owner. QWidget::layout() gives it back as a
// QLayout, so callers cast it to QHBoxLayout before they use stretches. Margins are zeroed here,
// so a caller that wants some has to set them afterwards.
QWidget* box(QLayout* layout) {
    auto* w = new QWidget;
    layout->setContentsMargins(0, 0, 0, 0);
    w->setLayout(layout);
    return w;
}

// Drops a widget's layout (its widgets stay) so it can be laid out anew.
void dropLayout(QWidget* w) { delete w->layout(); }

// ---- identity card pieces

// The initials disc in the brand gradient with the camera badge; neither reacts.
class AvatarWithCamera : public QWidget {
public:
    explicit AvatarWithCamera(double size) {
        ui::setAccessibleRole(this, QAccessible::Graphic);
        setSize(size);
    }
    void setSize(double size) {
        size_ = size;
        setFixedSize(int(size), int(size));
        update();
    }
    // The initials are painted rather than held in a label, so they are also set as the accessible
    // name; otherwise a screen reader would have no text for the disc.
    void setInitials(const QString& initials) {
        initials_ = initials;
        setAccessibleName(initials);
        update();
    }
    QString initials() const { return initials_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The parts below scale with size_. At 96 the font starts from 32.64 and is fitted to a
        // width of 76.8, while the badge is 28.8 across and starts at 67.2, which puts it in the
        // lower right corner.
        const QRectF disc(0, 0, size_, size_);
        p.setPen(Qt::NoPen);
        p.setBrush(ui::brandGradient(disc));
        p.drawEllipse(disc);
        p.setFont(ui::fittedFont(dash::text(size_ * 0.34, 800).resolve().font(currentTextScale()), initials_, 0.8 * size_));
        p.setPen(Qt::white);
        p.drawText(disc, Qt::AlignCenter, initials_);
        const double b = size_ * 0.3;
        const QRectF badge(size_ - b, size_ - b, b, b);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(badge);
        ui::paintIcon(p, badge, u"photo_camera_rounded", size_ * 0.16, dash::accent);
    }

private:
    double size_ = 0;
    QString initials_;
};

// The role pill: a graduation cap and the role's label on a tint.
class RoleBadge : public QWidget {
public:
    RoleBadge() {
        // A fixed policy keeps the pill at the size of its content, so a wider row cannot stretch
        // the tint beyond the label.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 4, 12, 4);
        row->setSpacing(5);
        row->addWidget(new ui::Icon(QStringLiteral("school_rounded"), 15, dash::accent));
        label_ = dashLabel(QString(), dash::text(dash::type::secondary, 700, dash::accentTextColor()), Label::Overflow::Clip);
        row->addWidget(label_);
        dash::followTheme(this);
    }
    void setLabel(const QString& label) { label_->setText(label); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintPill(p, rect(), dash::withAlpha(dash::accent, 0.1));
    }

private:
    Label* label_;
};

// One icon and one text in one colour, from both verification flags.
class VerifiedChip : public QWidget {
public:
    VerifiedChip() {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        icon_ = new ui::Icon(QString(), 16);
        text_ = dashLabel(QString(), dash::text(dash::type::meta, 700), Label::Overflow::Ellipsis);
        row->addWidget(icon_);
        row->addWidget(text_, 1);
    }
    // Green needs both flags. With the email alone verified the text names the phone as the open
    // point; with the phone alone, or neither, it falls back to "Not verified". Icon, colour and
    // text are set together so that they cannot disagree.
    void setUser(const AppUser& u) {
        const bool both = u.emailVerified() && u.phoneVerified();
        const QColor c = both ? dash::green : dash::amber;
        icon_->setIcon(both ? QStringLiteral("verified_rounded") : QStringLiteral("error_outline_rounded"));
        icon_->setColor(dash::readableColor(c, 0, 3));
        text_->setColor(dash::readableColor(c));
        text_->setText(both ? QStringLiteral("Verified")
                            : (u.emailVerified() ? QStringLiteral("Phone not verified") : QStringLiteral("Not verified")));
    }

private:
    ui::Icon* icon_;
    Label* text_;
};

// The row is not hidden for an empty value. The minimum text height of 18 keeps its place, so the
// card does not shift when a phone number or location arrives later.
class IconLine : public QWidget {
public:
    explicit IconLine(const QString& icon) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new ui::Icon(icon, 16, dash::mutedColor()), 0, Qt::AlignVCenter);
        text_ = dashLabel(QString(), dash::text(dash::type::note, 400, dash::mutedColor()), Label::Overflow::Ellipsis);
        text_->setMinimumHeight(18);
        row->addWidget(text_, 1, Qt::AlignVCenter);
    }
    void setText(const QString& t) { text_->setText(t); }

private:
    Label* text_;
};

// A fixed caption over a changing value. The icon is aligned to the top so that it stands beside
// the caption, not between the two lines, and the value keeps its height of 18 even when empty.
class MetaItem : public QWidget {
public:
    MetaItem(const QString& icon, const QString& label) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new ui::Icon(icon, 18, dash::accent), 0, Qt::AlignTop);
        value_ = dashLabel(QString(), dash::text(dash::type::note, 700), Label::Overflow::Ellipsis);
        value_->setMinimumHeight(18);
        row->addWidget(dashColumn({dashLabel(label, dash::text(dash::type::footnote, 500, dash::mutedColor()), Label::Overflow::Ellipsis),
                                   value_},
                                  2),
                       1);
    }
    void setValue(const QString& v) { value_->setText(v); }

private:
    Label* value_;
};

// One figure of the profile. The getter is kept as a pointer to member, so the wide tiles and the
// narrow strip can read their numbers from the same table; stripLabel carries the line break that
// the strip's small cells need.
struct Counter {
    const char* label;
    const char* stripLabel;
    const char* icon;
    QColor color;
    int (AppUser::*value)() const;
};
// Both views create their value widgets by walking this array and later pair widget i with row i.
// A row can be added or moved here without touching either setUser(), as long as both keep
// building in array order.
const Counter kCounters[] = {
    {"Courses Enrolled", "Courses\nEnrolled", "menu_book_rounded", dash::accent, &AppUser::coursesEnrolled},
    {"Lessons Completed", "Lessons\nCompleted", "check_circle_rounded", dash::green, &AppUser::lessonsCompleted},
    {"Study Hours", "Study\nHours", "schedule_rounded", dash::blue, &AppUser::studyHours},
    {"Certificates", "Certificates\nEarned", "military_tech_rounded", dash::amber, &AppUser::certificates},
};

// A counter tile of the wide identity card.
class MiniStat : public DashOutlinedTile {
public:
    explicit MiniStat(const Counter& c) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(10);
        row->addWidget(new DashIconTile(QString::fromLatin1(c.icon), 34, 10, 18, c.color, 0.12), 0, Qt::AlignVCenter);
        value_ = dashLabel(QString(), dash::text(dash::type::sectionTitle, 800), Label::Overflow::Ellipsis);
        row->addWidget(dashColumn({value_, dashLabel(QString::fromLatin1(c.label), dash::text(dash::type::footnote, 500, dash::mutedColor()),
                                                     Label::Overflow::Ellipsis)}),
                       1, Qt::AlignVCenter);
    }
    void setValue(int v) { value_->setText(QString::number(v)); }

private:
    Label* value_;
};

// The outlined "Edit Profile" button.
class EditProfileButton : public ui::Tappable {
public:
    explicit EditProfileButton(Action onTap) : Tappable(nullptr, QAccessible::Button) {
        setCornerRadius(12);
        setFeedbackColor(dash::accent);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(QStringLiteral("Edit Profile"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 9, 16, 9);
        row->setSpacing(7);
        row->addWidget(new ui::Icon(QStringLiteral("edit_outlined"), 17, dash::accent));
        row->addWidget(dashLabel(QStringLiteral("Edit Profile"), dash::text(dash::type::body, 700, dash::accentTextColor()), Label::Overflow::Clip));
        setOnTap(std::move(onTap));
    }

protected:
    void paintContent(QPainter& p) override {
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintRoundedRect(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, Qt::NoBrush, dash::accent, 1.2);
    }
};

// The top card. Compact: the edit button alone on a row, the avatar and the
// information block, a rule and three meta items. Wide: the avatar and the
// block in the left half, the edit button and four counter tiles in the right.
class IdentityCard : public DashCard {
public:
    // Makes the pieces of both forms but gives content_ no layout, so setCompact() has to run
    // before the card can be shown properly. The avatar's 88 is provisional: setCompact() replaces
    // it with 76 or 96.
    explicit IdentityCard(Action onEdit) : DashCard(new QWidget, QMargins(22, 22, 22, 22)) {
        content_ = child();
        avatar_ = new AvatarWithCamera(88);
        name_ = dashLabel(QString(), dash::text(dash::type::figure, 800), Label::Overflow::Wrap);
        name_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        role_ = new RoleBadge;
        nameRow_ = new QWidget;
        auto* flow = new DashFlowLayout(10, 6, nameRow_);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->addWidget(name_);
        flow->addWidget(role_);
        verified_ = new VerifiedChip;
        email_ = new IconLine(QStringLiteral("mail_outline_rounded"));
        phone_ = new IconLine(QStringLiteral("phone_rounded"));
        location_ = new IconLine(QStringLiteral("location_on_rounded"));
        info_ = dashColumn({nameRow_, dashGap(6), verified_, dashGap(10), email_, dashGap(4), phone_, dashGap(4), location_});
        edit_ = new EditProfileButton(std::move(onEdit));
        rule_ = new DashDivider;
        joined_ = new MetaItem(QStringLiteral("calendar_today_rounded"), QStringLiteral("Joined on"));
        timezone_ = new MetaItem(QStringLiteral("public_rounded"), QStringLiteral("Timezone"));
        language_ = new MetaItem(QStringLiteral("translate_rounded"), QStringLiteral("Language"));
        meta_ = box(new QHBoxLayout);
        static_cast<QHBoxLayout*>(meta_->layout())->setSpacing(12);
        for (MetaItem* m : {joined_, timezone_, language_}) meta_->layout()->addWidget(m);
        QList<QWidget*> tiles;
        for (const Counter& c : kCounters) {
            auto* s = new MiniStat(c);
            stats_ << s;
            tiles << s;
        }
        statGrid_ = new DashColumnsGrid(tiles, 2, 2.4);
        // Each form leaves some pieces out of its layout: compact omits the tile grid, wide omits
        // the rule and the meta row. Parenting them all to content_ gives the omitted ones an
        // owner and keeps them from turning into windows of their own when shown.
        for (QWidget* w : std::initializer_list<QWidget*>{avatar_, info_, edit_, rule_, meta_, statGrid_})
            w->setParent(content_);
    }

    // Rearranges the existing widgets for one of the two forms. Since compact_ starts as false,
    // laidOut_ is needed to let a first call with false through; after that a repeated value
    // returns at once and costs nothing.
    void setCompact(bool compact) {
        if (laidOut_ && compact == compact_) return;
        laidOut_ = true;
        compact_ = compact;
        // The old layout has to go first, because a widget that already has a layout does not
        // accept another. Deleting it also deletes the nested rows and columns, which is why
        // `person` and the others are made afresh below.
        dropLayout(content_);
        auto* person = new QHBoxLayout;
        person->setSpacing(compact ? 16 : 20);
        person->addWidget(avatar_, 0, Qt::AlignTop);
        person->addWidget(info_, 1, Qt::AlignTop);
        avatar_->setSize(compact ? 76 : 96);
        if (compact) {
            auto* col = new QVBoxLayout(content_);
            col->setContentsMargins(0, 0, 0, 0);
            col->setSpacing(0);
            auto* top = new QHBoxLayout;
            top->addStretch(1);
            top->addWidget(edit_);
            col->addLayout(top);
            col->addSpacing(10);
            col->addLayout(person);
            col->addSpacing(18);
            col->addWidget(rule_);
            col->addSpacing(16);
            col->addWidget(meta_);
        } else {
            auto* row = new QHBoxLayout(content_);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(24);
            row->addLayout(person, 1);
            auto* right = new QVBoxLayout;
            right->setSpacing(14);
            right->addWidget(edit_, 0, Qt::AlignRight);
            right->addWidget(statGrid_);
            right->addStretch(1);
            row->addLayout(right, 1);
        }
        // Pieces outside the new layout are still children of content_ and would be drawn at their
        // last position, so visibility has to follow the form.
        rule_->setVisible(compact);
        meta_->setVisible(compact);
        statGrid_->setVisible(!compact);
    }

    // Refills the pieces of both forms, including the hidden ones, so a later switch between
    // compact and wide needs no fresh data.
    void setUser(const AppUser& u) {
        avatar_->setInitials(u.initials());
        name_->setText(u.name());
        role_->setLabel(userRoleLabel(u.role()));
        verified_->setUser(u);
        email_->setText(u.email());
        phone_->setText(u.phone());
        location_->setText(u.location());
        joined_->setValue(u.joinedOn());
        timezone_->setValue(u.timezone());
        language_->setValue(u.locale());
        // The outer parentheses are required, since a call binds tighter than the member pointer
        // operator. For i = 0 this reads u.coursesEnrolled().
        for (int i = 0; i < stats_.size(); ++i) stats_[i]->setValue((u.*kCounters[i].value)());
    }

private:
    QWidget* content_;
    AvatarWithCamera* avatar_;
    Label* name_;
    RoleBadge* role_;
    QWidget* nameRow_;
    VerifiedChip* verified_;
    IconLine *email_, *phone_, *location_;
    QWidget* info_;
    EditProfileButton* edit_;
    DashDivider* rule_;
    MetaItem *joined_, *timezone_, *language_;
    QWidget* meta_;
    QList<MiniStat*> stats_;
    DashColumnsGrid* statGrid_;
    bool compact_ = false;
    bool laidOut_ = false;
};

// ---- narrow-only cards

class StatDivider : public QWidget {
public:
    StatDivider() {
        setFixedWidth(1);
        dash::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The line stops 6 px short at both ends, so in a row 60 px high it covers 48. Its colour
        // is taken from the current theme at each paint.
        QPainter(this).fillRect(rect().adjusted(0, 6, 0, -6), dash::withAlpha(dash::divider(currentTheme()), 0.8));
    }
};

// Shows the figures from kCounters side by side in cells of equal stretch. The `first` flag puts a
// divider before each cell but the first, which gives three dividers for four counters.
class StatStrip : public DashCard {
public:
    StatStrip() : DashCard(new QWidget, QMargins(10, 16, 10, 16)) {
        auto* row = new QHBoxLayout(child());
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        bool first = true;
        for (const Counter& c : kCounters) {
            if (!first) row->addWidget(new StatDivider);
            first = false;
            auto* value = dashLabel(QString(), dash::text(dash::type::panelTitle, 800), Label::Overflow::Ellipsis);
            value->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            auto* label = dashLabel(QString::fromLatin1(c.stripLabel), dash::text(dash::type::caption, 500, dash::mutedColor()));
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            auto* icon = new ui::Icon(QString::fromLatin1(c.icon), 22, c.color);
            auto* cell = dashColumn({icon, dashGap(6), value, dashGap(2), label});
            // Centres the icon over the centred texts. The cast relies on dashColumn() using a
            // QVBoxLayout, so a change of layout type there would have to be followed here.
            static_cast<QVBoxLayout*>(cell->layout())->setAlignment(icon, Qt::AlignHCenter);
            values_ << value;
            row->addWidget(cell, 1);
        }
    }
    void setUser(const AppUser& u) {
        for (int i = 0; i < values_.size(); ++i) values_[i]->setText(QString::number((u.*kCounters[i].value)()));
    }

private:
    QList<Label*> values_;
};

// One day of the streak row, drawn as a filled disc or as an outline. The accessible name is set
// in setFilled() and not in the constructor, so a dot has none until it has been told its state.
class DayDot : public QWidget {
public:
    explicit DayDot(const QString& day) : day_(day) {
        setFixedSize(28, 28);
        ui::setAccessibleRole(this, QAccessible::Graphic);
    }
    void setFilled(bool filled) {
        filled_ = filled;
        // The day letter alone would not tell the state, so it becomes part of the name: "M done"
        // or "M not done".
        setAccessibleName(day_ + (filled ? QStringLiteral(" done") : QStringLiteral(" not done")));
        update();
    }
    bool filled() const { return filled_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 1 px inset makes room for the outline: a 1.5 px pen centred on the edge at 1 covers
        // 0.25 to 1.75 and so is not cut off. The filled disc uses the same rectangle, which keeps
        // both states the same size.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (filled_) {
            p.setPen(Qt::NoPen);
            p.setBrush(ui::brandGradient(r));
            p.drawEllipse(r);
            ui::paintIcon(p, r, u"check_rounded", 16, Qt::white);
        } else {
            p.setPen(QPen(dash::accent, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(r);
            ui::paintIcon(p, r, u"check_rounded", 16, dash::withAlpha(dash::accent, 0.25));
        }
    }

private:
    QString day_;
    bool filled_ = false;
};


// Paints its own background instead of deriving from DashCard, because its gradient and text
// colours come from the fixed palette and do not change with the theme. A text added here needs a
// palette colour too, or it may become unreadable in a dark theme.
class StreakCard : public QWidget {
public:
    StreakCard() {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(20, 18, 20, 18);
        row->setSpacing(16);
        auto* title = box(new QHBoxLayout);
        title->layout()->setSpacing(6);
        title->layout()->addWidget(dashLabel(QStringLiteral("\U0001F525"), dash::text(dash::type::cardTitle), Label::Overflow::Clip));
        title->layout()->addWidget(
            dashLabel(QStringLiteral("Learning Streak"), dash::text(dash::type::lead, 800, palette::streakInk), Label::Overflow::Ellipsis));
        static_cast<QHBoxLayout*>(title->layout())->addStretch(1);
        auto* count = box(new QHBoxLayout);
        count->layout()->setSpacing(6);
        // The card is light in every theme: the brand blue reads on it as it is.
        days_ = dashLabel(QString(), dash::text(dash::type::counter, 800, ui::ThemeColor(dash::accent)), Label::Overflow::Clip);
        // "days" sits on the number's baseline: both at the bottom, the
        // number's descent made up below the word.
        static_cast<QHBoxLayout*>(count->layout())->addWidget(days_, 0, Qt::AlignBottom);
        auto* unit = dashLabel(QStringLiteral("days"), dash::text(dash::type::label, 600, palette::streakMuted), Label::Overflow::Clip);
        static_cast<QHBoxLayout*>(count->layout())->addWidget(dashColumn({unit, dashGap(7)}), 0, Qt::AlignBottom);
        static_cast<QHBoxLayout*>(count->layout())->addStretch(1);
        auto* left = dashColumn({title, dashGap(4), count, dashGap(2),
                                 dashLabel(QStringLiteral("Keep it up! You're doing great."),
                                           dash::text(dash::type::meta, 400, palette::streakMuted))});
        row->addWidget(left, 1, Qt::AlignVCenter);
        auto* week = new QWidget;
        auto* flow = new DashFlowLayout(8, 8, week);
        flow->setContentsMargins(0, 0, 0, 0);
        // The letters T and S occur twice, so a dot cannot be found by its letter. The position in
        // dots_ is what identifies it, and setUser() counts along that list.
        for (const char* d : {"M", "T", "W", "T", "F", "S", "S"}) {
            auto* dot = new DayDot(QString::fromLatin1(d));
            auto* letter = dashLabel(QString::fromLatin1(d), dash::text(dash::type::footnote, 700, palette::streakMuted), Label::Overflow::Clip);
            letter->setAlignment(Qt::AlignCenter);
            auto* column = dashColumn({letter, dashGap(4), dot});
            // Fixed columns keep each letter centred over its dot when the flow has width to
            // spare.
            column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            dots_ << dot;
            flow->addWidget(column);
        }
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Marks the row's height as depending on its width, so the layout around it can ask how
        // tall the days become at the width they are given.
        sp.setHeightForWidth(true);
        week->setSizePolicy(sp);
        row->addWidget(week, 1, Qt::AlignVCenter);
        castDashCardShadow(this);
    }
    // The number shows the streak as it is, while the dots show the count from filledDayDots(),
    // filled from the left. A streak of 3 fills M, T and W whatever the present weekday is.
    void setUser(const AppUser& u) {
        days_->setText(QString::number(u.dayStreak()));
        const int n = ProfilePage::filledDayDots(u.dayStreak());
        for (int i = 0; i < dots_.size(); ++i) dots_[i]->setFilled(i < n);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        ui::paintRoundedRect(p, r, 20, ui::linearGradient(r, palette::streakStart, palette::streakEnd, ui::topLeft, ui::bottomRight));
    }

private:
    Label* days_;
    QList<DayDot*> dots_;
};

// ---- rows and cards shared by both layouts

// The small tinted text button; ripples and does nothing else.
class GhostButton : public ui::Tappable {
public:
    explicit GhostButton(const QString& label) : Tappable(nullptr, QAccessible::Button) {
        setCornerRadius(10);
        setFeedbackColor(dash::accent);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 12, 6);
        row->addWidget(dashLabel(label, dash::text(dash::type::meta, 700, dash::accentTextColor()), Label::Overflow::Clip));
        setOnTap(doNothing);
    }

protected:
    void paintContent(QPainter& p) override {
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintRoundedRect(p, rect(), 10, dash::withAlpha(dash::accent, 0.08));
    }
};

// "Verified" or "Not verified": both pills are made, the one that applies is shown.
class StatusPill : public QWidget {
public:
    // Neither chip is hidden here, so setOn() has to run before the pill is seen. The page's
    // constructor takes care of that through apply().
    StatusPill() {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        yes_ = new DashStatusChip(QStringLiteral("Verified"), dash::green);
        no_ = new DashStatusChip(QStringLiteral("Not verified"), dash::amber);
        row->addWidget(yes_);
        row->addWidget(no_);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void setOn(bool on) {
        yes_->setVisible(on);
        no_->setVisible(!on);
    }

private:
    DashStatusChip* yes_;
    DashStatusChip* no_;
};

// Without a subtitle no label is made and subtitle_ stays null, which turns setSubtitleShown()
// into a no-op; a card can therefore call it without knowing how its title was built.
class CardTitle : public QWidget {
public:
    CardTitle(const QString& icon, const QString& title, const QString& subtitle = {}) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(new DashIconTile(icon, 40, 12, 20, dash::accent, 0.1), 0, Qt::AlignVCenter);
        QList<QWidget*> texts{dashLabel(title, dash::text(dash::type::cardTitle, 800), Label::Overflow::Ellipsis)};
        if (!subtitle.isEmpty()) {
            subtitle_ = dashLabel(subtitle, dash::text(dash::type::meta, 400, dash::mutedColor()), Label::Overflow::Ellipsis);
            texts << subtitle_;
        }
        row->addWidget(dashColumn(texts, 2), 1, Qt::AlignVCenter);
    }
    void setSubtitleShown(bool shown) {
        if (subtitle_) subtitle_->setVisible(shown);
    }

private:
    Label* subtitle_ = nullptr;
};

// Icon, title (and subtitle), the trailing pieces and a chevron; no tap action.
class SettingRow : public QWidget {
public:
    SettingRow(const QString& icon, const QString& title, const QString& subtitle = {}) {
        row_ = new QHBoxLayout(this);
        row_->setContentsMargins(0, 10, 0, 10);
        row_->setSpacing(12);
        row_->addWidget(new DashIconTile(icon, 36, 10, 18, dash::accent, 0.08), 0, Qt::AlignVCenter);
        QList<QWidget*> texts{dashLabel(title, dash::text(dash::type::label, 700), Label::Overflow::Ellipsis)};
        if (!subtitle.isEmpty())
            texts << dashLabel(subtitle, dash::text(dash::type::secondary, 400, dash::mutedColor()), Label::Overflow::Ellipsis);
        row_->addWidget(dashColumn(texts, 2), 1, Qt::AlignVCenter);
        chevron_ = new ui::Icon(QStringLiteral("chevron_right_rounded"), 20, dash::mutedColor());
        row_->addWidget(chevron_, 0, Qt::AlignVCenter);
    }
    // Inserts before the last item, which must stay the chevron. In the password row the items are
    // tile, text and chevron, so the bullets go in at index 2; the button then finds four items
    // and goes in at 3, after the bullets. A hidden chevron is still an item of the layout, so the
    // count holds for it too.
    void addTrailing(QWidget* w, int stretch = 0) {
        row_->insertWidget(row_->count() - 1, w, stretch, Qt::AlignVCenter);
    }
    void setChevron(bool shown) { chevron_->setVisible(shown); }

private:
    QHBoxLayout* row_;
    ui::Icon* chevron_;
};

// Eight fixed dots. They are not derived from the password, so they tell nothing about its length.
Label* bullets() {
    return dashLabel(QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"),
                     dash::text(dash::type::label, 700, dash::mutedColor()), Label::Overflow::Clip);
}

// The email and phone rows carry a status pill and have their chevron turned off for good. The
// password and login rows carry a button whose visibility is left to setWide().
class SecurityCard : public DashCard {
public:
    SecurityCard() : DashCard(new QWidget) {
        title_ = new CardTitle(QStringLiteral("shield_outlined"), QStringLiteral("Account & Security"),
                               QStringLiteral("Keep your account secure and protected"));
        emailRow_ = new SettingRow(QStringLiteral("mark_email_read_rounded"), QStringLiteral("Email Verification"));
        emailPill_ = new StatusPill;
        emailRow_->addTrailing(emailPill_);
        emailRow_->setChevron(false);
        phoneRow_ = new SettingRow(QStringLiteral("phone_iphone_rounded"), QStringLiteral("Phone Verification"));
        phonePill_ = new StatusPill;
        phoneRow_->addTrailing(phonePill_);
        phoneRow_->setChevron(false);
        passwordRow_ = new SettingRow(QStringLiteral("lock_rounded"), QStringLiteral("Password"));
        passwordRow_->addTrailing(bullets());
        change_ = new GhostButton(QStringLiteral("Change"));
        passwordRow_->addTrailing(change_);
        loginRow_ = new SettingRow(QStringLiteral("desktop_windows_rounded"), QStringLiteral("Login Activity"),
                                   QStringLiteral("View recent activity"));
        view_ = new GhostButton(QStringLiteral("View"));
        loginRow_->addTrailing(view_);
        auto* col = new QVBoxLayout(child());
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        col->addWidget(title_);
        col->addSpacing(10);
        for (QWidget* r : {emailRow_, phoneRow_, passwordRow_, loginRow_}) col->addWidget(r);
    }
    // A row shows either its button or its chevron: the buttons when wide, the chevrons when
    // narrow. Both sides have to be switched together, or a row would end up with two hints or
    // none.
    void setWide(bool wide) {
        title_->setSubtitleShown(wide);
        change_->setVisible(wide);
        view_->setVisible(wide);
        passwordRow_->setChevron(!wide);
        loginRow_->setChevron(!wide);
    }
    void setUser(const AppUser& u) {
        emailPill_->setOn(u.emailVerified());
        phonePill_->setOn(u.phoneVerified());
    }

private:
    CardTitle* title_;
    SettingRow *emailRow_, *phoneRow_, *passwordRow_, *loginRow_;
    StatusPill *emailPill_, *phonePill_;
    GhostButton *change_, *view_;
};

// Holds two display rows and two switches. The switches keep no setting of their own beyond what
// they show: a flip is reported through the callbacks, and the page owns the value and sends it
// back with setSwitches().
class PreferencesCard : public DashCard {
public:
    PreferencesCard(std::function<void(bool)> onEmail, std::function<void(bool)> onPush) : DashCard(new QWidget) {
        title_ = new CardTitle(QStringLiteral("settings_rounded"), QStringLiteral("Preferences"),
                               QStringLiteral("Manage your learning preferences"));
        languageRow_ = new SettingRow(QStringLiteral("translate_rounded"), QStringLiteral("Language"));
        language_ = dashLabel(QString(), dash::text(dash::type::note, 600, dash::mutedColor()), Label::Overflow::Ellipsis);
        languageRow_->addTrailing(language_);
        timezoneRow_ = new SettingRow(QStringLiteral("schedule_rounded"), QStringLiteral("Timezone"));
        timezone_ = dashLabel(QString(), dash::text(dash::type::note, 600, dash::mutedColor()), Label::Overflow::Ellipsis);
        timezone_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A city name can be long, so the text is limited to 200 px and shortened with an ellipsis
        // beyond that instead of squeezing the row's title.
        timezone_->setMaximumWidth(200);
        timezoneRow_->addTrailing(timezone_, 1);
        auto* emailRow = new SettingRow(QStringLiteral("mail_outline_rounded"), QStringLiteral("Email Notifications"));
        // The starting value is a placeholder. The page's first apply() replaces it, and that of
        // the push switch below, with the values in state_.
        email_ = new ui::Switch(true, std::move(onEmail));
        email_->setAccessibleName(QStringLiteral("Email Notifications"));
        emailRow->addTrailing(email_);
        emailRow->setChevron(false);
        auto* pushRow = new SettingRow(QStringLiteral("notifications_outlined"), QStringLiteral("Push Notifications"));
        push_ = new ui::Switch(true, std::move(onPush));
        push_->setAccessibleName(QStringLiteral("Push Notifications"));
        pushRow->addTrailing(push_);
        pushRow->setChevron(false);
        auto* col = new QVBoxLayout(child());
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        col->addWidget(title_);
        col->addSpacing(10);
        for (QWidget* r : {static_cast<QWidget*>(languageRow_), static_cast<QWidget*>(timezoneRow_),
                           static_cast<QWidget*>(emailRow), static_cast<QWidget*>(pushRow)})
            col->addWidget(r);
    }
    // Unlike the security card, this one has no buttons to take the chevrons' place, so in the
    // wide form the two display rows end with their values.
    void setWide(bool wide) {
        title_->setSubtitleShown(wide);
        languageRow_->setChevron(!wide);
        timezoneRow_->setChevron(!wide);
    }
    void setUser(const AppUser& u) {
        language_->setText(u.locale());
        timezone_->setText(ProfilePage::timezoneText(u.timezone(), u.location()));
    }
    void setSwitches(bool email, bool push) {
        email_->setValue(email);
        push_->setValue(push);
    }

private:
    CardTitle* title_;
    SettingRow *languageRow_, *timezoneRow_;
    Label *language_, *timezone_;
    ui::Switch *email_, *push_;
};

// ---- wide-only cards

// A bold label over a filled, bordered box showing the value on one line.
class Field : public QWidget {
public:
    explicit Field(const QString& label) {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(7);
        col->addWidget(dashLabel(label, dash::text(dash::type::meta, 700), Label::Overflow::Ellipsis));
        valueBox_ = new ValueBox;
        // The label is a child of the painted box, so it is drawn on top of the fill and moves
        // with it.
        value_ = dashLabel(QString(), dash::text(dash::type::body, 500), Label::Overflow::Ellipsis, valueBox_);
        auto* inner = new QHBoxLayout(valueBox_);
        inner->setContentsMargins(14, 12, 14, 12);
        inner->addWidget(value_);
        valueBox_->setMinimumHeight(44);
        col->addWidget(valueBox_);
    }
    void setValue(const QString& v) { value_->setText(v); }

private:
    // A widget of its own, so that the fill and border cover the value alone and leave the caption
    // above it outside.
    class ValueBox : public QWidget {
    public:
        ValueBox() { dash::followTheme(this); }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const ThemeData& t = currentTheme();
            dash::paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, dash::withAlpha(dash::highest(t), 0.5),
                           dash::withAlpha(dash::divider(t), 0.8));
        }
    };
    ValueBox* valueBox_;
    Label* value_;
};

// Displays four values without editing them here. The button runs the action given by the page,
// which opens the same dialog as the identity card's button; of the four values, that dialog
// changes the name.
class PersonalInfoCard : public DashCard {
public:
    explicit PersonalInfoCard(Action onUpdate) : DashCard(new QWidget) {
        name_ = new Field(QStringLiteral("Full Name"));
        email_ = new Field(QStringLiteral("Email Address"));
        phone_ = new Field(QStringLiteral("Phone Number"));
        location_ = new Field(QStringLiteral("Location"));
        // Puts two fields side by side with equal stretch, so the halves of the upper and lower
        // pair line up whatever the length of their values.
        auto pair = [](QWidget* a, QWidget* b) {
            auto* w = box(new QHBoxLayout);
            w->layout()->setSpacing(16);
            static_cast<QHBoxLayout*>(w->layout())->addWidget(a, 1);
            static_cast<QHBoxLayout*>(w->layout())->addWidget(b, 1);
            return w;
        };
        auto* update = new AuthGradientButton(QStringLiteral("Update Information"), std::move(onUpdate), false, false);
        update->setAccessibleName(QStringLiteral("Update Information"));
        auto* col = new QVBoxLayout(child());
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        col->addWidget(new CardTitle(QStringLiteral("person_rounded"), QStringLiteral("Personal Information")));
        col->addSpacing(18);
        col->addWidget(pair(name_, email_));
        col->addSpacing(14);
        col->addWidget(pair(phone_, location_));
        col->addSpacing(20);
        col->addWidget(update);
    }
    void setUser(const AppUser& u) {
        name_->setValue(u.name());
        email_->setValue(u.email());
        phone_->setValue(u.phone());
        location_->setValue(u.location());
    }

private:
    Field *name_, *email_, *phone_, *location_;
};

// Takes no user, so the card is complete once it is built and apply() has nothing to hand it.
QWidget* recentActivityCard() {
    struct Activity {
        const char* lead;
        const char* name;
        const char* subtitle;
        const char* icon;
        QColor color;
    };
    // The middle dot in the subtitles is outside ASCII and takes two bytes in UTF-8. These texts
    // therefore go through fromUtf8(), as fromLatin1() would turn the dot into two characters; the
    // icon names are plain ASCII and read the same either way.
    const Activity rows[] = {
        {"Completed lesson", "Photosynthesis in Plants", "Biology \u00B7 2 hours ago", "check_circle_rounded", dash::green},
        {"Watched live class", "Algebra Basics", "Mathematics \u00B7 5 hours ago", "play_circle_rounded", dash::blue},
        {"Submitted assignment", "Newton's Laws", "Physics \u00B7 1 day ago", "description_rounded", dash::amber},
    };
    QList<QWidget*> items{new DashSectionHeader(QStringLiteral("Recent Activity"), QStringLiteral("View All")),
                          dashGap(14)};
    for (const Activity& a : rows) {
        auto* row = box(new QHBoxLayout);
        auto* h = static_cast<QHBoxLayout*>(row->layout());
        h->setSpacing(12);
        h->setContentsMargins(0, 8, 0, 8);
        h->addWidget(new DashIconTile(QString::fromLatin1(a.icon), 40, 12, 20, a.color, 0.12), 0, Qt::AlignVCenter);
        const QString title = QString::fromUtf8(a.lead) + QStringLiteral(" \"") + QString::fromUtf8(a.name) +
                              QStringLiteral("\"");
        h->addWidget(dashColumn({dashLabel(title, dash::text(dash::type::body, 700), Label::Overflow::Ellipsis),
                                 dashLabel(QString::fromUtf8(a.subtitle), dash::text(dash::type::secondary, 400, dash::mutedColor()),
                                           Label::Overflow::Ellipsis)},
                                2),
                     1, Qt::AlignVCenter);
        items << row;
    }
    return new DashCard(dashColumn(items));
}

// A badge: the square in a diagonal gradient of its colour with its shadow.
class BadgeTile : public QWidget {
public:
    BadgeTile(const QString& icon, const QColor& color) : icon_(icon), color_(color) { setFixedSize(64, 64); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Leaves a square of 52 by 52 inside the 64 px widget: 64 - 6 - 6 across and 64 - 4 - 8
        // down. The larger gap below makes room for the shadow, which is shifted 4 px down and
        // would be cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(6, 4, -6, -8);
        ui::paintShadow(p, r, 14, {dash::withAlpha(color_, 0.35), {0, 4}, 10, 0});
        // The gradient ends in the same hue at 85 percent of each channel, so a channel of 200
        // ends at 170. Deriving it from color_ means a new badge needs just one colour.
        const QColor dark = QColor::fromRgbF(float(color_.redF() * 0.85), float(color_.greenF() * 0.85),
                                             float(color_.blueF() * 0.85));
        ui::paintRoundedRect(p, r, 14, ui::linearGradient(r, color_, dark, ui::topLeft, ui::bottomRight));
        ui::paintIcon(p, r, icon_, 24, Qt::white);
    }

private:
    QString icon_;
    QColor color_;
};

// Builds one column per badge and lets the grid arrange them four to a row. Like the activity card
// it depends on no user data, so it is made once and left alone.
QWidget* achievementsCard() {
    struct Badge {
        const char* name;
        const char* date;
        const char* icon;
        QColor color;
    };
    const Badge badges[] = {
        {"Quick Learner", "Apr 10", "bolt_rounded", dash::accent},
        {"Consistent", "Apr 20", "track_changes_rounded", dash::green},
        {"Top Performer", "May 05", "star_rounded", dash::blue},
        {"Dedicated", "May 15", "military_tech_rounded", dash::amber},
    };
    QList<QWidget*> tiles;
    for (const Badge& b : badges) {
        auto* name = dashLabel(QString::fromLatin1(b.name), dash::text(dash::type::meta, 700), Label::Overflow::Ellipsis);
        name->setAlignment(Qt::AlignCenter);
        auto* date = dashLabel(QString::fromLatin1(b.date), dash::text(dash::type::caption, 400, dash::mutedColor()), Label::Overflow::Clip);
        date->setAlignment(Qt::AlignCenter);
        auto* badge = new BadgeTile(QString::fromLatin1(b.icon), b.color);
        auto* col = dashColumn({badge, dashGap(6), name, dashGap(2), date});
        static_cast<QVBoxLayout*>(col->layout())->setAlignment(badge, Qt::AlignHCenter);
        tiles << col;
    }
    return new DashCard(dashColumn({new DashSectionHeader(QStringLiteral("Achievements"), QStringLiteral("View All")),
                                    dashGap(16), new DashColumnsGrid(tiles, 4, 0.82)}));
}

}  // namespace

// Plain pointers that let setWide() and apply() reach the widgets. The widgets belong to their Qt
// parents, so destroying this struct frees none of them. Both methods use the pointers without a
// null check, so the constructor has to fill them all before it calls either.
struct ProfilePage::Parts {
    QScrollArea* scroll;
    QWidget* content;
    QWidget* columns;   // the wide layout's two columns
    QWidget* left;
    QWidget* right;
    IdentityCard* identity;
    StatStrip* strip;
    StreakCard* streak;
    SecurityCard* security;
    PreferencesCard* preferences;
    PersonalInfoCard* personal;
    QWidget* activity;
    QWidget* achievements;
};

// Joins the offset and the first part of the location. "UTC +06:00" with "Dhaka, Bangladesh" loses
// its prefix and gives "(GMT+06:00) Dhaka". A location without a comma is used whole, and an empty
// one leaves just the bracketed offset and a space.
QString ProfilePage::timezoneText(const QString& timezone, const QString& location) {
    QString zone = timezone;
    zone.remove(QStringLiteral("UTC "));
    return QStringLiteral("(GMT") + zone + QStringLiteral(") ") + location.section(QLatin1Char(','), 0, 0);
}

int ProfilePage::filledDayDots(int days) {
    if (days >= 7) return 6;
    if (days >= 0) return days;
    // In C++ the remainder of a negative number is negative or zero, so 7 is added and the
    // remainder taken again: -1 goes to 6 and stays 6, while -7 goes from 0 to 7 and back to 0.
    return ((days % 7) + 7) % 7;
}

// Order matters here: the cards are made, then given a parent, then laid out for the present
// width, and filled last. The watcher and the session connection follow once the parts exist,
// since both lead into methods that use them.
ProfilePage::ProfilePage(QWidget* parent) : QWidget(parent), parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    // Shared by the identity card and the personal information card, so both open the same dialog.
    // Its result needs no handling here, because the published user comes back through the
    // session's change signal.
    auto edit = [this] { showEditProfile(this); };
    p.identity = new IdentityCard(edit);
    p.strip = new StatStrip;
    p.streak = new StreakCard;
    p.security = new SecurityCard;
    p.preferences = new PreferencesCard(
        [this](bool v) {
            // The value has to be stored before apply() runs, because apply() writes state_ back
            // into the switches and would otherwise put the old position back.
            state_.emailNotifications = v;
            apply();
        },
        [this](bool v) {
            state_.pushNotifications = v;
            apply();
        });
    p.personal = new PersonalInfoCard(edit);
    p.activity = recentActivityCard();
    p.achievements = achievementsCard();

    p.content = new QWidget;
    p.left = new QWidget(p.content);
    p.right = new QWidget(p.content);
    p.columns = new QWidget(p.content);
    // This layout is set once and stays. setWide() rebuilds those of content, left and right,
    // while columns keeps its two halves and is merely shown or hidden.
    auto* ratio = new DashRatioLayout({5, 6}, 24);
    p.columns->setLayout(ratio);
    ratio->addWidget(p.left);
    ratio->addWidget(p.right);
    // Gives each card an owner before the first layout exists. The narrow form leaves three of
    // them out, and without a parent those would not be deleted with the page. The casts are
    // needed because a braced list must have one element type.
    for (QWidget* w : {static_cast<QWidget*>(p.identity), static_cast<QWidget*>(p.strip),
                       static_cast<QWidget*>(p.streak), static_cast<QWidget*>(p.security),
                       static_cast<QWidget*>(p.preferences), static_cast<QWidget*>(p.personal), p.activity,
                       p.achievements})
        w->setParent(p.content);

    p.scroll = dashScrollArea(p.content, this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(p.scroll);
    dash::followTheme(this);

    // Lays the page out at once for the width it has now, so that it has a layout before the
    // watcher reports its first change. A width equal to wideFrom already counts as wide.
    setWide(width() >= wideFrom);
    new WidthWatcher(this, WidthOf::self, [this](int w) { setWide(w >= wideFrom); });
    // With the page as context object, Qt drops the connection when the page is destroyed, so the
    // longer-lived session cannot call into a deleted page.
    connect(&SessionCubit::instance(), &CubitBase::changed, this, [this] { apply(); });
    apply();
}

// Defined here, where Parts is complete: the unique_ptr has to delete it, and that does not
// compile with a forward declaration alone.
ProfilePage::~ProfilePage() = default;

int ProfilePage::margin() const { return wide_ ? 28 : 16; }

// Switches between the one-column and two-column forms. The watcher can call this for many widths
// during a resize, and the first check lets through just those that cross the limit. laidOut_
// makes the first call count even when it asks for the value wide_ already has.
void ProfilePage::setWide(bool wide) {
    if (laidOut_ && wide == wide_) return;
    laidOut_ = true;
    // Set before margin() is called below, since margin() reads it: 28 for wide, 16 for narrow.
    wide_ = wide;
    Parts& p = *parts_;
    // All three are cleared whatever the new form is. In the narrow form left and right then stay
    // without a layout, which does no harm because their parent is hidden.
    dropLayout(p.content);
    dropLayout(p.left);
    dropLayout(p.right);
    const int m = margin();
    auto* col = new QVBoxLayout(p.content);
    col->setContentsMargins(m, m, m, m);
    col->setSpacing(wide ? 24 : 16);
    // Fills one half of the wide form from top to bottom. The closing stretch takes up the spare
    // height, so the cards of the shorter half stay at the top instead of being spread out.
    auto stack = [](QWidget* holder, QList<QWidget*> cards) {
        auto* c = new QVBoxLayout(holder);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(24);
        for (QWidget* w : cards) c->addWidget(w);
        c->addStretch(1);
    };
    // The cards with two forms of their own are switched along with the page, so the page's width
    // alone decides and the cards need no watcher.
    p.identity->setCompact(!wide);
    p.security->setWide(wide);
    p.preferences->setWide(wide);
    col->addWidget(p.identity);
    if (wide) {
        // Adding a card here moves it from content to the left or right half as its new parent.
        // The narrow branch takes the security and preferences cards back to content in the same
        // way.
        stack(p.left, {p.personal, p.activity});
        stack(p.right, {p.security, p.preferences, p.achievements});
        col->addWidget(p.columns);
    } else {
        for (QWidget* w : {static_cast<QWidget*>(p.strip), static_cast<QWidget*>(p.streak),
                           static_cast<QWidget*>(p.security), static_cast<QWidget*>(p.preferences)})
            col->addWidget(w);
    }
    col->addStretch(1);
    // Comes after the cards have been placed, because Qt hides a widget when its parent changes.
    // Setting visibility earlier would be undone by the move. Cards left out of the new form are
    // hidden here, as they still have a parent and would otherwise stay on screen.
    for (QWidget* w : {static_cast<QWidget*>(p.strip), static_cast<QWidget*>(p.streak)}) w->setVisible(!wide);
    for (QWidget* w : {static_cast<QWidget*>(p.personal), p.activity, p.achievements, p.columns}) w->setVisible(wide);
    // These cards belong to both forms. The security and preferences cards change parent on a
    // switch and are hidden by that, so they have to be shown again.
    p.identity->show();
    p.security->show();
    p.preferences->show();
}

// Writes the full state to the cards each time instead of tracking what changed, so it can be
// called at any moment after construction and as often as needed. Hidden cards are filled too,
// which keeps setWide() free of data handling.
void ProfilePage::apply() {
    const AppUser& u = SessionCubit::instance().state();
    Parts& p = *parts_;
    p.identity->setUser(u);
    p.strip->setUser(u);
    p.streak->setUser(u);
    p.security->setUser(u);
    p.preferences->setUser(u);
    // The switches follow the page's own state_ and not the user, so a session change leaves them
    // where they were.
    p.preferences->setSwitches(state_.emailNotifications, state_.pushNotifications);
    p.personal->setUser(u);
}

void ProfilePage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintDashPageBackground(p, rect());
}

void ProfilePage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (locationChecked_) return;
    // Set before the timer is queued, so a page that is hidden and shown again before it fires
    // does not queue a second lookup.
    locationChecked_ = true;
    // After the first frame, once per page.
    QTimer::singleShot(0, this, [this] { maybeFetchLocation(); });
}

// A location made of spaces counts as missing. A user who already has one causes no lookup, so an
// existing value is not replaced by a guess at the country.
void ProfilePage::maybeFetchLocation() {
    if (!SessionCubit::instance().state().location().trimmed().isEmpty()) return;
    // The page is the context: a lookup that ends after it closed changes nothing.
    GeoService().detect(this, [](Result<GeoResult> r) {
        // The checks run from left to right, and the later ones rely on the earlier: the value is
        // read after ok() and the name after it is known to be present. On failure or an empty
        // name the user stays as it was, with no message.
        if (!r.ok() || !r.value().countryName || r.value().countryName->isEmpty()) return;
        SessionCubit& session = SessionCubit::instance();
        // Starts from the user at the time of the reply, not of the request, so a name saved while
        // the lookup ran is kept. A new object is published in place of changing the old one, and
        // its change signal brings the country to the cards through apply().
        session.emit(std::make_shared<const AppUser>(session.state().copyWith(*r.value().countryName)));
    });
}
