#pragma once

#include "core/ui/overlay_host.h"
#include "core/ui/tappable.h"
#include "core/ui/theme_values.h"

#include <QColor>
#include <QComboBox>
#include <QMargins>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class AuthLineEdit;
class QHBoxLayout;
class QVBoxLayout;

namespace ui {
class Icon;
class Label;
}

// The controls the administration screens and dialogs are made of, painted
// from the live theme: buttons, filled text fields, drop-downs, the dialog
// frame and the loading and error blocks of the list screens.

// A button with a label and an optional leading icon. Its look is given by
// its fill (a colour or the brand gradient), border and colours; while busy
// (ui::Tappable::setBusy) it shows a small white progress ring instead of
// its content, ignores taps and keeps the focus. Without an action it looks
// the same and does nothing.
class AdminButton : public ui::Tappable {
    Q_OBJECT
public:
    struct Look {
        ui::ThemeColor fill;          // unset: none
        bool gradient = false;        // the brand gradient instead of `fill`
        ui::ThemeColor border;        // unset: none
        double borderWidth = 1;
        ui::ThemeColor labelColor = ui::ThemeColor::onSurface();
        ui::ThemeColor iconColor;     // unset: the label's colour
        double radius = 12;
        QMargins padding{16, 11, 16, 11};
        double iconSize = 18;
        double fontSize = 14;
        int weight = 700;
        bool expand = false;          // takes the width it is given, content centred
    };

    // A filled button in `color` with white content.
    static Look filled(const QColor& color);
    // The brand gradient with white content.
    static Look gradient();
    // On the surface colour with a divider-coloured border and on-surface content.
    static Look outlined();
    // No fill or border; content in `color`.
    static Look text(const ui::ThemeColor& color);

    AdminButton(const QString& label, const QString& icon, Look look, Action onTap = {}, QWidget* parent = nullptr);

    QString label() const;
    void setLabel(const QString& label);
    const Look& look() const { return look_; }
    void setOnTap(Action action);

protected:
    void paintContent(QPainter& p) override;
    void changeEvent(QEvent* e) override;

private:
    Look look_;
    QWidget* content_;
    ui::Icon* icon_ = nullptr;
    ui::Label* label_;
};

// A filled single-line text field: a rounded box (the fill, no border; the
// accent border while focused) with an optional leading
// icon, the input and an optional trailing control. The hint shows while it
// is empty; its accessible name is the label, or the hint without one.
class AdminTextField : public QWidget {
    Q_OBJECT
public:
    struct Look {
        ui::ThemeColor fill;          // unset: the highest surface-container colour at 50 %
        double radius = 12;
        int height = 48;
        QString leadingIcon;
        double fontSize = 14;
        int paddingH = 14;
    };

    AdminTextField(const QString& hint, const QString& accessibleName, Look look, QWidget* parent = nullptr);
    AdminTextField(const QString& hint, const QString& accessibleName, QWidget* parent = nullptr)
        : AdminTextField(hint, accessibleName, Look{}, parent) {}

    AuthLineEdit* input() const { return input_; }
    QString text() const;
    void setText(const QString& text);
    QString hint() const;
    void setHint(const QString& hint);
    // Hidden text shows "•" for each character.
    void setMasked(bool masked);
    void setTrailing(QWidget* control);
    QWidget* trailing() const { return trailing_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    Look look_;
    QHBoxLayout* row_;
    AuthLineEdit* input_;
    QWidget* trailing_ = nullptr;
};

// A drop-down: a filled rounded box (like AdminTextField) with the chosen
// option and a down arrow; it opens the list of options. `textActivated`
// reports a choice the user made; Up and Down choose the neighbour.
class AdminDropdown : public QComboBox {
    Q_OBJECT
public:
    struct Look {
        ui::ThemeColor fill;          // unset: the highest surface-container colour at 50 %
        double radius = 12;
        int height = 48;
        double fontSize = 14;
    };

    AdminDropdown(const QStringList& options, const QString& accessibleName, Look look, QWidget* parent = nullptr);
    AdminDropdown(const QStringList& options, const QString& accessibleName, QWidget* parent = nullptr)
        : AdminDropdown(options, accessibleName, Look{}, parent) {}

    // Shows `option` without reporting it.
    void setOption(const QString& option);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void applyFont();

    Look look_;
};

// Opens `content` as a modal dialog of `window`'s overlay host: at most
// `maxWidth` wide, kept `insetH` / `insetV` from the window's edges, over a
// black barrier at `barrierAlpha`, on the surface colour with `radius`. A
// barrier click or Esc closes it with no answer.
struct AdminDialogOptions {
    double maxWidth = 440;
    double radius = 24;
    double insetH = 20, insetV = 24;
    double barrierAlpha = 0.5;
    QString accessibleName;
};
ui::Modal* showAdminDialog(QWidget* context, QWidget* content, const AdminDialogOptions& options,
                           std::function<void(const QVariant&)> onClosed = {});

// True while `content` is shown in an open dialog.
bool isInOpenDialog(const QWidget* content);

// The content of a dialog: a column that asks for `preferredWidth` (the
// dialog frame then holds it between its limits), its height following its
// width.
class AdminDialogBody : public QWidget {
    Q_OBJECT
public:
    explicit AdminDialogBody(double preferredWidth, QWidget* parent = nullptr);
    QVBoxLayout* column() const { return column_; }
    QSize sizeHint() const override;

private:
    double width_;
    QVBoxLayout* column_;
};

// The list screens' loading block: a centred progress ring in the accent
// with 60 above and below.
QWidget* adminLoadingBlock();

// The list screens' error card: a DashCard (padding 20) with a red
// error_outline_rounded icon of 40, the message centred and a filled "Retry"
// button in the accent.
class AdminErrorCard : public QWidget {
    Q_OBJECT
public:
    explicit AdminErrorCard(ui::Tappable::Action onRetry, QWidget* parent = nullptr);
    void setMessage(const QString& message);
    QString message() const;
    AdminButton* retryButton() const { return retry_; }

private:
    ui::Label* message_;
    AdminButton* retry_;
};

class ListLoad;

// A screen's content for the state of its load: the loading block, the
// error card whose "Retry" runs `retry`, or what `loaded` makes.
QWidget* adminLoadContent(const ListLoad& load, std::function<void()> retry, const std::function<QWidget*()>& loaded);
