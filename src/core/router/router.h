#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <any>
#include <functional>
#include <optional>
#include <vector>

class NavigatorView;
class QWidget;

// Builds a screen; screens take no arguments and are adopted by the router.
using PageBuilder = std::function<QWidget*()>;
// Builds the frame of the shell route around its nested navigator (the frame
// shows `navigator` as its page area and keeps it across its own layouts).
using ShellBuilder = std::function<QWidget*(QWidget* navigator)>;
// The access rules: given the path (query stripped), the location to go to
// instead, or nothing.
using RedirectRule = std::function<std::optional<QString>(const QString& path)>;

struct RouteDef {
    QString path;
    PageBuilder build;
};

struct RouteTable {
    std::vector<RouteDef> standalone;     // full-window routes
    ShellBuilder shell;                   // the frame of the shell route
    std::vector<RouteDef> shellChildren;  // routes shown inside the frame
    PageBuilder errorPage;                // for a location that matches no route
};

// What the router knows about one shown page.
struct RouteState {
    QString location;         // as navigated to, query included, after redirects
    QString matchedLocation;  // the matched route's path; empty on the error page
    std::any extra;           // the value the navigation carried, if any
    QString pageKey;          // equal keys keep the page
    bool inShell = false;
    bool error = false;       // the error page is shown
};

// The one router of the application. Screens navigate only by path:
//
//   Router::instance().go("/sign-in");
//   Router::instance().push("/forgot-password");
//   Router::instance().go("/reset-password", email);   // carries a value
//
// Every navigation and every refresh (each change of the session) passes the
// redirect rule. Changes of the shown page are applied at once; the
// transition only animates what is drawn.
class Router : public QObject {
    Q_OBJECT
public:
    // More redirects than this in one chain end on the error page.
    static constexpr int redirectLimit = 5;

    Router(RouteTable table, RedirectRule redirect, QObject* parent = nullptr);
    ~Router() override;

    // The scope's router (the application root provides it).
    static Router& instance();

    // The root navigator, made inside `parent` on first call.
    QWidget* createView(QWidget* parent);
    QWidget* view() const;

    // Replaces the whole location stack by `location`.
    void go(const QString& location, std::any extra = {});
    // Puts `location` on top of the current page (inside the shell when both are
    // shell routes).
    void push(const QString& location, std::any extra = {});
    // Puts a page that has no route of its own (a screen's own full page,
    // such as a conversation) on top of the current page, inside the shell
    // when a shell route is shown. It keeps the location of the page it
    // covers; pop() removes it like any pushed page. Nothing when no page is
    // shown yet.
    void pushPage(PageBuilder build);
    // Removes the top page; nothing when there is only one.
    void pop();
    bool canPop() const;
    // Runs the redirect again for the location shown.
    void refresh();

    // The shown location (query included) and the matched route path.
    QString location() const;
    QString matchedLocation() const;
    // The value the navigation to a page carried. A page reads its own in its
    // constructor (while it is being built this is that page's value), or later
    // through stateOf(this).
    const std::any& extra() const;
    template <class T>
    const T* extraAs() const { return std::any_cast<T>(&extra()); }
    // The state of a shown or covered page (or of a widget inside one).
    const RouteState* stateOf(const QWidget* widget) const;

    // The route table.
    bool hasRoute(const QString& path) const;
    bool isShellRoute(const QString& path) const;
    QStringList standalonePaths() const;
    QStringList shellPaths() const;

    // The page shown now (inside the shell when a shell route is shown), and the
    // shell frame when one exists.
    QWidget* currentPage() const;
    QWidget* shell() const;

    // Transitions can be switched off (tests, benchmarks); changes then apply
    // without animation.
    void setTransitionsEnabled(bool on);
    bool transitionsEnabled() const { return transitionsEnabled_; }
    bool isTransitioning() const;
    void finishTransitions();

    // The path with its query and fragment removed.
    static QString pathOf(const QString& location);

Q_SIGNALS:
    // After every navigation or refresh that changed the shown location or page.
    void locationChanged();

private:
    struct PageEntry;
    struct RootEntry;
    struct Resolved;

    Resolved resolve(const QString& requested) const;
    const RouteDef* find(const QString& path, bool* inShell) const;
    void run(std::function<void()> op);
    void doGo(const Resolved& target, std::any extra);
    void doPush(const Resolved& target, std::any extra);
    void doPushPage(const PageBuilder& build);
    void doPop();
    QWidget* build(const Resolved& target, RouteState& state);
    NavigatorView* rootView();
    RootEntry makeShellEntry(const Resolved& target, std::any extra, const QString& key);
    const RouteState* topState() const;

    RouteTable table_;
    RedirectRule redirect_;
    QPointer<NavigatorView> view_;
    std::vector<RootEntry> stack_;
    std::vector<std::function<void()>> queue_;
    bool running_ = false;
    bool transitionsEnabled_ = true;
    const RouteState* building_ = nullptr;
    int pushCounter_ = 0;
};
