#pragma once

#include <QLineEdit>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

// One box of the code input: one character (the first box takes a whole
// pasted code), painted by its content and focus.
class OtpBox : public QLineEdit {
    Q_OBJECT
public:
    explicit OtpBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void applyStyle();
};

// The row of single-character boxes for a one-time code. Typing moves the
// focus on, deleting moves it back, a code pasted into the first box is
// spread over the boxes (digits only), and each time all boxes hold a
// character onCompleted gets their texts joined (possibly several times for
// one code). It checks nothing and submits nothing; a new input starts empty.
//
// Boxes are named "Digit 1 of 6" ... for screen readers, or after the visible
// label when the screen shows one ("Verification code, digit 1 of 6"); the
// first carries the one-time-code autofill hint ("oneTimeCode").
class OtpInput : public QWidget {
    Q_OBJECT
public:
    using CompletionHandler = std::function<void(const QString& code)>;

    explicit OtpInput(int length, CompletionHandler onCompleted, QWidget* parent = nullptr);
    explicit OtpInput(CompletionHandler onCompleted, QWidget* parent = nullptr)
        : OtpInput(6, std::move(onCompleted), parent) {}
    ~OtpInput() override;

    int length() const { return int(boxes_.size()); }
    // The boxes, first to last (tests, focus order).
    const QList<OtpBox*>& boxes() const { return boxes_; }
    // The visible label above the boxes: the group and each box are named after it.
    void setLabel(const QString& label);

    QSize sizeHint() const override;

private:
    void onChanged(int index, const QString& text);
    void distribute(const QString& text);
    QString joined() const;

    QList<OtpBox*> boxes_;
    CompletionHandler onCompleted_;
};
