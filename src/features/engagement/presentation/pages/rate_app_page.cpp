/*
 * Builds the rating card and keeps the star row in step with a single number. A tap on star k runs
 * the closure it was given, which calls setRating(k); that stores the number and refills the whole
 * row, so a star knows just whether it is filled. The feedback field is a plain text edit inside a
 * FeedbackBox, which sizes it from the font.
 */
#include "features/engagement/presentation/pages/rate_app_page.h"

#include "core/theme/theme_controller.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/tappable.h"
#include "core/ui/ui_helpers.h"
#include "features/dashboard/presentation/widgets/dash_tools.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using ui::Label;

// Star k: filled amber while k is at most the rating, else an outline.
class RateAppPage::Star : public ui::Tappable {
public:
    Star(int k, Action onTap) : Tappable(nullptr, QAccessible::RadioButton) {
        setCircular(true);
        // The tap area is 48 pixels wide and high, the icon drawn in it 38.
        setFixedSize(48, 48);
        setFeedbackColor(dash::amber);
        // The name for screen readers: "1 star" for k = 1, "3 stars" for k = 3.
        setAccessibleName(k == 1 ? QStringLiteral("1 star") : QString::number(k) + QStringLiteral(" stars"));
        setChecked(false);
        setOnTap(std::move(onTap));
    }
    // The checked state goes along with the flag, so what assistive tools are told matches the
    // picture.
    void setFilled(bool filled) {
        filled_ = filled;
        setChecked(filled);
        update();
    }
    bool filled() const { return filled_; }

protected:
    void paintContent(QPainter& p) override {
        // Chosen while painting, so an outlined star takes the muted colour of the theme in force.
        const QColor c = filled_ ? dash::amber : dash::withAlpha(dash::muted(currentTheme()), 0.5);
        ui::paintIcon(p, rect(), filled_ ? u"star_rounded" : u"star_outline_rounded", 38, c);
    }

private:
    bool filled_ = false;
};

namespace {

class HeartTile : public QWidget {
public:
    HeartTile() { setFixedSize(72, 72); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintRoundedRect(p, rect(), 22, ui::brandGradient(rect()));
        ui::paintIcon(p, rect(), u"favorite_rounded", 34, Qt::white);
    }
};

// The feedback field: three lines high, filled, scrolling inside.
class FeedbackBox : public DashFilledField {
public:
    explicit FeedbackBox(QPlainTextEdit* edit)
        : DashFilledField(edit, dash::text(dash::type::label), look(), [edit](const QFont& f) {
              // Three lines, the document margin above and below, and 2 pixels more: a line
              // spacing of 20 and a margin of 4 give 60 + 8 + 2 = 70. As a function of the font it
              // can be worked out again for another one.
              edit->setFixedHeight(int(QFontMetrics(f).lineSpacing() * 3 + edit->document()->documentMargin() * 2 + 2));
          }) {
        edit->setFrameShape(QFrame::NoFrame);
        // The viewport would otherwise paint its own background over the field's fill.
        edit->viewport()->setAutoFillBackground(false);
        // Tab moves on to the next control instead of typing a tab, so the keyboard can leave the
        // field.
        edit->setTabChangesFocus(true);
    }

private:
    // Static because the base class's arguments need it before this object exists.
    static Look look() {
        return {.radius = 14,
                .focusRadius = 14,
                .padding = QMargins(12, 8, 12, 8),
                .fill = ui::ThemeColor::from([](const ThemeData& t) { return dash::withAlpha(dash::highest(t), 0.5); }),
                .border = ui::ThemeColor::from([](const ThemeData& t) { return dash::withAlpha(dash::divider(t), 0.8); })};
    }
};

}  // namespace

RateAppPage::RateAppPage(QWidget* parent) : QWidget(parent) {
    // Has no parent yet: body->setLayout() below takes it over and makes the widgets in it
    // children of `body`.
    auto* col = new QVBoxLayout;
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* heart = new HeartTile;
    col->addWidget(heart, 0, Qt::AlignHCenter);
    col->addSpacing(18);
    auto* title = dashLabel(QStringLiteral("Enjoying Quorvin?"), dash::text(dash::type::figure, 800));
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    col->addWidget(title);
    col->addSpacing(6);
    auto* hint = dashLabel(QStringLiteral("Tap a star to rate your experience"), dash::text(dash::type::label, 400, dash::mutedColor()));
    hint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    col->addWidget(hint);
    col->addSpacing(18);
    auto* starRow = new QHBoxLayout;
    starRow->setSpacing(4);
    // This stretch and its twin after the loop centre the stars.
    starRow->addStretch(1);
    for (int k = 1; k <= 5; ++k) {
        auto* s = new Star(k, [this, k] { setRating(k); });
        // Appended in rising order, so stars_[i] is star i + 1; setRating relies on this.
        stars_ << s;
        starRow->addWidget(s);
    }
    starRow->addStretch(1);
    col->addLayout(starRow);
    col->addSpacing(22);
    feedback_ = new QPlainTextEdit;
    feedback_->setPlaceholderText(QStringLiteral("Tell us what you love or what we can improve..."));
    feedback_->setAccessibleName(QStringLiteral("Tell us what you love or what we can improve..."));
    col->addWidget(new FeedbackBox(feedback_));
    col->addSpacing(18);
    auto* submit = new DashActionButton(QStringLiteral("send_rounded"), QStringLiteral("Submit Feedback"), [this] {
        showSnack(this, QStringLiteral("Thank you for your feedback!"));
    });
    submit->setAccessibleName(QStringLiteral("Submit Feedback"));
    submit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button is as wide as the card, so a stretch at either end of its row holds icon and
    // label together in the middle. Skipped if its layout is not a horizontal box.
    if (auto* row = qobject_cast<QHBoxLayout*>(submit->layout())) {
        row->insertStretch(0, 1);
        row->addStretch(1);
    }
    col->addWidget(submit);
    auto* body = new QWidget;
    body->setLayout(col);
    auto* frame = new DashScaffold({new DashCard(body, QMargins(28, 30, 28, 28))});
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(frame);
}

// A rating of 3 fills indexes 0, 1 and 2 and empties 3 and 4. A second tap on the same star
// changes nothing.
void RateAppPage::setRating(int rating) {
    rating_ = rating;
    for (int i = 0; i < stars_.size(); ++i) stars_[i]->setFilled(i < rating_);
}
