/*
 * Makes a row of line edits act as one code field. Each edit by the user reaches onChanged, which
 * either spreads a longer text over the boxes or moves the focus by one box, and the joined texts
 * are reported once the row is full. The boxes hold the only copy of the code, so it is joined
 * afresh each time. Each box paints its background from its content and focus, then lets the line
 * edit draw the character.
 */
#include "features/auth/presentation/widgets/otp_input.h"

#include "core/theme/theme_controller.h"
#include "core/ui/painters.h"
#include "features/auth/presentation/widgets/auth_internal.h"
#include "features/auth/presentation/widgets/auth_style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

using namespace authkit;

OtpBox::OtpBox(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setTextMargins(0, 0, 0, 0);
    setAlignment(Qt::AlignCenter);
    // A hint to on-screen keyboards; nothing is filtered.
    setInputMethodHints(Qt::ImhPreferNumbers);
    setFixedHeight(58);
    // With the width hint ignored and equal stretch, the boxes split the row evenly; the minimum
    // width keeps them from shrinking below 16 pixels.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    setMinimumWidth(16);
    auto& theme = ThemeController::instance();
    connect(&theme, &ThemeController::changed, this, &OtpBox::applyStyle);
    connect(&theme, &ThemeController::metricsChanged, this, &OtpBox::applyStyle);
    applyStyle();
}

void OtpBox::applyStyle() {
    const TextStyle s = authkit::text(22, 800, {}).resolve();
    detail::styleTypedText(this, s);
    update();
}

void OtpBox::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // The border depends on the focus, so the whole box is repainted.
    update();
}

void OtpBox::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    update();
}

void OtpBox::paintEvent(QPaintEvent* e) {
    {
        // The inner block ends this painter before the line edit opens its own, since a widget
        // takes one active painter at a time. The background has to come first or it would cover
        // the character.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool filled = !text().isEmpty();
        const QColor fill = filled ? withOpacity(primary, 0.06) : palette::signin::lavender;
        QColor border = filled ? primary : line;
        double width = 1;
        // Focus overrides the border only; the fill still tells whether the box holds a character.
        if (hasFocus()) {
            border = focusViolet;
            width = 1.6;
        }
        ui::paintRoundedRect(p, rect(), 14, fill, border, width);
    }
    QLineEdit::paintEvent(e);
}

OtpInput::OtpInput(int length, CompletionHandler onCompleted, QWidget* parent)
    : QWidget(parent), onCompleted_(std::move(onCompleted)) {
    // At least one box is made, so first() and last() on the list have an element to return.
    length = std::max(1, length);
    setAccessibleName(QStringLiteral("One-time code"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(8);
    for (int i = 0; i < length; ++i) {
        auto* box = new OtpBox(this);
        // The first box takes a whole pasted code, to spread it.
        box->setMaxLength(i == 0 ? length : 1);
        box->setAccessibleName(QStringLiteral("Digit %1 of %2").arg(i + 1).arg(length));
        if (i == 0) box->setProperty("autofillHints", QStringList{QStringLiteral("oneTimeCode")});
        // Only the user's edits count; texts set by distribute() do not.
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString& t) { onChanged(i, t); });
        row->addWidget(box, 1);
        boxes_.push_back(box);
    }
    for (int i = 1; i < length; ++i) setTabOrder(boxes_[i - 1], boxes_[i]);
    // Focusing the input as a whole lands in the first box, the one that accepts a pasted code.
    setFocusProxy(boxes_.first());
}

OtpInput::~OtpInput() = default;

void OtpInput::setLabel(const QString& label) {
    setAccessibleName(label.isEmpty() ? QStringLiteral("One-time code") : label);
    for (int i = 0; i < boxes_.size(); ++i) {
        // Lacks its first letter, which is a capital when the name stands alone and small after a
        // label.
        const QString digit = QStringLiteral("igit %1 of %2").arg(i + 1).arg(boxes_.size());
        boxes_[i]->setAccessibleName(label.isEmpty() ? QStringLiteral("D") + digit : label + QStringLiteral(", d") + digit);
    }
}

QSize OtpInput::sizeHint() const { return {length() * 56, 58}; }

QString OtpInput::joined() const {
    QString code;
    for (const OtpBox* b : boxes_) code += b->text();
    return code;
}

void OtpInput::onChanged(int index, const QString& text) {
    for (OtpBox* b : boxes_) b->update();
    if (text.size() >= 2) {
        distribute(text);
        return;
    }
    const int last = length() - 1;
    // The last box keeps the focus after typing, and the first keeps it after deleting, as neither
    // has a neighbour on that side.
    if (text.size() == 1 && index < last) boxes_[index + 1]->setFocus(Qt::OtherFocusReason);
    if (text.isEmpty() && index > 0) boxes_[index - 1]->setFocus(Qt::OtherFocusReason);
    const QString code = joined();
    if (code.size() == length() && onCompleted_) onCompleted_(code);
}

void OtpInput::distribute(const QString& text) {
    QString digits;
    for (QChar c : text) {
        // The explicit range admits ASCII digits only; QChar::isDigit would also accept those of
        // other scripts.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    }
    // Boxes beyond the digits are emptied, so nothing of an earlier code remains: "12 34" pasted
    // into six boxes gives 1, 2, 3, 4 and two empty ones.
    for (int i = 0; i < length(); ++i) boxes_[i]->setText(i < digits.size() ? QString(digits[i]) : QString());
    for (OtpBox* b : boxes_) b->update();
    const QString code = joined();
    if (code.size() != length()) return;  // the focus stays in the first box
    OtpBox* last = boxes_.last();
    if (last->hasFocus()) last->clearFocus();
    if (onCompleted_) onCompleted_(code);
}
