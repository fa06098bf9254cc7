/*
 * Draws a widget's shadow on a separate widget that lies beneath it in one of its ancestors, the
 * host, so the shadow can spread past the parents in between. castDashShadow creates an owner that
 * lives as a child of the target and makes the shadow. attach picks the host and watches the
 * widgets between it and the target; their moves and resizes lead to follow, which works out the
 * area, the clip and the stacking that paintEvent then uses.
 */
#include "features/dashboard/presentation/widgets/dash_shadow.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {

const char* const kHost = "dashShadowHost";

class DashShadow : public QWidget {
public:
    DashShadow(QWidget* target, std::vector<ui::BoxShadow> shadows, double radius)
        : target_(target), shadows_(std::move(shadows)), radius_(radius) {
        // The shadow spreads over its neighbours, so clicks have to pass through to them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
        target->installEventFilter(this);
        attach();
    }
    ~DashShadow() override {
        release();
        if (target_) target_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::ParentChange:
            // Moved under another parent: find the host again, once the move is done.
            if (!pending_) {
                // Several parent changes before the event loop runs again lead to a single attach.
                pending_ = true;
                QMetaObject::invokeMethod(this, [this] {
                    pending_ = false;
                    attach();
                }, Qt::QueuedConnection);
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
            follow();
            break;
        case QEvent::Show:
        case QEvent::Hide:
            if (watched == target_) follow();
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        if (!target_ || !target_->isVisible()) return;
        QPainter p(this);
        p.setClipRect(clip_);
        ui::paintShadows(p, casting_, radius_, shadows_);
    }

private:
    // The host is the nearest ancestor marked by markDashShadowHost, else the topmost parent. The
    // chain runs from the target up to the host's direct child, and the old chain's filters are
    // dropped first.
    void attach() {
        release();
        if (!target_ || !target_->parentWidget()) {
            hide();
            return;
        }
        QWidget* host = nullptr;
        QWidget* top = target_->parentWidget();
        for (QWidget* w = target_->parentWidget(); w; w = w->parentWidget()) {
            top = w;
            if (w->property(kHost).toBool()) {
                host = w;
                break;
            }
        }
        if (!host) host = top;
        for (QWidget* w = target_; w && w != host; w = w->parentWidget()) {
            chain_.push_back(w);
            if (w != target_) w->installEventFilter(this);
        }
        // setParent hides a widget, so follow has to come after it to show the shadow again.
        if (parentWidget() != host) setParent(host);
        follow();
    }

    void follow() {
        QWidget* host = parentWidget();
        if (!target_ || !host || chain_.isEmpty() || !target_->isVisibleTo(host)) {
            hide();
            return;
        }
        const QRectF casting(QPointF(target_->mapTo(host, QPoint(0, 0))), QSizeF(target_->size()));
        QMarginsF reach;
        for (const ui::BoxShadow& s : shadows_) {
            const QMarginsF m = ui::shadowExtent(s);
            // Takes the largest reach on each side, so one area holds all the shadows: reaches of
            // 4 and 12 below give 12.
            reach = QMarginsF(std::max(reach.left(), m.left()), std::max(reach.top(), m.top()),
                              std::max(reach.right(), m.right()), std::max(reach.bottom(), m.bottom()));
        }
        const QRect area = casting.marginsAdded(reach).toAlignedRect();
        QRect clip = host->rect();
        for (const QPointer<QWidget>& w : chain_) {
            if (!w || w == target_) continue;
            auto* scroll = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
            // A target scrolled partly out of view must not cast a shadow outside its scroll area,
            // so the clip shrinks to each viewport on the way up.
            if (scroll && scroll->viewport() == w) clip &= QRect(w->mapTo(host, QPoint(0, 0)), w->size());
        }
        // From the host's coordinates to the shadow's own: a target at 20, 30 with a reach of 10
        // all round gives an area at 10, 20 and a casting rectangle at 10, 10.
        casting_ = casting.translated(-area.topLeft());
        clip_ = clip.translated(-area.topLeft());
        setGeometry(area);
        // stackUnder works between siblings, so the shadow goes under the host's child that holds
        // the target, not under the target itself.
        if (QWidget* branch = chain_.last()) stackUnder(branch);
        show();
        update();
    }

    // The target's own filter stays, since it has to report the next parent change.
    void release() {
        for (const QPointer<QWidget>& w : chain_)
            if (w && w != target_) w->removeEventFilter(this);
        chain_.clear();
    }

    QPointer<QWidget> target_;
    std::vector<ui::BoxShadow> shadows_;
    double radius_;
    QList<QPointer<QWidget>> chain_;  // the target and its parents below the host
    QRectF casting_;
    QRect clip_;
    bool pending_ = false;
};

// Deletes the shadow with its widget, and makes it anew when the surface it
// was painted on goes while the widget stays (a kept widget moved out of a
// column that is rebuilt).
class ShadowOwner : public QObject {
public:
    ShadowOwner(QWidget* target, std::vector<ui::BoxShadow> shadows, double radius)
        : QObject(target), target_(target), shadows_(std::move(shadows)), radius_(radius) {
        make();
    }
    ~ShadowOwner() override {
        // Set before the delete, which emits destroyed at once; the handler would otherwise queue
        // a new shadow.
        dying_ = true;
        delete shadow_.data();
    }

private:
    void make() {
        shadow_ = new DashShadow(target_, shadows_, radius_);
        // The shadow is a child of the host and dies with it. The new one is made from the event
        // loop, and if the owner goes first Qt drops the queued call.
        connect(shadow_, &QObject::destroyed, this, [this] {
            if (dying_) return;
            QMetaObject::invokeMethod(this, [this] {
                if (!dying_ && !shadow_) make();
            }, Qt::QueuedConnection);
        });
    }

    QWidget* target_;
    std::vector<ui::BoxShadow> shadows_;
    double radius_;
    QPointer<DashShadow> shadow_;
    bool dying_ = false;
};

}  // namespace

// The owner is the target's child, so it needs no delete here. `target` must not be null.
void castDashShadow(QWidget* target, std::vector<ui::BoxShadow> shadows, double radius) {
    new ShadowOwner(target, std::move(shadows), radius);
}

// Mark the surface before the shadow is cast; a later mark counts only when the shadow next
// attaches.
void markDashShadowHost(QWidget* surface) { surface->setProperty(kHost, true); }
