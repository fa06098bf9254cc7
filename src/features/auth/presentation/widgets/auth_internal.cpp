/*
 * Lays out the sign-in pages' content and styles some of their parts. scrollView() wraps content
 * in a MaxWidthCenter inside a body widget and marks the scroll view with a property.
 * keepScrollViewsClear() later finds the marked views and turns the rectangles of floating extras
 * into viewport margins. It reads geometry, so the views must have been placed before it runs.
 */
#include "features/auth/presentation/widgets/auth_internal.h"

#include "core/app/quorvin_app.h"
#include "core/router/router.h"
#include "core/theme/theme_controller.h"
#include "core/ui/icons.h"
#include "core/ui/reading_order.h"
#include "features/auth/presentation/widgets/auth_style.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace authkit::detail {

MaxWidthCenter::MaxWidthCenter(QWidget* child, int maxWidth, QWidget* parent)
    : QWidget(parent), child_(child), maxWidth_(maxWidth) {
    child_->setParent(this);
    // Qt tells a parent without a layout of its child's new size only while
    // the parent is visible: controls added before the first show would
    // otherwise leave the height of the first layout pass in place.
    child_->installEventFilter(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// A cap of 0 or less means no cap. With maxWidth_ 480, a width of 900 asks the child for its
// height at 480.
int MaxWidthCenter::childHeight(int width) const {
    const int w = maxWidth_ > 0 ? std::min(width, maxWidth_) : width;
    if (child_->hasHeightForWidth()) return child_->heightForWidth(w);
    return child_->sizeHint().height();
}

QSize MaxWidthCenter::sizeHint() const {
    int w = child_->sizeHint().width();
    if (maxWidth_ > 0) w = std::min(w, maxWidth_);
    return {w, childHeight(w)};
}

QSize MaxWidthCenter::minimumSizeHint() const {
    const int w = child_->minimumSizeHint().width();
    // The height is taken at the present width: with a minimum of 200, a width of 900 and a cap of
    // 480, the child is asked at 480, not 200.
    return {w, childHeight(std::max(w, width()))};
}

int MaxWidthCenter::heightForWidth(int width) const { return childHeight(width); }

void MaxWidthCenter::resizeEvent(QResizeEvent*) {
    const int w = maxWidth_ > 0 ? std::min(width(), maxWidth_) : width();
    // At width 900 with a cap of 480 the child starts at x = 210. It never gets less height than
    // it needs.
    child_->setGeometry((width() - w) / 2, 0, w, std::max(height(), childHeight(w)));
}

bool MaxWidthCenter::event(QEvent* e) {
    if (e->type() == QEvent::LayoutRequest) {
        updateGeometry();
        // If this widget's own size stays the same, no resize event follows, so the child is
        // placed again here. resizeEvent() ignores its argument.
        resizeEvent(nullptr);
    }
    return QWidget::event(e);
}

bool MaxWidthCenter::eventFilter(QObject* watched, QEvent* e) {
    if (watched == child_ && e->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::eventFilter(watched, e);
}

namespace {

// The kit's scroll view: it can leave room at its top and bottom for the
// page's extras floating over it.
class KitScroll : public QScrollArea {
public:
    void setClearance(int top, int bottom) {
        // The margin functions are protected in QAbstractScrollArea, hence the subclass. Unchanged
        // margins are skipped to avoid a needless layout.
        if (viewportMargins() != QMargins(0, top, 0, bottom)) setViewportMargins(0, top, 0, bottom);
    }
};

constexpr int kClearanceGap = 12;
constexpr const char* kKitScroll = "authKitScroll";

}  // namespace

void keepScrollViewsClear(QWidget* page, const QRect& top, const QRect& bottom) {
    for (QScrollArea* area : page->findChildren<QScrollArea*>()) {
        if (!area->property(kKitScroll).toBool() || !area->isVisibleTo(page)) continue;
        auto* scroll = static_cast<KitScroll*>(area);  // only the kit's views carry the mark
        const QRect r(scroll->mapTo(page, QPoint(0, 0)), scroll->size());
        auto across = [&r](const QRect& extra) {
            // An extra counts only where it overlaps the view sideways; an empty rectangle stands
            // for no extra.
            return !extra.isEmpty() && extra.left() <= r.right() && extra.right() >= r.left();
        };
        // QRect::bottom() is the last row inside, hence the + 1: an extra at y 28, 40 high, over a
        // view starting at 0 gives 67 + 1 + 12 = 80.
        const int t = across(top) ? std::max(0, top.bottom() + 1 + kClearanceGap - r.top()) : 0;
        // A view ending at row 799 with an extra starting at 760 gives 800 - 748 = 52. With 80
        // above, the sum of 132 drops both margins in a view 265 high or less.
        const int b = across(bottom) ? std::max(0, r.bottom() + 1 - (bottom.top() - kClearanceGap)) : 0;
        // A view too short to keep anything between them stays as it is.
        if (t + b >= r.height() / 2) scroll->setClearance(0, 0);
        else scroll->setClearance(t, b);
    }
}

QScrollArea* scrollView(QWidget* content, const QMargins& padding, int maxWidth, bool centre) {
    auto* scroll = new KitScroll;
    scroll->setProperty(kKitScroll, true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The body follows the viewport's width, so wrapped content gets its height for the width
    // really shown.
    scroll->setWidgetResizable(true);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    ui::scrollOnly(scroll);
    // These pages keep their light colours in the dark theme: so does the bar.
    scroll->verticalScrollBar()->setPalette(scroll->style()->standardPalette());

    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(padding);
    column->setSpacing(0);
    // Stretches above and below share the spare height equally; content too tall for the viewport
    // leaves them none and scrolls.
    if (centre) column->addStretch(1);
    column->addWidget(new MaxWidthCenter(content, maxWidth));
    column->addStretch(1);
    if (!centre) column->setStretch(column->count() - 1, 1);
    scroll->setWidget(body);
    // setWidget() turns the content's background on; the page shows through.
    body->setAutoFillBackground(false);
    return scroll;
}

namespace {

class IconTile : public QWidget {
public:
    IconTile(double side, double radius, const QColor& fill, QWidget* parent)
        : QWidget(parent), radius_(radius), fill_(fill) {
        setFixedSize(int(side), int(side));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintRoundedRect(p, rect(), radius_, fill_);
    }

private:
    double radius_;
    QColor fill_;
};

}  // namespace

}  // namespace authkit::detail

namespace authkit {

QWidget* iconTile(const QString& icon, double side, double radius, const QColor& fill, double iconSize,
                  const QColor& iconColor, QWidget* parent) {
    auto* tile = new detail::IconTile(side, radius, fill, parent);
    auto* glyph = new ui::Icon(icon, iconSize, iconColor, tile);
    glyph->setGeometry(QRectF(0, 0, side, side).toRect());
    return tile;
}

void goTo(const QString& location) {
    if (Router* router = QuorvinApp::current().find<Router>()) router->go(location);
}

}  // namespace authkit

namespace authkit::detail {

void styleTypedText(QWidget* field, const TextStyle& style) {
    field->setFont(style.font(currentTextScale()));
    QPalette pal = field->palette();
    // Set for each group, or the text could change colour when the window loses focus or the field
    // is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, Qt::transparent);
        pal.setColor(group, QPalette::Text, style.color);
        pal.setColor(group, QPalette::Highlight, withOpacity(primary, 0.25));
        pal.setColor(group, QPalette::HighlightedText, style.color);
    }
    field->setPalette(pal);
}

}  // namespace authkit::detail
