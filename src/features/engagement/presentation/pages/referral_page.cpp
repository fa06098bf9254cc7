/*
 * Lays out the invite card, the figures and the numbered steps from fixed texts, in the
 * constructor, and puts them into a scaffold that fills the page. Helpers in the unnamed namespace
 * make the pieces: InviteHero shows referralCode in a CodeBox next to two MiniButtons, whose taps
 * end in a snack bar. The page holds no data that changes after construction; its painted widgets
 * work from their current size and, for the step numbers, the text scale.
 */
#include "features/engagement/presentation/pages/referral_page.h"

#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/shadow_caster.h"
#include "core/ui/tappable.h"
#include "core/ui/ui_helpers.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using ui::Label;

// Public, because the invite card that shows it is a separate class.
const QString ReferralPage::referralCode = QStringLiteral("QUORVIN-TEACH-2026");

namespace {

// A white pill of the invite card: tells the user in a snack bar, nothing more.
class MiniButton : public ui::Tappable {
public:
    MiniButton(const QString& icon, const QString& label) : Tappable(nullptr, QAccessible::Button) {
        // Keeps its natural size, so in a narrow card the code beside it is cut and not the
        // button.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setFeedbackColor(dash::accent);
        setAccessibleName(label);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 7, 14, 7);
        row->setSpacing(6);
        // The pill is white in every theme: the brand blue reads on it as it is.
        row->addWidget(new ui::Icon(icon, 16, ui::ThemeColor(dash::accent)));
        row->addWidget(dashLabel(label, dash::text(dash::type::note, 700, ui::ThemeColor(dash::accent)), Label::Overflow::Clip));
        // The label is copied into the closure, since the reference is no longer valid by the time
        // of a tap. "Copy" gives the message "Copy referral code".
        setOnTap([this, label] { showSnack(this, label + QStringLiteral(" referral code")); });
    }

protected:
    void paintContent(QPainter& p) override {
        p.setRenderHint(QPainter::Antialiasing);
        // Set at each paint because the height is known only after layout: a height of 30 gives a
        // radius of 15, which matches the ends of the painted pill.
        setCornerRadius(height() / 2.0);
        ui::paintPill(p, rect(), QColor(Qt::white));
    }
};

// The translucent panel behind the code and its buttons; InviteHero gives it the layout and the
// children.
class CodeBox : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Drawn half a pixel in from the edges, so that the 1-pixel border lies wholly inside the
        // widget: a box 200 wide is drawn from 0.5 to 199.5.
        ui::paintRoundedRect(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, QColor(255, 255, 255, 40),
                             QColor(255, 255, 255, 90), 1);
    }
};

class InviteHero : public QWidget {
public:
    InviteHero() {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(26, 26, 26, 26);
        col->setSpacing(0);
        col->addWidget(dashLabel(QStringLiteral("Give $10, get $10"), dash::text(dash::type::pageTitle, 800, Qt::white)));
        col->addSpacing(6);
        col->addWidget(dashLabel(QStringLiteral("Share your referral code with other teachers."),
                                 dash::text(dash::type::label, 400, QColor(255, 255, 255, 220))));
        col->addSpacing(20);
        auto* code = new CodeBox;
        auto* row = new QHBoxLayout(code);
        row->setContentsMargins(16, 10, 10, 10);
        row->setSpacing(8);
        // The stretch of 1 gives the code the width the two buttons leave.
        row->addWidget(dashLabel(ReferralPage::referralCode, dash::text(dash::type::cardTitle, 800, Qt::white).withLetterSpacing(1),
                                 Label::Overflow::Ellipsis),
                       1, Qt::AlignVCenter);
        row->addWidget(new MiniButton(QStringLiteral("content_copy_rounded"), QStringLiteral("Copy")), 0,
                       Qt::AlignVCenter);
        row->addWidget(new MiniButton(QStringLiteral("share_rounded"), QStringLiteral("Share")), 0, Qt::AlignVCenter);
        col->addWidget(code);
        // The last value, 24, is the corner radius used in paintEvent; change both together, or
        // the shadow no longer follows the card's outline.
        ui::castShadow(this, std::vector<ui::BoxShadow>{{dash::withAlpha(dash::violet, 0.3), {0, 14}, 30, 0}}, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient is made from the current rectangle, so it stretches with the card.
        ui::paintRoundedRect(p, rect(), 24, dashHeroGradient(rect()));
    }
};

// Makes one step row: number, title over text, icon. `last` drops the 18 pixels below the row, so
// that the card ends with its own padding.
QWidget* step(const QString& number, const QString& title, const QString& text, const QString& icon, bool last) {
    // Can be local to the function because it has no signals or slots: moc does not handle local
    // classes.
    class Circle : public QWidget {
    public:
        explicit Circle(const QString& n) : n_(n) { setFixedSize(36, 36); }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            // Without this the disc would get an outline; the white pen for the number is set
            // after it is drawn.
            p.setPen(Qt::NoPen);
            p.setBrush(ui::brandGradient(rect()));
            p.drawEllipse(QRectF(rect()));
            p.setPen(Qt::white);
            // The font is fitted to 80 percent of the width, 0.8 * 36 = 28.8 pixels, to keep the
            // number within the disc when the text scale is large.
            p.setFont(ui::fittedFont(dash::text(dash::type::lead, 800).resolve().font(currentTextScale()), n_, 0.8 * width()));
            p.drawText(rect(), Qt::AlignCenter, n_);
        }

    private:
        QString n_;
    };
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, last ? 0 : 18);
    row->setSpacing(14);
    auto* circle = new Circle(number);
    // The number is painted and not a label, so screen readers need it as a name.
    circle->setAccessibleName(number);
    // At the top, so that the circle stays beside the title when the text wraps; the icon at the
    // far end is centred instead.
    row->addWidget(circle, 0, Qt::AlignTop);
    row->addWidget(dashColumn({dashLabel(title, dash::text(dash::type::emphasis, 800)),
                               dashLabel(text, dash::text(dash::type::note, 400, dash::mutedColor()))},
                              3),
                   1);
    row->addWidget(new ui::Icon(icon, 22, dash::withAlpha(dash::accent, 0.6)), 0, Qt::AlignVCenter);
    return w;
}

}  // namespace

ReferralPage::ReferralPage(QWidget* parent) : QWidget(parent) {
    auto* rewards = new QWidget;
    auto* row = new QHBoxLayout(rewards);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // The three cards have the same stretch and share the width evenly if their least widths allow
    // it: 632 pixels less two gaps of 16 leave 200 for each.
    row->addWidget(miniStatCard(QStringLiteral("12"), QStringLiteral("Friends Invited"),
                                QStringLiteral("group_add_rounded"), dash::accent),
                   1);
    row->addWidget(miniStatCard(QStringLiteral("8"), QStringLiteral("Joined"), QStringLiteral("how_to_reg_rounded"),
                                dash::green),
                   1);
    row->addWidget(miniStatCard(QStringLiteral("$80"), QStringLiteral("Earned"), QStringLiteral("savings_rounded"),
                                dash::teal),
                   1);
    auto* steps = new DashCard(dashColumn(
        {step(QStringLiteral("1"), QStringLiteral("Share your code"),
              QStringLiteral("Send your unique referral code to fellow teachers."), QStringLiteral("share_rounded"), false),
         step(QStringLiteral("2"), QStringLiteral("They sign up"),
              QStringLiteral("Your friend creates a Quorvin account using your code."),
              QStringLiteral("person_add_rounded"), false),
         step(QStringLiteral("3"), QStringLiteral("You both earn"),
              QStringLiteral("You each get $10 in credits when they go Pro."), QStringLiteral("celebration_rounded"),
              true)}));
    // The list's order is the order on the screen, with the gaps as widgets of their own.
    auto* frame = new DashScaffold({new InviteHero, dashGap(20), rewards, dashGap(26),
                                    new DashSectionHeader(QStringLiteral("How it works")), dashGap(14), steps});
    auto* root = new QVBoxLayout(this);
    // The scaffold reaches the page's edges, as this layout adds no margins.
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(frame);
}
