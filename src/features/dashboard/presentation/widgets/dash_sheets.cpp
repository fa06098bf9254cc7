/*
 * Builds the small pieces of sheets and loading states, and opens sheets through the overlay host.
 * Both loading widgets come from one ring builder and differ in how the room around the ring is
 * set: by margins, or by a fixed height. The handle and the text button take their colours from
 * the kit's style functions; the handle paints itself, so it also has to follow theme changes.
 */
#include "features/dashboard/presentation/widgets/dash_sheets.h"

#include "core/ui/accessible.h"
#include "core/ui/fitting_scroll.h"
#include "core/ui/label.h"
#include "core/ui/overlay_host.h"
#include "core/ui/progress_ring.h"
#include "features/dashboard/presentation/widgets/dash_style.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>


namespace dash {

namespace {

QWidget* centredRing(const QMargins& margins, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setAccessibleName(QStringLiteral("Loading"));
    ui::setAccessibleRole(w, QAccessible::ProgressBar);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(margins);
    col->setSpacing(0);
    col->addWidget(new ui::ProgressRing(36, 3.5, dash::accent, w), 0, Qt::AlignCenter);
    return w;
}

class Handle final : public QWidget {
public:
    explicit Handle(QWidget* parent) : QWidget(parent) {
        setFixedHeight(4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Presses pass through the bar to the widget beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        dash::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half of the 42 is taken off the middle: in a row 100 wide the bar runs from 29 to 71.
        ui::paintPill(p, QRectF(width() / 2.0 - 21, 0, 42, 4), dash::withAlpha(dash::muted(currentTheme()), 0.4));
    }
};

}  // namespace

QWidget* sheetScroll(QWidget* content) { return new ui::FittingScroll(content); }

QWidget* progressBlock(int above, int below, QWidget* parent) {
    return centredRing(QMargins(0, above, 0, below), parent);
}

QWidget* progressBox(int height, QWidget* parent) {
    QWidget* w = centredRing(QMargins(), parent);
    // The margins are zero here, so the ring sits midway in the fixed height.
    w->setFixedHeight(height);
    return w;
}

void keepFocusInModal(QWidget* inside) {
    ui::Modal* modal = ui::Modal::enclosing(inside);
    QWidget* focus = QApplication::focusWidget();
    // Focus already on a widget inside the modal stays there; it moves when nothing has it or when
    // it lies elsewhere. With no enclosing modal nothing happens.
    if (modal && (!focus || !modal->isAncestorOf(focus))) modal->setFocus(Qt::OtherFocusReason);
}

QWidget* sheetHandle(QWidget* parent) { return new Handle(parent); }

ui::Modal* showSheet(QWidget* context, QWidget* content, const QString& accessibleName) {
    ui::SheetOptions options;
    options.fullHeight = true;
    options.accessibleName = accessibleName;
    return ui::OverlayHost::of(context)->showBottomSheet(content, options);
}

TextButton::TextButton(const QString& label, Action onTap, QWidget* parent) : ui::Tappable(parent) {
    setCornerRadius(10);
    setFeedbackColor(dash::accent);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    label_ = new ui::Label(label, dash::text(dash::type::label, 700, dash::accentTextColor()), this);
    label_->setOverflow(ui::Label::Overflow::Clip);
    row->addWidget(label_);
    setOnTap(std::move(onTap));
}

QString TextButton::label() const { return label_->text(); }

}  // namespace dash
