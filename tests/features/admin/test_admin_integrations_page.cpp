/*
 * Drives the admin integrations page in a window as a user would, finding controls by accessible
 * role and label, while a test backend supplies the replies and records the requests. Each test
 * builds its own Screen, which loads the page with a chosen status reply, then clicks or types and
 * compares cards, counters, dialog, message bar and recorded requests. Replies have to be set
 * before the action that triggers the request. Where a state exists only while a request runs, the
 * reply is held, the state is checked, and the reply is then released.
 */
#include "core/network/api_client.h"
#include "core/ui/label.h"
#include "core/ui/overlay_host.h"
#include "core/ui/progress_ring.h"
#include "features/admin/presentation/pages/admin_integration_dialog.h"
#include "features/admin/presentation/pages/admin_integrations_page.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/admin/presentation/widgets/admin_kit.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "support/backend_client.h"
#include "support/page_window.h"
#include "support/recording_url_launcher.h"
#include "support/screen_driver.h"
#include "support/snack_reader.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QLineEdit>
#include <QtTest>

using namespace quorvin::test;

// Lets the QTest data tables carry these types as column values. The macro has to stand at global
// scope, outside any namespace.
Q_DECLARE_METATYPE(quorvin::test::Reply)
Q_DECLARE_METATYPE(quorvin::test::BackendJson)

namespace {

// What the window says after a Twilio save whose reply could not be read.
QString unknownTwilio() {
    return QStringLiteral(
        "The server's reply could not be read, so it is not known whether Twilio was saved. Its status is loaded again.");
}

// Builds the body of a status load: statuses({{"gemini", "not_set"}}) gives {"integrations":
// [{"key": "gemini", "status": "not_set"}]}. Starting from array() makes an empty list come out as
// [] and not as null.
BackendJson statuses(std::initializer_list<std::pair<const char*, const char*>> items) {
    BackendJson list = BackendJson::array();
    for (const auto& [key, status] : items) list.push_back({{"key", key}, {"status", status}});
    return {{"integrations", list}};
}

// The integrations screen against the test backend.
struct Screen {
    // The order of the members matters, since they are destroyed from last to first: the driver
    // goes before the window and backend it points to, and the scope goes last. The page is a bare
    // pointer that this struct does not delete.
    TestScope scope;
    TestBackend backend;
    std::unique_ptr<PageWindow> window;
    AdminIntegrationsPage* page = nullptr;
    std::unique_ptr<ScreenDriver> driver;

    // Without a reply the status load is answered with a 500 and the message "Down". The
    // constructor returns once the first load is over, so tests can look at the cards straight
    // away.
    explicit Screen(std::optional<Reply> statusReply, int width = 1440) {
        // The backend and its reply have to be in place before the page exists, because the page
        // asks for the statuses without any click.
        useBackend(scope, backend);
        if (statusReply) backend.reply("GET", "/admin/integrations", *statusReply);
        else backend.reply("GET", "/admin/integrations", Reply::message(500, QStringLiteral("Down")));
        page = new AdminIntegrationsPage;
        window = std::make_unique<PageWindow>(page, width);
        driver = std::make_unique<ScreenDriver>(&window->window(), &backend);
        // Both waits are needed. Before the request has gone out the pending count may already be
        // 0, so waiting for the count alone could end too early.
        backend.waitForRequest("GET", "/admin/integrations");
        // The answer is applied once its call is done.
        (void)QTest::qWaitFor([] { return ApiClient::instance().pendingCount() == 0; }, 5000);
    }
    ScreenDriver& screen() { return *driver; }
    ui::OverlayHost* host() { return ui::OverlayHost::of(&window->window()); }

    // Skips cards that are hidden within the page, so null means that the user sees no such
    // counter. Visibility is judged relative to the page and does not depend on the window itself.
    AdminStatCard* tile(const QString& label) const {
        for (auto* c : page->findChildren<AdminStatCard*>())
            if (c->fields().label == label && c->isVisibleTo(page)) return c;
        return nullptr;
    }
    // A missing counter reads as an empty string, which lets waitFor poll this while the page is
    // still changing.
    QString tileValue(const QString& label) const { return tile(label) ? tile(label)->fields().value : QString(); }
    // Reads the status pill inside the row's card, looked up afresh on each call. The key must
    // belong to a card, and the result says nothing about whether that card is visible.
    bool shownConnected(const QString& key) const {
        return page->card(key)->findChild<IntegrationStatusPill*>()->isConnected();
    }
    // Null when no modal is open and also when the top one holds something other than an
    // integration dialog.
    IntegrationDialog* dialog() {
        ui::Modal* m = host()->topModal();
        return m ? qobject_cast<IntegrationDialog*>(m->content()) : nullptr;
    }
    // The wait is skipped when the click fails, so a wrong name returns false at once.
    bool openDialog(const QString& name) {
        return screen().click(QAccessible::Button, QStringLiteral("Configure ") + name) &&
               screen().waitFor([this] { return dialog() != nullptr; });
    }
    // The section titles shown, in order (the chips name the categories too).
    QStringList shownSections() {
        const QStringList categories = integrations::categories();
        QStringList out;
        walkAccessible(QAccessible::queryAccessibleInterface(screen().window()), [&](QAccessibleInterface* a) {
            // Chips are radio buttons; turning them away before the name is compared keeps their
            // labels out of the list of section titles.
            if (a->role() == QAccessible::RadioButton) return false;
            const QString name = a->text(QAccessible::Name);
            if (a->role() == QAccessible::StaticText && categories.contains(name)) out << name;
            return true;
        });
        return out;
    }
    // A field of the open dialog, by its label.
    AuthLineEdit* field(const QString& label) {
        // The cast gives null both for a label that is not found and for a widget of another type.
        return qobject_cast<AuthLineEdit*>(screen().find(QAccessible::EditableText, label));
    }
    // A missing field reads as not masked. A test that relies on !masked() therefore has to make
    // sure first that the field exists.
    bool masked(const QString& label) {
        QLineEdit* f = field(label);
        return f && f->echoMode() != QLineEdit::Normal;
    }
    // The label of the button is the sign of a running save, the same one the user sees.
    bool saving() { return screen().has(QAccessible::Button, QStringLiteral("Saving\u2026")); }
    QString snack() { return shownSnackText(&window->window()); }
    // Empty in two cases: no message is shown, or the message has no colour of its own and takes
    // the theme's. Tests compare the text first to tell these apart.
    std::optional<QColor> snackColour() {
        ui::SnackBar* s = shownSnack(&window->window());
        return s ? s->options().background : std::nullopt;
    }
    int snackMs() {
        ui::SnackBar* s = shownSnack(&window->window());
        return s ? s->options().durationMs : 0;
    }
};

}  // namespace

class TestAdminIntegrationsPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The server's statuses override the defaults both ways; the counters
    // cover all 47 rows.
    void countersFollowTheStatuses_data() {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<BackendJson>("reply");
        QTest::addColumn<QString>("connected");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("badge");
        // A reply without an "integrations" list leaves the defaults standing: 24 rows connected,
        // 47 - 24 = 23 not.
        QTest::newRow("nothing listed") << true << BackendJson::object() << "24" << "23" << "ACTION";
        // gemini is connected by default and drops out, anthropic is not and comes in, and mapbox
        // was off and stays off with "error". The total is 24 - 1 + 1 = 24, the same as with no
        // statuses, which is why this row gets extra checks on single cards in the test.
        QTest::newRow("both ways") << true
                                   << statuses({{"gemini", "not_set"}, {"anthropic", "connected"}, {"mapbox", "error"}})
                                   << "24" << "23" << "ACTION";
        BackendJson all = BackendJson::array();
        // One entry for each catalogue row, so the expected 47 and 0 cover rows that are off by
        // default too.
        for (const auto& row : integrations::catalogue()) all.push_back({{"key", row.key().toStdString()}, {"status", "connected"}});
        QTest::newRow("all connected") << true << BackendJson{{"integrations", all}} << "47" << "0" << "OK";
    }
    void countersFollowTheStatuses() {
        QFETCH(bool, answered);
        QFETCH(BackendJson, reply);
        QFETCH(QString, connected);
        QFETCH(QString, missing);
        QFETCH(QString, badge);
        Screen s(answered ? std::optional<Reply>(Reply::json(reply)) : std::nullopt);
        QVERIFY(s.screen().waitFor([&] { return s.tileValue("Connected") == connected; }));
        QCOMPARE(s.tileValue("Integrations"), QStringLiteral("47"));
        QCOMPARE(s.tileValue("Categories"), QStringLiteral("14"));
        QCOMPARE(s.tileValue("Not configured"), missing);
        AdminStatCard* notConfigured = s.tile("Not configured");
        QCOMPARE(*notConfigured->fields().badge, badge);
        // The badge goes from amber to green only when no row is left unconfigured; its text and
        // colour have to change together.
        QCOMPARE(notConfigured->badgeColor(), badge == "OK" ? QColor(0xFF00C853) : QColor(0xFFFFB300));
        QCOMPARE(*s.tile("Connected")->fields().badge, QStringLiteral("OK"));
        // The tag is a plain C string. Comparing it with a QByteArray compares the text, where ==
        // on two char pointers would compare addresses.
        if (QTest::currentDataTag() == QByteArray("both ways")) {
            QVERIFY(s.screen().waitFor([&] { return !s.shownConnected("gemini"); }));
            QVERIFY(s.shownConnected("anthropic"));
            QVERIFY(!s.shownConnected("mapbox"));
            QVERIFY(s.screen().has(QAccessible::StaticText, QStringLiteral("Not set")));
        }
        // No message about a failed load.
        QCOMPARE(s.snack(), QString());
    }

    // A chip shows one category; "All" shows the fourteen in order. The
    // counters stay; "Test All" does nothing.
    void categoryChips() {
        Screen s(Reply::json(statuses({})));
        QCOMPARE(s.shownSections(), integrations::categories());
        QVERIFY2(s.screen().click(QAccessible::RadioButton, QStringLiteral("Maps")), s.screen().why());
        QCOMPARE(s.page->filter(), QStringLiteral("Maps"));
        // The chips are one choice of several, as screen readers hear them.
        QVERIFY(QAccessible::queryAccessibleInterface(s.screen().find(QAccessible::RadioButton, QStringLiteral("Maps")))
                    ->state()
                    .checked);
        // The other titles are gone from the accessible tree as well, not just moved out of sight.
        QCOMPARE(s.shownSections(), QStringList{QStringLiteral("Maps")});
        QVERIFY(s.page->card("mapbox")->isVisibleTo(s.page) && s.page->card("google_maps")->isVisibleTo(s.page));
        // The card can still be fetched under another filter: rows are hidden, not removed.
        QVERIFY(!s.page->card("gemini")->isVisibleTo(s.page));
        // Neither Maps row is connected by default, so a count taken from the visible rows alone
        // would read 0 here.
        QCOMPARE(s.tileValue("Connected"), QStringLiteral("24"));
        QVERIFY(s.screen().click(QAccessible::RadioButton, QStringLiteral("All")));
        QCOMPARE(s.shownSections().size(), 14);

        // Taken after the first load has finished, so any request counted later comes from the
        // click.
        const int before = int(s.backend.requests().size());
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Test All")));
        QTest::qWait(20);  // checks that nothing is sent
        QCOMPARE(int(s.backend.requests().size()), before);
        QVERIFY(!s.host()->topModal());
    }

    // The name opens the provider's console in the browser.
    void nameOpensTheConsole() {
        Screen s(Reply::json(statuses({})));
        QVERIFY2(s.screen().click(QAccessible::Link, QStringLiteral("Stripe")), s.screen().why());
        // Exactly one recorded URL also rules out a click that opens the page twice.
        QCOMPARE(openedUrls().size(), 1);
        QCOMPARE(openedUrls().first(), QUrl(*integrations::consoleUrl(QStringLiteral("Stripe"))));
    }

    // What a save sends: trimmed non-blank texts, secrets apart, every choice.
    void saveBody_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("typed");  // field label, text, ...
        QTest::addColumn<BackendJson>("body");
        // With nothing to send, "secrets" and "config" are left out altogether; empty objects
        // would make the comparison fail.
        QTest::newRow("blank connected row: the name only")
            << "Sentry" << QStringList{}
            << BackendJson{{"name", "Sentry"}, {"category", "Monitoring"}, {"provider", "sentry"}};
        // The padding around the secret is trimmed and the blank Publishable Key is dropped. The
        // environment goes out as "Live" although nobody touched it, since a choice always has a
        // value.
        QTest::newRow("a padded secret and the first choice")
            << "Stripe" << QStringList{"Secret Key", "  sk_live_1  ", "Publishable Key", "   "}
            << BackendJson{{"name", "Stripe"}, {"category", "Payments"}, {"provider", "stripe"},
                           {"secrets", {{"secret_key", "sk_live_1"}}}, {"config", {{"environment", "Live"}}}};
        // Nothing is typed, yet sender_id is sent: the field starts with real text, not with a
        // hint, and that text counts as input.
        QTest::newRow("the sender starts as the product")
            << "Arkesel" << QStringList{}
            << BackendJson{{"name", "Arkesel"}, {"category", "Messaging"}, {"provider", "arkesel"},
                           {"config", {{"sender_id", "Quorvin"}}}};
        // The provider is the row's explicit key; the slug of the name would be
        // google_cloud_vision. Project ID is not secret and so lands in "config", trimmed from "
        // p-1 " to "p-1".
        QTest::newRow("named key, plain texts in config")
            << "Google Cloud Vision" << QStringList{"Project ID", " p-1 ", "API Key", "AIzaX"}
            << BackendJson{{"name", "Google Cloud Vision"}, {"category", "OCR & Documents"}, {"provider", "google_vision"},
                           {"secrets", {{"api_key", "AIzaX"}}}, {"config", {{"project_id", "p-1"}}}};
    }
    void saveBody() {
        QFETCH(QString, name);
        QFETCH(QStringList, typed);
        QFETCH(BackendJson, body);
        Screen s(Reply::json(statuses({{"twilio", "not_set"}})));
        // The {key} in the path lets one handler answer for whichever row the data names.
        s.backend.on("PUT", "/admin/integrations/{key}", [](const RecordedRequest&, const PathArgs&) {
            return Reply::json({{"integration", {{"status", "connected"}}}});
        });
        QVERIFY(s.openDialog(name));
        // Takes label and text in pairs. The bound i + 1 keeps the second index inside the list,
        // and an empty list types nothing.
        for (int i = 0; i + 1 < typed.size(); i += 2)
            QVERIFY2(s.screen().type(QAccessible::EditableText, typed.at(i), typed.at(i + 1)), s.screen().why());
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Save")));
        // The key in the path has to be the same as the "provider" in the body.
        auto req = s.screen().waitForRequest("PUT", QByteArray("/admin/integrations/") + body["provider"].get<std::string>().c_str());
        QVERIFY(req);
        // Comparing the whole serialised body catches members that should not be there as well as
        // missing ones.
        QCOMPARE(req->json()->dump(), body.dump());
        QVERIFY(s.screen().waitFor([&] { return !s.dialog(); }));
        QCOMPARE(s.snack(), name + QStringLiteral(" saved"));
        // Success uses the theme's colour. The text was compared just before, so an empty result
        // here cannot mean that no message is shown.
        QVERIFY(!s.snackColour());
    }

    // A saved row shows the status the server reports for it; a reply
    // without one counts as connected.
    void saveShowsTheReportedStatus_data() {
        QTest::addColumn<BackendJson>("reply");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("count");
        // Twilio is off by default, so a connected save lifts the counter from 24 to 25.
        QTest::newRow("connected") << BackendJson{{"integration", {{"status", "connected"}}}} << true << "25";
        // The save itself succeeds and is announced as saved, but the row follows the reported
        // status and the counter stays at 24.
        QTest::newRow("not set") << BackendJson{{"integration", {{"status", "not_set"}}}} << false << "24";
        QTest::newRow("error") << BackendJson{{"integration", {{"status", "error"}}}} << false << "24";
        QTest::newRow("no integration") << BackendJson{{"ok", true}} << true << "25";
    }
    void saveShowsTheReportedStatus() {
        QFETCH(BackendJson, reply);
        QFETCH(bool, connected);
        QFETCH(QString, count);
        Screen s(Reply::json(statuses({})));
        s.backend.reply("PUT", "/admin/integrations/twilio", Reply::json(reply));
        // Makes sure the row starts as not connected, so that a connected pill afterwards is the
        // work of the save.
        QVERIFY(!s.shownConnected("twilio"));
        QVERIFY(s.openDialog("Twilio"));
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Save")));
        QVERIFY(s.screen().waitFor([&] { return !s.dialog(); }));
        QCOMPARE(s.snack(), QStringLiteral("Twilio saved"));
        QCOMPARE(s.shownConnected("twilio"), connected);
        QCOMPARE(s.tileValue("Connected"), count);
        // The one request is the first load: with the dialog still open, the status is taken from
        // the save's reply and the list is not read again.
        QCOMPARE(s.backend.requestsTo("GET", "/admin/integrations").size(), 1);
    }

    // A save whose reply cannot be read: the result is unknown, the dialog
    // keeps what was typed, and the statuses are read again and shown.
    void saveWithAnUnreadableReply() {
        Screen s(Reply::json(statuses({})));
        // A successful reply in valid JSON, but "integration" is a string where an object with a
        // status is expected. That is different from leaving "integration" out, which counts as
        // connected.
        s.backend.reply("PUT", "/admin/integrations/twilio", Reply::json({{"integration", "done"}}));
        QVERIFY(s.openDialog("Twilio"));
        QVERIFY(s.screen().type(QAccessible::EditableText, QStringLiteral("Account SID"), QStringLiteral("AC1")));
        // Replaced after the first load and before the save, so only the second load can report
        // Twilio as connected.
        s.backend.reply("GET", "/admin/integrations", Reply::json(statuses({{"twilio", "connected"}})));
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Save")));
        QVERIFY(s.screen().waitFor([&] { return s.snack() == unknownTwilio(); }));
        QVERIFY(s.screen().waitFor([&] { return s.backend.requestsTo("GET", "/admin/integrations").size() == 2; }));
        // The request being recorded does not mean its answer has been applied, so the card gets a
        // wait of its own.
        QVERIFY(s.screen().waitFor([&] { return s.shownConnected("twilio"); }));
        QVERIFY(s.dialog());
        QVERIFY(!s.saving());
        QVERIFY(s.screen().has(QAccessible::Button, QStringLiteral("Save")));
        QCOMPARE(s.field(QStringLiteral("Account SID"))->text(), QStringLiteral("AC1"));
        // 24 defaults plus Twilio, which only the second load reported.
        QCOMPARE(s.tileValue("Connected"), QStringLiteral("25"));
    }

    // A failed status load shows its message with "Retry" instead of the
    // counters, and no row as connected or not; "Retry" loads again.
    void failedLoadAndRetry() {
        Screen s(std::nullopt);
        QVERIFY2(s.screen().waitFor(QAccessible::StaticText, QStringLiteral("Down")), s.screen().why());
        QVERIFY(!s.tile("Connected"));
        // The two texts a status pill can show are both absent, so the page claims nothing about
        // rows whose status it does not know.
        QVERIFY(!s.screen().has(QAccessible::StaticText, QStringLiteral("Connected")));
        QVERIFY(!s.screen().has(QAccessible::StaticText, QStringLiteral("Not set")));
        QCOMPARE(s.snack(), QString());

        s.backend.reply("GET", "/admin/integrations", Reply::json(statuses({{"gemini", "not_set"}})));
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Retry")));
        // Only gemini changes, from connected by default to not set: 24 - 1 = 23.
        QVERIFY(s.screen().waitFor([&] { return s.tileValue("Connected") == QLatin1String("23"); }));
        QVERIFY(!s.screen().has(QAccessible::StaticText, QStringLiteral("Down")));
        QVERIFY(!s.screen().has(QAccessible::Button, QStringLiteral("Retry")));
        QVERIFY(!s.shownConnected("gemini"));
        QVERIFY(!s.shownConnected("anthropic"));
        QCOMPARE(s.backend.requestsTo("GET", "/admin/integrations").size(), 2);
    }

    // Secret fields of a connected row say to leave them blank; the eye of
    // one field shows that field alone.
    void hintsAndReveal() {
        Screen s(Reply::json(statuses({})));
        QVERIFY(s.openDialog("Stripe"));
        // Kept across the rebuild further down and used again there: the dialog object stays the
        // same while its fields are replaced. The fields are therefore looked up by label each
        // time and not stored.
        IntegrationDialog* d = s.dialog();
        const QString publishable = QStringLiteral("Publishable Key"), secret = QStringLiteral("Secret Key"),
                      webhook = QStringLiteral("Webhook Secret");
        // Has to come before the checks with !masked(), which would also pass for a field that is
        // not there.
        QVERIFY2(s.field(publishable) && s.field(secret) && s.field(webhook), s.screen().why());
        // A field that is not secret keeps its own hint even though the row is connected.
        QCOMPARE(s.field(publishable)->hint(), QStringLiteral("pk_live_\u2026"));
        const QString saved = QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022 (saved \u2014 leave blank to keep)");
        QCOMPARE(s.field(secret)->hint(), saved);
        QCOMPARE(s.field(webhook)->hint(), saved);
        QVERIFY(s.masked(secret) && s.masked(webhook) && !s.masked(publishable));
        QVERIFY2(s.screen().click(QAccessible::Button, QStringLiteral("Show Webhook Secret")), s.screen().why());
        QVERIFY(!s.masked(webhook));
        QVERIFY(s.masked(secret));
        QVERIFY(s.screen().has(QAccessible::Button, QStringLiteral("Hide Webhook Secret")));
        // A choice rebuilds the dialog; the eye stays open.
        QWidget* env = s.screen().find(QAccessible::ComboBox, QStringLiteral("Environment"));
        QVERIFY2(env, s.screen().why());
        env->setFocus();
        // Down moves the choice from "Live", the first entry, to "Test".
        QTest::keyClick(env, Qt::Key_Down);
        QCOMPARE(d->settings().config["environment"].get<std::string>(), "Test");
        // The lookup finds the rebuilt field, so this shows that the open eye was carried over to
        // it.
        QVERIFY(!s.masked(webhook));
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Cancel")));
        QVERIFY(s.screen().waitFor([&] { return !s.dialog(); }));
        QCOMPARE(s.backend.requestsTo("PUT", "/admin/integrations/stripe").size(), 0);

        // A row that is not connected shows each field's own hint.
        QVERIFY(s.openDialog("Mapbox"));
        // Mapbox is off by default, so its token field must not claim that something is saved.
        QCOMPARE(s.field(QStringLiteral("Access Token"))->hint(), QString());
        QVERIFY(s.screen().has(QAccessible::StaticText, QStringLiteral("Not set")));
    }

    // Refused: red message, the dialog stays with what was typed, and Save
    // sends again. While it runs Save reads "Saving…" and takes no tap.
    void saveRefusedThenRetried() {
        Screen s(Reply::json(statuses({})));
        // Holding the reply keeps the save running until release(), which gives the test time to
        // look at the busy button and click it.
        s.backend.reply("PUT", "/admin/integrations/deepl",
                        Reply::message(422, QStringLiteral("The auth key looks wrong.")).hold());
        QVERIFY(s.openDialog("DeepL"));
        QVERIFY(s.screen().type(QAccessible::EditableText, QStringLiteral("Auth Key"), QStringLiteral("abc")));
        // Return in the field starts the save just as the button does; the retry below uses the
        // button.
        QVERIFY(s.screen().press(Qt::Key_Return));
        QVERIFY(s.screen().waitFor([&] { return s.saving(); }));
        // This click has to be ignored. The proof comes after the release, where only one PUT has
        // been recorded.
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Saving\u2026")));
        // Waits until the server has the request and is sitting on its reply, so that release()
        // has something to let go.
        QVERIFY(s.backend.waitForHeld(1));
        QVERIFY(s.saving());
        QVERIFY(s.backend.release());
        QVERIFY(s.screen().waitFor([&] { return !s.saving(); }));
        QCOMPARE(s.backend.requestsTo("PUT", "/admin/integrations/deepl").size(), 1);
        QCOMPARE(s.snack(), QStringLiteral("The auth key looks wrong."));
        QCOMPARE(*s.snackColour(), QColor(0xFFF44336));
        QCOMPARE(s.field(QStringLiteral("Auth Key"))->text(), QStringLiteral("abc"));
        QVERIFY(s.screen().has(QAccessible::Button, QStringLiteral("Save")));

        // Takes the place of the refusal and is not held, so the second attempt runs straight
        // through.
        s.backend.reply("PUT", "/admin/integrations/deepl", Reply::json({{"integration", {{"status", "connected"}}}}));
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Save")));
        QVERIFY(s.screen().waitFor([&] { return !s.dialog(); }));
        // One refused save and one accepted; the ignored click added none.
        QCOMPARE(s.backend.requestsTo("PUT", "/admin/integrations/deepl").size(), 2);
        QCOMPARE(s.snack(), QStringLiteral("DeepL saved"));
    }

    // Closed while the save runs: the answer still shows in the window, in
    // its colour, and the statuses are read again unless the server refused.
    void closedDuringSave_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QColor>("colour");  // invalid: the theme's
        QTest::addColumn<bool>("reloads");
        // Unlike a save with the dialog open, this one is followed by a second status load.
        QTest::newRow("saved") << Reply::json({{"integration", {{"status", "connected"}}}}).hold()
                               << "Twilio saved" << QColor() << true;
        // A refusal changes nothing on the server, so there is no reason to read the statuses
        // again.
        QTest::newRow("refused") << Reply::message(422, QStringLiteral("The auth key looks wrong.")).hold()
                                 << "The auth key looks wrong." << QColor(0xFFF44336) << false;
        QTest::newRow("unreadable") << Reply::json({{"integration", "done"}}).hold()
                                    << unknownTwilio()
                                    << QColor(0xFFFFB300) << true;
    }
    void closedDuringSave() {
        QFETCH(Reply, reply);
        QFETCH(QString, snack);
        QFETCH(QColor, colour);
        QFETCH(bool, reloads);
        Screen s(Reply::json(statuses({})));
        s.backend.reply("PUT", "/admin/integrations/twilio", reply);
        QVERIFY(s.openDialog("Twilio"));
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Save")));
        // Makes sure the save is under way before Cancel; otherwise the test could close a dialog
        // that had not sent anything yet.
        QVERIFY(s.backend.waitForHeld(1));
        // What the server holds once the save has gone through.
        s.backend.reply("GET", "/admin/integrations", Reply::json(statuses({{"twilio", "connected"}})));
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Cancel")));
        // Checked without waiting: Cancel closes the dialog at once, even with a save running.
        QVERIFY(!s.dialog());
        QVERIFY(s.backend.release());
        QVERIFY(s.screen().waitFor([&] { return s.snack() == snack; }));
        // Turns "no colour of its own" into an invalid QColor, which is how the data row for a
        // plain save writes it.
        QCOMPARE(s.snackColour().value_or(QColor()), colour);
        if (reloads) {
            QVERIFY(s.screen().waitFor([&] { return s.backend.requestsTo("GET", "/admin/integrations").size() == 2; }));
            QVERIFY(s.screen().waitFor([&] { return s.shownConnected("twilio"); }));
        } else {
            // Something that must not happen cannot be waited for, so a fixed pause gives a stray
            // request time to show up.
            QTest::qWait(200);  // checks that nothing is read again
            QCOMPARE(s.backend.requestsTo("GET", "/admin/integrations").size(), 1);
            // The backend would report Twilio as connected by now, so a stray reload would show up
            // here too.
            QVERIFY(!s.shownConnected("twilio"));
        }
        QCOMPARE(s.backend.requestsTo("PUT", "/admin/integrations/twilio").size(), 1);
    }

    // A test sent from a dialog closed meanwhile still reports its verdict.
    void testVerdictAfterTheDialogClosed() {
        Screen s(Reply::json(statuses({})));
        s.backend.reply("POST", "/admin/integrations/arkesel/test", Reply::json({{"ok", true}}).hold());
        QVERIFY(s.openDialog("Arkesel"));
        // The recipient field has no label of its own to search for; it is found by its hint.
        QVERIFY(s.screen().type(QAccessible::EditableText, QStringLiteral("+233 24 123 4567"),
                                QStringLiteral("+233201234567")));
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Send")));
        QVERIFY(s.backend.waitForHeld(1));
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Cancel")));
        QVERIFY(!s.dialog());
        QVERIFY(s.backend.release());
        QVERIFY(s.screen().waitFor([&] { return s.snack() == QLatin1String("Test SMS sent."); }));
        QCOMPARE(*s.snackColour(), QColor(0xFF00C853));
        QCOMPARE(s.snackMs(), 6000);
    }

    // Only the SMS and e-mail providers have a test panel.
    void testPanelsOnlyWhereTheyBelong() {
        Screen s(Reply::json(statuses({})));
        // Twilio is a messaging provider as well, so the category alone does not bring up a test
        // panel.
        QVERIFY(s.openDialog("Twilio"));
        QVERIFY(!s.screen().has(QAccessible::StaticText, QStringLiteral("Send test SMS")));
        QVERIFY(!s.screen().has(QAccessible::Button, QStringLiteral("Send")));
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Cancel")));
        QVERIFY(s.screen().waitFor([&] { return !s.dialog(); }));
        QVERIFY(s.openDialog("Brevo"));
        QVERIFY(s.screen().has(QAccessible::StaticText, QStringLiteral("Send test email")));
        QVERIFY(!s.screen().has(QAccessible::StaticText, QStringLiteral("Send test SMS")));
    }

    // The verdict of a test send: text, colour and six seconds on screen.
    void testSends_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("ms");
        const QColor green(0xFF00C853), amber(0xFFFFB300), red(0xFFF44336);
        // A pending approval turns a successful send amber. The delivery status follows the text
        // after two blanks, in brackets.
        QTest::newRow("sms pending with status")
            << "Arkesel" << Reply::json({{"ok", true}, {"pending_approval", true}, {"delivery_status", "PENDING APPROVAL"}})
            << "Test SMS sent.  (PENDING APPROVAL)" << amber << 6000;
        QTest::newRow("sms ok alone") << "Arkesel" << Reply::json({{"ok", true}}) << "Test SMS sent." << green << 6000;
        // The server's own message takes the place of the standard "Failed."
        QTest::newRow("sms refused with message")
            << "Arkesel" << Reply::json({{"ok", false}, {"message", "Insufficient balance"}}) << "Insufficient balance"
            << red << 6000;
        // Only a JSON true counts as success. The text "true" here and the number 1 in the next
        // row are both treated as a failure.
        QTest::newRow("sms ok as text") << "Arkesel" << Reply::json({{"ok", "true"}}) << "Failed." << red << 6000;
        QTest::newRow("sms ok as number") << "Arkesel" << Reply::json({{"ok", 1}}) << "Failed." << red << 6000;
        // An HTTP error takes another path than a verdict in a successful reply: its message stays
        // for 4 seconds, not 6.
        QTest::newRow("sms server error") << "Arkesel" << Reply::message(422, QStringLiteral("No key saved."))
                                          << "No key saved." << red << 4000;
        // A blocked address turns a failed send amber, while the text stays the standard one.
        QTest::newRow("email blocked") << "Brevo" << Reply::json({{"ok", false}, {"ip_blocked", true}}) << "Failed."
                                       << amber << 6000;
        // A successful send wins over the block flag, so the message is green.
        QTest::newRow("email ok though blocked")
            << "Brevo" << Reply::json({{"ok", true}, {"ip_blocked", true}}) << "Test email sent." << green << 6000;
        QTest::newRow("email refused") << "Brevo" << Reply::json({{"ok", false}}) << "Failed." << red << 6000;
        // The server's text replaces the standard one, and the delivery status is not appended for
        // e-mail: the result is "Queued", not "Queued  (x)".
        QTest::newRow("email ok, server text")
            << "Brevo" << Reply::json({{"ok", true}, {"message", "Queued"}, {"delivery_status", "x"}}) << "Queued" << green
            << 6000;
    }
    void testSends() {
        QFETCH(QString, provider);
        QFETCH(Reply, reply);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        QFETCH(int, ms);
        Screen s(Reply::json(statuses({})));
        const bool sms = provider == QLatin1String("Arkesel");
        const QByteArray path = sms ? "/admin/integrations/arkesel/test" : "/admin/integrations/brevo/test";
        // Every row is held so that the busy button can be inspected before the verdict arrives.
        reply.hold();
        s.backend.reply("POST", QString::fromLatin1(path), reply);
        QVERIFY(s.openDialog(provider));
        const QString hint = sms ? QStringLiteral("+233 24 123 4567") : QStringLiteral("you@example.com");
        const QString to = sms ? QStringLiteral("+233201234567") : QStringLiteral("admin@school.test");
        // The two leading blanks test the trimming: they must be missing from the request but
        // still be in the field at the end.
        QVERIFY2(s.screen().type(QAccessible::EditableText, hint, QStringLiteral("  ") + to), s.screen().why());
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Send")));
        // Busy: the button shows its ring and takes no tap (it keeps the focus).
        auto* send = qobject_cast<AdminButton*>(s.screen().find(QAccessible::Button, QStringLiteral("Send")));
        QVERIFY(send);
        QVERIFY(s.screen().waitFor([&] { return send->isBusy(); }));
        auto* ring = qobject_cast<ui::ProgressRing*>(s.screen().find(QAccessible::ProgressBar, QStringLiteral("Loading")));
        // The ring has to sit inside this button; a progress ring elsewhere on the page would not
        // do.
        QVERIFY2(ring && send->isAncestorOf(ring), s.screen().why());
        // A second click during the send; the request count at the end of the test shows that it
        // was ignored.
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Send")));
        auto req = s.screen().waitForRequest("POST", path);
        QVERIFY(req);
        QCOMPARE(req->json()->dump(), (BackendJson{{"to", to.toStdString()}}).dump());
        QVERIFY(s.backend.waitForHeld(1));
        QVERIFY(s.backend.release());
        // Waits for any message at all and compares afterwards, so a wrong text fails with both
        // values printed and not as a timeout.
        QVERIFY(s.screen().waitFor([&] { return !s.snack().isEmpty(); }));
        QCOMPARE(s.snack(), text);
        QCOMPARE(*s.snackColour(), colour);
        QCOMPARE(s.snackMs(), ms);
        // Ready again, the number still there.
        QVERIFY(!send->isBusy() && send->isReactive());
        // The recipient is the last line edit in the dialog, after the provider's own fields.
        QCOMPARE(s.dialog()->findChildren<QLineEdit*>().last()->text(), QStringLiteral("  ") + to);
        QCOMPARE(int(s.backend.requestsTo("POST", path).size()), 1);
    }

    // A blank recipient sends nothing and says nothing.
    void blankRecipient() {
        Screen s(Reply::json(statuses({})));
        QVERIFY(s.openDialog("Arkesel"));
        // Blanks alone count as empty once trimmed, so Send has nobody to send to.
        QVERIFY(s.screen().type(QAccessible::EditableText, QStringLiteral("+233 24 123 4567"), QStringLiteral("   ")));
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Send")));
        QTest::qWait(50);  // checks that nothing is sent
        // The button must not have gone busy either, since no answer would come to make it ready
        // again.
        QVERIFY(!qobject_cast<AdminButton*>(s.screen().find(QAccessible::Button, QStringLiteral("Send")))->isBusy());
        QCOMPARE(s.backend.requestsTo("POST", "/admin/integrations/arkesel/test").size(), 0);
        QCOMPARE(s.snack(), QString());
    }
};

// As a Q_OBJECT class in a .cpp file, the test needs its generated .moc included after the class.
QUORVIN_TEST(TestAdminIntegrationsPage)
#include "test_admin_integrations_page.moc"
