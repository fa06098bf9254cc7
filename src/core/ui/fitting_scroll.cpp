/*
 * Passes the content's size answers on as the scroll view's own, and calls updateGeometry() on
 * each LayoutRequest to the view or its content, so the layout outside asks again.
 */
#include "core/ui/fitting_scroll.h"
#include "core/ui/reading_order.h"

#include <QEvent>

#include <algorithm>

namespace ui {

FittingScroll::FittingScroll(QWidget* content, int minimumHeight, QWidget* parent)
    : QScrollArea(parent), minimumHeight_(minimumHeight) {
    scrollOnly(this);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setWidget(content);
    // setWidget() turns the content's own fill on.
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

int FittingScroll::heightForWidth(int width) const {
    const QWidget* c = widget();
    if (!c) return 0;
    // Content whose height does not depend on its width answers with its plain hint, whatever
    // `width` is.
    return c->hasHeightForWidth() ? c->heightForWidth(width) : c->sizeHint().height();
}

QSize FittingScroll::sizeHint() const {
    const int w = widget() ? widget()->sizeHint().width() : 0;
    return {w, heightForWidth(w)};
}

// With minimumHeight_ at 200, content 120 high gives 120 and content 900 high gives 200; the
// default of 0 lets the view shrink away entirely.
QSize FittingScroll::minimumSizeHint() const { return {0, std::min(minimumHeight_, sizeHint().height())}; }

bool FittingScroll::event(QEvent* e) {
    if (e->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::event(e);
}

bool FittingScroll::eventFilter(QObject* watched, QEvent* e) {
    // The content's new height reaches the sheet or dialog, which places itself again.
    if (watched == widget() && e->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, e);
}

}  // namespace ui
