/*
 * Hosts a sign-in screen in a wide or a narrow layout and provides the pieces such screens are
 * made of. startLayout() builds the first layout; after that a change of window width or a call to
 * relayout() replaces it through build(). The controls listed in kept_ outlive the swap, waiting
 * under a hidden widget if the new layout leaves them out, and the tab order is then rebuilt from
 * the layout. The authpage helpers compose cards and columns, and publish the signed-in user
 * before they route onwards.
 */
#include "features/auth/presentation/pages/auth_page.h"

#include "core/app/quorvin_app.h"
#include "core/responsive/responsive_helper.h"
#include "core/router/router.h"
#include "core/ui/label.h"
#include "core/ui/tappable.h"
#include "core/widgets/quorvin_logo.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/auth/presentation/widgets/brand_panels.h"
#include "features/auth/presentation/widgets/google_sign_in_block.h"
#include "features/auth/presentation/widgets/otp_input.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

// Makes just the frame; there is no content until startLayout() is called. The hidden parking
// widget is a child of the page, so controls set aside in it still belong to the page and go with
// it.
AuthAdaptivePage::AuthAdaptivePage(bool showLanguage, bool showFooter, QWidget* parent)
    : QWidget(parent), background_(new AuthBackground(nullptr, showLanguage, showFooter)), parking_(new QWidget(this)) {
    parking_->hide();
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(background_);
}

void AuthAdaptivePage::startLayout() {
    started_ = true;
    build(isWideAuth(this));
    // Rebuilds when the width crosses the limit between the two layouts, not at every step of a
    // resize.
    new WidthWatcher(this, WidthOf::window, [this](int width) {
        if (isWideAuthWidth(width) != wide_) build(isWideAuthWidth(width));
    });
}

// Builds the same kind of layout again, for a change of content rather than of width. Before
// startLayout() there is nothing to replace, so it does nothing.
void AuthAdaptivePage::relayout() {
    if (started_) build(wide_);
}

// Replaces the layout in a fixed order: build the new one, rescue the kept controls from the old
// one, swap, schedule the old one for deletion, then apply the state. Deleting the old layout with
// a kept control still in it would destroy that control.
void AuthAdaptivePage::build(bool wide) {
    // The focused control keeps the focus if the new layout shows it.
    QPointer<QWidget> focus = QApplication::focusWidget();
    // Focus that lies outside this page is left alone.
    if (focus && !isAncestorOf(focus)) focus = nullptr;

    wide_ = wide;
    // Runs while the old layout still stands, so that a kept control can move straight across:
    // adding it to the new layout gives it a new parent.
    QWidget* next = buildLayout(wide);
    QWidget* old = background_->child();
    for (const QPointer<QWidget>& w : kept_) {
        // An entry becomes null when its control has been deleted elsewhere.
        if (!w) continue;
        // Left in the old layout: wait aside, or it goes with it.
        if (old && old->isAncestorOf(w)) w->setParent(parking_);
        // Moved in: moving hid it, but not on purpose; apply() hides what the state hides.
        else if (w->isHidden() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide)) w->show();
    }
    background_->setChild(next);
    // Later: the tap that changed the step may still be running in it.
    if (old) old->deleteLater();
    // Comes after the show() calls above, so the state has the last word on what is visible.
    apply();
    orderTabsByLayout(this);
    // A parked control is not visible, its parent being hidden, and so does not get the focus
    // back.
    if (focus && focus->isVisible()) focus->setFocus(Qt::OtherFocusReason);
}

void AuthAdaptivePage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Taken into another window, the chain is joined to that window's.
    orderTabsByLayout(this);
}

// ---------------------------------------------------------------------------

namespace {

// Declared ahead because the two functions call each other.
void collect(QWidget* w, std::vector<QWidget*>& out, QSet<QWidget*>& seen);

// Follows nested layouts in place, so their widgets keep their position among the neighbours.
// Spacers are neither widget nor layout and drop out.
void collectLayout(QLayout* layout, std::vector<QWidget*>& out, QSet<QWidget*>& seen) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget()) collect(w, out, seen);
        else if (QLayout* sub = item->layout()) collectLayout(sub, out, seen);
    }
}

// Lists a widget before its descendants. The set of seen widgets is needed because a laid-out
// child turns up again among the children and would otherwise be listed twice.
void collect(QWidget* w, std::vector<QWidget*>& out, QSet<QWidget*>& seen) {
    if (seen.contains(w)) return;
    seen.insert(w);
    // Goes straight to the content; the scroll area itself and its scroll bars get no place in the
    // order.
    if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
        if (scroll->widget()) collect(scroll->widget(), out, seen);
        return;
    }
    // A widget with a focus proxy passes its focus on, so it is not a stop itself. Widgets that
    // take focus by click alone lack the Tab bit and are left out too.
    if (!qobject_cast<QAbstractScrollArea*>(w) && !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus))
        out.push_back(w);
    // Laid-out children in layout order, then any others in the order they were made.
    if (QLayout* layout = w->layout()) collectLayout(layout, out, seen);
    for (QObject* o : w->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        // Child windows, such as dialogs, have a tab order of their own.
        if (child && !child->isWindow()) collect(child, out, seen);
    }
}

}  // namespace

// Links neighbours pair by pair: A, B, C becomes A to B, then B to C. Hidden controls are
// included, so one that is shown later already has its place; with fewer than two controls nothing
// happens.
void orderTabsByLayout(QWidget* root) {
    std::vector<QWidget*> order;
    QSet<QWidget*> seen;
    collect(root, order, seen);
    for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

// ---------------------------------------------------------------------------

namespace authpage {

// Counts the ASCII digits and skips everything else, so "+12 34" gives 4. QChar::isDigit() would
// also accept the digits of other scripts.
int digitCount(const QString& text) {
    int n = 0;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ++n;
    return n;
}

// Without a router the page counts as being on the stack, so callers carry on as usual.
bool onStack(const QWidget* page) {
    Router* router = QuorvinApp::current().find<Router>();
    return !router || router->stateOf(page) != nullptr;
}

// Does nothing when no router is registered, as does push().
void go(const QString& location) {
    if (Router* router = QuorvinApp::current().find<Router>()) router->go(location);
}

void push(const QString& location) {
    if (Router* router = QuorvinApp::current().find<Router>()) router->push(location);
}

// Stores a copy in a shared const object, so the session does not depend on how long the caller's
// user lives.
void publish(const AppUser& user) { SessionCubit::instance().emit(std::make_shared<const AppUser>(user)); }

void publishAndGo(const AppUser& user, const QString& location) {
    // The screen may be on its way out once the session changes: nothing of
    // it is used after this.
    publish(user);
    go(location);
}

void publishAndGoHome(const AppUser& user) { publishAndGo(user, homeRouteForRole(user.role())); }

// The unnamed flag is not used. The session is published in both cases, so the phone step already
// runs with the user signed in.
void googleSignedIn(const AppUser& user, bool, bool needsPhone) {
    publishAndGo(user, needsPhone ? QStringLiteral("/verify-phone") : homeRouteForRole(user.role()));
}

void gap(QVBoxLayout* column, int height) { column->addSpacing(height); }

// Only the card gets side margins; the logo and the picture are centred in the full column.
// Capturing by reference is fine here because narrowColumn() calls the function before it returns.
QWidget* narrowCard(QWidget* card) {
    return narrowColumn([&](QVBoxLayout* c) {
        c->addWidget(new QuorvinLogo(48, true, false), 0, Qt::AlignHCenter);
        gap(c, 30);
        c->addWidget(sideMargins([&](QVBoxLayout* m) { m->addWidget(card); }));
        gap(c, 28);
        c->addWidget(new EduIllustration(true), 0, Qt::AlignHCenter);
    });
}

// Ends with its own gap of 8, so the caller adds the next line directly.
void cardHead(QVBoxLayout* c, const QString& icon, QWidget* title) {
    c->addWidget(new AuthIconBadge(icon, 72), 0, Qt::AlignHCenter);
    gap(c, 20);
    c->addWidget(title);
    gap(c, 8);
}

// The mobile form uses just the mobile title, the wide form just the text and its highlight.
QWidget* codeTitle(bool mobile, const QString& mobileTitle, const QString& text, const QString& highlight) {
    if (!mobile) return twoPart(text, highlight, 24);
    auto* title = new ui::Label(mobileTitle, authkit::text(24, 800, authkit::ink, 0, -0.4));
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return title;
}

// Adds no space between the two runs, so the line has to end with one if it is wanted.
std::vector<TextRun> sentToRuns(const QString& line, const QString& to) {
    return {{line, authkit::text(14.5, 400, authkit::muted, 1.5)}, {to, authkit::text(14.5, 700, authkit::primary, 1.5)}};
}

QWidget* verifyBrand(const QString& title, const QString& sentLine, const QString& to, const QString& line,
                     QWidget* picture) {
    auto* sent = new RunsText({{sentLine, authkit::text(16, 400, authkit::muted, 1.5)},
                               {to, authkit::text(16, 700, authkit::primary, 1.5)}});
    auto* below = new ui::Label(line, authkit::text(15, 400, authkit::muted, 1.5));
    below->setOverflow(ui::Label::Overflow::Wrap);
    // The gap is a widget because the panel takes a list of widgets, which leaves no place for
    // layout spacing.
    auto* spacer = new QWidget;
    spacer->setFixedHeight(14);
    return new SimpleBrandPanel(title, QStringLiteral("to continue"), {sent, spacer, below}, picture);
}

// Keeps a reference to the code string, which must therefore outlive the input. The code is stored
// before changed() and submit() run, so both see the new value. Return in a box calls submit()
// without storing anything, so submit() has to cope with an incomplete code.
OtpInput* codeInput(QObject* context, QString& code, std::function<void()> changed, std::function<void()> submit) {
    auto* input = new OtpInput(6, [&code, changed, submit](const QString& complete) {
        code = complete;
        changed();
        submit();
    });
    for (OtpBox* box : input->boxes()) QObject::connect(box, &QLineEdit::returnPressed, context, submit);
    return input;
}

// Sets no gap between the field and the banner slot, as bannerSlot() carries its own and loses it
// when hidden.
void fieldBlock(QVBoxLayout* c, QWidget* field, QWidget* bannerSlot, QWidget* button) {
    gap(c, 26);
    c->addWidget(field);
    c->addWidget(bannerSlot);
    gap(c, 22);
    c->addWidget(button);
}

void codeBlock(QVBoxLayout* c, QWidget* code, QWidget* clock, QWidget* bannerSlot, QWidget* verify,
               std::function<void()> resend, const QString& backLabel, std::function<void()> back) {
    // Without a handler the back button leads to the sign-in page. This has to be settled before
    // the handler is moved into the button below.
    if (!back) back = [] { go(QStringLiteral("/sign-in")); };
    gap(c, 26);
    c->addWidget(code);
    gap(c, 16);
    c->addWidget(clock);
    c->addWidget(bannerSlot);
    gap(c, 22);
    c->addWidget(verify);
    gap(c, 20);
    c->addWidget(new AuthDivider(QStringLiteral("or")));
    gap(c, 20);
    c->addWidget(new AuthSecondaryButton(QStringLiteral("arrow_back"), backLabel, std::move(back)));
    gap(c, 22);
    c->addWidget(new AuthLinkRow(QStringLiteral("Didn't receive the code?  "), QStringLiteral("Resend Code"),
                                 std::move(resend)));
}

RunsText* twoPart(const QString& text, const QString& highlight, double size, int weight, Qt::Alignment align) {
    auto* t = new RunsText({{text, authkit::text(size, weight, authkit::ink, 1.25, -0.4)},
                            {highlight, authkit::text(size, weight, authkit::primary, 1.25, -0.4)}});
    t->setAlignment(align);
    return t;
}

ui::Label* centred(const QString& text, double size, double height) {
    auto* label = new ui::Label(text, authkit::text(size, 400, authkit::muted, height));
    label->setOverflow(ui::Label::Overflow::Wrap);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

QWidget* textLink(const QString& text, std::function<void()> onTap) {
    auto* link = new ui::Tappable(nullptr, QAccessible::Link);
    link->setCornerRadius(4);
    link->setFeedbackColor(authkit::primary);
    link->setAccessibleName(text);
    auto* row = new QHBoxLayout(link);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new ui::Label(text, authkit::text(13.5, 700, authkit::primary)));
    // Ends the tappable area at the text instead of letting it fill the row.
    link->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    link->setOnTap(std::move(onTap));
    return link;
}

// The fill function runs before this returns and is not kept, so it may capture local variables by
// reference.
QWidget* split(QWidget* brand, const std::function<void(QVBoxLayout*)>& fill) {
    auto* card = new AuthFormCard;
    fill(card->column());
    return new AuthSplit(brand, card);
}

QWidget* narrowColumn(const std::function<void(QVBoxLayout*)>& fill) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    fill(column);
    return authScrollView(content, QMargins(0, 36, 0, 28), 520, false);
}

QWidget* sideMargins(const std::function<void(QVBoxLayout*)>& fill) {
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(0);
    fill(column);
    return form;
}

// The Google block comes from the caller; the other two buttons are made new at each call.
QWidget* socialButtonsRow(GoogleSignInBlock* google) {
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    l->addWidget(google);
    l->addWidget(new SocialButton(SocialBrand::microsoft));
    l->addWidget(new SocialButton(SocialBrand::apple));
    return row;
}

// The gap is a margin inside the slot, so hiding the slot removes the banner and its gap together,
// and the form closes up.
QWidget* bannerSlot(AuthErrorBanner* banner, int gapAbove) {
    auto* slot = new QWidget;
    auto* l = new QVBoxLayout(slot);
    l->setContentsMargins(0, gapAbove, 0, 0);
    l->setSpacing(0);
    l->addWidget(banner);
    return slot;
}

// No error hides the slot and leaves the old message in the banner unseen. An empty string still
// counts as an error and shows the slot.
void showError(QWidget* slot, AuthErrorBanner* banner, const std::optional<QString>& error) {
    if (error) banner->setMessage(*error);
    slot->setVisible(error.has_value());
}

}  // namespace authpage
