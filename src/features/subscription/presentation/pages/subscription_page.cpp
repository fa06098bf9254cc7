/*
 * Shows three plan cards under a billing switch and rewrites the prices in place when the switch
 * changes. A tap on a Segment calls setYearly(), which stores the choice in yearly_ and runs
 * apply(); that method brings both segments and the changing labels into line with it. Each
 * PlanCard makes its own price and period labels and hands their pointers back, and the page keeps
 * those it will rewrite. apply() uses all these pointers, so it may run only after the segments
 * and cards exist.
 */
#include "features/subscription/presentation/pages/subscription_page.h"

#include "core/ui/accessible.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/palette.h"
#include "core/ui/shadow_caster.h"
#include "core/ui/tappable.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

using ui::Label;
using ui::ThemeColor;

// One half of the billing switch; its fill blends in over 180 ms.
class SubscriptionPage::Segment : public ui::Tappable {
public:
    // The tap action leads to the page's setYearly(); apply() then calls setOn() on both segments
    // with opposite values, which is what keeps exactly one of them on.
    Segment(const QString& label, Action onTap) : Tappable(nullptr, QAccessible::RadioButton) {
        setCornerRadius(10);
        setAccessibleName(label);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(18, 9, 18, 9);
        // The text colour is worked out from t_, the state of the blend from 0 (off) to 1 (on). It
        // does not fade: it is muted below 0.5 and white from 0.5 on, when the gradient behind it
        // has reached half opacity.
        text_ = dashLabel(label, dash::text(dash::type::body, 700, ThemeColor::from([this](const ThemeData& t) {
                                                  return t_ >= 0.5 ? QColor(Qt::white) : dash::muted(t);
                                              })),
                          Label::Overflow::Clip);
        row->addWidget(text_);
        anim_ = new QVariantAnimation(this);
        anim_->setDuration(180);
        // The fill's opacity and the label's colour both depend on t_, so each step asks both
        // widgets to repaint.
        connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            t_ = v.toDouble();
            update();
            text_->update();
        });
        setOnTap(std::move(onTap));
    }
    void setOn(bool on, bool animate) {
        // A call that changes nothing returns before the stop below, so a tap on the half already
        // chosen does not cut short a blend that is still running.
        if (checked() == on) return;
        setChecked(on);
        // Needed before the direct jump as well: a blend left running would overwrite t_ at its
        // next step.
        anim_->stop();
        if (!animate) {
            t_ = on ? 1 : 0;
            update();
            text_->update();
            return;
        }
        // Starts from the current t_, not from 0 or 1, so a change of mind halfway does not jump:
        // switched off at 0.4, the fill fades from 0.4 to 0.
        anim_->setStartValue(t_);
        anim_->setEndValue(on ? 1.0 : 0.0);
        anim_->start();
    }

protected:
    void paintContent(QPainter& p) override {
        if (t_ <= 0) return;
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(t_);
        ui::paintRoundedRect(p, rect(), 10, ui::brandGradient(rect()));
        // The painter belongs to the caller, so full opacity is put back for whatever is drawn
        // with it next.
        p.setOpacity(1);
    }

private:
    Label* text_;
    QVariantAnimation* anim_;
    double t_ = 0;
};

namespace {

class ToggleBox : public QWidget {
public:
    ToggleBox() {
        // Fixed in both directions, so the box stays as large as the two segments need and the
        // page's stretches take the rest of the row.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        dash::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& t = currentTheme();
        // The half-pixel inset puts a one-pixel outline on pixel centres and inside the widget,
        // where it is neither smeared nor cut off.
        dash::paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, dash::surface(t),
                       dash::withAlpha(dash::divider(t), 0.8));
    }
};

// The plan button: "Current Plan" (an outlined box that does not react),
// "Upgrade to Pro" (white) or "Choose <name>" (brand gradient). The live
// forms ripple and do nothing else.
class PlanButton : public ui::Tappable {
public:
    enum class Kind { current, upgrade, choose };
    PlanButton(Kind kind, const QString& text) : Tappable(nullptr, QAccessible::Button), kind_(kind) {
        setCornerRadius(12);
        setMinimumHeight(46);
        setAccessibleName(text);
        // The feedback has to show on the fill: accent on the white button, white on the gradient
        // one, which also goes without the hover tint. The current plan takes no taps and needs
        // neither.
        if (kind_ == Kind::upgrade) setFeedbackColor(dash::accent);
        if (kind_ == Kind::choose) {
            setFeedbackColor(Qt::white);
            setHoverTint(false);
        }
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        const ThemeColor color = kind_ == Kind::current ? dash::mutedColor()
                                 // White in every theme: the brand blue reads on it as it is.
                                 : kind_ == Kind::upgrade ? ThemeColor(dash::accent)
                                                          : ThemeColor(Qt::white);
        auto* label = dashLabel(text, dash::text(dash::type::label, 700, color), Label::Overflow::Ellipsis);
        label->setAlignment(Qt::AlignCenter);
        row->addWidget(label);
        // The base was constructed with the Button role, so the current plan's box is changed to
        // plain text for assistive tools and gets no tap action. The other kinds get doNothing, an
        // action without effect.
        if (kind_ == Kind::current) ui::setAccessibleRole(this, QAccessible::StaticText);
        else setOnTap(doNothing);
    }

protected:
    void paintContent(QPainter& p) override {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        switch (kind_) {
        // NoBrush leaves the inside unpainted, so the card's own surface shows through the
        // outline.
        case Kind::current: dash::paintBox(p, r, 12, Qt::NoBrush, dash::divider(currentTheme())); break;
        case Kind::upgrade: ui::paintRoundedRect(p, r, 12, QColor(Qt::white)); break;
        case Kind::choose: ui::paintRoundedRect(p, r, 12, ui::brandGradient(r)); break;
        }
    }

private:
    Kind kind_;
};

// Filled by position in the page's constructor. The two flags at the end are easy to swap: Free
// passes false, true (current) and Pro passes true, false (highlighted).
struct Plan {
    QString name;
    QColor accent;
    QStringList features;
    bool highlighted;
    bool current;
};

// "POPULAR" in white on a faint white pill, on the highlighted card's
// gradient in every theme (so not a kit pill, whose text reads on the card).
class PopularBadge : public QWidget {
public:
    PopularBadge() {
        // Maximum lets the badge shrink below its preferred width but not grow beyond it, so the
        // plan name takes the spare room in the header.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 4, 10, 4);
        row->addWidget(dashLabel(QStringLiteral("POPULAR"), dash::text(dash::type::overline, 800, ThemeColor(Qt::white)),
                                 Label::Overflow::Ellipsis, this));
        dash::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Half the height gives fully round ends, up to a radius of 20: a badge 24 high gets 12,
        // one 50 high gets 20.
        ui::paintRoundedRect(p, rect(), std::min(20.0, height() / 2.0), palette::onGradientPill);
    }
};

// A plan card; the highlighted one on the hero gradient with white texts.
class PlanCard : public QWidget {
public:
    // price and period are outputs and are written without a check, so both must point to a
    // variable. The labels start empty for the page to fill, and they belong to the card: the
    // pointers are good only as long as it lives.
    PlanCard(const Plan& plan, Label** price, Label** period) : highlighted_(plan.highlighted) {
        const ThemeColor ink = highlighted_ ? ThemeColor(Qt::white) : ThemeColor::onSurface();
        const ThemeColor soft = highlighted_ ? ThemeColor(QColor(255, 255, 255, 220)) : dash::mutedColor();
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(24, 24, 24, 24);
        col->setSpacing(0);
        auto* head = new QHBoxLayout;
        head->addWidget(dashLabel(plan.name, dash::text(dash::type::panelTitle, 800, ink), Label::Overflow::Ellipsis), 1);
        if (highlighted_) {
            head->addWidget(new PopularBadge, 0, Qt::AlignVCenter);
        }
        col->addLayout(head);
        col->addSpacing(14);
        *price = dashLabel(QString(), dash::text(dash::type::price, 800, ink), Label::Overflow::Clip);
        col->addWidget(*price);
        col->addSpacing(2);
        *period = dashLabel(QString(), dash::text(dash::type::note, 500, soft), Label::Overflow::Wrap);
        col->addWidget(*period);
        col->addSpacing(20);
        for (const QString& f : plan.features) {
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            // The plan's accent colours only these ticks, and only on a plain card; on the
            // highlighted one they are white like the texts.
            row->addWidget(new ui::Icon(QStringLiteral("check_circle"), 18,
                                        highlighted_ ? ThemeColor(Qt::white) : ThemeColor(plan.accent)),
                           0, Qt::AlignTop);
            row->addWidget(dashLabel(f, dash::text(dash::type::body, 500, ink)), 1);
            col->addLayout(row);
            col->addSpacing(12);
        }
        // Spare height collects above the button, so it sits at the bottom of the card whether the
        // plan lists four features, like Free, or five.
        col->addStretch(1);
        col->addSpacing(12);
        // current is tested before highlighted, here and for the text below; the two orders must
        // agree or the button's look and words would differ. School has neither flag, so it
        // becomes the choose kind and reads "Choose School".
        const PlanButton::Kind kind = plan.current       ? PlanButton::Kind::current
                                      : plan.highlighted ? PlanButton::Kind::upgrade
                                                         : PlanButton::Kind::choose;
        const QString text = plan.current       ? QStringLiteral("Current Plan")
                             : plan.highlighted ? QStringLiteral("Upgrade to Pro")
                                                : QStringLiteral("Choose ") + plan.name;
        col->addWidget(new PlanButton(kind, text));
        if (highlighted_) ui::castShadow(this, std::vector<ui::BoxShadow>{{dash::withAlpha(dash::violet, 0.35), {0, 14}, 30, 0}}, 24);
        else castDashCardShadow(this);
        dash::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (highlighted_) {
            // Fixed colours, not the theme's, because the white texts on this card do not follow
            // the theme either.
            ui::paintRoundedRect(p, r, 24,
                                 ui::linearGradient(r, palette::heroStart, palette::violet, ui::topLeft, ui::bottomRight));
        } else {
            const ThemeData& t = currentTheme();
            dash::paintBox(p, r, 24, dash::surface(t), dash::divider(t));
        }
    }

private:
    bool highlighted_;
};

}  // namespace

SubscriptionPage::SubscriptionPage(QWidget* parent) : QWidget(parent) {
    auto* toggle = new ToggleBox;
    auto* row = new QHBoxLayout(toggle);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(4);
    monthly_ = new Segment(QStringLiteral("Monthly"), [this] { setYearly(false); });
    yearlySegment_ = new Segment(QStringLiteral("Yearly  \u00B7 Save 20%"), [this] { setYearly(true); });
    row->addWidget(monthly_);
    row->addWidget(yearlySegment_);

    // Only the labels that apply() rewrites are kept in members; these three pointers are used
    // once, further down.
    Label* freePrice = nullptr;
    Label* freePeriod = nullptr;
    Label* schoolPeriod = nullptr;
    auto* free = new PlanCard({QStringLiteral("Free"), dash::blue,
                               {QStringLiteral("5 AI generations / month"), QStringLiteral("Up to 2 classes"),
                                QStringLiteral("Basic analytics"), QStringLiteral("Community support")},
                               false, true},
                              &freePrice, &freePeriod);
    auto* pro = new PlanCard({QStringLiteral("Pro"), dash::accent,
                              {QStringLiteral("Unlimited AI generations"), QStringLiteral("Unlimited classes"),
                               QStringLiteral("Advanced analytics & insights"),
                               QStringLiteral("Resource Studio + Marketplace"), QStringLiteral("Priority support")},
                              true, false},
                             &proPrice_, &proPeriod_);
    auto* school = new PlanCard({QStringLiteral("School"), dash::violet,
                                 {QStringLiteral("Everything in Pro"), QStringLiteral("School ERP & admin tools"),
                                  QStringLiteral("Bulk teacher accounts"), QStringLiteral("Custom curriculum mapping"),
                                  QStringLiteral("Dedicated success manager")},
                                 false, false},
                                &schoolPrice_, &schoolPeriod);
    // These texts are the same for both billing periods, so they are set here and apply() leaves
    // them alone.
    freePrice->setText(QStringLiteral("$0"));
    freePeriod->setText(QStringLiteral("forever"));
    schoolPeriod->setText(QStringLiteral("per teacher / month"));
    grid_ = new DashAutoGrid({free, pro, school}, 340, 0.62, 16);

    auto* centred = new QWidget;
    auto* c = new QHBoxLayout(centred);
    c->setContentsMargins(0, 0, 0, 0);
    // Equal stretches on both sides keep the switch in the middle.
    c->addStretch(1);
    c->addWidget(toggle);
    c->addStretch(1);
    auto* frame = new DashScaffold({centred, dashGap(24), grid_});
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(frame);
    // Fills the labels that are still empty. yearly_ starts as true, so the page opens with $12
    // and $8.
    apply();
}

void SubscriptionPage::setYearly(bool yearly) {
    // Stored first, because apply() takes the choice from the member.
    yearly_ = yearly;
    apply();
}

void SubscriptionPage::apply() {
    // False while the constructor runs, so the first state appears at once; later taps blend.
    const bool animate = isVisible();
    monthly_->setOn(!yearly_, animate);
    yearlySegment_->setOn(yearly_, animate);
    // Yearly billing still shows a price per month. $12 against $15 and $8 against $10 are both
    // 20% less, which is the "Save 20%" written as plain text on the yearly segment: change them
    // together.
    proPrice_->setText(yearly_ ? QStringLiteral("$12") : QStringLiteral("$15"));
    proPeriod_->setText(yearly_ ? QStringLiteral("per month, billed yearly") : QStringLiteral("per month"));
    schoolPrice_->setText(yearly_ ? QStringLiteral("$8") : QStringLiteral("$10"));
}
