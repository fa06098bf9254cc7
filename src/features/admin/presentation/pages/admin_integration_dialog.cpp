/*
 * Shows a dialog in which an administrator fills in the settings of one integration, saves them
 * and, for SMS and e-mail, sends a test message. Each field is known by its index in
 * integ_.fields, and that index is the key of the maps holding inputs, choices and eye buttons.
 * Handlers change the members and then call apply(), which brings the widgets into line with them.
 * save() gathers the input through settings() and sends it, closing the dialog only on success.
 * Saves and tests go through runChange, so their outcome can still be reported after the dialog
 * has closed.
 */
#include "features/admin/presentation/pages/admin_integration_dialog.h"

#include "core/ui/changes.h"
#include "core/ui/fitting_scroll.h"
#include "core/ui/icons.h"
#include "features/admin/presentation/pages/admin_pages.h"
#include "core/ui/label.h"
#include "core/ui/overlay_host.h"
#include "core/ui/painters.h"
#include "core/ui/tappable.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using integrations::Field;
using integrations::Integ;
using ui::Label;
using ui::Tappable;

namespace {

// Milliseconds a test's verdict stays on screen.
constexpr int kSnackTestMs = 6000;
// Filled in beforehand as the SMS sender, see fieldWidget().
const QString kProductName = QStringLiteral("Quorvin");

// The masked/shown toggle at the end of a secret input.
class EyeButton : public Tappable {
public:
    EyeButton(const QString& field, Action onTap, QWidget* parent) : Tappable(parent), field_(field) {
        setFixedSize(30, 30);
        setCircular(true);
        setOnTap(std::move(onTap));
        // Called for its side effect: it sets the first accessible name, "Show " and the field's
        // label.
        setShown(false);
        dash::followTheme(this);
    }
    void setShown(bool shown) {
        shown_ = shown;
        // The spoken name tells what a tap will do, while the icon shows the present state: a
        // visible secret has the open eye and is announced as "Hide …".
        setAccessibleName((shown ? QStringLiteral("Hide ") : QStringLiteral("Show ")) + field_);
        update();
    }

protected:
    void paintContent(QPainter& p) override {
        ui::paintIcon(p, rect(), shown_ ? u"visibility_rounded" : u"visibility_off_rounded", 19,
                      dash::muted(currentTheme()));
    }

private:
    QString field_;
    bool shown_ = false;
};

// The green box of a test send.
class TestBox : public QWidget {
public:
    explicit TestBox(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The outline is one unit wide and centred on its path, so the path lies half a unit
        // inside the widget; otherwise the outer half of the line would be cut off.
        ui::paintRoundedRect(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, dash::withAlpha(dash::teal, 0.06),
                             dash::withAlpha(dash::teal, 0.25), 1);
    }
};

// Cancel and Save share the padding and both expand, so they differ only in the base look.
AdminButton::Look dialogButtonLook(bool primary) {
    AdminButton::Look look = primary ? AdminButton::gradient() : AdminButton::outlined();
    look.expand = true;
    look.padding = QMargins(16, 13, 16, 13);
    return look;
}

// The reply's member as the boolean true, and nothing else.
bool isTrue(const Json& reply, const char* key) {
    // A missing member, the text "true" and the number 1 all count as false. The type is tested
    // before get<bool>(), which throws on a value that is not a boolean.
    auto it = reply.find(key);
    return it != reply.end() && it->is_boolean() && it->get<bool>();
}

// The message of a save whose reply could not be read.
QString unknownResultText(const QString& name) {
    return QStringLiteral("The server's reply could not be read, so it is not known whether ") + name +
           QStringLiteral(" was saved. Its status is loaded again.");
}

// The hint of a secret field on a row that was connected when opened.
QString savedSecretHint() { return QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022 (saved \u2014 leave blank to keep)"); }

}  // namespace

// ---- status pill ----

IntegrationStatusPill::IntegrationStatusPill(bool connected, QWidget* parent) : QWidget(parent), connected_(connected) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    // The wide left margin leaves room for the dot that paintEvent() draws: centred at 13 with
    // radius 3.5 it spans 9.5 to 16.5, clear of the label at 22.
    row->setContentsMargins(22, 4, 10, 4);
    label_ = dashLabel(QString(), dash::text(dash::type::secondary, 700), Label::Overflow::Clip, this);
    row->addWidget(label_);
    // The label was made empty; this gives it its text, colour and accessible name.
    setConnected(connected);
    dash::followTheme(this);
}

QColor IntegrationStatusPill::color() const { return connected_ ? dash::green : dash::muted(currentTheme()); }

void IntegrationStatusPill::setConnected(bool connected) {
    // Must be set first, since text() and color() derive from it.
    connected_ = connected;
    label_->setText(text());
    // The label reads on the pill's tint; the dot keeps the status colour.
    label_->setStyle(dash::text(dash::type::secondary, 700, connected ? dash::readableColor(dash::green, 0.13) : dash::mutedColor()));
    setAccessibleName(text());
    update();
}

QString IntegrationStatusPill::text() const { return connected_ ? QStringLiteral("Connected") : QStringLiteral("Not set"); }

QSize IntegrationStatusPill::sizeHint() const { return layout()->sizeHint(); }

void IntegrationStatusPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = color();
    // A radius of half the height rounds the ends fully, whatever height the font leads to.
    ui::paintRoundedRect(p, rect(), height() / 2.0, dash::withAlpha(c, 0.13));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(13, height() / 2.0), 3.5, 3.5);
}

// ---- dialog ----


IntegrationDialog::IntegrationDialog(const Integ& integration, bool connected,
                                     std::function<void(const QString&)> onSaved, std::function<void()> onUnknown,
                                     QWidget* parent)
    : AdminDialogBody(460, parent), integ_(integration), connected_(connected), onSaved_(std::move(onSaved)),
      onUnknown_(std::move(onUnknown)) {
    // Builds head, fields, test panel and buttons in that order and calls apply() last, because
    // apply() uses save_ and the maps that fieldWidget() fills.
    QVBoxLayout* col = column();
    col->setContentsMargins(22, 22, 22, 20);

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new DashIconTile(integ_.icon, 44, 13, 22, integ_.color, 0.12, this), 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(dashLabel(integ_.name, dash::text(dash::type::sectionTitle, 800), Label::Overflow::Ellipsis, this));
    names->addWidget(dashLabel(integ_.category, dash::text(dash::type::secondary, 500, dash::mutedColor()), Label::Overflow::Ellipsis, this));
    head->addLayout(names, 1);
    // Shows the state at opening. The pill is not kept in a member, so a save does not change it
    // here.
    head->addWidget(new IntegrationStatusPill(connected_, this), 0, Qt::AlignVCenter);
    col->addLayout(head);
    col->addSpacing(18);

    auto* fields = new QWidget;
    auto* fieldCol = new QVBoxLayout(fields);
    fieldCol->setContentsMargins(0, 0, 0, 0);
    fieldCol->setSpacing(14);
    for (int i = 0; i < integ_.fields.size(); ++i) fieldCol->addWidget(fieldWidget(i, integ_.fields.at(i)));
    // Only these two integrations get a test panel. For the others the test inputs and buttons are
    // never set, which is why apply() tests the buttons for null.
    if (integ_.key() == integrations::smsKey) fieldCol->addWidget(testPanel(true));
    else if (integ_.key() == integrations::emailKey) fieldCol->addWidget(testPanel(false));
    col->addWidget(new ui::FittingScroll(fields, 60), 1);
    col->addSpacing(20);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* cancel = new AdminButton(QStringLiteral("Cancel"), QString(), dialogButtonLook(false), {}, this);
    // Closes without an answer. A save already running is not called off by this; its result is
    // reported through the window.
    cancel->setOnTap([cancel] { ui::Modal::closeWith(cancel); });
    save_ = new AdminButton(QStringLiteral("Save"), QString(), dialogButtonLook(true), {}, this);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(save_, 1);
    col->addLayout(buttons);
    // Gives Save its action. The button was made with an empty one, so without this call a tap
    // would do nothing.
    apply();
}

IntegrationDialog* IntegrationDialog::open(QWidget* context, const Integ& integration, bool connected,
                                           std::function<void(const QString&)> onSaved,
                                           std::function<void()> onUnknown) {
    auto* dialog = new IntegrationDialog(integration, connected, std::move(onSaved), std::move(onUnknown));
    AdminDialogOptions o;
    o.maxWidth = 460;
    o.radius = 24;
    o.accessibleName = integration.name;
    // A null result tells the caller that no dialog was shown, so it has to be tested before use.
    if (!showAdminDialog(context, dialog, o)) return nullptr;
    return dialog;
}

QWidget* IntegrationDialog::fieldWidget(int index, const Field& field) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(7);
    auto* caption = new QHBoxLayout;
    caption->setSpacing(5);
    caption->addWidget(dashLabel(field.label, dash::text(dash::type::note, 700), Label::Overflow::Ellipsis, box), 0, Qt::AlignVCenter);
    if (field.secret) caption->addWidget(new ui::Icon(QStringLiteral("lock_rounded"), 13, dash::mutedColor(), box), 0,
                                         Qt::AlignVCenter);
    caption->addStretch(1);
    col->addLayout(caption);

    if (field.isChoice()) {
        // The first option is chosen from the start, so a choice has a value even if the menu is
        // never touched. It needs a list with at least one option.
        choices_.insert(index, field.options.first());
        auto* menu = new AdminDropdown(field.options, field.label, box);
        // Qt sends textActivated only when the user picks an entry. The setOption() in apply()
        // therefore does not come back here, and the two cannot call each other in a loop.
        connect(menu, &QComboBox::textActivated, this, [this, index](const QString& option) {
            choices_.insert(index, option);
            apply();
        });
        dropdowns_.insert(index, menu);
        col->addWidget(menu);
        return box;
    }
    // A connected row shows that a secret is stored through the hint alone. The input stays empty,
    // and settings() leaves empty inputs out.
    const QString hint = field.secret && connected_ ? savedSecretHint() : field.hint;
    auto* input = new AdminTextField(hint, field.label, box);
    // This is real text and not a hint, so it is sent with the save unless the user changes or
    // clears it.
    if (integ_.key() == integrations::smsKey && field.key() == QLatin1String("sender_id")) input->setText(kProductName);
    // Enter reaches save() without passing the button, so the guard against a second save has to
    // be in save() itself.
    connect(input->input(), &QLineEdit::returnPressed, this, [this] { save(); });
    texts_.insert(index, input);
    if (field.secret) {
        input->setMasked(true);
        auto* eye = new EyeButton(field.label, [this, index] { toggleReveal(index); }, input);
        input->setTrailing(eye);
        // apply() looks up an eye for each secret field and casts it to EyeButton without
        // checking, so every secret input needs its entry here, of that very type.
        eyes_.insert(index, eye);
    }
    col->addWidget(input);
    return box;
}

// Builds the panel and stores its input and button in the members for the chosen channel. The test
// request carries only the recipient and none of the typed settings, which is why the text asks to
// save the key first.
QWidget* IntegrationDialog::testPanel(bool sms) {
    auto* box = new TestBox(nullptr);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(14, 12, 14, 14);
    col->setSpacing(6);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(new ui::Icon(sms ? QStringLiteral("sms_rounded") : QStringLiteral("mark_email_read_rounded"), 18,
                                  dash::teal, box),
                     0, Qt::AlignVCenter);
    title->addWidget(dashLabel(sms ? QStringLiteral("Send test SMS") : QStringLiteral("Send test email"),
                               dash::text(dash::type::body, 800), Label::Overflow::Ellipsis, box),
                     1, Qt::AlignVCenter);
    col->addLayout(title);
    col->addWidget(dashLabel(sms ? QStringLiteral("Save the key first. A new Sender ID may show \u201cPENDING APPROVAL\u201d "
                                                  "until Arkesel clears it.")
                                 : QStringLiteral("Save the key first. Brevo only delivers from authorised server IPs \u2014 "
                                                  "add this server\u2019s IP in Brevo \u2192 Authorized IPs."),
                               dash::text(dash::type::footnote, 500, dash::mutedColor()), Label::Overflow::Wrap, box));
    col->addSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    AdminTextField::Look dense;
    dense.height = 42;
    dense.fontSize = 13.5;
    auto* to = new AdminTextField(sms ? QStringLiteral("+233 24 123 4567") : QStringLiteral("you@example.com"), QString(),
                                  dense, box);
    to->input()->setInputMethodHints(sms ? Qt::ImhDialableCharactersOnly : Qt::ImhEmailCharactersOnly);
    row->addWidget(to, 1);
    AdminButton::Look sendLook = AdminButton::filled(dash::teal);
    sendLook.padding = QMargins(18, 11, 18, 11);
    auto* send = new AdminButton(QStringLiteral("Send"), QString(), sendLook, {}, box);
    row->addWidget(send, 0, Qt::AlignVCenter);
    col->addLayout(row);
    if (sms) {
        smsTo_ = to;
        smsSend_ = send;
        send->setOnTap([this] { sendTest(true); });
        // As with the fields, Enter goes past the button's busy state, so sendTest() makes its own
        // test.
        connect(to->input(), &QLineEdit::returnPressed, this, [this] { sendTest(true); });
    } else {
        emailTo_ = to;
        emailSend_ = send;
        send->setOnTap([this] { sendTest(false); });
        connect(to->input(), &QLineEdit::returnPressed, this, [this] { sendTest(false); });
    }
    return box;
}

void IntegrationDialog::toggleReveal(int index) {
    // Holds only the indexes of secrets now in plain view, so an index that is absent means
    // masked, the state at opening.
    if (revealed_.contains(index)) revealed_.remove(index);
    else revealed_.insert(index);
    apply();
}

// The one place that carries state over to the widgets. It may run any number of times, since it
// sets values and adds nothing.
void IntegrationDialog::apply() {
    for (auto it = texts_.cbegin(); it != texts_.cend(); ++it) {
        // Fields that are not secret have no entry in eyes_, so they must be skipped before the
        // lookup below.
        if (!integ_.fields.at(it.key()).secret) continue;
        const bool shown = revealed_.contains(it.key());
        it.value()->setMasked(!shown);
        static_cast<EyeButton*>(eyes_.value(it.key()))->setShown(shown);
    }
    for (auto it = dropdowns_.cbegin(); it != dropdowns_.cend(); ++it) it.value()->setOption(choices_.value(it.key()));
    save_->setLabel(saving_ ? QStringLiteral("Saving\u2026") : QStringLiteral("Save"));
    // While a save runs the button has an empty action and ignores taps; the action returns with
    // the first apply() after saving_ is cleared.
    save_->setOnTap(saving_ ? Tappable::Action() : Tappable::Action([this] { save(); }));
    if (smsSend_) smsSend_->setBusy(smsSending_);
    if (emailSend_) emailSend_->setBusy(emailSending_);
}

// Sorts the input into plain settings and secrets. A choice is sent each time, a text only when
// filled in: with a key left blank and a sender typed, the result holds the sender in config and
// no secret, so the request does not mention the stored key.
IntegrationSettings IntegrationDialog::settings() const {
    IntegrationSettings s;
    s.name = integ_.name;
    s.category = integ_.category;
    s.provider = integ_.key();
    for (int i = 0; i < integ_.fields.size(); ++i) {
        const Field& f = integ_.fields.at(i);
        if (f.isChoice()) {
            s.config[f.key().toStdString()] = choices_.value(i, f.options.first()).toStdString();
            continue;
        }
        // Trimming drops blanks picked up when pasting, and makes an input of nothing but spaces
        // count as empty.
        const QString value = texts_.value(i)->text().trimmed();
        if (value.isEmpty()) continue;
        // Secrets travel in their own container, apart from config, so a field's `secret` flag
        // decides where its value ends up.
        if (f.secret) s.secrets.set(f.key(), value);
        else s.config[f.key().toStdString()] = value.toStdString();
    }
    return s;
}

void IntegrationDialog::save() {
    if (saving_) return;
    // Read before the request starts, so what is typed while it runs is not part of this save.
    const IntegrationSettings s = settings();
    saving_ = true;
    apply();
    // The save belongs to the process: when the dialog has closed before its
    // answer, the answer still shows in the window and the statuses are read
    // again.
    ChangeNotice notice;
    notice.lists = {changes::adminIntegrations};
    // Used when the dialog is gone; the handler below makes the same sentence for a dialog still
    // open, so change both together.
    notice.doneText = integ_.name + QStringLiteral(" saved");
    // A reply that cannot be read does not count as saved here. It has a text and an amber colour
    // of its own, apart from the red of a failure.
    notice.unreadableIsDone = false;
    notice.unknownText = unknownResultText(integ_.name);
    notice.failureColor = dash::red;
    notice.unknownColor = dash::amber;
    runChange<QString>(
        this, notice,
        [&](Callback<QString> done) { AdminApi().saveIntegration(integ_.key(), s, nullptr, std::move(done)); },
        [this](Result<QString> r) {
            ui::OverlayHost* host = ui::OverlayHost::of(this);
            if (r.ok()) {
                const QString message = integ_.name + QStringLiteral(" saved");
                // The callback, the status and the message are copied out before closeWith(),
                // because closing may destroy the dialog. After that call only these locals and
                // the host are used, no members.
                std::function<void(const QString&)> saved = onSaved_;
                const QString status = r.value();
                ui::Modal::closeWith(this);
                if (saved) saved(status);
                if (host) host->showSnack(message);
                return;
            }
            // Cleared only when the save did not succeed, which brings the button back and leaves
            // the input as typed. After a success the dialog is already closing.
            saving_ = false;
            apply();
            if (r.apiError()) {
                if (host) host->showSnack(r.apiError()->message, {dash::red});
            } else if (r.readError()) {
                // Accepted, but the reply says nothing readable: the statuses are
                // read again, and what was typed stays for another try.
                if (host) host->showSnack(unknownResultText(integ_.name), {dash::amber});
                if (onUnknown_) onUnknown_();
            }
        });
}

void IntegrationDialog::sendTest(bool sms) {
    const QString to = (sms ? smsTo_ : emailTo_)->text().trimmed();
    // A reference, so setting it below changes the member. The answer's handler captures `sms` and
    // picks the member again, since this local name ends with the function.
    bool& busy = sms ? smsSending_ : emailSending_;
    // An empty recipient is ignored without a message. SMS and e-mail have separate flags, so a
    // test of one does not block the other.
    if (to.isEmpty() || busy) return;
    busy = true;
    apply();
    // A test sent from a dialog closed meanwhile still reports its verdict.
    ChangeNotice notice;
    // Names no lists, since a test alters no setting that would have to be read again.
    notice.failureColor = dash::red;
    runChange<Json>(
        this, notice,
        [&](Callback<Json> done) {
            if (sms) AdminApi().testSms(to, nullptr, std::move(done));
            else AdminApi().testEmail(to, nullptr, std::move(done));
        },
        [this, sms](Result<Json> r) {
            (sms ? smsSending_ : emailSending_) = false;
            apply();
            // ok() here means that the server answered. Whether the message went out is in the
            // reply, so an answered request can still give a red verdict.
            if (r.ok()) showVerdict(this, sms ? smsVerdict(r.value()) : emailVerdict(r.value()));
            else if (r.apiError()) ui::OverlayHost::of(this)->showSnack(r.apiError()->message, {dash::red});
        },
        [sms](const Result<Json>& r, QWidget* window) {
            // With the dialog gone the verdict is worked out in the same way and shown in the
            // window, if there still is one.
            if (r.ok() && window) showVerdict(window, sms ? smsVerdict(r.value()) : emailVerdict(r.value()));
        });
}

void IntegrationDialog::showVerdict(QWidget* context, const Verdict& v) {
    // Needs only some widget to find the host from, so it serves both the dialog and the bare
    // window. Without a host the verdict is dropped.
    if (ui::OverlayHost* host = ui::OverlayHost::of(context)) host->showSnack(v.text, {v.colour, kSnackTestMs});
}

// Failure comes before pending: the approval flag matters only when "ok" is true. A reply with ok
// and pending_approval true, delivery_status "QUEUED" and no message gives "Test SMS sent.
// (QUEUED)" in amber.
IntegrationDialog::Verdict IntegrationDialog::smsVerdict(const Json& reply) {
    const bool ok = isTrue(reply, "ok");
    const bool pending = isTrue(reply, "pending_approval");
    const QString status = admin::text(reply, "delivery_status").value_or(QString());
    // The server's own message wins; the built-in sentence stands in only when there is none.
    QString text = admin::text(reply, "message").value_or(ok ? QStringLiteral("Test SMS sent.") : QStringLiteral("Failed."));
    if (!status.isEmpty()) text += QStringLiteral("  (") + status + QLatin1Char(')');
    return {text, !ok ? dash::red : pending ? dash::amber : dash::green};
}

IntegrationDialog::Verdict IntegrationDialog::emailVerdict(const Json& reply) {
    const bool ok = isTrue(reply, "ok");
    const bool blocked = isTrue(reply, "ip_blocked");
    // Here the extra flag matters only when "ok" is not true: a blocked IP turns the red of a
    // failure into amber, while an accepted test stays green whatever ip_blocked says.
    return {admin::text(reply, "message").value_or(ok ? QStringLiteral("Test email sent.") : QStringLiteral("Failed.")),
            ok ? dash::green : blocked ? dash::amber : dash::red};
}
