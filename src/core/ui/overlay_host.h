#pragma once

#include "core/ui/focus_keeper.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>

class AppTimer;

namespace ui {

class Label;
class OverlayHost;

// How a snack bar looks and how long it stays.
struct SnackOptions {
    std::optional<QColor> background;  // none: the theme's snack-bar colour
    int durationMs = 4000;
};

// One floating message at the bottom of the window; plain text, no action.
// Screen readers get it as an alert with the message as its name. It keeps
// clear of open layers' panels and of the input being typed in: above them,
// beside a drawer, or at the top when nothing else is free.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    SnackBar(const QString& message, const SnackOptions& options, QWidget* window);
    QString message() const { return message_; }
    const SnackOptions& options() const { return options_; }
    QColor background() const;
    QColor foreground() const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QString message_;
    SnackOptions options_;
    Label* label_;
};

struct DialogOptions {
    QColor barrierColor = QColor(0, 0, 0, 138);  // black at 54 %
    bool barrierDismissible = true;              // a barrier click closes with no answer
    double maxWidth = 560;
    double minWidth = 280;
    double insetH = 40, insetV = 24;  // kept free around the dialog
    // The dialog surface: background (none: the theme's dialog colour),
    // radius and shadow. Off: the content paints its own.
    bool surface = true;
    std::optional<QColor> background;
    std::optional<double> radius;
    QString accessibleName;
};

struct SheetOptions {
    QColor barrierColor = QColor(0, 0, 0, 138);
    bool barrierDismissible = true;
    bool fullHeight = false;  // false: at most 9/16 of the window's height
    double maxWidth = 640;
    std::optional<QColor> background;  // none: the theme's surface
    double radius = 28;                // top corners
    bool dragHandle = false;           // a centred handle above the content
    QString accessibleName;
};

struct DrawerOptions {
    QColor barrierColor = QColor(0, 0, 0, 138);
    double width = 304;
    std::optional<QColor> background;  // none: the theme's surface
    double radius = 16;                // right corners
    QString accessibleName;
};

// A modal layer over the window: a barrier and one piece of content placed
// as a dialog (centred), a bottom sheet (as tall as its content) or a drawer
// (left side, full height). A barrier click or Esc closes it with no answer
// (an invalid QVariant); the content closes it with an answer through
// Modal::closeWith(widgetInside, answer). Closing twice is harmless. Tab
// stays inside the top layer; on close the focus returns to the control
// that had it before (the one that opened the layer, also from a menu), or
// to its replacement when that control was rebuilt meanwhile.
class Modal : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Dialog, Sheet, Drawer };

    Kind kind() const { return kind_; }
    QWidget* content() const { return content_; }
    // Where the panel is once opened (the opening animation at its end), in
    // the window's coordinates.
    QRect restingPanelGeometry() const;
    bool isOpen() const { return !closed_; }

    // Closes with `answer`; the content is still alive while the closed
    // signal and the callback run, and deleted after.
    void close(const QVariant& answer = {});
    // The open layer that holds `inside`, if any.
    static Modal* enclosing(const QWidget* inside);
    // Closes the layer holding `inside`; false when there is none (already closed).
    static bool closeWith(const QWidget* inside, const QVariant& answer = {});

Q_SIGNALS:
    void closed(const QVariant& answer);
    // The panel was laid out again (its size or the window's changed).
    void placed();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class OverlayHost;
    Modal(Kind kind, QWidget* window, QWidget* content);
    void open();
    void place();
    QSize panelSize() const;
    QRect panelRect(double ease) const;
    QList<QWidget*> focusables() const;

    Kind kind_;
    QWidget* content_;
    class ModalPanel* panel_;
    QColor barrier_;
    bool dismissible_ = true;
    DialogOptions dialog_;
    SheetOptions sheet_;
    DrawerOptions drawer_;
    bool closed_ = false;
    double progress_ = 1;  // opening animation
    FocusMark focusBefore_;
    std::function<void(const QVariant&)> onClosed_;
};

// One per top-level window: holds its snack bars and modal layers.
class OverlayHost : public QObject {
    Q_OBJECT
public:
    // The host of `context`'s window, made on first use; null for no context.
    static OverlayHost* of(QWidget* context);
    QWidget* window() const { return window_; }

    // Snack bars. showSnack drops the one shown and every queued one, then
    // shows this one at once; enqueueSnack waits behind what is there.
    void showSnack(const QString& message, const SnackOptions& options = {});
    void enqueueSnack(const QString& message, const SnackOptions& options = {});
    void clearSnacks();

    // Modal layers; `onClosed` gets the answer (invalid: dismissed).
    Modal* showDialog(QWidget* content, const DialogOptions& options = {},
                      std::function<void(const QVariant&)> onClosed = {});
    Modal* showBottomSheet(QWidget* content, const SheetOptions& options = {},
                           std::function<void(const QVariant&)> onClosed = {});
    // The drawer slot: at most one drawer; opening another replaces it.
    Modal* showDrawer(QWidget* content, const DrawerOptions& options = {});
    Modal* drawer() const;
    void closeDrawer();

    // The top open layer; null when none is open.
    Modal* topModal() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    explicit OverlayHost(QWidget* window);
    QList<Modal*> modals() const;  // open layers, bottom to top
    void showNext();
    void dismissCurrent();
    void placeSnack();
    QList<QRect> snackObstacles() const;
    Modal* add(Modal* m);
    void markTopLayer();

    QWidget* window_;
    QPointer<SnackBar> snack_;
    QPointer<AppTimer> snackTimer_;
    struct Pending {
        QString message;
        SnackOptions options;
    };
    std::deque<Pending> queue_;
    QList<QPointer<Modal>> modals_;
};

}  // namespace ui
