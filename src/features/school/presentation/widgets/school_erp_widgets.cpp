/*
 * Builds the controls, dialogs and record rows a school page is put together from. The painting
 * code reads currentTheme() and the widget's own small state (an on flag, a blend value, the typed
 * text) at paint time, so a change of look needs a repaint and no rebuilding. A tap on a pill or
 * chip runs the action it was given and leaves its on flag alone; setOn() is what changes the
 * look. For a form, FormDialog::ask() builds the dialog, ErpDialog::open() shows it on the overlay
 * host, "Save" or Enter reaches the virtual save(), and the closing answer comes back through the
 * callback.
 */
#include "features/school/presentation/widgets/school_erp_widgets.h"

#include "core/theme/theme_controller.h"
#include "core/ui/accessible.h"
#include "core/ui/icons.h"
#include "core/ui/lazy_column.h"
#include "core/ui/overlay_host.h"
#include "core/ui/painters.h"
#include "core/ui/reading_order.h"
#include "core/ui/wheel.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

using ui::Label;
using ui::ThemeColor;

namespace {

// Returns the label it was given, so the call can wrap the expression that creates it.
Label* centred(Label* l) {
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The outlined box of the fields: the theme's outline, the accent (2 px) while
// the control inside has the focus.
void paintOutline(QPainter& p, const QRectF& box, bool focused) {
    const ThemeData& t = currentTheme();
    p.setRenderHint(QPainter::Antialiasing);
    const double width = focused ? 2.0 : 1.0;
    // Focus wins over the theme's outline; a theme without a valid outline colour falls back to
    // the divider colour.
    const QColor color = focused ? dash::accent : (t.colors.outline.isValid() ? t.colors.outline : dash::divider(t));
    p.setPen(QPen(color, width));
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the box shrinks by half the pen width to keep the whole
    // stroke inside: 0.5 px for the 1 px line, 1 px for the 2 px line. Without it the widget's
    // edge would clip the outer half.
    p.drawRoundedRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2), 12, 12);
}

// The line edits of the dialog follow the theme's text colour and font.
void styleInput(QWidget* input) {
    // The outline painted around the control already shows the focus, so the native macOS ring is
    // switched off.
    input->setAttribute(Qt::WA_MacShowFocusRect, false);
    auto apply = [input] {
        const ThemeData& t = currentTheme();
        QPalette pal = input->palette();
        pal.setColor(QPalette::Text, t.colors.onSurface);
        // The transparent base lets what the parent paints underneath show through, such as the
        // resting label of ErpOutlinedField.
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Button, Qt::transparent);
        pal.setColor(QPalette::ButtonText, t.colors.onSurface);
        pal.setColor(QPalette::PlaceholderText, dash::hint(t));
        input->setPalette(pal);
        input->setFont(dash::text(dash::type::lead).resolve().font(currentTextScale()));
    };
    // The signals report later changes only, so the first styling is done by hand. Both
    // connections use `input` as context and end with it, which keeps the captured pointer from
    // being used after the input is gone.
    apply();
    QObject::connect(&ThemeController::instance(), &ThemeController::changed, input, apply);
    QObject::connect(&ThemeController::instance(), &ThemeController::metricsChanged, input, apply);
}

}  // namespace

// ---- tab pill ----

ErpTabPill::ErpTabPill(const QString& label, Action onTap, QWidget* parent) : Tappable(parent, QAccessible::PageTab) {
    setCornerRadius(20);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 10, 18, 10);
    label_ = dashLabel(label, dash::text(dash::type::body, 700), Label::Overflow::Clip, this);
    // The colour is worked out from t_, muted at 0 and white at 1, so the label blends in step
    // with the fill that paintContent() draws.
    label_->setColor(ThemeColor::from([this](const ThemeData& t) { return ui::mix(dash::muted(t), Qt::white, t_); }));
    row->addWidget(label_);
    anim_ = new QVariantAnimation(this);
    anim_->setDuration(150);
    // The label is a widget of its own, so each animation step asks for a repaint of both the pill
    // and the label.
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        t_ = v.toDouble();
        update();
        label_->update();
    });
    setOnTap(std::move(onTap));
    dash::followTheme(this);
}

QString ErpTabPill::label() const { return label_->text(); }

void ErpTabPill::setOn(bool on) {
    // Returns early only when the pill has settled: same state, no animation running and t_
    // exactly at its end. The exact comparison works because t_ is set to 0 or 1 directly or ends
    // on the animation's end value.
    if (on == on_ && anim_->state() != QAbstractAnimation::Running && t_ == (on ? 1.0 : 0.0)) return;
    on_ = on;
    setSelected(on);
    anim_->stop();
    // A pill that is not visible jumps to its final look, so it does not play a stale fade when it
    // is shown.
    if (!isVisible()) {
        t_ = on ? 1 : 0;
        update();
        label_->update();
        return;
    }
    // The fade starts from the current blend, not from the opposite end, so a reversal midway does
    // not jump: switched off at t_ = 0.6, it runs from 0.6 down to 0.
    anim_->setStartValue(t_);
    anim_->setEndValue(on ? 1.0 : 0.0);
    anim_->start();
}

// Cross-fades two fills. At t_ = 0.25 the resting fill has alpha 0.5 * 0.75 = 0.375 and the
// gradient is laid over it at opacity 0.25; at either end only one of them is drawn. The radius is
// capped at half the height, so a low pill gets round ends.
void ErpTabPill::paintContent(QPainter& p) {
    const QRectF r = rect();
    const double radius = std::min(20.0, r.height() / 2);
    if (t_ < 1) ui::paintRoundedRect(p, r, radius, dash::withAlpha(dash::highest(currentTheme()), 0.5 * (1 - t_)));
    if (t_ > 0) {
        p.save();
        p.setOpacity(t_);
        ui::paintRoundedRect(p, r, radius, ui::brandGradient(r));
        p.restore();
    }
}

// ---- buttons and the tab row ----

AdminButton* erpTextButton(const QString& text, ui::Tappable::Action onTap) {
    AdminButton::Look look = AdminButton::text(dash::accentTextColor());
    look.labelColor = dash::accentTextColor();
    return new AdminButton(text, QString(), look, std::move(onTap));
}

namespace {

// The fade over one end of the tab row: the page's colour growing over the
// last pills, a chevron pointing the way they lie.
class RowEdge final : public QWidget {
public:
    RowEdge(bool after, QWidget* parent) : QWidget(parent), after_(after) {
        // The fade lies over the last pills, so mouse events must pass through it to reach them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        dash::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor page = currentTheme().scaffoldBackground;
        QColor clear = page;
        clear.setAlphaF(0);
        // The gradient reaches the full page colour after 60 % of the width and stays solid
        // beyond. At a width of 44 the right edge is solid from 26.4 on, which backs nearly all of
        // the chevron's box from 24 to 44; the left edge mirrors this.
        QLinearGradient g(QPointF(after_ ? 0 : width(), 0), QPointF(after_ ? width() * 0.6 : width() * 0.4, 0));
        g.setColorAt(0, clear);
        g.setColorAt(1, page);
        p.fillRect(rect(), g);
        const QRectF mark = after_ ? QRectF(width() - 20, 0, 20, height()) : QRectF(0, 0, 20, height());
        ui::paintIcon(p, mark, after_ ? QStringLiteral("chevron_right_rounded") : QStringLiteral("chevron_left_rounded"),
                      20, dash::muted(currentTheme()));
    }

private:
    bool after_;
};

}  // namespace

void ErpTabRow::resizeEvent(QResizeEvent* e) {
    // The base class goes first because it updates the scroll bar's range for the new size, which
    // placeEdges() then reads.
    QScrollArea::resizeEvent(e);
    placeEdges();
}

// Puts the fades at both ends and shows each only while pills lie beyond it. With 600 px of
// content in a 400 px view the range is 0 to 200: at 0 only the right fade shows, at 200 only the
// left, in between both.
void ErpTabRow::placeEdges() {
    const QScrollBar* bar = horizontalScrollBar();
    constexpr int reach = 44;
    before_->setGeometry(0, 0, reach, height());
    after_->setGeometry(width() - reach, 0, reach, height());
    before_->setVisible(bar->value() > bar->minimum());
    after_->setVisible(bar->value() < bar->maximum());
    // The fades are siblings of the viewport, not children of the scrolled content, so they stay
    // put while the pills move and have to be stacked above it.
    before_->raise();
    after_->raise();
}

// The fades are created in the initialiser list because placeEdges() uses them without a check,
// and the scroll bar signals or a resize can call it from then on.
ErpTabRow::ErpTabRow(const QList<ErpTabPill*>& pills, QWidget* parent)
    : QScrollArea(parent), before_(new RowEdge(false, this)), after_(new RowEdge(true, this)) {
    ui::scrollOnly(this);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(0);
    for (ErpTabPill* pill : pills) {
        row->addWidget(pill);
        row->addSpacing(8);
        // The filter reports the pill's FocusIn, so that keyboard focus scrolls it into view, and
        // its LayoutRequest, so that the row's height follows it.
        pill->installEventFilter(this);
        connect(pill, &ui::Tappable::tapped, this, [this, pill] { ensureWidgetVisible(pill, 16, 0); });
    }
    // The stretch takes the spare width, which keeps the pills together at the left on a wide
    // page.
    row->addStretch(1);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // The bars are hidden but still hold the range and value that scrolling and placeEdges() work
    // with.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setWidget(content);
    // setWidget() turns the content's own fill on; the page shows through.
    content->setAutoFillBackground(false);
    // Wheel events arrive at the viewport, so that is where they have to be caught.
    viewport()->installEventFilter(this);
    setFixedHeight(content->sizeHint().height());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QScrollBar* bar = horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &ErpTabRow::placeEdges);
    connect(bar, &QScrollBar::rangeChanged, this, &ErpTabRow::placeEdges);
    placeEdges();
}

// Handles three cases: a wheel turn over the viewport scrolls sideways, a pill that takes the
// focus is brought into view with a 16 px margin, and a layout request from the pills or the
// content refits the fixed height.
bool ErpTabRow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == viewport() && e->type() == QEvent::Wheel) {
        return ui::scrollSideways(this, static_cast<QWheelEvent*>(e));
    } else if (e->type() == QEvent::FocusIn) {
        if (auto* pill = qobject_cast<QWidget*>(watched)) ensureWidgetVisible(pill, 16, 0);
    } else if (e->type() == QEvent::LayoutRequest && watched != viewport()) {
        setFixedHeight(widget()->sizeHint().height());
    }
    // The base class must still see the events, since QScrollArea watches its content widget
    // through this same filter.
    return QScrollArea::eventFilter(watched, e);
}

// ---- pills and discs ----

ErpDisc::ErpDisc(const QString& text, int diameter, const QColor& color, double alpha, double fontSize, QWidget* parent)
    : DashPill(text, dash::text(fontSize, 800), color, alpha, 20, QMargins(), parent) {
    // The corner radius stays 20, half of 40, so a larger diameter would leave straight edges
    // between the corners instead of a circle.
    setFixedSize(diameter, diameter);
    if (auto* label = findChild<Label*>()) label->setAlignment(Qt::AlignCenter);
}

DashPill* erpStatusPill(const QString& text, const QColor& color) {
    return new DashPill(text, dash::text(dash::type::caption, 700), color, 0.13, 20, QMargins(10, 4, 10, 4));
}

// The column is returned without a parent; the layout it is added to takes it over, as erpRow()
// does with its parts.
QWidget* erpTwoLines(const QString& main, const QString& sub, int mainWeight) {
    auto* col = new QWidget;
    auto* box = new QVBoxLayout(col);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    box->addWidget(dashLabel(main, dash::text(dash::type::emphasis, mainWeight), Label::Overflow::Ellipsis));
    box->addWidget(dashLabel(sub, dash::text(dash::type::secondary, 400, dash::mutedColor()), Label::Overflow::Ellipsis));
    return col;
}

// `leading` may be null and is then left out along with its spacing. `text` and the entries of
// `trailing` are added unchecked, so they must be real widgets.
QWidget* erpRow(QWidget* leading, QWidget* text, const QList<QWidget*>& trailing) {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 10, 0, 10);
    box->setSpacing(12);
    if (leading) box->addWidget(leading);
    box->addWidget(text, 1);
    for (QWidget* w : trailing) box->addWidget(w, 0, Qt::AlignVCenter);
    return row;
}

// ---- attendance chip ----

ErpMarkChip::ErpMarkChip(const QString& text, const QColor& color, Action onTap, QWidget* parent)
    : Tappable(parent, QAccessible::RadioButton), color_(color) {
    setCornerRadius(20);
    setFeedbackColor(color);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 7, 14, 7);
    label_ = centred(dashLabel(text, dash::text(dash::type::note, 800), Label::Overflow::Clip, this));
    // Reads on_ each time the colour is resolved, so setOn() only has to repaint the label.
    label_->setColor(ThemeColor::from([this](const ThemeData&) { return on_ ? QColor(Qt::white) : color_; }));
    row->addWidget(label_);
    // Sets the accessible state directly, because setOn(false) would return early while on_ is
    // already false.
    setChecked(false);
    setOnTap(std::move(onTap));
}

// Changes only the look and the accessible state and does not run the tap action, so a caller can
// set chips from its data without setting off a new mark.
void ErpMarkChip::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    setChecked(on);
    update();
    label_->update();
}

QString ErpMarkChip::text() const { return label_->text(); }

void ErpMarkChip::paintContent(QPainter& p) {
    // The radius is capped at half the height: a chip 30 px high gets 15 instead of 20.
    ui::paintRoundedRect(p, rect(), std::min(20.0, height() / 2.0), on_ ? color_ : dash::withAlpha(color_, 0.12));
}

// ---- fields ----

ErpOutlinedField::ErpOutlinedField(const QString& label, Keyboard keyboard, QWidget* parent)
    : QWidget(parent), label_(label) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(62);  // 8 above the box for the floating label, a 54-high box
    input_ = new QLineEdit(this);
    input_->setFrame(false);
    input_->setAccessibleName(label);
    // These hints steer an on-screen keyboard only. Other text can still be typed or pasted, so
    // whoever reads the field has to check it.
    if (keyboard == Keyboard::decimal) input_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    if (keyboard == Keyboard::digits) input_->setInputMethodHints(Qt::ImhDigitsOnly);
    styleInput(input_);
    input_->installEventFilter(this);
    // The first character typed and the last one deleted switch the label between its two places,
    // and the field paints that label itself.
    connect(input_, &QLineEdit::textChanged, this, [this] { update(); });
    setFocusProxy(input_);
    dash::followTheme(this);
}

QString ErpOutlinedField::text() const { return input_->text(); }
void ErpOutlinedField::setText(const QString& text) { input_->setText(text); }
bool ErpOutlinedField::isFloating() const { return input_->hasFocus() || !input_->text().isEmpty(); }

// Focus changes on the input only trigger a repaint of the outline and label. The event is passed
// on, so the input handles it as usual.
bool ErpOutlinedField::eventFilter(QObject* watched, QEvent* e) {
    if (watched == input_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, e);
}

// In the 62 px field the input runs from 14 to 56, leaving 6 px above and below it inside the box,
// which spans 8 to 62.
void ErpOutlinedField::resizeEvent(QResizeEvent*) { input_->setGeometry(rect().adjusted(14, 14, -14, -6)); }

void ErpOutlinedField::paintEvent(QPaintEvent*) {
    const QRect box = rect().adjusted(0, 8, 0, 0);
    QPainter p(this);
    const bool focused = input_->hasFocus();
    paintOutline(p, box, focused);
    const ThemeData& t = currentTheme();
    const double scale = currentTextScale();
    if (isFloating()) {
        QFont f = dash::text(dash::type::secondary, 500).resolve().font(scale);
        p.setFont(f);
        const QFontMetricsF m(f);
        const double w = m.horizontalAdvance(label_) + 8;
        // The gap is centred on the box's top edge at y = 8 and 8 px wider than the text, 4 on
        // each side. Filling it with the surface colour erases the border behind the label, so the
        // outline must be painted first, and the field has to stand on that surface colour to
        // blend in.
        const QRectF gap(12, box.top() - m.height() / 2, w, m.height());
        p.fillRect(gap, dash::surface(t));
        p.setPen(focused ? dash::accent : dash::muted(t));
        p.drawText(gap, Qt::AlignCenter, label_);
    } else {
        // At rest the label is painted in the box at the input's larger font and shows through the
        // input's transparent background.
        p.setFont(dash::text(dash::type::lead).resolve().font(scale));
        p.setPen(dash::muted(t));
        p.drawText(QRectF(box).adjusted(16, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, label_);
    }
}

ErpDropDown::ErpDropDown(const QString& name, const QStringList& items, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(54);
    AdminDropdown::Look look;
    look.fill = ThemeColor(Qt::transparent);  // the outline is the box
    look.height = 54;
    look.fontSize = 15;
    combo_ = new AdminDropdown(items, name, look, this);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(combo_);
    // Focus given to the box goes to the drop-down inside, whose focus also decides the outline's
    // colour.
    setFocusProxy(combo_);
    connect(combo_, &QComboBox::currentIndexChanged, this, [this] { update(); });
    dash::followTheme(this);
}

void ErpDropDown::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintOutline(p, rect(), combo_->hasFocus());
}

// ---- dialogs ----

ErpDialog::ErpDialog(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    setMinimumWidth(360);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 18);
    col->setSpacing(0);
    col->addWidget(dashLabel(title, dash::text(dash::type::dialogTitle, 800)));
    col->addSpacing(18);
    auto* bodyWidget = new QWidget;
    body_ = new QVBoxLayout(bodyWidget);
    body_->setContentsMargins(0, 2, 0, 0);
    body_->setSpacing(0);
    auto* scroll = dashScrollArea(bodyWidget, this);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // Only the body is inside the scroll area and it takes the spare height, so the title and the
    // buttons stay in view when the fields do not fit.
    col->addWidget(scroll, 1);
    col->addSpacing(8);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    actions->addWidget(erpTextButton(QStringLiteral("Cancel"), [this] { cancel(); }));
    AdminButton::Look filled = AdminButton::filled(dash::accent);
    filled.radius = 20;
    filled.padding = QMargins(22, 10, 22, 10);
    // save() is virtual and is looked up at the click, so a subclass such as FormDialog can refuse
    // to close.
    actions->addWidget(new AdminButton(QStringLiteral("Save"), QString(), filled, [this] { save(); }));
    col->addLayout(actions);
}

void ErpDialog::addToBody(QWidget* w, int gapAfter) {
    body_->addWidget(w);
    body_->addSpacing(gapAfter);
}

// Connecting to the virtual member still calls the override, so Enter passes the same check as the
// "Save" button.
void ErpDialog::saveOnEnter(QLineEdit* field) { connect(field, &QLineEdit::returnPressed, this, &ErpDialog::save); }

void ErpDialog::save() { ui::Modal::closeWith(this, true); }
void ErpDialog::cancel() { ui::Modal::closeWith(this, false); }

// Takes over `dialog`. Without an overlay host for `context` the dialog is deleted at once and
// `done` is never called, so the caller must not use the pointer afterwards without a guard.
void ErpDialog::open(QWidget* context, ErpDialog* dialog, std::function<void(const QVariant&)> done) {
    ui::OverlayHost* host = ui::OverlayHost::of(context);
    if (!host) {
        delete dialog;
        return;
    }
    ui::DialogOptions options;
    options.background = dash::surface(currentTheme());
    options.radius = 20;
    options.accessibleName = dialog->title();
    // The answer reaches `done` only while the screen that asked still exists.
    QPointer<QWidget> asker(context);
    host->showDialog(dialog, options, [asker, done = std::move(done)](const QVariant& answer) {
        if (asker && done) done(answer);
    });
    // The first field takes the focus, so typing starts at once.
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) {
            w->setFocus(Qt::OtherFocusReason);
            break;
        }
}

// Fields are created and appended in row order, which is the order values() returns. The message
// label comes last and stays hidden until a check refuses.
FormDialog::FormDialog(const QString& title, const QList<FormRow>& rows, QWidget* parent) : ErpDialog(title, parent) {
    for (const FormRow& row : rows) {
        auto* field = new ErpOutlinedField(
            row.label, row.number ? ErpOutlinedField::Keyboard::decimal : ErpOutlinedField::Keyboard::text);
        field->setText(row.text);
        saveOnEnter(field->input());
        fields_.append(field);
        addToBody(field);
    }
    error_ = dashLabel(QString(), dash::text(dash::type::note, 600, dash::readableColor(dash::red)), ui::Label::Overflow::Wrap);
    ui::setAccessibleRole(error_, QAccessible::Notification);
    error_->hide();
    addToBody(error_, 0);
}

void FormDialog::save() {
    // With no check set the refusal is empty, so the form closes like a plain dialog.
    const QString refusal = check_ ? check_(values()) : QString();
    if (refusal.isEmpty()) return ErpDialog::save();
    // The dialog stays open with its texts untouched, and a further refusal replaces the message.
    // The label is filled and shown before it is announced.
    error_->setText(refusal);
    error_->show();
    ui::announce(error_);
}

// Returns the texts exactly as typed, without trimming, one for each row and in the same order.
QStringList FormDialog::values() const {
    QStringList out;
    for (const ErpOutlinedField* f : fields_) out.append(f->text());
    return out;
}

void FormDialog::ask(QWidget* context, const QString& title, const QList<FormRow>& rows,
                     std::function<void(const QStringList&)> onSave, Check check) {
    auto* dialog = new FormDialog(title, rows);
    // The check is set before the dialog opens, so it is in place for the first "Save" or Enter.
    dialog->setCheck(std::move(check));
    QPointer<FormDialog> alive(dialog);
    open(context, dialog, [alive, onSave = std::move(onSave)](const QVariant& answer) {
        // The dialog still lives while its answer is handed over.
        if (!alive || answer.typeId() != QMetaType::Bool || !answer.toBool()) return;
        if (onSave) onSave(alive->values());
    });
}

// ---- rows card ----

QWidget* erpRowsCard(int count, ErpRowBuilder row) {
    auto* rows = new ui::LazyColumn;
    // The divider's colour is read at each paint, so it follows a theme change without the rows
    // being built again.
    rows->setGap(1, [](QPainter& p, const QRect& gap) {
        p.fillRect(gap, dash::withAlpha(dash::divider(currentTheme()), 0.6));
    });
    rows->setRows(count, std::move(row));
    dash::followTheme(rows);
    return new DashCard(rows);
}

QWidget* erpRecordSection(const QString& title, QWidget* right, int count, ErpRowBuilder row,
                          const std::function<QWidget*()>& emptyState) {
    auto* header = new QWidget;
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(dashLabel(title, dash::text(dash::type::sectionTitle, 800), Label::Overflow::Ellipsis), 1);
    if (right) line->addWidget(right, 0, Qt::AlignVCenter);
    // Only one branch runs: `emptyState` is called for a count of 0 and `row` is moved into the
    // card otherwise. `emptyState` is called unchecked, so it must hold a function whenever the
    // list can be empty.
    return dashColumn({header, dashGap(12), count == 0 ? emptyState() : erpRowsCard(count, std::move(row))});
}
