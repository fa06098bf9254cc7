#include "features/auth/presentation/widgets/auth_internal.h"

#include "core/app/quorvin_app.h"
#include "core/router/router.h"
#include "core/ui/icons.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace authkit::detail {

MaxWidthCenter::MaxWidthCenter(QWidget* child, int maxWidth, QWidget* parent)
    : QWidget(parent), child_(child), maxWidth_(maxWidth) {
    child_->setParent(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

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
    return {w, childHeight(std::max(w, width()))};
}

int MaxWidthCenter::heightForWidth(int width) const { return childHeight(width); }

void MaxWidthCenter::resizeEvent(QResizeEvent*) {
    const int w = maxWidth_ > 0 ? std::min(width(), maxWidth_) : width();
    child_->setGeometry((width() - w) / 2, 0, w, std::max(height(), childHeight(w)));
}

bool MaxWidthCenter::event(QEvent* e) {
    if (e->type() == QEvent::LayoutRequest) {
        updateGeometry();
        resizeEvent(nullptr);
    }
    return QWidget::event(e);
}

QScrollArea* scrollView(QWidget* content, const QMargins& padding, int maxWidth, bool centre) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setFocusPolicy(Qt::NoFocus);

    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(padding);
    column->setSpacing(0);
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

// Owns the caster of its parent widget's shadow.
class ShadowOwner : public QObject {
public:
    ShadowOwner(QWidget* target, std::vector<ui::BoxShadow> shadows, double radius)
        : QObject(target), target_(target), shadows_(std::move(shadows)), radius_(radius) {
        target->installEventFilter(this);
        ensure();
    }
    ~ShadowOwner() override { delete caster_.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == target_ && e->type() == QEvent::ParentChange) ensure();
        return false;
    }

private:
    void ensure() {
        if (caster_ || !target_->parentWidget()) return;
        caster_ = new ui::ShadowCaster(target_, shadows_, radius_);
    }

    QWidget* target_;
    std::vector<ui::BoxShadow> shadows_;
    double radius_;
    QPointer<ui::ShadowCaster> caster_;
};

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

void castShadow(QWidget* target, std::vector<ui::BoxShadow> shadows, double radius) {
    new ShadowOwner(target, std::move(shadows), radius);
}

QWidget* iconTile(const QString& icon, double side, double radius, const QColor& fill, double iconSize,
                  const QColor& iconColor, QWidget* parent) {
    auto* tile = new IconTile(side, radius, fill, parent);
    auto* glyph = new ui::Icon(icon, iconSize, iconColor, tile);
    glyph->setGeometry(QRectF(0, 0, side, side).toRect());
    return tile;
}

void goTo(const QString& location) {
    if (Router* router = QuorvinApp::current().find<Router>()) router->go(location);
}

}  // namespace authkit::detail
