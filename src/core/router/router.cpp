/*
 * Keeps a stack of root entries, each a stand-alone page or a shell with its own stack of child
 * pages, and shows the tops through one root view and a nested view per shell. Navigation calls
 * queue an operation in run; when its turn comes, it changes the stack and asks the view concerned
 * to present the new page. Locations given to go and push are resolved through the redirect rule
 * at that moment, not when they were asked for. Each entry carries a key, which decides whether go
 * may reuse its page.
 */
#include "core/router/router.h"

#include "core/app/quorvin_app.h"
#include "core/router/navigator_view.h"

#include <QWidget>

#include <algorithm>

// The guarded pointer turns null if the widget is destroyed elsewhere, while the state stays
// readable.
struct Router::PageEntry {
    RouteState state;
    QPointer<QWidget> page;
};

// For a shell, `page` stays unused and `children` runs from the bottom page to the shown one. A
// shell is made with one child and doPop never removes the last, so a shell on the stack has at
// least one.
struct Router::RootEntry {
    QString key;
    bool isShell = false;
    PageEntry page;  // stand-alone routes and the error page
    QPointer<QWidget> frame;
    QPointer<NavigatorView> nested;
    std::vector<PageEntry> children;

    QWidget* widget() const { return isShell ? frame.data() : page.page.data(); }
};

// `location` is where the redirects ended, or the location first asked for when they failed.
// `route` points into table_ and is not owned.
struct Router::Resolved {
    QString location;
    const RouteDef* route = nullptr;  // null: the error page
    bool inShell = false;
};

namespace {

// Keeps the key of an error entry apart from that of a route whose path has the same text.
const QString errorKeyPrefix = QStringLiteral("!error:");

}  // namespace

Router::Router(RouteTable table, RedirectRule redirect, QObject* parent)
    : QObject(parent), table_(std::move(table)), redirect_(std::move(redirect)) {}

Router::~Router() {
    queue_.clear();
    // Pages go before the scope's other objects they may use.
    delete view_.data();
}

Router& Router::instance() { return QuorvinApp::current().get<Router>(); }

// There is one root view: a later call returns the same one, moved under the new parent. Qt hides
// a widget whose parent changes, so the caller has to show it again.
QWidget* Router::createView(QWidget* parent) {
    if (!view_) {
        view_ = new NavigatorView(parent);
        view_->setTransitionsEnabled(transitionsEnabled_);
    } else if (view_->parentWidget() != parent) {
        view_->setParent(parent);
    }
    return view_;
}

QWidget* Router::view() const { return view_; }

NavigatorView* Router::rootView() {
    if (!view_) createView(nullptr);
    return view_;
}

// Cuts at whichever of '?' and '#' comes first: in "/a?x=1#f" they are at 2 and 6, so the result
// is "/a". With neither, the whole string is kept.
QString Router::pathOf(const QString& location) {
    qsizetype cut = location.size();
    const qsizetype q = location.indexOf(QLatin1Char('?'));
    const qsizetype f = location.indexOf(QLatin1Char('#'));
    if (q >= 0) cut = std::min(cut, q);
    if (f >= 0) cut = std::min(cut, f);
    return location.left(cut);
}

// Paths must match exactly. Stand-alone routes are searched first and win over a shell route of
// the same path. `inShell` is left untouched when nothing matches, so callers set it to false
// beforehand.
const RouteDef* Router::find(const QString& path, bool* inShell) const {
    for (const RouteDef& r : table_.standalone) {
        if (r.path == path) {
            *inShell = false;
            return &r;
        }
    }
    for (const RouteDef& r : table_.shellChildren) {
        if (r.path == path) {
            *inShell = true;
            return &r;
        }
    }
    return nullptr;
}

Router::Resolved Router::resolve(const QString& requested) const {
    // A chain of redirects; a location seen twice, or too many redirects, is
    // an error, shown on the error page for the location first asked for.
    QStringList chain{requested};
    QString current = requested;
    for (;;) {
        // The rule sees only the path, but its answer replaces the whole location: answering "/a"
        // for "/a?x=1" drops the query, whereas nullopt keeps it.
        std::optional<QString> next = redirect_ ? redirect_(pathOf(current)) : std::nullopt;
        if (!next || *next == current) break;
        // The chain also holds the requested location, so redirectLimit redirects may be followed
        // and the next one fails. With a limit of 2, the third redirect finds three entries and
        // gives the error page.
        if (chain.contains(*next) || chain.size() > redirectLimit) return Resolved{requested, nullptr, false};
        chain.append(*next);
        current = *next;
    }
    Resolved r{current, nullptr, false};
    r.route = find(pathOf(current), &r.inShell);
    return r;
}

bool Router::hasRoute(const QString& path) const {
    bool inShell = false;
    return find(path, &inShell) != nullptr;
}

bool Router::isShellRoute(const QString& path) const {
    bool inShell = false;
    return find(path, &inShell) != nullptr && inShell;
}

QStringList Router::standalonePaths() const {
    QStringList out;
    for (const RouteDef& r : table_.standalone) out << r.path;
    return out;
}

QStringList Router::shellPaths() const {
    QStringList out;
    for (const RouteDef& r : table_.shellChildren) out << r.path;
    return out;
}

void Router::run(std::function<void()> op) {
    // A navigation asked for while one is being applied (from a page's
    // constructor, or a listener of the change) runs right after it.
    queue_.push_back(std::move(op));
    if (running_) return;
    running_ = true;
    while (!queue_.empty()) {
        // Taken out of the queue before it runs, because the operation may itself append to queue_
        // and move its elements.
        std::function<void()> next = std::move(queue_.front());
        queue_.erase(queue_.begin());
        const QString before = location();
        // Compared by address only, never dereferenced: the operation may dispose of this page.
        // The comparison catches changes that leave the location alone, such as pushPage.
        const QWidget* pageBefore = currentPage();
        next();
        if (location() != before || currentPage() != pageBefore) Q_EMIT locationChanged();
    }
    running_ = false;
}

void Router::go(const QString& location, std::any extra) {
    run([this, location, extra = std::move(extra)]() mutable { doGo(resolve(location), std::move(extra)); });
}

void Router::push(const QString& location, std::any extra) {
    run([this, location, extra = std::move(extra)]() mutable { doPush(resolve(location), std::move(extra)); });
}

void Router::pushPage(PageBuilder build) {
    run([this, build = std::move(build)] { doPushPage(build); });
}

void Router::pop() {
    run([this] { doPop(); });
}

// Mirrors the conditions in doPop: the last root entry can only be popped from inside, while it is
// a shell with more than one child.
bool Router::canPop() const {
    if (stack_.empty()) return false;
    if (stack_.size() > 1) return true;
    return stack_.back().isShell && stack_.back().children.size() > 1;
}

// Runs the redirect rule again on the shown location, for when its answer may have changed. If the
// outcome is the same, the stack is left alone, pushed pages included; otherwise doGo collapses
// it.
void Router::refresh() {
    run([this] {
        const RouteState* shown = topState();
        if (!shown) return;
        const Resolved target = resolve(shown->location);
        const bool nowError = target.route == nullptr;
        if (target.location == shown->location && nowError == shown->error) return;
        // `extra` is copied into doGo's parameter here, before doGo clears the stack that `shown`
        // points into.
        doGo(target, shown->extra);
    });
}

// While the builder runs, building_ points at the new page's state, so a page constructor calling
// extra() gets its own argument although the page is not on the stack yet. The result is never
// null: an empty widget stands in when there is no builder or it returns nothing.
QWidget* Router::build(const Resolved& target, RouteState& state) {
    const RouteState* outer = building_;
    building_ = &state;
    QWidget* page = nullptr;
    if (target.route && target.route->build) page = target.route->build();
    else if (!target.route && table_.errorPage) page = table_.errorPage();
    if (!page) page = new QWidget;
    building_ = outer;
    return page;
}

// `key` becomes the child's page key: the plain path from doGo, which a later go can match, or a
// numbered one from doPush. The child is presented before the shell builder is called, so the
// frame receives a view that already has a page.
Router::RootEntry Router::makeShellEntry(const Resolved& target, std::any extra, const QString& key) {
    RootEntry entry;
    entry.key = QStringLiteral("shell");
    entry.isShell = true;
    auto* nested = new NavigatorView;
    nested->setTransitionsEnabled(transitionsEnabled_);
    entry.nested = nested;
    PageEntry child;
    child.state = RouteState{target.location, target.route->path, std::move(extra), key, true, false};
    child.page = build(target, child.state);
    // The first page of a new shell comes without a fade of its own.
    nested->present(child.page, PageTransition::none, false, {});
    entry.children.push_back(std::move(child));
    QWidget* frame = table_.shell ? table_.shell(nested) : nullptr;
    if (!frame) frame = nested;
    entry.frame = frame;
    return entry;
}

// Collapses the stack to a single root entry, reusing a page already there when its key matches.
// Pages are collected for disposal before the stack is cleared, as the stack holds the pointers to
// them.
void Router::doGo(const Resolved& target, std::any extra) {
    NavigatorView* root = rootView();
    root->finishTransition();
    const int oldTop = int(stack_.size()) - 1;

    std::vector<QWidget*> others;
    auto collectOthers = [&](int keep) {
        for (int i = 0; i < int(stack_.size()); ++i)
            if (i != keep && stack_[i].widget()) others.push_back(stack_[i].widget());
    };

    if (!target.route || !target.inShell) {
        const bool error = target.route == nullptr;
        const QString key = error ? errorKeyPrefix + target.location : target.route->path;
        int keep = -1;
        for (int i = 0; i < int(stack_.size()); ++i)
            if (!stack_[i].isShell && stack_[i].key == key) keep = i;
        if (keep >= 0) {
            // The kept widget is not rebuilt; only its location and extra change. After go("/a")
            // and push("/b"), both stand-alone, go("/a") finds keep 0 below oldTop 1 and plays the
            // zoom backwards. If it was already on top, present just disposes of the rest.
            RootEntry entry = std::move(stack_[keep]);
            entry.page.state.location = target.location;
            entry.page.state.extra = std::move(extra);
            collectOthers(keep);
            stack_.clear();
            QWidget* w = entry.widget();
            stack_.push_back(std::move(entry));
            root->present(w, PageTransition::zoom, keep < oldTop, std::move(others));
            return;
        }
        RootEntry entry;
        entry.key = key;
        entry.page.state = RouteState{target.location, error ? QString() : target.route->path, std::move(extra),
                                      key, false, error};
        entry.page.page = build(target, entry.page.state);
        collectOthers(-1);
        stack_.clear();
        QWidget* w = entry.widget();
        stack_.push_back(std::move(entry));
        root->present(w, PageTransition::zoom, false, std::move(others));
        return;
    }

    const QString key = target.route->path;
    int shellAt = -1;
    // The topmost shell wins if there are several; the others are disposed of with the remaining
    // entries.
    for (int i = 0; i < int(stack_.size()); ++i)
        if (stack_[i].isShell) shellAt = i;
    if (shellAt < 0) {
        RootEntry entry = makeShellEntry(target, std::move(extra), key);
        collectOthers(-1);
        stack_.clear();
        QWidget* w = entry.widget();
        stack_.push_back(std::move(entry));
        root->present(w, PageTransition::zoom, false, std::move(others));
        return;
    }

    // The shell stays; only its page changes.
    RootEntry entry = std::move(stack_[shellAt]);
    collectOthers(shellAt);
    stack_.clear();
    NavigatorView* nested = entry.nested;
    // True when the shell was covered by another root entry. The root view then zooms back to it,
    // and the child changes without a fade of its own beneath that.
    const bool rootMoves = shellAt != oldTop;
    nested->finishTransition();
    int keepChild = -1;
    for (int i = 0; i < int(entry.children.size()); ++i)
        if (entry.children[i].state.pageKey == key) keepChild = i;
    const int topChild = int(entry.children.size()) - 1;
    std::vector<QWidget*> oldChildren;
    for (int i = 0; i < int(entry.children.size()); ++i)
        if (i != keepChild && entry.children[i].page) oldChildren.push_back(entry.children[i].page);
    PageEntry child;
    if (keepChild >= 0) {
        child = std::move(entry.children[keepChild]);
        child.state.location = target.location;
        child.state.extra = std::move(extra);
    } else {
        child.state = RouteState{target.location, key, std::move(extra), key, true, false};
        child.page = build(target, child.state);
    }
    entry.children.clear();
    QWidget* page = child.page;
    entry.children.push_back(std::move(child));
    QWidget* frame = entry.widget();
    stack_.push_back(std::move(entry));
    nested->present(page, rootMoves ? PageTransition::none : PageTransition::fade, keepChild >= 0 && keepChild < topChild,
                    std::move(oldChildren));
    if (rootMoves) root->present(frame, PageTransition::zoom, true, std::move(others));
    else for (QWidget* w : others) { w->hide(); w->deleteLater(); }
}

void Router::doPush(const Resolved& target, std::any extra) {
    NavigatorView* root = rootView();
    root->finishTransition();
    // The counter makes each push a page of its own, even for a location already on the stack, and
    // keeps go from matching it.
    const QString key = (target.route ? target.route->path : errorKeyPrefix + target.location) +
                        QStringLiteral("#push") + QString::number(++pushCounter_);
    // A shell route joins the shell only when that is the top entry. Over a stand-alone page it
    // gets a new shell, even if another lies further down.
    if (target.route && target.inShell && !stack_.empty() && stack_.back().isShell) {
        RootEntry& entry = stack_.back();
        PageEntry child;
        child.state = RouteState{target.location, target.route->path, std::move(extra), key, true, false};
        child.page = build(target, child.state);
        QWidget* page = child.page;
        entry.children.push_back(std::move(child));
        entry.nested->present(page, PageTransition::fade, false, {});
        return;
    }
    RootEntry entry;
    if (target.route && target.inShell) {
        entry = makeShellEntry(target, std::move(extra), key);
    } else {
        const bool error = target.route == nullptr;
        entry.key = key;
        entry.page.state = RouteState{target.location, error ? QString() : target.route->path, std::move(extra),
                                      key, false, error};
        entry.page.page = build(target, entry.page.state);
    }
    QWidget* w = entry.widget();
    stack_.push_back(std::move(entry));
    root->present(w, PageTransition::zoom, false, {});
}

// Puts a page without a route of its own over the shown one. It copies the state below, so
// location() stays the same, but with an empty extra and its own key. With nothing on the stack
// there is no state to copy, and the call does nothing.
void Router::doPushPage(const PageBuilder& builder) {
    const RouteState* below = topState();
    if (!below) return;
    NavigatorView* root = rootView();
    root->finishTransition();
    RouteState state = *below;
    state.extra = {};
    state.pageKey = QStringLiteral("#page") + QString::number(++pushCounter_);
    const RouteState* outer = building_;
    building_ = &state;
    QWidget* page = builder ? builder() : nullptr;
    building_ = outer;
    if (!page) page = new QWidget;
    if (stack_.back().isShell) {
        RootEntry& entry = stack_.back();
        entry.children.push_back(PageEntry{std::move(state), page});
        entry.nested->finishTransition();
        entry.nested->present(page, PageTransition::fade, false, {});
        return;
    }
    RootEntry entry;
    entry.key = state.pageKey;
    entry.page = PageEntry{std::move(state), page};
    stack_.push_back(std::move(entry));
    root->present(page, PageTransition::zoom, false, {});
}

// Takes a child off the top shell while it has more than one, otherwise the whole top entry. The
// last page stays. The entry leaves the stack before present is called, so listeners to the view's
// signals already see the page below as current; the widget itself lives on until the transition
// ends.
void Router::doPop() {
    if (stack_.empty()) return;
    NavigatorView* root = rootView();
    root->finishTransition();
    RootEntry& top = stack_.back();
    if (top.isShell && top.children.size() > 1) {
        top.nested->finishTransition();
        QWidget* leaving = top.children.back().page;
        top.children.pop_back();
        top.nested->present(top.children.back().page, PageTransition::fade, true, {leaving});
        return;
    }
    if (stack_.size() < 2) return;
    QWidget* leaving = top.widget();
    stack_.pop_back();
    root->present(stack_.back().widget(), PageTransition::zoom, true, {leaving});
}

// The pointer leads into the stack and is good only until the stack next changes.
const RouteState* Router::topState() const {
    if (stack_.empty()) return nullptr;
    const RootEntry& top = stack_.back();
    if (top.isShell) return top.children.empty() ? nullptr : &top.children.back().state;
    return &top.page.state;
}

QString Router::location() const {
    const RouteState* s = topState();
    return s ? s->location : QString();
}

QString Router::matchedLocation() const {
    const RouteState* s = topState();
    return s ? s->matchedLocation : QString();
}

// A page being built comes first, then the shown page. A covered page asking later gets the top
// page's extra, not its own; stateOf finds the state belonging to a given widget.
const std::any& Router::extra() const {
    static const std::any none;
    if (building_) return building_->extra;
    const RouteState* s = topState();
    return s ? s->extra : none;
}

// Climbs from the widget to the nearest page on the stack. Widgets of the shell's frame outside
// its pages give null, as do pages already popped but still animating out.
const RouteState* Router::stateOf(const QWidget* widget) const {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        for (const RootEntry& e : stack_) {
            if (!e.isShell && e.page.page == w) return &e.page.state;
            for (const PageEntry& c : e.children)
                if (c.page == w) return &c.state;
        }
    }
    return nullptr;
}

// For a shell this is the child page shown in it, not the frame.
QWidget* Router::currentPage() const {
    if (stack_.empty()) return nullptr;
    const RootEntry& top = stack_.back();
    if (top.isShell) return top.children.empty() ? nullptr : top.children.back().page.data();
    return top.page.page;
}

QWidget* Router::shell() const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        if (it->isShell) return it->frame;
    return nullptr;
}

// Reaches the views that exist now; createView and makeShellEntry pass the stored flag to later
// ones. Switching off also jumps running transitions to their end.
void Router::setTransitionsEnabled(bool on) {
    transitionsEnabled_ = on;
    if (view_) view_->setTransitionsEnabled(on);
    for (RootEntry& e : stack_)
        if (e.nested) e.nested->setTransitionsEnabled(on);
    if (!on) finishTransitions();
}

bool Router::isTransitioning() const {
    if (view_ && view_->isTransitioning()) return true;
    for (const RootEntry& e : stack_)
        if (e.nested && e.nested->isTransitioning()) return true;
    return false;
}

void Router::finishTransitions() {
    if (view_) view_->finishTransition();
    for (RootEntry& e : stack_)
        if (e.nested) e.nested->finishTransition();
}
