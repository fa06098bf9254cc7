/*
 * Runs onboarding as a row of steps driven by one state object, st_. A tap on an option writes its
 * answer to st_ and calls apply(), which works out the step list for the chosen role, builds views
 * that do not exist yet and pushes the state into the widgets. Continue and Back go through the
 * pager, which reports the new index to st_ and so leads to apply() again. The location check
 * fills in the country when its reply arrives. After the last step the role goes to the session,
 * the device is marked as onboarded and the answers travel to "/sign-up".
 */
#include "features/onboarding/presentation/pages/onboarding_page.h"

#include "core/app/quorvin_app.h"
#include "core/router/router.h"
#include "core/services/geo_service.h"
#include "core/session/onboarding_data.h"
#include "core/storage/device_info.h"
#include "core/theme/theme_cubit.h"
#include "core/ui/focus_keeper.h"
#include "core/ui/label.h"
#include "core/ui/palette.h"
#include "core/ui/shadow_caster.h"
#include "core/widgets/quorvin_logo.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/auth/presentation/widgets/brand_panels.h"
#include "features/onboarding/data/onboarding_tables.h"
#include "features/onboarding/presentation/widgets/onboarding_widgets.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <array>

using namespace onboarding;
using Step = OnboardingPage::Step;

namespace {

// The toolkit's easeOutCubic: a cubic through (0.215, 0.61) and (0.355, 1).
QEasingCurve easeOutCubic() {
    QEasingCurve c(QEasingCurve::BezierSpline);
    // A spline curve starts at (0, 0) by itself and has to end at (1, 1), or the slide would not
    // finish on its end value.
    c.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1, 1));
    return c;
}

// How far the steps reach past the column on each side.
constexpr int bleed = 16;
// Room around the forward button for its shadow, which fades with it.
constexpr QMargins forwardShadowRoom(28, 16, 28, 38);

// The order of the options is also the order of the cards in the grid and in StepView::roles;
// apply() pairs card and option by index.
struct RoleOption {
    UserRole role;
    const char* label;
    const char* icon;
    QColor color;
};
constexpr std::array<RoleOption, 4> roleOptions{{
    {UserRole::teacher, "Teacher", "cast_for_education_rounded", palette::accent},
    {UserRole::student, "Student", "school_rounded", palette::teal},
    {UserRole::parent, "Parent", "escalator_warning_rounded", palette::blue},
    {UserRole::schoolAdmin, "School", "account_balance_rounded", palette::violet},
}};

// Lets a single answer go to ChoiceList::setSelected(), which takes a list; no answer becomes an
// empty list, so no row is selected.
QStringList asList(const std::optional<QString>& value) { return value ? QStringList{*value} : QStringList{}; }

}  // namespace

// The page view of the steps: one page shown, and during a change the old one
// sliding out as the new one slides in. Pages not shown are hidden, so their
// controls are out of the tab chain and out of the screen reader's view.
class OnboardingPage::Pager : public QWidget {
public:
    explicit Pager(std::function<void(int)> onChanged)
        : onChanged_(std::move(onChanged)), slide_(new QVariantAnimation(this)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Start and end are doubles on purpose: with the ints 0 and 1 the animation would
        // interpolate whole numbers and the page would jump instead of slide.
        slide_->setStartValue(0.0);
        slide_->setEndValue(1.0);
        slide_->setDuration(OnboardingPage::slideMs);
        slide_->setEasingCurve(easeOutCubic());
        connect(slide_, &QVariantAnimation::valueChanged, this, [this] { place(); });
        // The old page is forgotten first, so that the place() after it hides that page and leaves
        // the new one at x = 0.
        connect(slide_, &QVariantAnimation::finished, this, [this] {
            leaving_ = nullptr;
            place();
        });
    }

    // Called on every apply(), also in the middle of a slide; with the same pages and index it
    // changes nothing, so the slide goes on. Needs at least one page, since the upper bound of the
    // clamp would otherwise be -1. Pages dropped from the list remain children of the pager and
    // are hidden by place().
    void setPages(std::vector<QWidget*> pages, int current) {
        pages_ = std::move(pages);
        current_ = std::clamp(current, 0, int(pages_.size()) - 1);
        for (QWidget* p : pages_)
            if (p->parentWidget() != this) p->setParent(this);
        place();
    }

    // Reports the new position at once; the slide follows.
    void slideTo(int index) {
        // The current index or one outside the list is ignored, and onChanged_ is not called for
        // it.
        if (index == current_ || index < 0 || index >= int(pages_.size())) return;
        leaving_ = pages_[size_t(current_)];
        forward_ = index > current_;
        current_ = index;
        // Starting an animation that is already running does nothing, so it is stopped first;
        // otherwise a second press during a slide would continue from the old position. The page
        // that was still leaving then is hidden at once by place().
        slide_->stop();
        // Slides go with the router's transitions (off in tests and benchmarks).
        Router* router = QuorvinApp::current().find<Router>();
        if (!router || router->transitionsEnabled()) slide_->start();
        else leaving_ = nullptr;
        place();
        // Called last, when current_ is already the new index: the callback runs apply(), which
        // calls setPages() with that index and must find the pager in agreement.
        onChanged_(index);
    }

    bool sliding() const { return slide_->state() == QAbstractAnimation::Running; }
    QWidget* currentPage() const { return pages_.empty() ? nullptr : pages_[size_t(current_)]; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    // Puts the two moving pages exactly one width apart. Going forward with w = 600 and t = 0.25,
    // the new page is at 450 and the old one at -150; going back, they are at -450 and 150. With
    // no slide running t is 1, so the shown page sits at 0.
    void place() {
        QWidget* shown = currentPage();
        const int w = width();
        const double t = sliding() ? slide_->currentValue().toDouble() : 1.0;
        const int dir = forward_ ? 1 : -1;
        // Goes over the children and not over pages_, because the page of a step that the present
        // role no longer has is still a child and must be hidden too. The animation is also a
        // child, which is why non-widgets are skipped.
        for (QObject* o : children()) {
            auto* page = qobject_cast<QWidget*>(o);
            if (!page) continue;
            if (page == shown) {
                page->setGeometry(int(std::lround(dir * w * (1 - t))), 0, w, height());
                page->show();
            } else if (page == leaving_ && sliding()) {
                page->setGeometry(int(std::lround(-dir * w * t)), 0, w, height());
                page->show();
            } else {
                page->hide();
            }
        }
    }

    std::function<void(int)> onChanged_;
    QVariantAnimation* slide_;
    std::vector<QWidget*> pages_;
    int current_ = 0;
    // Clears itself if the page is deleted during the slide, so place() never compares against a
    // dangling pointer.
    QPointer<QWidget> leaving_;
    bool forward_ = true;
};

// What the screen keeps of a step's view, to give it new values.
struct OnboardingPage::StepView {
    StepShell* shell = nullptr;
    ChoiceList* choices = nullptr;
    GradeChips* chips = nullptr;
    QList<RoleCard*> roles;
    QList<Segment*> segments;
    ToggleSwitch* notifications = nullptr;
};

// Builds the fixed frame around the steps. The progress bar, banner, pager and buttons must all
// exist before the first apply(), which writes to each of them; the location check comes last
// because it calls apply() as well.
OnboardingPage::OnboardingPage() {
    frame_ = new QWidget;
    column_ = frame_;
    // The steps reach past the column by `bleed` on each side, so the shadows
    // of their cards are not cut off; every other part keeps to the column.
    auto* c = new QVBoxLayout(frame_);
    c->setSpacing(0);
    auto* top = new QVBoxLayout;
    top->setContentsMargins(bleed, 0, bleed, 0);
    top->setSpacing(0);
    top->addWidget(new QuorvinLogo(38, true, true, QuorvinLogo::brandHeroTag), 0, Qt::AlignLeft);
    top->addSpacing(18);
    progress_ = new StepProgressBar;
    top->addWidget(progress_);
    top->addSpacing(14);
    banner_ = new VpnBlockBanner([this] { detectGeo(); });
    banner_->hide();
    top->addWidget(banner_);
    c->addLayout(top);
    // The only place that moves st_.index to another step; next() and back() change it through the
    // pager, so page and index stay together.
    pager_ = new Pager([this](int i) {
        st_.index = i;
        apply();
    });
    c->addWidget(pager_, 1);
    c->addSpacing(12);
    // An empty placeholder that keeps 56 px free in the layout. The buttons are not inside it but
    // are laid over its area by placeButtons().
    buttonSlot_ = new QWidget;
    buttonSlot_->setFixedHeight(56);
    // The slot lies above the lowered forward box and would otherwise take the clicks meant for
    // Continue.
    buttonSlot_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(bleed, 0, bleed, 0);
    bottom->addWidget(buttonSlot_);
    c->addLayout(bottom);

    // The forward button sits in a box of its own, below every other control,
    // so that it fades (45 % while the step is not valid) together with its
    // shadow; the box reaches past the button by the shadow's room.
    forwardBox_ = new QWidget(frame_);
    ui::markShadowHost(forwardBox_);
    forward_ = new AuthGradientButton(QStringLiteral("Continue"), {}, false, true, forwardBox_);
    forwardFade_ = new QGraphicsOpacityEffect(forwardBox_);
    forwardFade_->setOpacity(0.45);
    forwardBox_->setGraphicsEffect(forwardFade_);
    forwardBox_->lower();
    backButton_ = new AuthSecondaryButton(QStringLiteral("arrow_back_rounded"), QStringLiteral("Back"),
                                          [this] { back(); }, frame_);
    // Continue is created before Back, so without this the Tab key would reach them in the reverse
    // of their order on screen.
    QWidget::setTabOrder(backButton_, forward_);
    // The buttons are in no layout, so the filter watches the slot and moves them whenever the
    // layout moves or resizes it.
    buttonSlot_->installEventFilter(this);

    auto* page = new AuthBackground(frame_, false, false);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(page);
    frame_->installEventFilter(this);

    // The theme buttons only change the cubit; this signal brings the new mode back to the
    // Appearance row, as it does for a change made elsewhere.
    connect(&ThemeCubit::instance(), &CubitBase::changed, this, [this] { apply(); });

    apply();
    detectGeo();
}

OnboardingPage::~OnboardingPage() = default;

// Computed anew from the role on each call and never empty. A parent gets 5 steps, a teacher or
// student 6 and a school 7. The first four are the same for all, so the role step stays at index 3
// when another role is tapped on it.
std::vector<Step> OnboardingPage::steps() const {
    std::vector<Step> s{Step::welcome, Step::country, Step::curriculum, Step::role};
    switch (st_.role) {
    case UserRole::teacher: s.push_back(Step::classrooms); break;
    case UserRole::student: s.push_back(Step::studentGrade); break;
    case UserRole::schoolAdmin:
        s.push_back(Step::schoolType);
        s.push_back(Step::schoolSections);
        break;
    default: break;
    }
    s.push_back(Step::preferences);
    return s;
}

// Decides whether Continue works on a step. Welcome, role and preferences always pass, as they
// have a value from the start. The country step does not wait for the location check: a country
// picked by hand is enough unless the last reply said blocked.
bool OnboardingPage::isValid(Step step) const {
    switch (step) {
    case Step::welcome:
    case Step::role:
    case Step::preferences: return true;
    case Step::country: return st_.country.has_value() && !st_.blocked;
    case Step::curriculum: return st_.curriculum.has_value();
    case Step::classrooms:
    // Both class steps write to the same st_.grade, so a class picked as a teacher still counts
    // after switching to student.
    case Step::studentGrade: return st_.grade.has_value();
    case Step::schoolType: return st_.schoolType.has_value();
    case Step::schoolSections: return !st_.sections.isEmpty();
    }
    return false;
}

void OnboardingPage::detectGeo() {
    st_.geoDone = false;
    apply();
    // Numbers the checks so that only the newest reply counts. If the banner starts check 2 while
    // check 1 is still out, reply 1 finds geoGeneration_ at 2 and is dropped, whichever arrives
    // first.
    const int generation = ++geoGeneration_;
    GeoService().detect(this, [this, generation](Result<GeoResult> r) {
        if (generation != geoGeneration_) return;  // a newer check is under way
        // A failed check is treated like a reply with a default GeoResult, so it still ends the
        // busy state and does not hold the screen up.
        const GeoResult geo = r.ok() ? r.value() : GeoResult{};
        st_.geoDone = true;
        st_.blocked = geo.blocked;
        if (!geo.blocked && geo.countryName) {
            // Overwrites a country chosen meanwhile, and keeps the answers that hang on it.
            st_.country = preselectedCountry(*geo.countryName);
            st_.autoDetected = true;
        }
        apply();
    });
}

// Clears the answers whose options depend on the country: "JHS 1", for example, is not among
// Kenya's classes and would stay stored without being visible. The curriculum is kept, since its
// rows are the same everywhere. Tapping the country already chosen clears them as well.
void OnboardingPage::chooseCountry(const QString& label) {
    st_.country = label;
    st_.grade.reset();
    st_.schoolType.reset();
    st_.sections.clear();
    apply();
}

// A second tap on a section takes it out again. The list is in the order of the taps, not of the
// rows, and is passed on to sign-up like that.
void OnboardingPage::toggleSection(const QString& label) {
    if (st_.sections.contains(label)) st_.sections.removeAll(label);
    else st_.sections.append(label);
    apply();
}

// Builds a step on first use and returns the same shell afterwards, so a page survives a change of
// role and back. Only content that never changes is set here; selections and lists that depend on
// the country are filled in by apply().
QWidget* OnboardingPage::buildStep(Step step) {
    if (auto it = views_.find(step); it != views_.end()) return it->second->shell;
    // The view is held through a unique_ptr, so v stays valid while more steps are added to the
    // map.
    StepView* v = (views_[step] = std::make_unique<StepView>()).get();
    // Creates the list and records it in the view in one go, so that it can be passed to the shell
    // as an argument and still be reached by apply().
    auto choices = [v](bool checkBoxes, std::function<void(const QString&)> onTap) {
        v->choices = new ChoiceList(checkBoxes, std::move(onTap));
        return v->choices;
    };
    auto grades = [this, v] {
        v->chips = new GradeChips([this](const QString& label) {
            st_.grade = label;
            apply();
        });
        return v->chips;
    };
    switch (step) {
    case Step::welcome: {
        auto* body = new QWidget;
        auto* list = new QVBoxLayout(body);
        list->setContentsMargins(8, 0, 8, 0);
        list->setSpacing(18);
        list->addWidget(new BrandFeatureItem(QStringLiteral("auto_awesome_rounded"), palette::accent,
                                             QStringLiteral("AI-Powered Tools"),
                                             QStringLiteral("Generate lessons, quizzes and resources in seconds")));
        list->addWidget(new BrandFeatureItem(QStringLiteral("public_rounded"), palette::blue,
                                             QStringLiteral("Global Curricula"),
                                             QStringLiteral("Map and align across 17+ international curricula")));
        list->addWidget(new BrandFeatureItem(QStringLiteral("storefront_rounded"), palette::teal,
                                             QStringLiteral("Earn & Grow"),
                                             QStringLiteral("Sell your resources to educators worldwide")));
        v->shell = new StepShell(QStringLiteral("Welcome to Quorvin"),
                                 QStringLiteral("Create once, teach everywhere, learn globally. The AI-powered platform "
                                                "for the world's curricula."),
                                 body, new EduIllustration(true));
        break;
    }
    case Step::country:
        v->shell = new StepShell(QStringLiteral("Where are you based?"), QString(),
                                 choices(false, [this](const QString& label) { chooseCountry(label); }));
        v->choices->setRows(countryRows());
        break;
    case Step::curriculum:
        v->shell = new StepShell(QStringLiteral("Pick your curriculum"),
                                 QStringLiteral("We'll align lessons and standards automatically."),
                                 choices(false, [this](const QString& label) {
                                     st_.curriculum = label;
                                     apply();
                                 }));
        v->choices->setRows(curriculumRows());
        break;
    case Step::role: {
        auto* grid = new QWidget;
        auto* g = new QGridLayout(grid);
        g->setContentsMargins(0, 0, 0, 0);
        g->setSpacing(14);
        for (int i = 0; i < int(roleOptions.size()); ++i) {
            const RoleOption& o = roleOptions[size_t(i)];
            const UserRole role = o.role;
            auto* card = new RoleCard(QString::fromLatin1(o.label), QString::fromLatin1(o.icon), o.color,
                                      st_.role == role, [this, role] {
                                          st_.role = role;
                                          apply();
                                      });
            // Two cards to a row: index 2, Parent, goes to row 1, column 0.
            g->addWidget(card, i / 2, i % 2);
            v->roles << card;
        }
        v->shell = new StepShell(QStringLiteral("What best describes you?"),
                                 QStringLiteral("We'll personalize your dashboard and tools for your role."), grid);
        break;
    }
    case Step::classrooms:
        v->shell = new StepShell(QStringLiteral("Which class do you teach?"),
                                 QStringLiteral(u"Pick the exact class you teach so only its curriculum is loaded. Free "
                                                u"plan covers one class \u2014 add more later with an upgrade."),
                                 grades());
        break;
    case Step::studentGrade:
        v->shell = new StepShell(QStringLiteral("Which class are you in?"),
                                 QStringLiteral("Select your exact class so we onboard only your related lessons and "
                                                "materials."),
                                 grades());
        break;
    case Step::schoolType:
        v->shell = new StepShell(QStringLiteral("What type of school?"), QString(),
                                 choices(false, [this](const QString& label) {
                                     st_.schoolType = label;
                                     apply();
                                 }));
        break;
    case Step::schoolSections:
        // The one step with check boxes, because a school can run several sections; the other
        // lists replace the earlier answer.
        v->shell = new StepShell(QStringLiteral("Which sections does your school run?"), QString(),
                                 choices(true, [this](const QString& label) { toggleSection(label); }));
        break;
    case Step::preferences: {
        auto* body = new QWidget;
        auto* col = new QVBoxLayout(body);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(14);
        // Appearance: a header, then the three modes.
        auto* modesRow = new QWidget;
        auto* segs = new QHBoxLayout(modesRow);
        segs->setContentsMargins(0, 0, 0, 0);
        segs->setSpacing(8);
        auto& theme = ThemeCubit::instance();
        // The order must match the array of modes in apply(), which selects the segments by index:
        // Auto is third here and ThemeMode::system is third there. The actions refer to the
        // singleton itself, so they stay valid after this function returns.
        const std::array<std::pair<const char*, std::function<void()>>, 3> modes{{
            {"Light", [&theme] { theme.setLightMode(); }},
            {"Dark", [&theme] { theme.setDarkMode(); }},
            {"Auto", [&theme] { theme.setSystemMode(); }},
        }};
        for (const auto& [label, action] : modes) {
            auto* s = new Segment(QString::fromLatin1(label), action);
            segs->addWidget(s);
            v->segments << s;
        }
        auto* appearance = prefCard(nullptr, QStringLiteral("dark_mode_rounded"), QStringLiteral("Appearance"), modesRow);
        col->addWidget(appearance);
        auto* english = new ui::Label(QStringLiteral("English"), authkit::text(14.5, 600, authkit::muted));
        col->addWidget(prefCard(english, QStringLiteral("translate_rounded"), QStringLiteral("Language")));
        v->notifications = new ToggleSwitch(st_.notifications, [this](bool on) {
            st_.notifications = on;  // read by nothing after this screen
            apply();
        });
        v->notifications->setAccessibleName(QStringLiteral("Notifications"));
        col->addWidget(prefCard(v->notifications, QStringLiteral("notifications_rounded"), QStringLiteral("Notifications")));
        v->shell = new StepShell(QStringLiteral("Make it yours"),
                                 QStringLiteral(u"Set your theme, language and notifications \u2014 you can change these "
                                                u"anytime."),
                                 body);
        break;
    }
    }
    return v->shell;
}

// Brings the whole screen in line with st_ and may be called at any time after construction. The
// order matters: the step list first, then the index limited to it, then the pages, and only then
// the values, since the loop fills just the views that have been built.
void OnboardingPage::apply() {
    const std::vector<Step> list = steps();
    st_.index = std::clamp(st_.index, 0, int(list.size()) - 1);
    const Step shown = list[size_t(st_.index)];
    const bool last = st_.index == int(list.size()) - 1;

    progress_->setProgress(st_.index, int(list.size()));
    banner_->setVisible(st_.blocked);
    banner_->setBusy(!st_.geoDone);

    std::vector<QWidget*> pages;
    for (Step s : list) pages.push_back(buildStep(s));
    pager_->setPages(pages, st_.index);

    const std::optional<QString>& country = st_.country;
    // Updates hidden steps as well as the shown one, so a page already has its current options and
    // selection when it slides in.
    for (auto& [step, v] : views_) {
        switch (step) {
        case Step::country:
            v->shell->setSubtitle(st_.autoDetected
                                      ? QStringLiteral(u"\U0001F4CD Auto-detected from your location \u2014 change it if "
                                                       u"this is wrong.")
                                      : QStringLiteral("Choose your country to tailor curricula and content."));
            v->choices->setSelected(asList(country));
            break;
        case Step::curriculum: v->choices->setSelected(asList(st_.curriculum)); break;
        case Step::classrooms:
        case Step::studentGrade:
            // The labels go in before the selection, which names one of them. An answer the
            // country reply left behind from another list simply stays in st_.grade.
            v->chips->setLabels(exactGradesFor(country));
            v->chips->setSelected(st_.grade);
            break;
        case Step::schoolType:
            v->shell->setSubtitle(country ? QStringLiteral("School types available in ") + *country + QLatin1Char('.')
                                          : QStringLiteral("Select your school type."));
            v->choices->setRows(schoolTypesFor(country));
            v->choices->setSelected(asList(st_.schoolType));
            break;
        case Step::schoolSections:
            v->shell->setSubtitle(country ? QStringLiteral("Select all sections your school offers in ") + *country +
                                                QLatin1Char('.')
                                          : QStringLiteral("Select all the sections your school offers."));
            v->choices->setRows(schoolSectionsFor(country));
            v->choices->setSelected(st_.sections);
            break;
        case Step::role:
            for (int i = 0; i < v->roles.size(); ++i) v->roles[i]->setSelected(roleOptions[size_t(i)].role == st_.role);
            break;
        case Step::preferences: {
            const ThemeMode mode = ThemeCubit::instance().state().themeMode;
            const std::array<ThemeMode, 3> modes{ThemeMode::light, ThemeMode::dark, ThemeMode::system};
            for (int i = 0; i < v->segments.size(); ++i) v->segments[i]->setSelected(modes[size_t(i)] == mode);
            v->notifications->setValue(st_.notifications);
            break;
        }
        case Step::welcome: break;
        }
    }

    // Must come before placeButtons(), which gives Continue the full width when Back is hidden.
    backButton_->setVisible(st_.index > 0);
    forward_->setLabel(last ? QStringLiteral("Get Started") : QStringLiteral("Continue"));
    const bool valid = isValid(shown);
    // On an unanswered step Continue gets an empty action, so pressing it leads nowhere; the next
    // answer runs apply() again and puts next() in.
    forward_->setOnTap(valid ? AuthGradientButton::Action([this] { next(); }) : AuthGradientButton::Action());
    // The opacity is fixed at 0.45 and only switched on or off; with the effect disabled the
    // button is drawn in full.
    forwardFade_->setEnabled(!valid);
    placeButtons();
}

bool OnboardingPage::eventFilter(QObject* watched, QEvent* e) {
    if (watched == frame_ && e->type() == QEvent::Resize) {
        // A centred column at most 560 wide, with room at the sides.
        const int side = std::max(20, (frame_->width() - maxColumnWidth) / 2);
        frame_->layout()->setContentsMargins(side - bleed, 20, side - bleed, 20);
    } else if (watched == buttonSlot_ && (e->type() == QEvent::Move || e->type() == QEvent::Resize)) {
        placeButtons();
    }
    return QWidget::eventFilter(watched, e);
}

// Lays the buttons over the slot, in the coordinates of frame_, their common ancestor.
void OnboardingPage::placeButtons() {
    const QRect slot(buttonSlot_->mapTo(frame_, QPoint(0, 0)), buttonSlot_->size());
    constexpr int gap = 12;
    QRect forward = slot;
    // Asks about visibility relative to frame_, because plain isVisible() is false until the
    // window is shown and Back would then be left out.
    if (backButton_->isVisibleTo(frame_)) {
        // Back gets two fifths of the width without the gap. For a slot of 360 that is 348 * 2 / 5
        // = 139, so Continue starts at 151 and is 209 wide. Back is 54 high and set 1 px down,
        // which centres it in the 56 px slot.
        const int backWidth = (slot.width() - gap) * 2 / 5;
        backButton_->setGeometry(slot.left(), slot.top() + 1, backWidth, 54);
        forward.setLeft(slot.left() + backWidth + gap);
    }
    forwardBox_->setGeometry(forward.marginsAdded(forwardShadowRoom));
    // The box starts 28 left of and 16 above the wanted place, so the same offsets inside it put
    // the button back exactly on its part of the slot.
    forward_->setGeometry(QRect(QPoint(forwardShadowRoom.left(), forwardShadowRoom.top()), forward.size()));
}

void OnboardingPage::next() {
    const std::vector<Step> list = steps();
    if (st_.index < int(list.size()) - 1) {
        // Read before the slide, because apply() runs inside slideTo() and may take away the focus
        // of the button that was pressed.
        QWidget* from = QApplication::focusWidget();
        pager_->slideTo(st_.index + 1);
        keepFocusAfterStepChange(from);
        return;
    }
    // Reached only from the last step. Role and onboarded mark are written before the route
    // changes, so the sign-up page finds both in place; the notification switch is not part of the
    // data passed on.
    SessionCubit::instance().setRole(st_.role);
    DeviceInfo::setOnboarded();
    OnboardingData data{st_.country, st_.curriculum, st_.role, st_.grade, st_.schoolType, st_.sections};
    if (Router* router = QuorvinApp::current().find<Router>()) router->go(QStringLiteral("/sign-up"), data);
}

// Does nothing on the first step. Answers are kept, so going forward again shows them still
// selected.
void OnboardingPage::back() {
    if (st_.index <= 0) return;
    QWidget* from = QApplication::focusWidget();
    pager_->slideTo(st_.index - 1);
    keepFocusAfterStepChange(from);
}

// Continue or Back pressed from the keys can no longer take the focus on the
// new step (Continue waits for an answer; Back goes on the first step): the
// focus goes to the new step's first control, so it is never on nothing.
void OnboardingPage::keepFocusAfterStepChange(QWidget* from) {
    // Leaves the focus alone if it was on some other control or if the pressed button can still
    // hold it, as with Continue on a step that is already answered.
    if (!from || (from != forward_ && from != backButton_) || ui::takesKeyboardFocus(from)) return;
    // The pager switches to the new page at once, so currentPage() is the new step even while the
    // old one is still sliding out. A step with nothing focusable leaves the focus unchanged.
    if (QWidget* first = ui::firstFocusableIn(pager_->currentPage())) first->setFocus(Qt::OtherFocusReason);
}
