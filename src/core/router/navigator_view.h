#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVariantAnimation;

// How a page comes in over the page it covers.
enum class PageTransition {
    none,
    fade,  // shell children: the new page fades in, the covered one stays still
    zoom,  // stand-alone routes: the toolkit's default zoom
};

// A shared element that moves from the old page to the new one during a
// transition (the "brand-hero" logo mark).
struct HeroFlight {
    QRectF from;  // in the navigator's coordinates
    QRectF to;
    // Paints the element into `rect`.
    std::function<void(QPainter&, const QRectF&)> paint;
    // Hides (true) or shows the element on both pages while they are snapshot.
    std::function<void(bool)> setHidden;
};

// Finds the shared element that `from` and `to` both show, if any.
using HeroFinder = std::function<std::optional<HeroFlight>(QWidget* navigator, QWidget* from, QWidget* to)>;

// Writes `below` mixed with `above` at `opacity` into `target` where `region`
// (in the target's pixels) meets the pictures placed at `at`: the pixels a
// copy of the one and a QPainter blend of the other at that opacity give.
// False, writing nothing, unless the pictures are RGB32 of one size and the
// target RGB32 or premultiplied ARGB32.
bool mixPictures(QImage& target, QPoint at, const QImage& below, const QImage& above, double opacity,
                 const QRegion& region);

// One stack of pages on screen: the top page is shown, covered pages stay
// alive (keeping their state) but hidden. The router decides the stack; this
// view only shows its top and animates the change.
class NavigatorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int transitionMs = 300;

    explicit NavigatorView(QWidget* parent = nullptr);
    ~NavigatorView() override;

    // Makes `page` the shown page (adopting it), animating from the page shown
    // now; `reverse` plays the transition backwards (a pop). The pages in
    // `dispose` are deleted once the change is over.
    void present(QWidget* page, PageTransition kind, bool reverse, std::vector<QWidget*> dispose);
    // Adopts a page below the shown one without showing it.
    void adopt(QWidget* page);
    // Jumps a running transition to its end.
    void finishTransition();
    bool isTransitioning() const;
    QWidget* top() const { return top_; }

    void setTransitionsEnabled(bool on) { transitionsEnabled_ = on; }
    // Whether `w` is, or is inside, a page that has left its navigator
    // (popped or replaced). Such a page may live on until its transition
    // ends, but for what the user started there it is gone.
    static bool isLeaving(const QWidget* w);
    static void setHeroFinder(HeroFinder finder);

Q_SIGNALS:
    void transitionStarted();
    void transitionFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Overlay;
    void endTransition();
    void disposeAll(std::vector<QPointer<QWidget>>& pages);

    QPointer<QWidget> top_;
    bool transitionsEnabled_ = true;
    Overlay* overlay_ = nullptr;
    QVariantAnimation* animation_ = nullptr;
    std::vector<QPointer<QWidget>> pendingDispose_;
    std::vector<QImage> spares_;  // the last transition's pictures, to write the next ones into
};
