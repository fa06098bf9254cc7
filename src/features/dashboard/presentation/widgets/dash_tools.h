#pragma once

#include "core/ui/label.h"
#include "core/ui/tappable.h"

#include <QColor>
#include <QMargins>
#include <QString>
#include <QTextEdit>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace ui {
class Modal;
}

// The pieces the teaching tools share (AI studio, curriculum translator, the
// text-recognition and image-generation dialogs, the document and resource
// grids). Like the rest of the kit they paint from the live theme and do only
// what the callback handed in does.

// A square in the brand gradient (left to right) holding a white icon: the
// assistant's avatar and the headings of the AI tools.
class DashGradientTile : public QWidget {
    Q_OBJECT
public:
    DashGradientTile(const QString& icon, double side, double radius, double iconSize, QWidget* parent = nullptr);
    QString icon() const { return icon_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString icon_;
    double radius_, iconSize_;
};

// The red error box of cards and dialogs: palette::red at 8 % with a border at
// 30 % (radius 12), an error icon and the text in red, wrapping. Screen
// readers get the text as an alert when it is shown.
class DashErrorBox : public QWidget {
    Q_OBJECT
public:
    explicit DashErrorBox(const QString& text = {}, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    ui::Label* label_;
};

// A box of plain text the user can select and copy (mouse and keyboard): the
// highest surface-container colour at 50 % (corner `radius`), the text at
// `size` with line height `lineHeight` × size in the on-surface colour,
// padded 14. As tall as its text; from `maxHeight` on (0: never) the text
// scrolls inside it.
class DashTextBox : public QWidget {
    Q_OBJECT
public:
    DashTextBox(double size, double lineHeight, double radius, int maxHeight = 0, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    QTextEdit* view() const { return view_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void recolour();
    void relayout();
    int textHeightAt(int width) const;

    QTextEdit* view_;
    QString text_;
    double size_, lineHeight_, radius_;
    int maxHeight_;
    mutable int cachedWidth_ = -1;
    mutable int cachedHeight_ = 0;
};

// A filled field around one editor (a line or a box of text): the fill in
// `look.radius`, a hairline border inside the edge when the look has one,
// and a 2-pixel edge in primary blue 1 pixel in while the editor has the
// focus. The editor draws no frame or base of its own, takes the focus for
// the field and its letters in `text` at the text scale; `fontSet` runs each
// time that font is set (a box of lines sizes itself by it).
class DashFilledField : public QWidget {
    Q_OBJECT
public:
    // Every member has its own initialiser, so naming only some is no warning.
    struct Look {
        double radius = 12;
        double focusRadius = 11;
        QMargins padding = {};
        ui::ThemeColor fill = {};
        ui::ThemeColor border = {};  // unset: none
    };

    DashFilledField(QWidget* editor, const ui::ThemeTextStyle& text, Look look,
                    std::function<void(const QFont&)> fontSet = {}, QWidget* parent = nullptr);
    QWidget* editor() const { return editor_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void applyFont();

    QWidget* editor_;
    ui::ThemeTextStyle text_;
    Look look_;
    std::function<void(const QFont&)> fontSet_;
};

// A button that can be held while its work runs: held is the kit's busy
// state (ui::Tappable::setBusy) with the look unchanged: it keeps its look,
// its focus and its place in the tab chain, takes no taps and says "Busy".
class DashHoldableButton : public ui::Tappable {
    Q_OBJECT
public:
    explicit DashHoldableButton(QWidget* parent = nullptr);

    // `action` empty: no action at all (the button does not react).
    void setAction(Action action);
    void setHeld(bool held);
    bool isHeld() const { return isBusy(); }
};

// The wide button of the tool dialogs: as wide as its place, 50 high, the
// brand gradient (radius 13) with the label in white bold letters. While
// busy (held) it takes no taps and looks the same.
class DashWideButton : public DashHoldableButton {
    Q_OBJECT
public:
    DashWideButton(const QString& label, Action onTap, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const;

protected:
    void paintContent(QPainter& p) override;

private:
    ui::Label* label_;
};

// A tile of the tool grids: the surface colour with a border in the divider
// colour at 60 % (radius 18); centred, the icon square over the bold label.
// The square is either tinted with the colour at 12 % holding the icon in
// the colour, or a diagonal gradient from the colour to the colour mixed
// 15 % toward black holding the icon in white.
class DashToolTile : public ui::Tappable {
    Q_OBJECT
public:
    enum class Square { tinted, gradient };
    struct Fields {
        QString label;
        QString icon;
        QColor color;
        Square square = Square::tinted;
        double labelSize = 12;
        int labelLines = 2;  // 1: one line cut with an ellipsis
    };

    DashToolTile(Fields fields, Action onTap, QWidget* parent = nullptr);
    const Fields& fields() const { return f_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintContent(QPainter& p) override;

private:
    QRectF squareRect() const;

    Fields f_;
    ui::Label* label_;
};

// The frame of a tool dialog's content: a heading row (the given tile, the
// title in bold 17-point letters, a close button), then the body. Opened with
// open(): on the surface colour, radius 24, at most 480 wide, as tall as its
// content; a tap outside, Esc or the close button closes it.
class DashToolDialog : public QWidget {
    Q_OBJECT
public:
    DashToolDialog(QWidget* tile, const QString& title, QWidget* parent = nullptr);

    // Items of the body, top to bottom, 16 apart.
    QVBoxLayout* body() const { return body_; }
    QString title() const;

    static ui::Modal* open(QWidget* context, DashToolDialog* dialog);

private:
    ui::Label* title_;
    QVBoxLayout* body_;
};

// The busy area of the tool dialogs: `height` high, a progress ring in the
// primary blue centred above `text`.
QWidget* dashBusyArea(int height, const QString& text, QWidget* parent = nullptr);
