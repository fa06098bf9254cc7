#pragma once

#include "core/ui/label.h"
#include "core/ui/tappable.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QScrollArea>
#include <QWidget>

#include <functional>

class AdminButton;
class AdminDropdown;
class QLineEdit;
class QVariantAnimation;
class QVBoxLayout;

// The pieces of the school ERP screen: its tab pills, text buttons, pills,
// the attendance chips, the outlined fields of its dialogs and the dialog
// frame with "Cancel" and "Save".

// A pill of the tab row: the brand gradient and a white label when selected,
// else the highest surface-container colour at 50 % and a muted label
// (13.5, weight 700, radius 20); the change of look takes 150 ms.
class ErpTabPill : public ui::Tappable {
    Q_OBJECT
public:
    ErpTabPill(const QString& label, Action onTap, QWidget* parent = nullptr);

    QString label() const;
    void setOn(bool on);
    bool isOn() const { return on_; }

protected:
    void paintContent(QPainter& p) override;

private:
    ui::Label* label_;
    QVariantAnimation* anim_;
    bool on_ = false;
    double t_ = 0;
};

// The kit's pill as a circle `diameter` across (at most 40) with its text
// centred (the student avatar, the letter grade).
class ErpDisc : public DashPill {
    Q_OBJECT
public:
    ErpDisc(const QString& text, int diameter, const QColor& color, double alpha, double fontSize,
            QWidget* parent = nullptr);
};

// A status pill of the rows: `text` (11, weight 700) in `color` on `color` at
// 13 %, radius 20.
DashPill* erpStatusPill(const QString& text, const QColor& color);

// A record row: `leading` (or none), the text column taking the free width,
// then `trailing` left to right, 12 apart.
QWidget* erpRow(QWidget* leading, QWidget* text, const QList<QWidget*>& trailing);
// A row's text column: `main` over a muted 12-px line `sub`, each on one line.
QWidget* erpTwoLines(const QString& main, const QString& sub, int mainWeight = 700);

// An attendance chip: filled with its colour and white text when it holds the
// student's mark, else its colour at 12 % with text in the colour; radius 20.
class ErpMarkChip : public ui::Tappable {
    Q_OBJECT
public:
    ErpMarkChip(const QString& text, const QColor& color, Action onTap, QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }
    QString text() const;
    QColor color() const { return color_; }

protected:
    void paintContent(QPainter& p) override;

private:
    ui::Label* label_;
    QColor color_;
    bool on_ = false;
};

// A one-line text field with an outlined border (radius 12) whose label sits
// inside while it is empty and unfocused and floats onto the border
// otherwise. The field's accessible name is its label.
class ErpOutlinedField : public QWidget {
    Q_OBJECT
public:
    enum class Keyboard { text, decimal, digits };

    ErpOutlinedField(const QString& label, Keyboard keyboard = Keyboard::text, QWidget* parent = nullptr);

    QLineEdit* input() const { return input_; }
    QString label() const { return label_; }
    QString text() const;
    void setText(const QString& text);
    bool isFloating() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:

    QString label_;
    QLineEdit* input_;
};

// The kit's drop-down listing `items`, in the same outlined box.
class ErpDropDown : public QWidget {
    Q_OBJECT
public:
    ErpDropDown(const QString& name, const QStringList& items, QWidget* parent = nullptr);
    AdminDropdown* combo() const { return combo_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    AdminDropdown* combo_;
};

// The tab row: pills side by side, scrolling sideways (wheel, or to the pill
// that takes the focus or a tap) when the page is narrower than they are.
// An edge with more pills beyond it fades out under a chevron, so the row
// shows that it scrolls.
class ErpTabRow : public QScrollArea {
    Q_OBJECT
public:
    explicit ErpTabRow(const QList<ErpTabPill*>& pills, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void placeEdges();
    QWidget* before_;
    QWidget* after_;
};

// An accent-coloured text button ("Invoice", "Pay", "Cancel").
AdminButton* erpTextButton(const QString& text, ui::Tappable::Action onTap);

// A modal dialog of the screen: on the surface colour with radius 20, the
// title (weight 800), a scrolling body and the actions "Cancel" (closes with
// false) and "Save" (closes with true). Enter in a field saves; a tap outside
// or Esc closes with no answer.
class ErpDialog : public QWidget {
    Q_OBJECT
public:
    explicit ErpDialog(const QString& title, QWidget* parent = nullptr);

    QString title() const { return title_; }
    // Adds a control to the body, followed by a gap of `gapAfter`.
    void addToBody(QWidget* w, int gapAfter = 14);
    // Enter in `field` saves.
    void saveOnEnter(QLineEdit* field);
    virtual void save();
    void cancel();

    // Shows `dialog` over `context`'s window; `done` gets true, false or an
    // invalid answer, and only while `context` exists. The dialog is deleted
    // after `done` returns.
    static void open(QWidget* context, ErpDialog* dialog, std::function<void(const QVariant&)> done);

private:
    QString title_;
    QVBoxLayout* body_;
};

// One row of the form dialog: label, number flag and starting text.
struct FormRow {
    FormRow(QString label, bool number = false, QString text = {})
        : label(std::move(label)), number(number), text(std::move(text)) {}
    QString label;
    bool number = false;
    QString text;
};

// The form dialog: `title` and one outlined field per row, in order. "Save"
// closes it, unless its check refuses the texts: then the check's message
// shows under the fields and the dialog stays.
class FormDialog : public ErpDialog {
    Q_OBJECT
public:
    // The message that refuses the texts of the rows; empty lets them go.
    using Check = std::function<QString(const QStringList& values)>;

    FormDialog(const QString& title, const QList<FormRow>& rows, QWidget* parent = nullptr);
    QList<ErpOutlinedField*> fields() const { return fields_; }
    QStringList values() const;
    void setCheck(Check check) { check_ = std::move(check); }
    void save() override;

    // Opens it; `onSave` gets the texts of the rows, in order, when it closed
    // with true, and is not called otherwise.
    static void ask(QWidget* context, const QString& title, const QList<FormRow>& rows,
                    std::function<void(const QStringList& values)> onSave, Check check = {});

private:
    QList<ErpOutlinedField*> fields_;
    Check check_;
    ui::Label* error_;
};

// The rows of a record tab in one card (inner spacing 20), a 1-px divider in
// the divider colour at 60 % between two rows. `row` builds row `index` when
// it comes into view: a list of any length builds what shows.
using ErpRowBuilder = std::function<QWidget*(int index)>;
QWidget* erpRowsCard(int count, ErpRowBuilder row);

// A section of a record tab: a header with `title` at the left and `right`
// (an action, or none) at the right, a 12-px gap, then the `count` rows in
// one card, or the empty state when there are none.
QWidget* erpRecordSection(const QString& title, QWidget* right, int count, ErpRowBuilder row,
                          const std::function<QWidget*()>& emptyState);
