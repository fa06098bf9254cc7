/*
 * Shows brief messages and modal layers over one top-level window. OverlayHost::of finds or makes
 * the window's host, which queues snack bars and keeps the stack of open layers. The calls that
 * open a layer store its options first and end in add(), which wires the signals and then opens
 * it. A Modal covers the window and computes its panel's rectangle from its size rules and the
 * opening progress; every placement emits placed, on which the host moves the snack bar clear.
 * Closing restores the focus, tells the host, then runs the caller's callback.
 */
#include "core/ui/overlay_host.h"

#include "core/app/quorvin_app.h"
#include "core/theme/theme_controller.h"
#include "core/ui/accessible.h"
#include "core/ui/label.h"
#include "core/ui/painters.h"
#include "core/ui/shadow_caster.h"
#include "core/ui/snack_clearance.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The bottom margin also serves as the gap between the bar and an obstacle. The padding is used by
// sizeHint, heightForWidth and resizeEvent alike; if they differed, the wrapped text would not fit
// the height asked for.
constexpr double kSnackMarginH = 15, kSnackMarginBottom = 10;
constexpr double kSnackPadH = 16, kSnackPadV = 14;
constexpr int kOpenMs = 200;

const BoxShadow& panelShadow() {
    static const BoxShadow s{QColor(0, 0, 0, 60), QPointF(0, 4), 16, 0};
    return s;
}

}  // namespace

// ---- snack bar ----

SnackBar::SnackBar(const QString& message, const SnackOptions& options, QWidget* window)
    : QWidget(window), message_(message), options_(options) {
    setAccessibleRole(this, QAccessible::Notification);
    setAccessibleName(spokenText(message));
    // The colour is a function rather than a value, because the right text colour depends on the
    // theme and on the contrast rule in snackColours.
    label_ = new Label(message, ThemeTextStyle(&TextTheme::bodyMedium).withColor(ThemeColor::from([this](const ThemeData&) {
        return foreground();
    })), this);
    label_->setOverflow(Label::Overflow::Wrap);
    connect(&ThemeController::instance(), &ThemeController::changed, this, qOverload<>(&QWidget::update));
}

namespace {

// A bar of its own colour keeps the theme's light text where it reads; where
// it nearly does (red), the colour darkens just enough; where it is far from
// it (amber, green), the text turns to the dark ink instead.
struct SnackColours {
    QColor background, foreground;
};

// Without an own background the theme's pair is used as it is, with no contrast check. Otherwise
// three answers are tried in turn: the colour itself, a darker shade of it, then a switch of the
// text colour.
SnackColours snackColours(const SnackOptions& options) {
    const QColor themed = currentTheme().snackBar.foreground;
    const QColor text = themed.isValid() ? themed : QColor(Qt::white);
    if (!options.background) {
        const QColor c = currentTheme().snackBar.background;
        return {c.isValid() ? c : palette::snackInk, text};
    }
    const QColor own = *options.background;
    // 4.5 is the usual minimum contrast ratio for body text.
    if (contrastRatio(text, own) >= 4.5) return {own, text};
    // The factor runs from 0.99 down to 0.85, so a channel of 0.80 becomes 0.76 at step 5. The
    // first step that reads well enough wins, which keeps the result as near the wanted colour as
    // possible.
    for (int step = 1; step <= 15; ++step) {
        const double k = 1 - step / 100.0;
        const QColor darker = QColor::fromRgbF(float(own.redF() * k), float(own.greenF() * k), float(own.blueF() * k));
        if (contrastRatio(text, darker) >= 4.5) return {darker, text};
    }
    const QColor ink = palette::snackInk;
    // Neither text need reach 4.5 here; the better of the two is taken, and a tie goes to the ink.
    return {own, contrastRatio(ink, own) >= contrastRatio(text, own) ? ink : text};
}

}  // namespace

// Worked out anew on each call, so a theme change needs no more than a repaint.
QColor SnackBar::background() const { return snackColours(options_).background; }

QColor SnackBar::foreground() const { return snackColours(options_).foreground; }

QSize SnackBar::sizeHint() const {
    const QSize text = label_->sizeHint();
    return {int(text.width() + 2 * kSnackPadH), int(text.height() + 2 * kSnackPadV)};
}

// The label wraps in what the padding leaves: at width 300 it gets 268, and a text 20 high there
// gives a bar 48 high.
int SnackBar::heightForWidth(int width) const {
    return int(label_->heightForWidth(int(width - 2 * kSnackPadH)) + 2 * kSnackPadV);
}

void SnackBar::resizeEvent(QResizeEvent*) {
    label_->setGeometry(QRectF(kSnackPadH, kSnackPadV, width() - 2 * kSnackPadH, height() - 2 * kSnackPadV).toRect());
}

void SnackBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    double radius = currentTheme().snackBar.radius;
    // A theme radius of zero or less counts as not set. showNext uses the same fallback for the
    // shadow, so the two outlines match.
    if (radius <= 0) radius = 12;
    paintRoundedRect(p, rect(), radius, background());
}

// ---- modal layers ----

class ModalPanel final : public QWidget {
public:
    ModalPanel(Modal* modal, QWidget* content) : QWidget(modal), modal_(modal) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        // Adding the content to the layout makes it a child of the panel, so it is deleted
        // together with the layer, and its size hints become the panel's.
        box->addWidget(content);
    }
    void setSurface(bool on, std::optional<QColor> bg, double radius) {
        surface_ = on;
        bg_ = bg;
        radius_ = radius;
    }
    void setHandle(bool on) {
        handle_ = on;
        // The 48 pixels on top make room for the handle, which paintEvent draws from 22 to 26,
        // centred in that strip.
        layout()->setContentsMargins(0, on ? 48 : 0, 0, 0);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!surface_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& t = currentTheme();
        // The colour given by the caller wins; otherwise dialogs and the other layers take
        // different theme colours, and white stands in for one that is not valid.
        QColor fill = bg_ ? *bg_ : (modal_->kind() == Modal::Kind::Dialog ? t.dialog.background : t.colors.surface);
        if (!fill.isValid()) fill = Qt::white;
        // Round only the corners away from the window's edges.
        const QRectF r = rect();
        const double k = radius_;
        QRectF shape = r;
        // The shape is stretched past the edge that touches the window and the clip cuts it off,
        // so those corners stay square. With radius 28, a sheet 300 high is drawn 328 high and its
        // lower rounding falls outside.
        if (modal_->kind() == Modal::Kind::Sheet) shape.adjust(0, 0, 0, k);
        if (modal_->kind() == Modal::Kind::Drawer) shape.adjust(-k, 0, 0, 0);
        p.setClipRect(r);
        paintRoundedRect(p, shape, k, fill);
        p.setClipping(false);
        if (handle_) {
            QColor h = t.secondaryText();
            h.setAlphaF(0.4f);
            paintPill(p, QRectF(width() / 2.0 - 16, 22, 32, 4), h);
        }
    }

private:
    Modal* modal_;
    bool surface_ = true;
    std::optional<QColor> bg_;
    double radius_ = 0;
    bool handle_ = false;
};

Modal::Modal(Kind kind, QWidget* window, QWidget* content)
    : QWidget(window), kind_(kind), content_(content), panel_(new ModalPanel(this, content)) {
    setAccessibleRole(this, QAccessible::Dialog);
    // A click on the bare barrier gives the layer itself the focus, so Esc still arrives here,
    // while Tab does not stop at it.
    setFocusPolicy(Qt::ClickFocus);
    // No layout manages the panel inside the layer, so its layout requests are watched to place it
    // again when the content changes size.
    panel_->installEventFilter(this);
    content->show();
    connect(&ThemeController::instance(), &ThemeController::changed, this, [this] {
        update();
        panel_->update();
    });
    connect(&ThemeController::instance(), &ThemeController::metricsChanged, this, &Modal::place);
}

QSize Modal::panelSize() const {
    const QSize area = size();
    // Falls back to the plain size hint when the panel has no height for this width or reports
    // none above zero.
    auto heightAt = [&](int w) {
        const QSize hint = panel_->sizeHint();
        const int h = panel_->hasHeightForWidth() ? panel_->heightForWidth(w) : hint.height();
        return h > 0 ? h : hint.height();
    };
    switch (kind_) {
    case Kind::Dialog: {
        // The limits are narrowed in this order so that the minimum never exceeds the maximum,
        // which std::clamp requires. With the default options a window 1000 wide allows 280 to
        // 560; one 300 wide leaves 220 for both, and the dialog is 220 wide.
        const double room = std::max(0.0, area.width() - 2 * dialog_.insetH);
        const double maxW = std::min(dialog_.maxWidth, room);
        const double minW = std::min(dialog_.minWidth, maxW);
        const int w = int(std::clamp(double(panel_->sizeHint().width()), minW, maxW));
        const int maxH = int(std::max(0.0, area.height() - 2 * dialog_.insetV));
        return {w, std::min(heightAt(w), maxH)};
    }
    case Kind::Sheet: {
        const int w = int(std::min(double(area.width()), sheet_.maxWidth));
        // A window 900 high allows a sheet of 506 unless it may take the full height.
        const int maxH = sheet_.fullHeight ? area.height() : int(area.height() * 9.0 / 16.0);
        return {w, std::min(heightAt(w), maxH)};
    }
    case Kind::Drawer:
        return {int(std::min(double(area.width()), drawer_.width)), area.height()};
    }
    return {};
}

// Uses the end of the animation, so the snack bar goes straight to its final place instead of
// following the moving panel.
QRect Modal::restingPanelGeometry() const { return panelRect(1).translated(pos()); }

void Modal::place() {
    // The layer's own size comes first, because panelSize and panelRect compute from it.
    if (QWidget* w = parentWidget()) setGeometry(w->rect());
    // The curve starts fast and slows down: at half the time the panel has covered 1 - 0.125 =
    // 0.875 of its way.
    panel_->setGeometry(panelRect(1 - std::pow(1 - progress_, 3)));
    update();
    Q_EMIT placed();
}

// Only the position depends on `ease`, not the size. At 0.5 a sheet 400 high shows its upper 200
// pixels and a drawer 304 wide starts at -152; a dialog stays centred, and only the barrier fades
// in.
QRect Modal::panelRect(double ease) const {
    const QSize s = panelSize();
    QPoint at;
    switch (kind_) {
    case Kind::Dialog:
        at = QPoint((width() - s.width()) / 2, (height() - s.height()) / 2);
        break;
    case Kind::Sheet:
        at = QPoint((width() - s.width()) / 2, height() - int(s.height() * ease));
        break;
    case Kind::Drawer:
        at = QPoint(-int(s.width() * (1 - ease)), 0);
        break;
    }
    return QRect(at, s);
}

void Modal::open() {
    // Opened from a menu: the menu's window has the focus now, and the
    // control that opened the menu is what the focus returns to.
    QWidget* before = QApplication::focusWidget();
    if (QWidget* w = window(); w && (!before || before->window() != w)) before = w->focusWidget();
    focusBefore_ = FocusMark::of(before);
    place();
    show();
    raise();
    // With nothing to focus in the content, the layer takes the focus itself, so keys do not go on
    // to the page.
    const QList<QWidget*> f = focusables();
    if (!f.isEmpty()) f.first()->setFocus(Qt::OtherFocusReason);
    else setFocus(Qt::OtherFocusReason);
    if (QAccessible::isActive()) {
        QAccessibleEvent ev(this, QAccessible::DialogStart);
        QAccessible::updateAccessibility(&ev);
    }
    auto* anim = new QVariantAnimation(this);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setDuration(kOpenMs);
    connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toDouble();
        place();
    });
    // The progress was 1 until now; it goes back to the start before the animation runs, and each
    // of its steps places the panel again.
    progress_ = 0;
    place();
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void Modal::close(const QVariant& answer) {
    if (closed_) return;
    // Set before anything else runs, so a second close from a listener returns at once and
    // isOpen() is already false when the host hears of it.
    closed_ = true;
    hide();
    if (QAccessible::isActive()) {
        QAccessibleEvent ev(this, QAccessible::DialogEnd);
        QAccessible::updateAccessibility(&ev);
    }
    // Restored before the signal and the callback, so a layer that the callback opens remembers
    // the right control as the one to return to.
    if (!focusBefore_.isEmpty()) focusBefore_.restore(Qt::OtherFocusReason);
    // A listener may delete the layer. The callback is moved to a local so that it outlives the
    // members, and the pointer tells whether anything is left to delete.
    QPointer<Modal> self(this);
    auto callback = std::move(onClosed_);
    Q_EMIT closed(answer);
    if (callback) callback(answer);
    // Deleted later rather than now, because close() is often called from an event handler of the
    // layer or of a widget inside it.
    if (self) self->deleteLater();
}

Modal* Modal::enclosing(const QWidget* inside) {
    // Layers that are closed but not yet deleted are passed over, so a second click on a button in
    // one finds nothing to close.
    for (const QWidget* w = inside; w; w = w->parentWidget())
        if (auto* m = qobject_cast<Modal*>(const_cast<QWidget*>(w)); m && m->isOpen()) return m;
    return nullptr;
}

bool Modal::closeWith(const QWidget* inside, const QVariant& answer) {
    Modal* m = enclosing(inside);
    if (!m) return false;
    m->close(answer);
    return true;
}

void Modal::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor c = barrier_;
    // The barrier fades in with the progress: an alpha of 138 is 69 halfway.
    c.setAlphaF(float(c.alphaF() * progress_));
    p.fillRect(rect(), c);
    if (kind_ == Kind::Dialog && !dialog_.surface) return;
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = kind_ == Kind::Dialog ? dialog_.radius.value_or(currentTheme().dialog.radius) : 0;
    // The shadow is painted here, behind the panel, because a child widget cannot paint outside
    // its own rectangle.
    if (kind_ == Kind::Dialog) paintShadow(p, panel_->geometry(), radius, panelShadow());
}

void Modal::mousePressEvent(QMouseEvent* e) {
    // Accepted wherever it lands, so the page beneath gets no click. A click inside the panel that
    // the content ignored ends here too, without closing.
    e->accept();
    if (!panel_->geometry().contains(e->position().toPoint()) && dismissible_) close();
}

void Modal::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        // Esc does not ask dismissible_, which governs the barrier click alone.
        close();
        return;
    }
    // Keys the content left alone stop here, not at the page beneath.
    e->accept();
}

QList<QWidget*> Modal::focusables() const {
    QList<QWidget*> out;
    // The focus chain is a ring through the whole window, so the walk starts at the panel, skips
    // what lies outside it and ends on coming round again. The result is in Tab order.
    for (QWidget* w = panel_->nextInFocusChain(); w && w != panel_; w = w->nextInFocusChain()) {
        if (!panel_->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(panel_)) out << w;
        if (out.size() > 1000) break;
    }
    return out;
}

// Qt passes a Tab press up from the focused widget through its parents, so it arrives here before
// the window could move the focus out of the layer. Returning true, even with nothing to focus,
// keeps it inside.
bool Modal::focusNextPrevChild(bool next) {
    const QList<QWidget*> f = focusables();
    if (f.isEmpty()) return true;
    int i = int(f.indexOf(QApplication::focusWidget()));
    // With the focus elsewhere, forward starts at the first control and backward at the last.
    if (i < 0) i = next ? -1 : 0;
    const int n = int(f.size());
    // The remainder of a negative number is negative in C++, hence the added n: with three
    // controls, going back from 0 gives (-1 + 3) % 3 = 2.
    f[((i + (next ? 1 : -1)) % n + n) % n]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool Modal::eventFilter(QObject* watched, QEvent* e) {
    if (watched == panel_ && e->type() == QEvent::LayoutRequest && !closed_) place();
    return QWidget::eventFilter(watched, e);
}

// ---- host ----

namespace {

// The panels snack bars keep clear of, in every window. A list rather than
// a walk of the window's tree: the placement runs on every focus change,
// also while a page is being deleted.
QList<QPointer<QWidget>>& clearPanels() {
    // A QPointer turns null when its panel is deleted, so readers test each entry, and
    // keepSnacksClear sweeps out the empty ones.
    static QList<QPointer<QWidget>> panels;
    return panels;
}
// Posted to the window when a panel moved: its host places the snack bar again.
const QEvent::Type kPlaceSnack = QEvent::Type(QEvent::registerEventType());

}  // namespace

OverlayHost::OverlayHost(QWidget* window) : QObject(window), window_(window) {
    keepFocus();
    setObjectName(QStringLiteral("OverlayHost"));
    window->installEventFilter(this);
    // A snack bar moves off the input the user goes to.
    connect(qApp, &QApplication::focusChanged, this, [this] { placeSnack(); });
}

OverlayHost* OverlayHost::of(QWidget* context) {
    if (!context) return nullptr;
    QWidget* w = context->window();
    // The host is a direct child of its window, so it is found without a registry and is deleted
    // with the window.
    if (auto* host = w->findChild<OverlayHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
    return new OverlayHost(w);
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* e) {
    if (watched == window_ && e->type() == kPlaceSnack) {
        placeSnack();
        return true;
    }
    if (watched == window_ && e->type() == QEvent::Resize) {
        // Layers are not in a layout of the window, so each has to be fitted to the new size here.
        for (const QPointer<Modal>& m : modals_)
            if (m) m->place();
        placeSnack();
    }
    return QObject::eventFilter(watched, e);
}

void OverlayHost::showSnack(const QString& message, const SnackOptions& options) {
    queue_.clear();
    dismissCurrent();
    queue_.push_back({message, options});
    showNext();
}

void OverlayHost::enqueueSnack(const QString& message, const SnackOptions& options) {
    queue_.push_back({message, options});
    if (!snack_) showNext();
}

void OverlayHost::clearSnacks() {
    queue_.clear();
    dismissCurrent();
}

void OverlayHost::dismissCurrent() {
    // Stopped first, or the old bar's time could run out on the bar that follows it.
    if (snackTimer_) snackTimer_->stop();
    if (snack_) {
        snack_->hide();
        snack_->deleteLater();
        // Cleared by hand, because deleteLater leaves the object alive for now and showNext would
        // take the old bar for one still showing.
        snack_ = nullptr;
    }
}

void OverlayHost::showNext() {
    if (snack_ || queue_.empty()) return;
    // A copy, since pop_front destroys the entry.
    const Pending next = queue_.front();
    queue_.pop_front();
    snack_ = new SnackBar(next.message, next.options, window_);
    // The scope's timers, so tests move time instead of waiting.
    snackTimer_ = QuorvinApp::current().get<Timers>().create(snack_);
    connect(snackTimer_, &AppTimer::timeout, this, [this] {
        dismissCurrent();
        showNext();
    });
    // A negative duration counts as zero.
    snackTimer_->start(std::max(0, next.options.durationMs), false);
    // Placed before it is shown, so it does not first appear at a default position.
    placeSnack();
    snack_->show();
    snack_->raise();
    // Floating: it casts a soft shadow on the page.
    auto* shadow = new ShadowCaster(snack_, {{QColor(0, 0, 0, 70), QPointF(0, 3), 10, 0}},
                                    currentTheme().snackBar.radius > 0 ? currentTheme().snackBar.radius : 12);
    shadow->stackUnder(snack_);
    announce(snack_);
}

namespace {

bool isTextInput(const QWidget* w) {
    // inherits() goes by class name along the whole base chain, so subclasses of these inputs
    // count as well.
    return w->inherits("QLineEdit") || w->inherits("QTextEdit") || w->inherits("QPlainTextEdit") ||
           w->inherits("QAbstractSpinBox");
}

}  // namespace

void keepSnacksClear(QWidget* panel) {
    QList<QPointer<QWidget>>& panels = clearPanels();
    panels.removeAll(nullptr);
    // A panel registered twice keeps a single entry and a single watcher.
    if (panels.contains(panel)) return;
    panels << panel;
    // A panel that comes, goes or changes size moves the snack bar.
    struct Watch : QObject {
        using QObject::QObject;
        bool eventFilter(QObject* watched, QEvent* e) override {
            const QEvent::Type t = e->type();
            if (t == QEvent::Show || t == QEvent::Hide || t == QEvent::Resize || t == QEvent::Move)
                QCoreApplication::postEvent(static_cast<QWidget*>(watched)->window(), new QEvent(kPlaceSnack));
            return false;
        }
    };
    // The watcher is a child of the panel and goes with it.
    panel->installEventFilter(new Watch(panel));
}

QList<QRect> OverlayHost::snackObstacles() const {
    QList<QRect> out;
    const QList<Modal*> layers = modals();
    for (Modal* m : layers) out << m->restingPanelGeometry();
    // Panels under an open layer are out of reach until it closes.
    if (layers.isEmpty() && snack_) {
        for (const QPointer<QWidget>& w : clearPanels())
            if (w && w->isVisible() && w->window() == window_)
                out << QRect(w->mapTo(window_, QPoint(0, 0)), w->size());
    }
    QWidget* f = QApplication::focusWidget();
    // The focused input counts even inside an open layer, in addition to that layer's panel.
    if (f && f->window() == window_ && f->isVisible() && isTextInput(f))
        out << QRect(f->mapTo(window_, QPoint(0, 0)), f->size());
    return out;
}

void OverlayHost::placeSnack() {
    if (!snack_) return;
    const int margin = int(kSnackMarginBottom);
    const int fullWidth = std::max(0, int(window_->width() - 2 * kSnackMarginH));
    const QList<QRect> obstacles = snackObstacles();

    // Places to try, the usual one first: at the bottom; just above each
    // obstacle; at the bottom beside one (a drawer); at the top.
    QList<QRect> tries;
    auto bar = [&](int x, int w, int bottom) {
        // A narrower bar wraps into more lines, so the height is taken anew for each width tried.
        const int h = snack_->heightForWidth(w);
        return QRect(x, bottom - h, w, h);
    };
    const int left = int(kSnackMarginH), windowBottom = window_->height() - margin;
    tries << bar(left, fullWidth, windowBottom);
    // With the window's bottom limit at 790 and an obstacle starting at 600, the bar ends at 590.
    for (const QRect& o : obstacles) tries << bar(left, fullWidth, std::min(windowBottom, o.top() - margin));
    // At the bottom in the room between panels (the sidebar and the copilot panel).
    {
        QList<std::pair<int, int>> spans;
        // QRect::right() is the last pixel inside, hence the + 1. Each span includes the margin on
        // both sides.
        for (const QRect& o : obstacles) spans.append({o.left() - margin, o.right() + 1 + margin});
        std::sort(spans.begin(), spans.end());
        int from = left;
        const int end = window_->width() - int(kSnackMarginH);
        auto gap = [&](int to) {
            // Gaps narrower than 240 are not worth a try, since the text would wrap too tightly.
            if (to - from >= 240) tries << bar(from, to - from, windowBottom);
        };
        // Sweeps from left to right. In a window 1000 wide with panels at 0 to 199 and 700 to 999,
        // the spans are -10 to 210 and 690 to 1010, which leaves one gap from 210 to 690.
        for (const auto& [a, b] : spans) {
            gap(std::min(a, end));
            // The maximum matters for overlapping spans: a short one inside a long one must not
            // move the start back.
            from = std::max(from, b);
        }
        gap(end);
    }
    for (const QRect& o : obstacles) {
        // This looks at one obstacle at a time and ignores the others; the overlap count below
        // sorts out the places that hit another.
        const int rightRoom = window_->width() - int(kSnackMarginH) - (o.right() + 1 + margin);
        if (rightRoom >= 240) tries << bar(o.right() + 1 + margin, rightRoom, windowBottom);
        const int leftRoom = o.left() - margin - left;
        if (leftRoom >= 240) tries << bar(left, leftRoom, windowBottom);
    }
    {
        // Built with its bottom at 0 to learn its height, then moved down: a bar 48 high starts at
        // -48 and moves by 58, to 10.
        const QRect top = bar(left, fullWidth, 0);
        tries << top.translated(0, margin - top.top());
    }

    auto overlap = [&](const QRect& r) {
        // Where obstacles cover each other the area counts twice, which is fine for ranking
        // places.
        qint64 area = 0;
        for (const QRect& o : obstacles) {
            const QRect i = r & o;
            if (!i.isEmpty()) area += qint64(i.width()) * i.height();
        }
        return area;
    };
    QRect best;
    qint64 bestOverlap = -1;
    for (const QRect& r : tries) {
        if (r.top() < 0) continue;
        const qint64 o = overlap(r);
        // Strictly less, so among equal places the earlier and more usual one stays.
        if (bestOverlap < 0 || o < bestOverlap) {
            best = r;
            bestOverlap = o;
        }
        if (o == 0) break;
    }
    // Every place began above the window's top edge, as in a very low window; the usual place is
    // used after all.
    if (bestOverlap < 0) best = tries.first();
    snack_->setGeometry(best);
}

// The top layer is where the user is: screen readers take it for the active
// window, so the window's own activation (a menu handing it back, a return
// from another program) does not report it as a dialog left open behind.
void OverlayHost::markTopLayer() {
    const Modal* top = topModal();
    for (const QPointer<Modal>& m : modals_)
        if (m) setAccessibleActive(m, m == top);
}

Modal* OverlayHost::add(Modal* m) {
    modals_.removeAll(nullptr);
    modals_ << m;
    // Connected before open(), so no signal of the layer is missed. On closing, it leaves the list
    // first, and then the layer below becomes the active one and the snack bar is placed without
    // it.
    connect(m, &Modal::closed, this, [this, m] {
        setAccessibleActive(m, false);
        modals_.removeAll(m);
        markTopLayer();
        placeSnack();
    });
    connect(m, &Modal::placed, this, &OverlayHost::placeSnack);
    markTopLayer();
    m->open();
    placeSnack();
    // open() raised the layer above everything, so the bar is lifted over its barrier again.
    if (snack_) snack_->raise();
    return m;
}

Modal* OverlayHost::showDialog(QWidget* content, const DialogOptions& options,
                               std::function<void(const QVariant&)> onClosed) {
    auto* m = new Modal(Modal::Kind::Dialog, window_, content);
    // The options must be in place before add(), because opening lays the panel out from them.
    m->dialog_ = options;
    m->barrier_ = options.barrierColor;
    m->dismissible_ = options.barrierDismissible;
    m->onClosed_ = std::move(onClosed);
    m->panel_->setSurface(options.surface, options.background,
                          options.radius.value_or(currentTheme().dialog.radius));
    if (!options.accessibleName.isEmpty()) m->setAccessibleName(options.accessibleName);
    return add(m);
}

Modal* OverlayHost::showBottomSheet(QWidget* content, const SheetOptions& options,
                                    std::function<void(const QVariant&)> onClosed) {
    auto* m = new Modal(Modal::Kind::Sheet, window_, content);
    m->sheet_ = options;
    m->barrier_ = options.barrierColor;
    m->dismissible_ = options.barrierDismissible;
    m->onClosed_ = std::move(onClosed);
    m->panel_->setSurface(true, options.background, options.radius);
    m->panel_->setHandle(options.dragHandle);
    if (!options.accessibleName.isEmpty()) m->setAccessibleName(options.accessibleName);
    return add(m);
}

Modal* OverlayHost::showDrawer(QWidget* content, const DrawerOptions& options) {
    // The old drawer closes first and hands the focus back, so the new one remembers the control
    // on the page and not one inside the old drawer.
    closeDrawer();
    auto* m = new Modal(Modal::Kind::Drawer, window_, content);
    m->drawer_ = options;
    m->barrier_ = options.barrierColor;
    m->panel_->setSurface(true, options.background, options.radius);
    if (!options.accessibleName.isEmpty()) m->setAccessibleName(options.accessibleName);
    return add(m);
}

Modal* OverlayHost::drawer() const {
    for (const QPointer<Modal>& m : modals_)
        if (m && m->isOpen() && m->kind() == Modal::Kind::Drawer) return m;
    return nullptr;
}

void OverlayHost::closeDrawer() {
    if (Modal* d = drawer()) d->close();
}

QList<Modal*> OverlayHost::modals() const {
    QList<Modal*> out;
    // Layers that are closing have closed_ set before they leave the list, so the open state is
    // checked as well.
    for (const QPointer<Modal>& m : modals_)
        if (m && m->isOpen()) out << m;
    return out;
}

Modal* OverlayHost::topModal() const {
    const QList<Modal*> all = modals();
    // Layers are appended as they open, so the last one lies on top.
    return all.isEmpty() ? nullptr : all.last();
}

}  // namespace ui
