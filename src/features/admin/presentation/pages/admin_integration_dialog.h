#pragma once

#include "core/services/admin_api.h"
#include "features/admin/presentation/pages/admin_integrations_catalogue.h"
#include "features/admin/presentation/widgets/admin_controls.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>

class AdminButton;
class AdminDropdown;
class AdminTextField;

namespace ui {
class Label;
}

// A dot and "Connected" in green, or "Not set" in the secondary text
// colour, on the colour at 13 %.
class IntegrationStatusPill : public QWidget {
    Q_OBJECT
public:
    explicit IntegrationStatusPill(bool connected, QWidget* parent = nullptr);
    void setConnected(bool connected);
    bool isConnected() const { return connected_; }
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor color() const;
    bool connected_;
    ui::Label* label_;
};

// The configuration dialog of one integration: an input per field (choices
// start at their first option, texts empty; the SMS provider's sender starts
// as the product name), the test panel of the SMS and e-mail providers, and
// "Save", which sends the non-blank values in one PUT and hands the status
// its reply reports to `onSaved`; a reply that cannot be read says the result
// is unknown, keeps the dialog and calls `onUnknown`. Nothing saved is ever
// read back: the server keeps the secrets.
class IntegrationDialog : public AdminDialogBody {
    Q_OBJECT
public:
    IntegrationDialog(const integrations::Integ& integration, bool connected,
                      std::function<void(const QString& status)> onSaved, std::function<void()> onUnknown,
                      QWidget* parent = nullptr);

    // Opens the dialog for `integration` over `context`'s window.
    static IntegrationDialog* open(QWidget* context, const integrations::Integ& integration, bool connected,
                                   std::function<void(const QString& status)> onSaved,
                                   std::function<void()> onUnknown);

    // The message of a test send's reply and its colour.
    struct Verdict {
        QString text;
        QColor colour;
    };
    static Verdict smsVerdict(const Json& reply);
    static Verdict emailVerdict(const Json& reply);
    static void showVerdict(QWidget* context, const Verdict& v);

    // What a save sends for the inputs as they are.
    IntegrationSettings settings() const;

private:
    QWidget* fieldWidget(int index, const integrations::Field& field);
    QWidget* testPanel(bool sms);
    void toggleReveal(int index);
    void save();
    // The SMS or the e-mail test to the recipient typed in its panel.
    void sendTest(bool sms);
    void apply();

    integrations::Integ integ_;
    bool connected_;
    std::function<void(const QString&)> onSaved_;
    std::function<void()> onUnknown_;

    QSet<int> revealed_;
    QHash<int, AdminTextField*> texts_;
    QHash<int, QString> choices_;
    QHash<int, AdminDropdown*> dropdowns_;
    QHash<int, ui::Tappable*> eyes_;
    bool saving_ = false;
    AdminTextField* smsTo_ = nullptr;
    bool smsSending_ = false;
    AdminTextField* emailTo_ = nullptr;
    bool emailSending_ = false;

    AdminButton* save_;
    AdminButton* smsSend_ = nullptr;
    AdminButton* emailSend_ = nullptr;
};
