#pragma once

#include "core/ui/tappable.h"
#include "features/onboarding/data/onboarding_tables.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QVariantAnimation;
class QVBoxLayout;

namespace ui {
class Icon;
class ProgressRing;
class Label;
}  // namespace ui

// The pieces of the onboarding screen. Each step view is given its values and
// callbacks by the screen, and shows new values through its setters; none
// keeps an answer of its own. Like the rest of the sign-in kit they draw in
// fixed colours, the same in every theme.
namespace onboarding {

// A step: a vertically scrollable column of the optional header, the centred
// title and subtitle, then the body.
class StepShell : public QWidget {
    Q_OBJECT
public:
    StepShell(const QString& title, const QString& subtitle, QWidget* body, QWidget* header = nullptr,
              QWidget* parent = nullptr);
    QString title() const;
    QString subtitle() const;
    void setSubtitle(const QString& subtitle);
    QWidget* body() const { return body_; }

private:
    ui::Label* title_;
    ui::Label* subtitle_;
    QWidget* body_;
};

// One answer as a card: the emoji, the label and a trailing mark (a filled
// check circle or an empty radio circle; in check-box form a checked or an
// empty box), the border primary blue when selected. A tap anywhere reports it.
class OptionRow : public ui::Tappable {
    Q_OBJECT
public:
    OptionRow(const QString& emoji, const QString& label, bool selected, bool checkBox, Action onTap,
              QWidget* parent = nullptr);
    QString label() const { return label_; }
    QString emoji() const { return emoji_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected);

protected:
    void paintContent(QPainter& p) override;

private:
    QString emoji_, label_;
    bool selected_;
    bool checkBox_;
    ui::Icon* mark_;
};

// The rows of a table as OptionRows, in table order: single choice (a row is
// selected when its label is the answer) or check boxes (when its label is in
// the set). A tap reports the row's label.
class ChoiceList : public QWidget {
    Q_OBJECT
public:
    ChoiceList(bool checkBoxes, std::function<void(const QString&)> onTap, QWidget* parent = nullptr);
    // Rebuilds the rows only when they differ from the ones shown.
    void setRows(const std::vector<ChoiceRow>& rows);
    void setSelected(const QStringList& labels);
    QList<OptionRow*> rows() const { return rows_; }

private:
    bool checkBoxes_;
    std::function<void(const QString&)> onTap_;
    std::vector<ChoiceRow> shown_;
    QStringList selected_;
    QList<OptionRow*> rows_;
    QVBoxLayout* column_;
};

// A class label as a chip: selected, the brand gradient with white text,
// otherwise outlined; the change blends over 160 ms.
class GradeChip : public ui::Tappable {
    Q_OBJECT
public:
    static constexpr int animationMs = 160;
    GradeChip(const QString& label, bool selected, Action onTap, QWidget* parent = nullptr);
    QString label() const { return label_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& p) override;

private:
    void setProgress(double progress);

    QString label_;
    bool selected_;
    double progress_;
    QVariantAnimation* anim_;
    ui::Label* text_;
};

// Class labels as chips wrapped into centred lines; a tap reports the label.
class GradeChips : public QWidget {
    Q_OBJECT
public:
    explicit GradeChips(std::function<void(const QString&)> onTap, QWidget* parent = nullptr);
    void setLabels(const QStringList& labels);
    void setSelected(const std::optional<QString>& label);
    QList<GradeChip*> chips() const { return chips_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    int place(int width, bool apply) const;

    std::function<void(const QString&)> onTap_;
    QStringList labels_;
    std::optional<QString> selected_;
    QList<GradeChip*> chips_;
};

// A role as a card: its icon on a tile tinted with its colour, and its label;
// selected, the border takes the role's colour.
class RoleCard : public ui::Tappable {
    Q_OBJECT
public:
    RoleCard(const QString& label, const QString& icon, const QColor& color, bool selected, Action onTap,
             QWidget* parent = nullptr);
    QString label() const { return label_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& p) override;

private:
    QString label_;
    QColor color_;
    bool selected_;
};

// A segment of the appearance choice: selected, the brand gradient with
// white text; otherwise plain.
class Segment : public ui::Tappable {
    Q_OBJECT
public:
    Segment(const QString& label, Action onTap, QWidget* parent = nullptr);
    QString label() const { return label_; }
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& p) override;

private:
    QString label_;
    bool selected_ = false;
    ui::Label* text_;
};

// An on/off switch (a check box to screen readers, named by its owner). Like
// AppCheckbox it keeps no value: a tap reports !value, and it shows a new
// value only when its owner sets it.
class ToggleSwitch : public ui::Tappable {
    Q_OBJECT
public:
    ToggleSwitch(bool value, std::function<void(bool)> onChanged, QWidget* parent = nullptr);
    bool value() const { return value_; }
    void setValue(bool value);
    QSize sizeHint() const override { return {46, 28}; }

protected:
    void paintContent(QPainter& p) override;

private:
    bool value_;
    std::function<void(bool)> onChanged_;
    double progress_;
    QVariantAnimation* anim_;
};

// A white card holding a row: the icon on a tile, the label and, at the
// right edge, `trailing` (none when null); `below`, when given, under the row.
QWidget* prefCard(QWidget* trailing, const QString& icon, const QString& label, QWidget* below = nullptr);

// One segment per step, of equal widths: those up to and including the
// current position in the brand gradient, later ones in a pale tint; a change
// slides over 280 ms.
class StepProgressBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMs = 280;
    explicit StepProgressBar(QWidget* parent = nullptr);
    void setProgress(int index, int count);
    int index() const { return index_; }
    int count() const { return count_; }
    QSize sizeHint() const override { return {200, 6}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int index_ = 0, count_ = 1;
    double filled_ = 1;  // segments filled now, mid-animation fractional
    QVariantAnimation* anim_;
};

// "VPN or proxy detected": a red-tinted box with the text and a red "Re-check"
// button; while busy a small red spinner takes the button's place.
class VpnBlockBanner : public QWidget {
    Q_OBJECT
public:
    static const QString title;
    static const QString message;

    explicit VpnBlockBanner(ui::Tappable::Action onRetry, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool busy() const { return busy_; }
    ui::Tappable* retryButton() const { return retry_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool busy_ = false;
    ui::Tappable* retry_;
    ui::ProgressRing* spinner_;
};

}  // namespace onboarding
