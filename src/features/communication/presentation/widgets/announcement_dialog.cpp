/*
 * Asks for the title and text of an announcement and hands them to the caller's callback. Both the
 * "Post" button and Enter in the title lead to post(), which closes the dialog with true only when
 * neither text is blank. The callback given to showDialog() then reads the fields, trims them and
 * calls onPost; an answer of false or none at all ends without a call.
 */
#include "features/communication/presentation/widgets/announcement_dialog.h"

#include "core/ui/label.h"
#include "core/ui/overlay_host.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// An outlined box around a frameless input: the outline colour, the primary
// colour while the input has focus.
class Outline final : public QWidget {
public:
    // Adding the input to the layout makes it a child of the outline, so input_ stays valid as
    // long as the outline does. The outline has to watch the input's events because focus changes
    // are sent to the input, not to its parent.
    explicit Outline(QWidget* input) : input_(input) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(14, 10, 14, 10);
        box->addWidget(input);
        input->installEventFilter(this);
        dash::followTheme(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // update() only schedules a repaint. The focus state is read later in paintEvent(), when
        // the change is complete.
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) update();
        // The event is only observed. Returning true would keep it from the input, which would
        // then miss its own focus change.
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focus = input_->hasFocus();
        const QColor line = focus ? dash::accent : currentTheme().colors.outline;
        const double w = focus ? 2 : 1;
        // A pen is centred on its path, so the box is moved in by half the line width: 1 pixel for
        // the focused line of 2, 0.5 for the normal line of 1. Otherwise the outer half would be
        // clipped at the widget's edge.
        ui::paintRoundedRect(p, QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), 12, Qt::NoBrush, line, w);
    }

private:
    QWidget* input_;
};

// The filled form paints the accent colour behind white text; the other paints no background and
// writes in the accent text colour.
class DialogButton final : public ui::Tappable {
public:
    DialogButton(const QString& text, bool filled, Action onTap) : filled_(filled) {
        setFixedHeight(42);
        setCornerRadius(12);
        setAccessibleName(text);
        if (filled) setFeedbackColor(Qt::white);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(18, 0, 18, 0);
        row->addWidget(dashLabel(text, dash::text(dash::type::label, 700, filled ? ui::ThemeColor(Qt::white) : dash::accentTextColor()),
                                 ui::Label::Overflow::Clip, this));
        setOnTap(std::move(onTap));
    }

protected:
    void paintContent(QPainter& p) override {
        if (filled_) ui::paintRoundedRect(p, QRectF(rect()), 12, dash::accent);
    }

private:
    bool filled_;
};

// Holds the two inputs and decides when they may be posted. It closes itself through ui::Modal
// with true for "Post" and false for "Cancel", and leaves reading the texts to whoever opened it.
class AnnouncementDialog final : public QWidget {
public:
    AnnouncementDialog() {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(24, 24, 24, 20);
        col->setSpacing(0);
        col->addWidget(dashLabel(QStringLiteral("New announcement"), dash::text(dash::type::dialogTitle, 800)));
        col->addSpacing(18);
        title_ = new QLineEdit;
        title_->setFrame(false);
        title_->setPlaceholderText(QStringLiteral("Title"));
        title_->setAccessibleName(QStringLiteral("Title"));
        col->addWidget(new Outline(title_));
        col->addSpacing(14);
        message_ = new QPlainTextEdit;
        message_->setFrameShape(QFrame::NoFrame);
        message_->setPlaceholderText(QStringLiteral("Message"));
        message_->setAccessibleName(QStringLiteral("Message"));
        // Tab would otherwise be typed into the message, and the keyboard could not move on from
        // it to the buttons.
        message_->setTabChangesFocus(true);
        // Room for three lines plus 12 pixels: with a line spacing of 17 that is 63. Longer
        // messages scroll inside the box.
        message_->setFixedHeight(QFontMetrics(message_->font()).lineSpacing() * 3 + 12);
        col->addWidget(new Outline(message_));
        col->addSpacing(20);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addStretch(1);
        row->addWidget(new DialogButton(QStringLiteral("Cancel"), false, [this] { ui::Modal::closeWith(this, false); }));
        row->addWidget(new DialogButton(QStringLiteral("Post"), true, [this] { post(); }));
        col->addLayout(row);
        // Enter in the one-line title posts, as the form's default action.
        connect(title_, &QLineEdit::returnPressed, this, [this] { post(); });
    }
    QString title() const { return title_->text(); }
    QString message() const { return message_->toPlainText(); }
    // Asks for a width of 440 whatever the content, and takes the height from the layout.
    QSize sizeHint() const override { return {440, QWidget::sizeHint().height()}; }

private:
    // Closes only with both texts given; otherwise the first blank one takes
    // the focus and what was typed stays.
    void post() {
        // Only spaces count as blank too. The title is tested first, so it gets the focus when
        // both are blank.
        if (title_->text().trimmed().isEmpty()) {
            title_->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (message_->toPlainText().trimmed().isEmpty()) {
            message_->setFocus(Qt::OtherFocusReason);
            return;
        }
        ui::Modal::closeWith(this, true);
    }

    QLineEdit* title_;
    QPlainTextEdit* message_;
};

}  // namespace

void showAnnouncementDialog(QWidget* context, std::function<void(const QString&, const QString&)> onPost) {
    auto* dialog = new AnnouncementDialog;
    ui::DialogOptions options;
    options.accessibleName = QStringLiteral("New announcement");
    // The answer is read while the dialog still exists.
    ui::OverlayHost::of(context)->showDialog(dialog, options, [dialog, onPost](const QVariant& answer) {
        // Cancel answers false, and a dialog closed without an answer gives an invalid value; both
        // discard the texts.
        if (!answer.isValid() || !answer.toBool()) return;
        const QString title = dialog->title().trimmed();
        const QString body = dialog->message().trimmed();
        if (title.isEmpty() || body.isEmpty()) return;
        onPost(title, body);
    });
    // Finds the title, the only QLineEdit in the dialog, so typing can start at once.
    dialog->findChild<QLineEdit*>()->setFocus();
}
