/*
 * Builds the Attendance and Exams tabs and sends what is entered in them. A tap on a mark chip
 * goes through setMark into the page state and back to the chips through applyMarks; the marks
 * stay local until saveAttendance sends the whole list. An exam result takes a shorter path: the
 * dialog's fields are read when it is accepted, checked and sent, and success reloads the page.
 * Row builders hold copies of the lists, since they can run long after the tab was built.
 */
#include "features/school/presentation/pages/school_erp_page.h"

#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "features/school/presentation/widgets/school_erp_widgets.h"

#include "features/admin/presentation/widgets/admin_controls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QString kDot = QStringLiteral(" · ");

struct MarkKind {
    const char* status;
    QColor color;
};
// The order here is the order of the chips in a row, and applyMarks relies on it to pair chip i
// with status i. The first letter of each status becomes the chip's text (P, A, L), so a new
// status needs a letter of its own.
const MarkKind kMarks[] = {{"present", dash::green}, {"absent", dash::red}, {"late", dash::amber}};

// The result dialog: the student drop-down, then "Term", "Subject" and
// "Score (0-100)".
class ResultDialog : public ErpDialog {
public:
    explicit ResultDialog(const QList<StudentRec>& students) : ErpDialog(QStringLiteral("Add result")) {
        QStringList names;
        // One name per student in list order, so the index chosen in the drop-down is also the
        // index into `students`. Two students with the same name stay distinct that way.
        for (const StudentRec& st : students) names.append(st.name());
        student_ = new ErpDropDown(QStringLiteral("Student"), names);
        addToBody(student_, 16);
        term_ = new ErpOutlinedField(QStringLiteral("Term"));
        term_->setText(QStringLiteral("Term 3"));
        subject_ = new ErpOutlinedField(QStringLiteral("Subject"));
        subject_->setText(QStringLiteral("Mathematics"));
        score_ = new ErpOutlinedField(QStringLiteral("Score (0-100)"), ErpOutlinedField::Keyboard::digits);
        for (ErpOutlinedField* f : {term_, subject_, score_}) {
            saveOnEnter(f->input());
            addToBody(f);
        }
    }
    // Is -1 when nothing is selected; addExamDialog checks the range before using it.
    int studentIndex() const { return student_->combo()->currentIndex(); }
    QString term() const { return term_->text(); }
    QString subject() const { return subject_->text(); }
    QString score() const { return score_->text(); }

private:
    ErpDropDown* student_;
    ErpOutlinedField* term_;
    ErpOutlinedField* subject_;
    ErpOutlinedField* score_;
};

// A whole number from 0 to 100, typed with no sign, point or other mark.
std::optional<qint64> scoreOf(const QString& typed) {
    // Trimming comes first: " 85 " gives 85, while "101", "8.5" and an empty field give no value.
    const QString t = typed.trimmed();
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok || v < 0 || v > 100) return std::nullopt;
    return v;
}

}  // namespace

// ---- Attendance ----

QWidget* SchoolErpPage::attendanceTab() {
    // An entry without an integer id cannot be marked or sent: it has no row.
    QList<qsizetype> markable;
    // Keeps positions, not entries: with ids at 0 and 2 but none at 1, `markable` is {0, 2} and
    // row 1 shows entry 2.
    for (qsizetype i = 0; i < s_.attendance.size(); ++i)
        if (s_.attendance.at(i).id) markable.append(i);
    // The row builder captures the positions together with the list they were taken from. Reading
    // s_.attendance later instead could pair old positions with a newly loaded list.
    return erpRecordSection(
        QStringLiteral("Today · ") + s_.today,
        new DashActionButton(QStringLiteral("save_rounded"), QStringLiteral("Save"), [this] { saveAttendance(); }),
        int(markable.size()),
        [this, markable, attendance = s_.attendance](int i) { return attendanceRow(attendance.at(markable.at(i))); },
        [] {
            return new DashEmptyState(QStringLiteral("checklist_rounded"), QStringLiteral("No students"),
                                      QStringLiteral("Enroll students to take attendance."));
        });
}

QWidget* SchoolErpPage::attendanceRow(const AttendanceEntry& entry) {
    // The fallback 0 is not reached through attendanceTab, which passes only entries that have an
    // id.
    const qint64 id = entry.id.value_or(0);
    const QString name = entry.name;
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 10, 0, 10);
    box->setSpacing(0);
    box->addWidget(dashLabel(name + kDot + entry.grade, dash::text(dash::type::emphasis, 600), ui::Label::Overflow::Ellipsis),
                   1);
    QList<QPointer<ErpMarkChip>> chips;
    for (const MarkKind& kind : kMarks) {
        const QString status = QString::fromLatin1(kind.status);
        // The handler copies the id and status, because `entry` is a reference that need not
        // outlive this call.
        auto* chip = new ErpMarkChip(status.left(1).toUpper(), kind.color, [this, id, status] { setMark(id, status); });
        // The chip shows a single letter, so a screen reader needs the student and the full status
        // to tell one chip from another.
        chip->setAccessibleName(name + QLatin1Char(' ') + status);
        box->addSpacing(6);
        box->addWidget(chip);
        chips.append(chip);
    }
    // Rows scrolled away are gone; their chips with them.
    chipRows_.removeIf([](const auto& r) { return r.second.isEmpty() || !r.second.first(); });
    // Dropping dead rows first keeps the list from growing as rows are built again on scrolling.
    // Looking at the first chip is enough, as the chips of a row share one parent and are
    // destroyed together.
    chipRows_.append({id, chips});
    // A row that is built again must start with the marks made earlier, not with all chips off.
    applyMarks(id, chips);
    return row;
}

void SchoolErpPage::setMark(qint64 studentId, const QString& status) {
    s_.markOf.insert(studentId, status);
    // A second mark for the same student replaces the first in place: present, then late, leaves
    // one entry at its old position. `marks` keeps the order for sending and `markOf` serves the
    // lookup, so both must change together.
    for (auto& [id, mark] : s_.marks)
        if (id == studentId) {
            mark = status;
            return applyMarks();
        }
    s_.marks.append({studentId, status});
    applyMarks();
}

void SchoolErpPage::applyMarks() {
    for (const auto& [id, chips] : chipRows_) applyMarks(id, chips);
}

void SchoolErpPage::applyMarks(qint64 studentId, const QList<QPointer<ErpMarkChip>>& chips) const {
    // A student without a mark gives an empty string, which equals none of the statuses, so all
    // the chips go off.
    const QString mark = s_.markOf.value(studentId);
    for (int i = 0; i < chips.size(); ++i)
        if (chips.at(i)) chips.at(i)->setOn(mark == QLatin1String(kMarks[i].status));
}

void SchoolErpPage::saveAttendance() {
    QList<AttendanceMark> marks;
    // Every current mark is sent, including those that came with the last load, not just the ones
    // changed since.
    for (const auto& [id, status] : s_.marks) marks.append({id, status});
    if (marks.isEmpty()) return showSnack(this, QStringLiteral("Mark at least one student."));
    // Not guarded: marks changed while a save runs must be sendable again.
    change<Json>(QString(), QStringLiteral("Attendance saved."), false,
                 [&](QObject* ctx, Callback<Json> done) {
                     // The day is the one fixed when the page opened, so marks made past midnight
                     // still go to the day whose list is shown. No reload is asked for, because a
                     // load replaces the marks and would drop taps made while the save ran.
                     service_.markAttendance(s_.today, marks, ctx, std::move(done));
                 });
}

// ---- Exams ----

QWidget* SchoolErpPage::examsTab() {
    return erpRecordSection(
        QString::number(s_.exams.size()) + QStringLiteral(" results"),
        guarded(new DashActionButton(QStringLiteral("add_rounded"), QStringLiteral("Add result"), [this] { addExamDialog(); }),
                QStringLiteral("result")),
        int(s_.exams.size()), [this, exams = s_.exams](int i) { return examRow(exams.at(i)); }, [] {
            return new DashEmptyState(QStringLiteral("assignment_rounded"), QStringLiteral("No results"),
                                      QStringLiteral("Record exam scores; letter grades are auto-assigned."));
        });
}

QWidget* SchoolErpPage::examRow(const ExamResult& result) {
    return erpRow(nullptr,
                  erpTwoLines(result.student + kDot + result.subject, result.term + kDot + result.grade),
                  {dashLabel(result.score, dash::text(dash::type::lead, 800), ui::Label::Overflow::Clip),
                   new ErpDisc(result.gradeLetter.value_or(QStringLiteral("-")), 30, dash::accent, 0.12, 13)});
}

void SchoolErpPage::addExamDialog() {
    if (isBusy(QStringLiteral("result"))) return;
    if (s_.students.isEmpty()) return showSnack(this, QStringLiteral("Enroll a student first."));
    auto* dialog = new ResultDialog(s_.students);
    QPointer<ResultDialog> alive(dialog);
    // A reload can replace s_.students while the dialog is open. The chosen index is valid only
    // for the list that filled the drop-down, so that list is kept.
    const QList<StudentRec> students = s_.students;
    ErpDialog::open(this, dialog, [this, alive, students](const QVariant& answer) {
        // The answer is only read while the dialog still exists, and anything but a true boolean
        // counts as cancelled.
        if (!alive || answer.typeId() != QMetaType::Bool || !answer.toBool()) return;
        const auto score = scoreOf(alive->score());
        const int index = alive->studentIndex();
        if (!score || index < 0 || index >= students.size()) return;
        const qint64 studentId = students.at(index).id();
        const QString term = alive->term().trimmed();
        const QString subject = alive->subject().trimmed();
        change<Json>(QStringLiteral("result"), QStringLiteral("Result recorded."), true,
                     [&](QObject* ctx, Callback<Json> done) {
                         service_.addExamResult(studentId, term, subject, *score, ctx, std::move(done));
                     });
    });
}
