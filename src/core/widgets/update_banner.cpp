/*
 * Shows an offered client update as a gradient card and runs its download from there. UpdateBanner
 * follows the service's available() state: rebuild() creates the card, hands it fresh info, or
 * removes it and folds the banner to zero height. The card itself holds the download state, and
 * after each change apply() derives the texts and the visibility of both states' widgets from
 * info_, downloading_ and progress_. Update starts a run in the service and keeps the function
 * that cancels it; progress, failure and Cancel then lead back to apply(). The looping animations
 * follow the show and hide events this causes, so they need no separate stopping.
 */
#include "core/widgets/update_banner.h"

#include "core/services/update_service.h"
#include "core/ui/accessible.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/painters.h"
#include "core/ui/tappable.h"
#include "core/ui/ui_helpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <utility>

namespace {

const QColor kGradientFrom = palette::accent;
const QColor kGradientTo = palette::updateBlue;
const QColor kWhite{Qt::white};
const QString kFailed = QStringLiteral("Update failed to start. Please try again.");
const QString kDefaultNotes = QStringLiteral("Get the latest features and fixes.");

QColor white(double alpha) {
    QColor c = kWhite;
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// The theme style is chosen by member pointer, then its size, weight and colour are replaced, so
// text on the gradient is white in every theme.
ui::ThemeTextStyle whiteText(TextStyle TextTheme::*base, double size, int weight, double alpha = 1) {
    return ui::ThemeTextStyle(base).withSize(size).withWeight(weight).withColor(white(alpha));
}

// A looping animation for the spinner and the indeterminate bar, running only
// while its widget is shown.
class Looping : public QWidget {
public:
    // The clock runs from 0 to 1 again and again (-1 loops without end). A tick only schedules a
    // repaint; the subclass reads phase() when it paints.
    Looping(int periodMs, QWidget* parent) : QWidget(parent), clock_(new QVariantAnimation(this)) {
        clock_->setStartValue(0.0);
        clock_->setEndValue(1.0);
        clock_->setDuration(periodMs);
        clock_->setLoopCount(-1);
        connect(clock_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    double phase() const { return clock_->currentValue().toDouble(); }
    // Calling this with true again leaves a running clock at its phase, so frequent progress
    // reports do not make the animation jump. A stopped clock starts over from 0.
    void setRunning(bool on) {
        if (on && clock_->state() != QAbstractAnimation::Running) clock_->start();
        if (!on) clock_->stop();
    }
    // The subclass is asked at each show, so a bar shown with real progress does not start its
    // clock. Hiding always stops it, and no timer runs for an invisible widget.
    void showEvent(QShowEvent*) override { setRunning(wantsToRun()); }
    void hideEvent(QHideEvent*) override { setRunning(false); }
    virtual bool wantsToRun() const { return true; }

private:
    QVariantAnimation* clock_;
};

// The download's bar, 5 px high: indeterminate while the progress is exactly 0.
class ProgressBar final : public Looping {
public:
    explicit ProgressBar(QWidget* parent) : Looping(1400, parent) {
        setFixedHeight(5);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        ui::setAccessibleRole(this, QAccessible::ProgressBar);
        setAccessibleName(QStringLiteral("Download progress"));
    }
    // The clock is started here only while the bar is visible; for a hidden bar showEvent()
    // decides later. Going from 0 to 0.01 stops the sweep and draws a fill 1 % wide.
    void setProgress(double p) {
        progress_ = p;
        setRunning(isVisible() && indeterminate());
        update();
    }
    // The comparison is exact: 0.001 already counts as known progress, and so does a negative
    // value, which painting clamps to an empty fill.
    bool indeterminate() const { return progress_ == 0; }

protected:
    bool wantsToRun() const override { return indeterminate(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        ui::paintRoundedRect(p, r, r.height() / 2, white(0.25));
        QRectF fill = r;
        if (indeterminate()) {
            const double w = r.width() * 0.3;
            // The moving piece is 30 % of the bar and travels from just outside the left edge to
            // the right edge. For a bar 200 px wide it is 60 px and starts at x = -60; at phase
            // 0.5 it is at 70, at phase 1 at 200. Cutting it to the bar's rectangle makes it slide
            // in and out instead of being drawn outside.
            fill = QRectF(r.left() - w + (r.width() + w) * phase(), r.top(), w, r.height()).intersected(r);
        } else {
            fill.setWidth(r.width() * std::clamp(progress_, 0.0, 1.0));
        }
        // At the start of a sweep, or with progress clamped to 0, there is nothing to fill and
        // only the track is drawn.
        if (fill.width() > 0) ui::paintRoundedRect(p, fill, r.height() / 2, kWhite);
    }

private:
    double progress_ = 0;
};

// The small spinner of the downloading state.
class Spinner final : public Looping {
public:
    explicit Spinner(QWidget* parent) : Looping(900, parent) {
        setFixedSize(22, 22);
        ui::setAccessibleRole(this, QAccessible::Animation);
        setAccessibleName(QStringLiteral("Downloading"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(kWhite, 2.5);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // The 2.5 px pen reaches 1.25 px beyond the arc's path, so the 2 px inset keeps the stroke
        // and its round caps inside the widget.
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        // drawArc() counts in sixteenths of a degree, counter-clockwise. The negative start
        // therefore turns the arc clockwise: phase 0.25 gives -1440, a quarter turn. The span of
        // 270 degrees leaves a gap that makes the turning visible.
        p.drawArc(r, static_cast<int>(-phase() * 360 * 16), 270 * 16);
    }
};

// "v" and the version in a translucent pill.
class VersionPill final : public QWidget {
public:
    explicit VersionPill(QWidget* parent) : QWidget(parent), label_(new ui::Label(QString(), whiteText(&TextTheme::labelSmall, 11, 700), this)) {
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(8, 2, 8, 2);
        box->addWidget(label_);
        label_->setOverflow(ui::Label::Overflow::Ellipsis);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The "v" is put before whatever comes in, so the version must be passed without one: "2.1"
    // shows as "v2.1".
    void setVersion(const QString& version) { label_->setText(QStringLiteral("v") + version); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // White at 22 % would leave its white text at 3.5:1; 7 % reads.
        ui::paintPill(p, rect(), white(0.07));
    }

private:
    ui::Label* label_;
};

// "Later" (text) and "Update" (filled white).
class CardButton final : public ui::Tappable {
public:
    CardButton(const QString& text, bool filled, QWidget* parent) : ui::Tappable(parent), filled_(filled) {
        setCornerRadius(10);
        setMinimumHeight(36);
        setAccessibleName(text);
        // The feedback has the colour of the button's text, which contrasts with what is behind
        // it: accent on the white fill, white on the card's gradient.
        setFeedbackColor(filled ? kGradientFrom : kWhite);
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(14, 6, 14, 6);
        auto* label = new ui::Label(text, ui::ThemeTextStyle(&TextTheme::labelLarge).withSize(13.5).withWeight(700)
                                              .withColor(filled ? kGradientFrom : kWhite),
                                    this);
        label->setAlignment(Qt::AlignCenter);
        box->addWidget(label);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintContent(QPainter& p) override {
        // An unfilled button paints no background, so the card's gradient shows through behind its
        // white text.
        if (!filled_) return;
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintRoundedRect(p, rect(), cornerRadius(), kWhite);
    }

private:
    bool filled_;
};

// The rocket in a translucent circle.
class RocketBadge final : public QWidget {
public:
    explicit RocketBadge(QWidget* parent) : QWidget(parent) { setFixedSize(44, 44); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(white(0.18));
        p.drawEllipse(rect());
        ui::paintIcon(p, rect(), u"rocket_launch_rounded", 24, kWhite);
    }
};

}  // namespace

// The cast hands arg() an integer, so no decimals appear. The last % has no digit after it and
// stays in the text as it is: 0.42 gives "42%".
QString downloadingText(double progress) {
    // std::round takes halves away from zero (0.505 gives 51).
    return QStringLiteral("Downloading update\u2026 %1%").arg(static_cast<qint64>(std::round(progress * 100)));
}

// The offered update, in its two states: the offer and the download.
class UpdateBanner::Card final : public QWidget {
public:
    // Builds the widgets of both states once; later only their visibility changes. The version,
    // the subtitle and the choice of state are not set here, so setInfo() has to run before the
    // card is shown, as rebuild() does.
    explicit Card(QWidget* parent) : QWidget(parent) {
        setAccessibleName(QStringLiteral("Update available"));
        ui::setAccessibleRole(this, QAccessible::Grouping);
        grid_ = new QGridLayout(this);
        grid_->setContentsMargins(16, 14, 16, 14);
        grid_->setHorizontalSpacing(14);
        grid_->setVerticalSpacing(10);
        badge_ = new RocketBadge(this);

        texts_ = new QWidget(this);
        auto* texts = new QVBoxLayout(texts_);
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(4);
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(8);
        auto* title = new ui::Label(QStringLiteral("Update available"), whiteText(&TextTheme::titleSmall, 15, 700), texts_);
        title->setOverflow(ui::Label::Overflow::Ellipsis);
        ui::setAccessibleRole(title, QAccessible::Heading);
        titleRow->addWidget(title, 0);
        pill_ = new VersionPill(texts_);
        titleRow->addWidget(pill_, 0, Qt::AlignVCenter);
        titleRow->addStretch(1);
        texts->addLayout(titleRow);
        subtitle_ = new ui::Label(QString(), whiteText(&TextTheme::bodySmall, 12.5, 500, 0.9), texts_);
        subtitle_->setOverflow(ui::Label::Overflow::Wrap);
        subtitle_->setMaxLines(2);
        texts->addWidget(subtitle_);
        bar_ = new ProgressBar(texts_);
        texts->addSpacing(2);
        texts->addWidget(bar_);

        actions_ = new QWidget(this);
        auto* actions = new QHBoxLayout(actions_);
        actions->setContentsMargins(0, 0, 0, 0);
        actions->setSpacing(8);
        later_ = new CardButton(QStringLiteral("Later"), false, actions_);
        update_ = new CardButton(QStringLiteral("Update"), true, actions_);
        spinner_ = new Spinner(actions_);
        cancel_ = new CardButton(QStringLiteral("Cancel"), false, actions_);
        actions->addWidget(later_);
        actions->addWidget(update_);
        actions->addWidget(spinner_);
        actions->addWidget(cancel_);
        actions_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Later does not close the card itself. It tells the service, and the card goes when
        // rebuild() finds no offer any more.
        later_->setOnTap([this] { UpdateService::instance().dismiss(info_); });
        update_->setOnTap([this] { startUpdate(); });
        cancel_->setOnTap([this] { cancelUpdate(); });
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        // The grid is empty up to here. The wide arrangement is the start, and resizeEvent()
        // corrects it once the real width is known.
        place(false);
    }

    // During a download new info changes the version in the pill, while the subtitle keeps showing
    // the progress; new notes appear only when the offer is back.
    void setInfo(const UpdateInfo& info) {
        info_ = info;
        apply();
    }

    bool downloading() const { return downloading_; }
    double progress() const { return progress_; }
    QString subtitle() const { return subtitle_->text(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        ui::paintRoundedRect(p, r, 16, ui::linearGradient(r, kGradientFrom, kGradientTo, ui::topLeft, ui::bottomRight));
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        place(width() < kNarrowBelow);
    }

private:
    // Below this width the buttons go under the texts, so the notes stay readable.
    static constexpr int kNarrowBelow = 520;

    // Moves the three parts between the grid's cells. At 519 px the buttons are in row 1 under the
    // texts, at 520 px in row 0 to their right. Calls that change nothing return early, so
    // ordinary resizing does not rebuild the grid; placed_ lets the very first call through,
    // although narrow_ already equals false then.
    void place(bool narrow) {
        if (placed_ && narrow == narrow_) return;
        placed_ = true;
        narrow_ = narrow;
        grid_->removeWidget(badge_);
        grid_->removeWidget(texts_);
        grid_->removeWidget(actions_);
        grid_->addWidget(badge_, 0, 0, narrow ? Qt::AlignTop : Qt::AlignVCenter);
        grid_->addWidget(texts_, 0, 1);
        if (narrow) grid_->addWidget(actions_, 1, 1, Qt::AlignRight);
        else grid_->addWidget(actions_, 0, 2, Qt::AlignVCenter);
        // The texts take all the spare width; the badge and the buttons keep their own.
        grid_->setColumnStretch(1, 1);
        updateGeometry();
    }

    // The one place that turns the state into what is visible, so whoever changes info_,
    // downloading_ or progress_ must call it afterwards. A mandatory update hides Later, and empty
    // notes give way to the default text.
    void apply() {
        pill_->setVersion(info_.version);
        subtitle_->setText(downloading_ ? downloadingText(progress_)
                                        : (info_.notes.isEmpty() ? kDefaultNotes : info_.notes));
        bar_->setVisible(downloading_);
        // This comes after setVisible(): showing the bar may start the sweep for its previous
        // value, and setProgress() then settles it for the current one.
        bar_->setProgress(progress_);
        spinner_->setVisible(downloading_);
        cancel_->setVisible(downloading_);
        later_->setVisible(!downloading_ && !info_.mandatory);
        update_->setVisible(!downloading_);
    }

    void startUpdate() {
        // A second tap during a download must not start a second run.
        if (downloading_) return;
        downloading_ = true;
        // Read before apply(), because hiding the button takes its focus away. Cancel can receive
        // the focus only afterwards, once it is visible, so keyboard users stay on the card.
        const bool hadFocus = update_->hasFocus();
        apply();
        if (hadFocus) cancel_->setFocus(Qt::OtherFocusReason);
        cancelRun_ = UpdateService::instance().apply(
            info_,
            [this](double p) {
                progress_ = p;
                apply();
            },
            this,
            [this](Result<Unit>) {
                // Only failures come back: on success the client has exited.
                stopped();
                showSnack(this, kFailed);
            });
    }

    // The user's Cancel: the download stops and the offer is back, without a message.
    void cancelUpdate() {
        if (!downloading_) return;
        // The member is emptied before the function is called. If the call led back into
        // stopped(), clearing cancelRun_ there would otherwise destroy the function while it runs.
        if (cancelRun_) std::exchange(cancelRun_, {})();
        stopped();
    }

    // The common end of a failure and of Cancel: back to the offer. As in startUpdate(), the focus
    // is read before apply() hides the button and moved after the other one is visible.
    void stopped() {
        const bool hadFocus = cancel_->hasFocus();
        downloading_ = false;
        cancelRun_ = {};
        apply();
        // The focus stays on the card rather than on a hidden button.
        if (hadFocus) update_->setFocus(Qt::OtherFocusReason);
    }

    UpdateInfo info_;
    bool downloading_ = false;
    double progress_ = 0;
    bool placed_ = false;
    bool narrow_ = false;
    // The widgets below are created once in the constructor and belong to their Qt parents, so
    // these pointers hold for the card's whole life.
    QGridLayout* grid_;
    RocketBadge* badge_;
    QWidget* texts_;
    QWidget* actions_;
    VersionPill* pill_;
    ui::Label* subtitle_;
    ProgressBar* bar_;
    CardButton* later_;
    CardButton* update_;
    Spinner* spinner_;
    CardButton* cancel_;
    // Stops the current run; stopped() empties it, so no ended run can be cancelled later.
    UpdateCancel cancelRun_;
};

UpdateBanner::UpdateBanner(QWidget* parent) : QWidget(parent) {
    auto* box = new QVBoxLayout(this);
    box->setSpacing(0);
    // The signal reports only later changes, so an offer that already exists is picked up by the
    // direct rebuild() call.
    connect(&UpdateService::instance().available(), &CubitBase::changed, this, &UpdateBanner::rebuild);
    rebuild();
}

// The card is a child widget, so QWidget deletes it; card_ needs no clean-up of its own.
UpdateBanner::~UpdateBanner() = default;

void UpdateBanner::rebuild() {
    const std::optional<UpdateInfo>& info = UpdateService::instance().available().state().info;
    if (!info) {
        // Later: this may run inside the card's own button, so it goes after the event.
        if (card_) {
            card_->hide();
            card_->deleteLater();
        }
        // Cleared at once, although the widget still exists for a moment: the accessors then
        // report no card, and the next offer gets a new one in the offer state.
        card_ = nullptr;
        layout()->setContentsMargins(0, 0, 0, 0);
        // This sets both the minimum and the maximum height to 0. The branch for an offer has to
        // undo both, or the card would stay squeezed to nothing.
        setFixedHeight(0);
        return;
    }
    // A new offer while one is shown keeps the card and its download state.
    if (!card_) {
        card_ = new Card(this);
        layout()->addWidget(card_);
    }
    // The texts and the visible buttons are set before show(), so the card never appears half
    // filled.
    card_->setInfo(*info);
    layout()->setContentsMargins(16, 12, 16, 0);
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    card_->show();
}

QWidget* UpdateBanner::card() const { return card_; }
// Without a card the accessors answer with neutral values: not downloading, progress 0 and an
// empty subtitle.
bool UpdateBanner::downloading() const { return card_ && card_->downloading(); }
double UpdateBanner::progress() const { return card_ ? card_->progress() : 0; }
QString UpdateBanner::subtitle() const { return card_ ? card_->subtitle() : QString(); }
