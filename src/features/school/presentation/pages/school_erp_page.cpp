/*
 * Loads the school's records, keeps them in one state and shows the selected tab from it. loadAll
 * starts the reads and collects their answers in a shared Loaded; loadEnded moves them into the
 * state once the set is complete, while a failed set is dropped. Both outcomes lead to apply,
 * which rebuilds the content only when it differs from what is on screen. Busy controls follow
 * their own path: each carries a key as a property, and showBusy looks that key up among the
 * pending requests of the process.
 */
#include "features/school/presentation/pages/school_erp_page.h"

#include "core/app/quorvin_app.h"
#include "core/ui/accessible.h"
#include "core/ui/progress_ring.h"
#include "core/ui/tappable.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/dashboard/presentation/widgets/dash_layouts.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "features/school/presentation/widgets/school_erp_widgets.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>
#include <vector>

namespace {

// The property that names a guarded control's change.
constexpr const char* kBusyKey = "erpBusyKey";

// The order must match the Tab enum, because a pill's index is used directly as the tab number.
const QStringList kTabs = {QStringLiteral("Overview"), QStringLiteral("Students"), QStringLiteral("Fees"),
                           QStringLiteral("Attendance"), QStringLiteral("Exams"), QStringLiteral("HR")};

// One figure of the Overview: a tinted 42-px square with the icon, then the
// label over the value, which shrinks to fit its line.
QWidget* statTile(const QString& icon, const QColor& accent, const QString& label, const QString& value) {
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new DashIconTile(icon, 42, 12, 21, accent, 0.13, body), 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    // The stretches above and below keep the label and value centred beside the icon.
    text->addStretch(1);
    text->addWidget(dashLabel(label, dash::text(dash::type::note, 500, dash::mutedColor()), ui::Label::Overflow::Ellipsis));
    auto* figure = dashLabel(value, dash::text(dash::type::figure, 800), ui::Label::Overflow::ShrinkToFit);
    text->addWidget(figure);
    text->addStretch(1);
    row->addLayout(text, 1);
    return new DashCard(body, QMargins(16, 14, 16, 14));
}

}  // namespace

// The seven answers of one load, applied together or not at all.
struct SchoolErpPage::Loaded {
    // Must equal the number of reads loadAll starts. Too low a number would end the load before
    // the last answer; too high a number would leave it loading for good.
    static constexpr int reads = 7;
    // Counts successful answers only; a failure sets `failed` instead.
    int answered = 0;
    bool failed = false;
    SchoolDashboard dash;
    QList<StudentRec> students;
    QList<InvoiceRec> invoices;
    QList<AttendanceEntry> attendance;
    QList<ExamResult> exams;
    QList<StaffMember> staff;
    SchoolPayroll payroll;
};

SchoolErpPage::SchoolErpPage(QWidget* parent) : QWidget(parent) {
    // Taken once, in local time, and kept for the life of the page: attendance is read and saved
    // for this day, and payroll uses its month.
    s_.today = QuorvinApp::current().get<Clock>().now().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));

    for (int i = 0; i < kTabs.size(); ++i)
        pills_.append(new ErpTabPill(kTabs.at(i), [this, i] { selectTab(i); }));
    tabRow_ = new ErpTabRow(pills_);
    auto* slotWidget = new QWidget;
    slot_ = new QVBoxLayout(slotWidget);
    slot_->setContentsMargins(0, 0, 0, 0);
    slot_->setSpacing(0);
    scaffold_ = new DashScaffold({tabRow_, dashGap(18), slotWidget});
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scaffold_);

    // A change of this school ended after the page that started it had gone:
    // its controls are free again and the records are read anew.
    connect(&PendingRequests::instance(), &PendingRequests::ended, this, [this] { showBusy(); });
    changes::reloadOn(this, {changes::school}, [this] { loadAll(); });

    // `shown_` starts with values that match no real state, so this first call always builds some
    // content.
    apply();
    loadAll();
}

SchoolErpPage::~SchoolErpPage() = default;

void SchoolErpPage::selectTab(int index) {
    // While a load runs or has failed, only the pills change; the content for the chosen tab is
    // built when a load succeeds.
    s_.tab = index;
    apply();
}

// The seven reads go out at once. The load ends when all have answered; the
// first failure ends it at once, and nothing of it is applied.
void SchoolErpPage::loadAll() {
    // The number ties the answers to this load, so that those of an older one can be told apart
    // when they arrive late.
    const int generation = s_.load.begin();
    apply();
    // Shared by the callbacks, which outlive this function.
    auto loaded = std::make_shared<Loaded>();
    auto into = [this, generation, loaded](auto& slot) {
        // `slot` is a reference into *loaded; capturing `loaded` as well keeps its target alive
        // until the callback is gone.
        return [this, generation, loaded, &slot](auto r) {
            if (loaded->failed) return;
            if (!r.ok()) {
                loaded->failed = true;
                return loadFailed(generation, r.apiError());
            }
            slot = std::move(r.value());
            // The count goes up before the comparison: the sixth answer leaves the load waiting
            // and the seventh ends it, in whatever order they arrive.
            if (++loaded->answered == Loaded::reads) loadEnded(generation, loaded);
        };
    };
    service_.dashboard(this, into(loaded->dash));
    service_.students(this, into(loaded->students));
    service_.fees(this, into(loaded->invoices));
    service_.attendance(s_.today, this, into(loaded->attendance));
    service_.exams(this, into(loaded->exams));
    service_.staff(this, into(loaded->staff));
    service_.payroll(period(), this, into(loaded->payroll));
}

void SchoolErpPage::loadEnded(int generation, const std::shared_ptr<Loaded>& loaded) {
    // Overlapping loads: only the newest one's answers count.
    if (!s_.load.finish(generation, Result<Unit>(Unit{}))) return;
    s_.dash = std::move(loaded->dash);
    s_.students = std::move(loaded->students);
    s_.invoices = std::move(loaded->invoices);
    s_.attendance = std::move(loaded->attendance);
    s_.exams = std::move(loaded->exams);
    s_.staff = std::move(loaded->staff);
    s_.payroll = std::move(loaded->payroll);
    // The marks start again from the server's answer, so taps that were not saved before a reload
    // are gone.
    s_.marks.clear();
    s_.markOf.clear();
    for (const AttendanceEntry& entry : s_.attendance)
        if (entry.id && entry.status) s_.marks.append({*entry.id, *entry.status});
    // Built from `marks`, so the two agree on each student; if an id occurs twice, the later
    // status wins.
    for (const auto& [id, status] : s_.marks) s_.markOf.insert(id, status);
    // A new number tells apply that the records changed even when the tab is the same.
    ++dataVersion_;
    apply();
}

// A failure of an older load is ignored here, and the records of the last good load stay in the
// state although they are not shown.
void SchoolErpPage::loadFailed(int generation, const ApiException* error) {
    // Nothing of a failed load is shown as if the server had sent it.
    if (s_.load.fail(generation, error)) apply();
}

void SchoolErpPage::apply() {
    for (int i = 0; i < pills_.size(); ++i) pills_.at(i)->setOn(i == s_.tab);
    // Tab and version are -1 while loading or failed, so switching tabs then causes no rebuild.
    const Shown now = s_.load.isLoading()  ? Shown{-1, true, false, -1}
                      : s_.load.hasFailed() ? Shown{-1, false, true, -1}
                                            : Shown{s_.tab, false, false, dataVersion_};
    if (now.tab != shown_.tab || now.loading != shown_.loading || now.failed != shown_.failed ||
        now.dataVersion != shown_.dataVersion) {
        shown_ = now;
        if (content_) {
            // Hidden at once but deleted later: apply can run from a click inside this content,
            // such as "Retry", and the clicked control must survive its own handler.
            content_->hide();
            content_->deleteLater();
        }
        // The old rows live until the event loop deletes them, so their chips are forgotten here,
        // before the new tab adds its own.
        chipRows_.clear();
        QWidget* next = nullptr;
        if (s_.load.hasFailed()) {
            next = adminLoadContent(s_.load, [this] { loadAll(); }, [] { return nullptr; });
        } else if (s_.load.isLoading()) {
            next = adminLoadingBlock();
            // Gives assistive technology a role and a name for a spinner that has no text.
            if (auto* spinner = next->findChild<ui::ProgressRing*>()) {
                ui::setAccessibleRole(spinner, QAccessible::ProgressBar);
                spinner->setAccessibleName(QStringLiteral("Loading"));
            }
        } else {
            switch (s_.tab) {
            case int(Tab::overview): next = overview(); break;
            case int(Tab::students): next = studentsTab(); break;
            case int(Tab::fees): next = feesTab(); break;
            case int(Tab::attendance): next = attendanceTab(); break;
            case int(Tab::exams): next = examsTab(); break;
            default: next = hrTab(); break;
            }
        }
        content_ = next;
        slot_->addWidget(next);
        next->show();
    }
    // Runs without a rebuild too, so rows already on screen follow the current marks.
    applyMarks();
}

// ---- Overview ----

QWidget* SchoolErpPage::overview() {
    // These figures come from the dashboard answer, not from counting the loaded lists.
    auto* grid = new DashAutoGrid(
        {statTile(QStringLiteral("groups_rounded"), dash::accent, QStringLiteral("Students"),
                  QString::number(s_.dash.studentsTotal())),
         statTile(QStringLiteral("how_to_reg_rounded"), dash::green, QStringLiteral("Enrolled"),
                  QString::number(s_.dash.studentsEnrolled())),
         statTile(QStringLiteral("payments_rounded"), dash::teal, QStringLiteral("Collected"),
                  formatUsdCents(s_.dash.feesCollectedCents())),
         statTile(QStringLiteral("account_balance_wallet_rounded"), dash::amber, QStringLiteral("Outstanding"),
                  formatUsdCents(s_.dash.feesOutstandingCents()))},
        230, 2.4, 16);

    auto* classes = new QWidget;
    auto* col = new QVBoxLayout(classes);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(dashLabel(QStringLiteral("Students by class"), dash::text(dash::type::cardTitle, 800)));
    col->addSpacing(12);
    if (s_.dash.byGrade().isEmpty()) {
        col->addWidget(dashLabel(QStringLiteral("No students yet."), dash::text(dash::type::label, 400, dash::mutedColor())));
    } else {
        auto* pills = new QWidget;
        auto* flow = new DashFlowLayout(10, 10, pills);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const auto& [grade, count] : s_.dash.byGrade())
            flow->addWidget(new DashPill(grade + QStringLiteral(" · ") + QString::number(count), dash::text(dash::type::note, 700),
                                         dash::accent, 0.10, 20, QMargins(12, 6, 12, 6)));
        col->addWidget(pills);
    }

    return dashColumn({grid, dashGap(18), new DashCard(classes)});
}


// Returns the same control, so that it can wrap a button where the button is created.
ui::Tappable* SchoolErpPage::guarded(ui::Tappable* control, const QString& busyKey) {
    control->setProperty(kBusyKey, busyKey);
    // A control built while its change is already running, for instance after a tab switch, must
    // start out busy.
    control->setBusy(isBusy(busyKey));
    return control;
}

std::optional<QString> SchoolErpPage::given(const QString& typed) {
    const QString t = typed.trimmed();
    // " B4 " gives "B4"; blanks alone give no value, so the field counts as not given.
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// The pending requests are shared by the whole process, so the prefix keeps these keys apart from
// others: "enroll" becomes "school:enroll".
QString SchoolErpPage::processKey(const QString& busyKey) { return QStringLiteral("school:") + busyKey; }

// Asks the process, not the page, so a page opened later also sees a change that an earlier one
// started.
bool SchoolErpPage::isBusy(const QString& busyKey) const {
    return PendingRequests::instance().isPending(processKey(busyKey));
}

void SchoolErpPage::showBusy() {
    if (!content_) return;
    // Only controls built at this moment are reached; rows built later get their state from
    // guarded.
    for (ui::Tappable* control : content_->findChildren<ui::Tappable*>()) {
        const QVariant key = control->property(kBusyKey);
        // A control without the property, such as the attendance Save button, was never guarded
        // and is left alone.
        if (key.isValid()) control->setBusy(isBusy(key.toString()));
    }
}
