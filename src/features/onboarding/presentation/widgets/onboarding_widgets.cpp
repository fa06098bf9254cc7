/*
 * Builds and paints the controls of the onboarding steps: cards, chips, segments, a switch, a
 * progress bar and a banner. Control runs in a circle through the owner: a tap only calls the
 * callback it was given, and no control marks itself as chosen until the owner calls its setter.
 * The selection setters return early when nothing changes, so an owner can push its whole state
 * after each answer. The two lists remember the selection by label, which lets rebuilt children
 * come up marked correctly. The chip, the switch and the progress bar animate a fraction that
 * their painting reads, while the other controls switch at once.
 */
#include "features/onboarding/presentation/widgets/onboarding_widgets.h"

#include "core/ui/accessible.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/painters.h"
#include "core/ui/palette.h"
#include "core/ui/shadow_caster.h"
#include "features/auth/presentation/widgets/auth_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

using namespace authkit;

namespace onboarding {

namespace {

// Emoji come from the system's colour emoji font, so flags show as flags.
ui::ThemeTextStyle emojiStyle(double size) {
    return authkit::text(size, 400, ink).withFamily(QStringLiteral("Noto Color Emoji"));
}

// A white card with a border drawn inside its edge.
void paintCardBox(QPainter& p, const QRectF& r, double radius, const QColor& border, double width,
                  const QColor& fill = Qt::white) {
    p.setRenderHint(QPainter::Antialiasing);
    ui::paintRoundedRect(p, r, radius, fill, border, width);
}

// Shared by the option rows, role cards and preference cards, so a change here shows on all three.
// Each passes its own corner radius to castShadow, which should stay equal to the radius it paints
// with.
const ui::BoxShadow cardShadow{withOpacity(palette::accent, 0.05), QPointF(0, 4), 14, 0};

}  // namespace

// ---------------------------------------------------------------------------

StepShell::StepShell(const QString& title, const QString& subtitle, QWidget* body, QWidget* header, QWidget* parent)
    : QWidget(parent), body_(body) {
    auto* content = new QWidget;
    ui::markShadowHost(content);
    auto* c = new QVBoxLayout(content);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(0);
    // The 20 pixel gap belongs to the header, so a step without one starts directly with its
    // title.
    if (header) {
        c->addWidget(header, 0, Qt::AlignHCenter);
        c->addSpacing(20);
    }
    title_ = new ui::Label(title, authkit::text(24, 800, ink, 1.2, -0.4));
    title_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    c->addWidget(title_);
    c->addSpacing(8);
    subtitle_ = new ui::Label(subtitle, authkit::text(14.5, 400, muted, 1.5));
    subtitle_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    c->addWidget(subtitle_);
    c->addSpacing(24);
    // The layout makes the body a child of the content widget. body_ only points at it for body(),
    // so it must not be deleted separately.
    c->addWidget(body);
    // The page reaches 16 past the column at each side: room for the cards'
    // shadows and focus rings, which the scroll view would cut off.
    auto* scroll = authScrollView(content, QMargins(16, 18, 16, 24), 0, false);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);
}

// The labels themselves hold the texts; there is no second copy to keep in step when setSubtitle
// changes one.
QString StepShell::title() const { return title_->text(); }
QString StepShell::subtitle() const { return subtitle_->text(); }
void StepShell::setSubtitle(const QString& subtitle) { subtitle_->setText(subtitle); }

// ---------------------------------------------------------------------------

OptionRow::OptionRow(const QString& emoji, const QString& label, bool selected, bool checkBox, Action onTap,
                     QWidget* parent)
    : ui::Tappable(parent, checkBox ? QAccessible::CheckBox : QAccessible::RadioButton), emoji_(emoji),
      label_(label), selected_(!selected), checkBox_(checkBox) {
    setCornerRadius(16);
    setFeedbackColor(primary);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setMinimumHeight(62);
    ui::castShadow(this, {cardShadow}, 16);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 12, 16, 12);
    row->setSpacing(0);
    auto* e = new ui::Label(emoji, emojiStyle(24));
    e->setOverflow(ui::Label::Overflow::Clip);
    e->setFixedWidth(34);
    e->setAlignment(Qt::AlignCenter);
    row->addWidget(e);
    row->addSpacing(12);
    auto* text = new ui::Label(label, authkit::text(15.5, 600, ink));
    row->addWidget(text, 1);
    row->addSpacing(10);
    // Made without an icon; the setSelected call at the end of the constructor picks the icon and
    // colour.
    mark_ = new ui::Icon(QString(), 24, faint);
    row->addWidget(mark_);
    setOnTap(std::move(onTap));
    // selected_ was initialised to the opposite of `selected`, so this call passes the equality
    // check in setSelected and fills in the mark and the checked state. With selected_ set to the
    // real value the call would return at once and leave the mark empty.
    setSelected(selected);
}

// Brings the four signs of selection into line together: the checked state for screen readers, the
// mark's icon, its colour and, through the repaint, the border and fill.
void OptionRow::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    setChecked(selected);
    if (checkBox_) mark_->setIcon(selected ? QStringLiteral("check_box_rounded") : QStringLiteral("check_box_outline_blank_rounded"));
    else mark_->setIcon(selected ? QStringLiteral("check_circle_rounded") : QStringLiteral("radio_button_unchecked_rounded"));
    mark_->setColor(selected ? primary : faint);
    update();
}

void OptionRow::paintContent(QPainter& p) {
    // Half a pixel in at each side, so the antialiased border has room inside the widget: a row of
    // 300 by 62 paints from 0.5 to 299.5 across and from 0.5 to 61.5 down.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (selected_) paintCardBox(p, r, 16, primary, 2, ui::mix(Qt::white, primary, 0.04));
    else paintCardBox(p, r, 16, line, 1.3);
}

// ---------------------------------------------------------------------------

ChoiceList::ChoiceList(bool checkBoxes, std::function<void(const QString&)> onTap, QWidget* parent)
    : QWidget(parent), checkBoxes_(checkBoxes), onTap_(std::move(onTap)), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    ui::setAccessibleRole(this, QAccessible::List);
}

void ChoiceList::setRows(const std::vector<ChoiceRow>& rows) {
    // An empty list passes this check even when it equals the one shown, which is harmless because
    // there are no rows to delete then.
    if (rows == shown_ && !rows_.isEmpty()) return;
    shown_ = rows;
    // The old rows are destroyed at once, so pointers taken from rows() do not outlive a rebuild.
    qDeleteAll(rows_);
    rows_.clear();
    for (const ChoiceRow& row : rows) {
        // A copy for the callback to capture: `row` refers into the caller's vector, which may be
        // gone by the time of a tap.
        const QString label = row.label;
        // The new row takes its state from the remembered selection, so setSelected may be called
        // before or after setRows.
        auto* option = new OptionRow(row.emoji, label, selected_.contains(label), checkBoxes_,
                                     [this, label] { if (onTap_) onTap_(label); });
        column_->addWidget(option);
        rows_ << option;
    }
}

// Replaces the whole selection rather than adding to it. Labels that match no current row are kept
// and take effect if a later setRows brings such a row. In single choice the caller passes a list
// of one label, or an empty one for no answer.
void ChoiceList::setSelected(const QStringList& labels) {
    selected_ = labels;
    for (OptionRow* r : rows_) r->setSelected(labels.contains(r->label()));
}

// ---------------------------------------------------------------------------

GradeChip::GradeChip(const QString& label, bool selected, Action onTap, QWidget* parent)
    : ui::Tappable(parent, QAccessible::RadioButton), label_(label), selected_(selected),
      progress_(selected ? 1 : 0), anim_(new QVariantAnimation(this)) {
    setCornerRadius(14);
    setFeedbackColor(primary);
    setAccessibleName(label);
    setChecked(selected);
    setFixedHeight(46);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    text_ = new ui::Label(label, authkit::text(14.5, 700, labelInk));
    text_->setOverflow(ui::Label::Overflow::Ellipsis);
    row->addWidget(text_, 0, Qt::AlignCenter);
    anim_->setDuration(animationMs);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setProgress(v.toDouble()); });
    // progress_ already stands at its end value, so a chip created selected appears at once with
    // white text. Without this call it would keep the labelInk colour its label was made with
    // until the first animation.
    setProgress(progress_);
    setOnTap(std::move(onTap));
}

// The one place where the blend moves: the text colour is set here and the background follows in
// paintContent from the same progress_, so the two cannot drift apart.
void GradeChip::setProgress(double progress) {
    progress_ = progress;
    text_->setColor(ui::mix(labelInk, Qt::white, progress));
    update();
}

void GradeChip::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    setChecked(selected);
    anim_->stop();
    // Starts from the blend as it stands, not from 0 or 1, so a quick change of mind does not
    // jump: a chip deselected at 0.4 on its way up runs from 0.4 back to 0.
    anim_->setStartValue(progress_);
    anim_->setEndValue(selected ? 1.0 : 0.0);
    anim_->start();
}

// The text's width plus the row's margins, 20 at each side: a label 52 wide gives a chip of 92.
// GradeChips places the chips by this hint, so it must follow the margins in the constructor.
QSize GradeChip::sizeHint() const { return {text_->sizeHint().width() + 40, 46}; }

void GradeChip::paintContent(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The outlined white box stays underneath during the blend, and the gradient is laid over it
    // at progress_ opacity. At 0 only the box is painted, at 1 only the gradient.
    if (progress_ < 1) ui::paintRoundedRect(p, r, 14, Qt::white, line, 1.3);
    if (progress_ > 0) {
        p.save();
        p.setOpacity(progress_);
        ui::paintRoundedRect(p, r, 14, ui::brandGradient(r));
        p.restore();
    }
}

// ---------------------------------------------------------------------------

GradeChips::GradeChips(std::function<void(const QString&)> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
    // Chips wrap, so a narrower widget needs more height; the flag tells the parent layout that
    // the height depends on the width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    ui::setAccessibleRole(this, QAccessible::List);
}

void GradeChips::setLabels(const QStringList& labels) {
    if (labels == labels_ && !chips_.isEmpty()) return;
    labels_ = labels;
    qDeleteAll(chips_);
    chips_.clear();
    for (const QString& label : labels) {
        auto* chip = new GradeChip(label, selected_ && *selected_ == label, [this, label] { if (onTap_) onTap_(label); },
                                   this);
        // A child created after its parent is already visible stays hidden until it is shown
        // explicitly.
        chip->show();
        chips_ << chip;
    }
    // No layout manages the chips, so both steps are needed: the parent layout is told that the
    // size hints changed, and the chips are placed now, since no resize event comes if the size
    // stays the same.
    updateGeometry();
    place(width(), true);
}

// An empty optional deselects every chip. The value is kept for the next setLabels, which marks a
// new chip with the same label.
void GradeChips::setSelected(const std::optional<QString>& label) {
    selected_ = label;
    for (GradeChip* c : chips_) c->setSelected(label && *label == c->label());
}

// Lays the chips out in lines of at most `width`, each line centred; gives
// the height used.
int GradeChips::place(int width, bool apply) const {
    // Used both to measure and to move, so the height reported always matches the lines laid out;
    // chips move only when `apply` is true. For example, chips of 90, 90, 100 and 80 in a width of
    // 300: the first three take 90 + 10 + 90 + 10 + 100 = 300 and just fit, the fourth starts a
    // second line at x = (300 - 80) / 2 = 110.
    constexpr int gap = 10, lineGap = 10;
    int y = 0;
    int i = 0;
    while (i < chips_.size()) {
        int lineWidth = 0, j = i, lineHeight = 0;
        while (j < chips_.size()) {
            const int w = chips_[j]->sizeHint().width();
            const int next = lineWidth == 0 ? w : lineWidth + gap + w;
            // A line takes its first chip even when that is wider than the widget. Without the
            // second condition j would stay at i and the outer loop would never end.
            if (next > width && lineWidth > 0) break;
            lineWidth = next;
            lineHeight = std::max(lineHeight, chips_[j]->sizeHint().height());
            ++j;
        }
        if (apply) {
            int x = std::max(0, (width - lineWidth) / 2);
            for (int k = i; k < j; ++k) {
                const QSize s = chips_[k]->sizeHint();
                // Only a chip alone on its line can be wider than the widget; it is cut to the
                // width and its label ends in an ellipsis.
                chips_[k]->setGeometry(x, y, std::min(s.width(), width), s.height());
                x += s.width() + gap;
            }
        }
        y += lineHeight + lineGap;
        i = j;
    }
    // Takes off the gap added after the last line: two lines of 46 give 56 + 56 - 10 = 102. With
    // no chips y is 0, and the max turns -10 into 0.
    return std::max(0, y - lineGap);
}

int GradeChips::heightForWidth(int width) const { return place(width, false); }
QSize GradeChips::sizeHint() const { return {360, place(360, false)}; }
// The height is that of the wrapping at the present width, or at 120 if the widget is narrower.
// Measuring at 120 throughout would demand the height of a tall, narrow stack even on a wide page.
QSize GradeChips::minimumSizeHint() const { return {120, place(std::max(width(), 120), false)}; }
void GradeChips::resizeEvent(QResizeEvent*) { place(width(), true); }

// ---------------------------------------------------------------------------

RoleCard::RoleCard(const QString& label, const QString& icon, const QColor& color, bool selected, Action onTap,
                   QWidget* parent)
    : ui::Tappable(parent, QAccessible::RadioButton), label_(label), color_(color), selected_(selected) {
    setCornerRadius(18);
    setFeedbackColor(color);
    setAccessibleName(label);
    setChecked(selected);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(116);
    ui::castShadow(this, {cardShadow}, 18);
    auto* c = new QVBoxLayout(this);
    c->setContentsMargins(12, 16, 12, 14);
    c->setSpacing(0);
    // This stretch and the one at the end share the spare height, keeping the icon and label
    // centred in the fixed 116.
    c->addStretch(1);
    c->addWidget(authkit::iconTile(icon, 48, 14, withOpacity(color, 0.12), 26, color), 0, Qt::AlignHCenter);
    c->addSpacing(12);
    auto* text = new ui::Label(label, authkit::text(15, 700, ink));
    text->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    text->setOverflow(ui::Label::Overflow::Ellipsis);
    c->addWidget(text);
    c->addStretch(1);
    setOnTap(std::move(onTap));
}

// Only the border and fill depend on the selection, and paintContent reads them from selected_, so
// a repaint is enough. That is also why the constructor can set selected_ directly, unlike
// OptionRow.
void RoleCard::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    setChecked(selected);
    update();
}

QSize RoleCard::sizeHint() const { return {160, 116}; }

void RoleCard::paintContent(QPainter& p) {
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (selected_) paintCardBox(p, r, 18, color_, 2, ui::mix(Qt::white, color_, 0.05));
    else paintCardBox(p, r, 18, line, 1.3);
}

// ---------------------------------------------------------------------------

Segment::Segment(const QString& label, Action onTap, QWidget* parent)
    : ui::Tappable(parent, QAccessible::RadioButton), label_(label) {
    setCornerRadius(12);
    setFeedbackColor(primary);
    setAccessibleName(label);
    // A segment starts unselected; the owner marks the current one with setSelected after creating
    // it.
    setChecked(false);
    setFixedHeight(44);
    // Ignored leaves the label's length out of the width, and the equal stretch shares the row
    // evenly: three segments in 300 pixels without spacing get 100 each. Longer labels end in an
    // ellipsis.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    text_ = new ui::Label(label, authkit::text(14, 700, labelInk));
    text_->setAlignment(Qt::AlignCenter);
    text_->setOverflow(ui::Label::Overflow::Ellipsis);
    row->addWidget(text_);
    setOnTap(std::move(onTap));
}

void Segment::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    setChecked(selected);
    text_->setColor(selected ? QColor(Qt::white) : labelInk);
    update();
}

QSize Segment::sizeHint() const { return {90, 44}; }

void Segment::paintContent(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    // The full rectangle, without the half pixel inset of the cards, because no border is drawn.
    const QRectF r = rect();
    if (selected_) ui::paintRoundedRect(p, r, 12, ui::brandGradient(r));
    else ui::paintRoundedRect(p, r, 12, palette::signin::lavenderTile);
}

// ---------------------------------------------------------------------------

ToggleSwitch::ToggleSwitch(bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : ui::Tappable(parent, QAccessible::CheckBox), value_(value), onChanged_(std::move(onChanged)),
      progress_(value ? 1 : 0), anim_(new QVariantAnimation(this)) {
    setFixedSize(46, 28);
    setCircular(false);
    setCornerRadius(14);
    setFeedbackColor(primary);
    setChecked(value);
    anim_->setDuration(160);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toDouble();
        update();
    });
    // value_ is read at the time of the tap and not changed here. Two taps on a switch that is off
    // both report true unless the owner calls setValue in between.
    setOnTap([this] { if (onChanged_) onChanged_(!value_); });
}

// Does not call onChanged_, so the owner can call it from inside that callback without a loop. The
// knob slides from where it is now, even in mid-animation.
void ToggleSwitch::setValue(bool value) {
    if (value == value_) return;
    value_ = value;
    setChecked(value);
    anim_->stop();
    anim_->setStartValue(progress_);
    anim_->setEndValue(value ? 1.0 : 0.0);
    anim_->start();
}

void ToggleSwitch::paintContent(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    // The off track is painted in full, then the gradient is faded in over it as progress_ grows.
    ui::paintRoundedRect(p, r, r.height() / 2, palette::signin::track);
    if (progress_ > 0) {
        p.save();
        p.setOpacity(progress_);
        ui::paintRoundedRect(p, r, r.height() / 2, ui::brandGradient(r));
        p.restore();
    }
    // The knob keeps 3 pixels from the edges: with the size of 46 by 28 it is 22 across, and x
    // runs from 3 when off to 3 + (46 - 6 - 22) = 21 when on, where its right edge is at 43.
    // Halfway, x is 12.
    const double d = r.height() - 6;
    const double x = 3 + (r.width() - 6 - d) * progress_;
    p.setPen(Qt::NoPen);
    // A faint disc one pixel lower, painted before the white knob, leaves a thin shade showing
    // under it.
    p.setBrush(withOpacity(palette::signin::ink, 0.12));
    p.drawEllipse(QRectF(x, 4, d, d));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, 3, d, d));
}

// ---------------------------------------------------------------------------

namespace {

// The backdrop of prefCard: it paints the box and takes no taps itself, so only the widgets placed
// in it react.
class PrefCard : public QWidget {
public:
    PrefCard() {
        setAttribute(Qt::WA_NoSystemBackground);
        ui::castShadow(this, {cardShadow}, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintCardBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, line, 1.3);
    }
};

}  // namespace

// The layouts make `trailing` and `below` children of the card, which then owns them. The card
// itself is returned without a parent, so the caller has to place it in a layout or give it one.
QWidget* prefCard(QWidget* trailing, const QString& icon, const QString& label, QWidget* below) {
    auto* card = new PrefCard;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, below ? 16 : 14);
    column->setSpacing(14);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(authkit::iconTile(icon, 38, 12, withOpacity(primary, 0.10), 21, primary), 0, Qt::AlignVCenter);
    row->addSpacing(14);
    // The label takes all the spare width, which pushes `trailing` to the right edge.
    row->addWidget(new ui::Label(label, authkit::text(15.5, 700, ink)), 1, Qt::AlignVCenter);
    if (trailing) {
        row->addSpacing(10);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    column->addLayout(row);
    if (below) column->addWidget(below);
    return card;
}

// ---------------------------------------------------------------------------

StepProgressBar::StepProgressBar(QWidget* parent) : QWidget(parent), anim_(new QVariantAnimation(this)) {
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::setAccessibleRole(this, QAccessible::ProgressBar);
    anim_->setDuration(animationMs);
    anim_->setEasingCurve(QEasingCurve::OutCubic);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        filled_ = v.toDouble();
        update();
    });
    // Equal to the initial index_ and count_, so this sets only the accessible name, "Step 1 of
    // 1", and returns without an animation.
    setProgress(0, 1);
}

void StepProgressBar::setProgress(int index, int count) {
    // Out-of-range values are pulled in rather than refused: index 7 of 5 becomes 4, read out as
    // "Step 5 of 5". A count of at least 1 also keeps the division in paintEvent valid.
    count = std::max(1, count);
    index = std::clamp(index, 0, count - 1);
    setAccessibleName(QStringLiteral("Step %1 of %2").arg(index + 1).arg(count));
    if (index == index_ && count == count_) return;
    const bool countChanged = count != count_;
    index_ = index;
    count_ = count;
    anim_->stop();
    // The segments themselves change at once; an animation between equal
    // values would never repaint them.
    if (countChanged) update();
    // A bar that is not on screen takes a new count without sliding, so it appears already filled:
    // index 2 of 7 sets filled_ to 3. A change of the index alone still animates.
    if (countChanged && !isVisible()) {
        filled_ = index + 1;
        return;
    }
    anim_->setStartValue(filled_);
    // The current step counts as filled, hence one more than the index. Starting from filled_ lets
    // a new step take over from an unfinished slide.
    anim_->setEndValue(double(index + 1));
    anim_->start();
}

void StepProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    constexpr double gap = 6;
    // The gaps come off first and the rest is shared equally: 200 wide with 5 steps gives (200 -
    // 24) / 5 = 35.2 a segment, the second starting at 41.2.
    const double w = (width() - gap * (count_ - 1)) / count_;
    const double h = height();
    for (int i = 0; i < count_; ++i) {
        const QRectF seg(i * (w + gap), 0, w, h);
        ui::paintRoundedRect(p, seg, h / 2, withOpacity(primary, 0.12));
        // The share of this one segment that is filled. With filled_ at 2.4, segments 0 and 1 get
        // 1, segment 2 gets 0.4 and the later ones 0.
        const double part = std::clamp(filled_ - i, 0.0, 1.0);
        if (part <= 0) continue;
        p.save();
        // Clips instead of narrowing the segment, so the gradient and round ends keep their
        // full-size shape while the fill slides in. The restore is needed so the clip does not cut
        // off the next segment.
        p.setClipRect(QRectF(seg.left(), 0, seg.width() * part, h));
        ui::paintRoundedRect(p, seg, h / 2, ui::brandGradient(seg));
        p.restore();
    }
}

// ---------------------------------------------------------------------------

const QString VpnBlockBanner::title = QStringLiteral("VPN or proxy detected");
// Used for both the visible text and the accessible description, so the two stay the same.
const QString VpnBlockBanner::message =
    QStringLiteral(u"Please turn off your VPN/proxy to continue \u2014 we verify your region.");

namespace {

class TextButton : public ui::Tappable {
public:
    TextButton(const QString& label, const QColor& color, Action onTap) : ui::Tappable(nullptr, QAccessible::Button) {
        setAccessibleName(label);
        setCornerRadius(10);
        setFeedbackColor(color);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 10, 6);
        row->addWidget(new ui::Label(label, authkit::text(14, 800, color)));
        setOnTap(std::move(onTap));
    }
};

}  // namespace

// A tap on "Re-check" only runs onRetry; the banner does not turn busy by itself, so the owner
// calls setBusy when the check starts and again when it ends.
VpnBlockBanner::VpnBlockBanner(ui::Tappable::Action onRetry, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    ui::setAccessibleRole(this, QAccessible::Notification);
    setAccessibleName(title);
    setAccessibleDescription(message);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(0);
    row->addWidget(authkit::iconTile(QStringLiteral("vpn_lock_rounded"), 36, 11, withOpacity(danger, 0.12), 20, danger),
                   0, Qt::AlignTop);
    row->addSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new ui::Label(title, authkit::text(14.5, 800, palette::signin::errorTitle)));
    texts->addWidget(new ui::Label(message, authkit::text(13, 500, palette::signin::errorText, 1.4)));
    row->addLayout(texts, 1);
    row->addSpacing(8);
    retry_ = new TextButton(QStringLiteral("Re-check"), danger, std::move(onRetry));
    row->addWidget(retry_, 0, Qt::AlignVCenter);
    spinner_ = new ui::ProgressRing(18, 2.2, danger);
    auto* spinBox = new QWidget;
    // As wide as the button it replaces, so the texts keep their width and do not wrap anew when
    // the two are swapped.
    spinBox->setFixedSize(retry_->sizeHint().width(), 32);
    auto* sb = new QHBoxLayout(spinBox);
    sb->setContentsMargins(0, 0, 0, 0);
    sb->addWidget(spinner_, 0, Qt::AlignCenter);
    // setBusy finds the box by this name, so the two strings must stay equal.
    spinBox->setObjectName(QStringLiteral("spinBox"));
    row->addWidget(spinBox, 0, Qt::AlignVCenter);
    // Has to come after the box is named and added to the row: setBusy looks it up among the
    // banner's children and uses the result without a null check.
    setBusy(false);
}

// Shows exactly one of the button and the spinner's box. Repeating the same value changes nothing.
void VpnBlockBanner::setBusy(bool busy) {
    busy_ = busy;
    retry_->setVisible(!busy);
    retry_->setEnabled(!busy);
    findChild<QWidget*>(QStringLiteral("spinBox"))->setVisible(busy);
}

// Runs at each show event, so a banner that is hidden and shown again is announced again.
void VpnBlockBanner::showEvent(QShowEvent*) { ui::announce(this); }

void VpnBlockBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Fill and border are translucent, so the page behind tints the box; the constructor turns off
    // the system background for this widget.
    ui::paintRoundedRect(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, withOpacity(danger, 0.07),
                         withOpacity(danger, 0.28), 1.2);
}

}  // namespace onboarding
