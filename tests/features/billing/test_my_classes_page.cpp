/*
 * Runs the My classes page against scripted replies and checks what a user would find through
 * accessible names: plan card, owned classes, add chips, snack messages and the upgrade sheet. A
 * test usually waits for the loaded page, scripts the next reply, clicks a chip, then checks both
 * the request sent and the screen after the answer. Replies marked hold() stay with the backend
 * until release(), which lets a test look at the page while a request is under way. Where nothing
 * should happen, the tests first wait for the backend and the client to be done, or for a short
 * time.
 */
#include "billing_fixture.h"

#include "core/network/api_client.h"
#include "core/ui/icons.h"
#include "core/ui/overlay_host.h"
#include "core/ui/tappable.h"
#include "support/snack_reader.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace quorvin::test;

namespace {

// The icons of the add chips, in the order shown.
QStringList addChipIcons(QWidget* page, const QStringList& codes) {
    // A missing chip or icon becomes "?", so the list keeps its length and a failed comparison
    // shows which class is at fault.
    QStringList icons;
    ScreenDriver d(page->window());
    for (const QString& code : codes) {
        QWidget* chip = d.find(QAccessible::Button, code);
        auto* icon = chip ? chip->findChild<ui::Icon*>() : nullptr;
        icons << (icon ? icon->icon() : QStringLiteral("?"));
    }
    return icons;
}

QString snackText(QWidget* w) { return shownSnackText(w); }

bool sheetOpen(QWidget* w) {
    // topModal() gives null when nothing is open, and the kind is checked so that another sort of
    // modal doesn't count as the sheet.
    const ui::Modal* m = ui::OverlayHost::of(w)->topModal();
    return m && m->kind() == ui::Modal::Kind::Sheet;
}

}  // namespace

class TestMyClassesPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The plan, the owned classes in the server's order (one outside the
    // catalogue) and the catalogue's other classes, locked.
    void showsThePlanTheClassesAndWhatCanBeAdded() {
        // Three classes on an allowance of one: the page shows "3 of 1" as the server sent it and
        // drops none. The name with "&" and "<b>" checks that it is shown as plain text and not
        // read as markup.
        MyClassesScreen s(entitlementsJson({"JHS 2", "Robotics & <b>", "B4"}, 1, false));
        ScreenDriver d = s.driver();
        QVERIFY2(d.waitFor(QAccessible::StaticText, QStringLiteral("Free plan")), d.why());
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Classes: 3 of 1")));
        QVERIFY(d.has(QAccessible::Button, QStringLiteral("Upgrade")));
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("UPGRADE TO ADD")));
        QVERIFY(!d.has(QAccessible::StaticText, QStringLiteral("No classes yet.")));
        QStringList removable;
        // "Remove " is seven characters, so mid(7) leaves the class name itself.
        for (const QString& n : d.names(QAccessible::Button))
            if (n.startsWith(QLatin1String("Remove "))) removable << n.mid(7);
        QCOMPARE(removable, (QStringList{"JHS 2", "Robotics & <b>", "B4"}));

        // "Robotics & <b>" isn't taken out here because the catalogue doesn't have it. Comparing
        // whole lists also checks that the chips keep the catalogue's order.
        QStringList addable = MyClassesPage::catalogue();
        addable.removeAll(QStringLiteral("JHS 2"));
        addable.removeAll(QStringLiteral("B4"));
        QStringList shown;
        for (const QString& n : d.names(QAccessible::Button))
            if (MyClassesPage::catalogue().contains(n)) shown << n;
        QCOMPARE(shown, addable);
        QCOMPARE(addChipIcons(s.page, addable), QStringList(addable.size(), QStringLiteral("lock_rounded")));
        // A locked chip is still a working button, so the keyboard has to reach it.
        QVERIFY(d.tabTo(QAccessible::Button, QStringLiteral("SHS 3")));
    }

    void planCardFollowsTheAllowance_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("upgrade");
        QTest::addColumn<bool>("badge");
        QTest::addColumn<QString>("icon");
        // An allowance of -1 means no limit, so the count has no "of" part.
        QTest::newRow("unlimited") << QByteArray(R"({"plan":{"slug":"pro","name":"Teacher Pro"},"grades":["B1","B2","B3"],
            "grades_used":3,"grades_allowed":-1,"can_add_grade":true})")
                                   << "Teacher Pro plan" << "Classes: 3 (unlimited)" << false << false << "add_rounded";
        // Upgrade and the badge are separate: a paid plan hides the Upgrade button, while
        // can_add_grade false brings the badge and the locks.
        QTest::newRow("paid, full") << QByteArray(R"({"plan":{"slug":"plus","name":"Plus"},"grades":["B1"],
            "grades_used":1,"grades_allowed":1,"can_add_grade":false})")
                                    << "Plus plan" << "Classes: 1 of 1" << false << true << "lock_rounded";
        QTest::newRow("no plan object") << QByteArray(R"({"grades":[],"grades_used":0,"grades_allowed":1,
            "can_add_grade":true})") << "Free plan" << "Classes: 0 of 1" << true << false << "add_rounded";
        // Missing fields fall back to the Free plan, 0 of 1 and no right to add, so an empty
        // object gives locked chips instead of a failed load.
        QTest::newRow("nothing at all") << QByteArray("{}") << "Free plan" << "Classes: 0 of 1" << true << true
                                        << "lock_rounded";
    }
    void planCardFollowsTheAllowance() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, plan);
        QFETCH(QString, count);
        QFETCH(bool, upgrade);
        QFETCH(bool, badge);
        QFETCH(QString, icon);
        MyClassesScreen s;
        // Sent as raw bytes so that a row can leave out fields which entitlementsJson() always
        // writes.
        s.backend.reply("GET", "/billing/me", Reply::raw(200, "application/json", reply));
        s.open();
        ScreenDriver d = s.driver();
        QVERIFY2(d.waitFor(QAccessible::StaticText, plan), d.why());
        QVERIFY(d.has(QAccessible::StaticText, count));
        QCOMPARE(d.has(QAccessible::Button, QStringLiteral("Upgrade")), upgrade);
        QCOMPARE(d.has(QAccessible::StaticText, QStringLiteral("UPGRADE TO ADD")), badge);
        // One chip from each end of the catalogue; both have to show the same icon, since the lock
        // depends on the allowance and not on the class.
        QCOMPARE(addChipIcons(s.page, {QStringLiteral("KG 1"), QStringLiteral("SHS 3")}), QStringList(2, icon));
    }

    // A locked chip still asks; the server's 402 opens the upgrade sheet and
    // the chips stay; a later yes adds the class.
    void addingAsksTheServerWhichDecides() {
        MyClassesScreen s(entitlementsJson({"B4"}, 1, false));
        ScreenDriver d = s.driver();
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("KG 1")), d.why());
        // Scripted only after the page has loaded, and before the click that needs it.
        s.backend.reply("POST", "/billing/grades", Reply::message(402, "Your Free plan allows 1 class."));
        QVERIFY2(d.click(QAccessible::Button, QStringLiteral("KG 1")), d.why());
        auto req = d.waitForRequest("POST", "/billing/grades");
        QVERIFY(req);
        QCOMPARE(req->json(), BackendJson({{"grade", "KG 1"}}));
        QVERIFY2(d.waitFor(QAccessible::StaticText, QStringLiteral("Upgrade to add more classes")), d.why());
        // The 402 text is not shown as a snack as well; the sheet takes its place.
        QVERIFY(snackText(s.window.get()).isEmpty());
        QVERIFY(d.has(QAccessible::Button, QStringLiteral("KG 1")));
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("Remove KG 1")));
        QVERIFY(d.press(Qt::Key_Escape));
        // The sheet has to be gone before the next click, or it would still cover the chips.
        QVERIFY(d.waitFor([&] { return !sheetOpen(s.window.get()); }));

        // The answer also changes the plan and the allowance, so the checks below show that the
        // whole card is redrawn from it, not just the chip.
        s.backend.reply("POST", "/billing/grades",
                        Reply::json({{"entitlements", entitlementsJson({"B4", "KG 1"}, 3, true, "plus", "Plus")}}));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("KG 1")));
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("Remove KG 1")), d.why());
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("KG 1")));
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Plus plan")));
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Classes: 2 of 3")));
        QVERIFY(!d.has(QAccessible::StaticText, QStringLiteral("UPGRADE TO ADD")));
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("Upgrade")));
        // Still the one load from opening: the page takes its new state from the POST reply and
        // doesn't read the classes again.
        QCOMPARE(s.backend.requestsTo("GET", "/billing/me").size(), 1);
    }

    // Refusals other than an addition's 402 are messages; a reply of the
    // wrong shape changes nothing and says nothing.
    void refusalsAreShownAsMessages_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The same status opens the sheet for an addition; for a removal it is only a message.
        QTest::newRow("remove 402") << QByteArray("DELETE") << "Remove B4" << 402
                                    << QByteArray(R"({"message":"Payment required."})") << "Payment required.";
        QTest::newRow("remove 422") << QByteArray("DELETE") << "Remove B4" << 422
                                    << QByteArray("{\"message\":\"You don't teach that class.\"}")
                                    << "You don't teach that class.";
        QTest::newRow("add 422") << QByteArray("POST") << "JHS 1" << 422
                                 << QByteArray(R"({"message":"You already teach JHS 1."})") << "You already teach JHS 1.";
        // The body has no message, so the client's own text for a server error is shown.
        QTest::newRow("add 500") << QByteArray("POST") << "JHS 1" << 500 << QByteArray("{}")
                                 << "Something went wrong on our end. Please try again shortly.";
        QTest::newRow("add, no entitlements") << QByteArray("POST") << "JHS 1" << 200
                                              << QByteArray(R"({"ok":true})") << QString();
        // Here entitlements is there but is a list, not an object, and is ignored just like a
        // missing one.
        QTest::newRow("remove, no entitlements") << QByteArray("DELETE") << "Remove B4" << 200
                                                 << QByteArray(R"({"entitlements":[]})") << QString();
    }
    void refusalsAreShownAsMessages() {
        QFETCH(QByteArray, method);
        QFETCH(QString, chip);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // Room is left to add, so a refusal in these rows comes from the scripted reply alone.
        MyClassesScreen s(entitlementsJson({"B4"}, 3, true));
        ScreenDriver d = s.driver();
        QVERIFY2(d.waitFor(QAccessible::Button, chip), d.why());
        s.backend.reply(method, "/billing/grades", Reply::raw(status, "application/json", body));
        QVERIFY(d.click(QAccessible::Button, chip));
        QVERIFY(d.waitForRequest(method, "/billing/grades"));
        if (message.isEmpty()) {
            // No text will appear to wait for. Without waiting for both the backend and the
            // client, the checks below could pass before the answer had been handled.
            QVERIFY(s.backend.waitForIdle());
            QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        } else {
            QVERIFY(d.waitFor([&] { return snackText(s.window.get()) == message; }));
        }
        QVERIFY(snackText(s.window.get()) == message);
        QVERIFY(!sheetOpen(s.window.get()));
        // Both chips keep their place whichever of them was clicked: B4 is still owned and JHS 1
        // can still be added.
        QVERIFY(d.has(QAccessible::Button, QStringLiteral("Remove B4")));
        QVERIFY(d.has(QAccessible::Button, QStringLiteral("JHS 1")));
    }

    void noAnswerIsTheClientsMessage() {
        MyClassesScreen s(entitlementsJson({"B4"}, 3, true));
        ScreenDriver d = s.driver();
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("JHS 1")), d.why());
        // The connection ends without a usable answer, so the text differs from the one a 500
        // gives.
        s.backend.reply("POST", "/billing/grades", Reply::json({}).cutOff());
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("JHS 1")));
        QVERIFY(d.waitFor([&] {
            return snackText(s.window.get()) == QStringLiteral("Cannot reach the server. Is the API running?");
        }));
    }

    // Two additions refused together open one upgrade sheet, not two stacked.
    void twoRefusalsOpenOneSheet() {
        MyClassesScreen s(entitlementsJson({"B4"}, 1, false));
        ScreenDriver d = s.driver();
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("KG 1")), d.why());
        // Held, so that the first answer can't open the sheet over KG 2 before it is clicked.
        s.backend.reply("POST", "/billing/grades", Reply::message(402, "Your Free plan allows 1 class.").hold());
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("KG 1")));
        // Only the clicked chip is busy during an addition, so another class can be asked for at
        // the same time.
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("KG 2")));
        QVERIFY(d.waitForRequest("POST", "/billing/grades"));
        QVERIFY(d.waitForRequest("POST", "/billing/grades"));
        const auto openSheets = [&] {
            // Counts the open modals in the window, because topModal() shows just the upper one
            // and would hide a second sheet beneath it.
            const QList<ui::Modal*> all = s.window->findChildren<ui::Modal*>();
            return std::count_if(all.begin(), all.end(), [](ui::Modal* m) { return m->isOpen(); });
        };
        // Both requests have to be held before the first release, so that each release() answers
        // one of them.
        QVERIFY(s.backend.waitForHeld(2));
        QVERIFY(s.backend.release());
        // The first refusal opens the sheet; the second is let go only now, so it arrives while
        // the sheet is open.
        QVERIFY(d.waitFor([&] { return openSheets() == 1; }));
        QVERIFY(s.backend.release());
        // Both answers are in once both chips take taps again.
        QVERIFY(d.waitFor([&] { return s.backend.requestsTo("GET", "/billing/plans").size() >= 1; }));
        QVERIFY(s.backend.waitForIdle());
        // An idle backend has sent its answers, but the client may not have handled them yet, so
        // its own count is awaited too.
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QCOMPARE(openSheets(), 1);
        QVERIFY(d.press(Qt::Key_Escape));
        QVERIFY(d.waitFor([&] { return !sheetOpen(s.window.get()); }));
        // One Escape has to leave nothing open; a stacked sheet would still be there.
        QCOMPARE(openSheets(), 0);
        // The sheet reads the plans when it opens, so a single read shows that no second one was
        // built.
        QCOMPARE(s.backend.requestsTo("GET", "/billing/plans").size(), 1);
    }

    // A removal sends the class and shows the server's classes after it.
    void removingAClass() {
        MyClassesScreen s(entitlementsJson({"B4", "JHS 2"}, 3, true));
        ScreenDriver d = s.driver();
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("Remove B4")), d.why());
        // The reply holds the classes left after the removal, and the page shows these instead of
        // taking B4 out by itself.
        s.backend.reply("DELETE", "/billing/grades", Reply::json({{"entitlements", entitlementsJson({"JHS 2"}, 3, true)}}));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Remove B4")));
        auto req = d.waitForRequest("DELETE", "/billing/grades");
        QVERIFY(req);
        QCOMPARE(req->json(), BackendJson({{"grade", "B4"}}));
        // B4 is in the catalogue, so once removed it comes back as an add chip. JHS 2 is still
        // owned and must not.
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("B4")), d.why());
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("Remove B4")));
        QVERIFY(d.has(QAccessible::Button, QStringLiteral("Remove JHS 2")));
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("JHS 2")));
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Classes: 1 of 3")));
        // A removal that works is silent; the changed list is the answer.
        QVERIFY(snackText(s.window.get()).isEmpty());
    }

    // An addition shows busy and takes no second tap while it is on its way.
    void aSecondTapWhileAddingSendsNothing() {
        MyClassesScreen s(entitlementsJson({}, 3, true));
        ScreenDriver d = s.driver();
        QVERIFY2(d.waitFor(QAccessible::StaticText, QStringLiteral("No classes yet.")), d.why());
        // Held, so the chip stays busy long enough for the second tap.
        s.backend.reply("POST", "/billing/grades",
                        Reply::json({{"entitlements", entitlementsJson({"B2"}, 3, true)}}).hold());
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("B2")));
        QVERIFY(d.waitForRequest("POST", "/billing/grades"));
        auto* chip = qobject_cast<ui::Tappable*>(d.find(QAccessible::Button, QStringLiteral("B2")));
        QVERIFY(chip && chip->isBusy());
        // The click itself succeeds because the chip is still there; what counts is the number of
        // requests at the end.
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("B2")));
        // Released only after the second tap, since the answer turns the add chip into a "Remove
        // B2" chip.
        QVERIFY(s.backend.release());
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("Remove B2")), d.why());
        QTest::qWait(100);  // checks that no second addition leaves
        QCOMPARE(s.backend.requestsTo("POST", "/billing/grades").size(), 1);
    }

    void everyCatalogueClassOwnedLeavesNoAddChips() {
        std::vector<std::string> all;
        for (const QString& c : MyClassesPage::catalogue()) all.push_back(c.toStdString());
        // can_add_grade is false, so the heading and the badge are expected even with no chips
        // under them.
        MyClassesScreen s(entitlementsJson(all, 14, false));
        ScreenDriver d = s.driver();
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("Remove SHS 3")), d.why());
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Add a class")));
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("UPGRADE TO ADD")));
        for (const QString& c : MyClassesPage::catalogue()) QVERIFY(!d.has(QAccessible::Button, c));
    }

    // Any failed load ends in the same state, and reads nothing more by
    // itself; "Retry" loads again.
    void aFailedLoadSaysSo_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"Down"})");
        // A plan of the wrong type fails the load, whereas a missing plan is read as Free.
        QTest::newRow("plan not an object") << 200 << QByteArray(R"({"plan":"free"})");
        // A 401 is no special case on this page: it ends in the same message and Retry button.
        QTest::newRow("unauthenticated") << 401 << QByteArray(R"({"message":"Unauthenticated."})");
    }
    void aFailedLoadSaysSo() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        MyClassesScreen s;
        // Held, so that the loading state can be checked before the failure replaces it.
        s.backend.reply("GET", "/billing/me", Reply::raw(status, "application/json", body).hold());
        s.open();
        ScreenDriver d = s.driver();
        QVERIFY(d.has(QAccessible::ProgressBar, QStringLiteral("Loading")));
        QVERIFY(s.backend.waitForHeld(1));
        // Checked again with the request known to be at the backend, so the indicator lasts for
        // the wait and not just for the first moment.
        QVERIFY(d.has(QAccessible::ProgressBar, QStringLiteral("Loading")));
        QVERIFY(s.backend.release());
        QVERIFY2(d.waitFor(QAccessible::StaticText, QStringLiteral("Couldn\u2019t load")), d.why());
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Check your connection and try again.")));
        QVERIFY(!d.has(QAccessible::StaticText, QStringLiteral("Your classes")));
        // The failure is told in the page itself, so the server's "Down" must not also show up as
        // a snack.
        QVERIFY(snackText(s.window.get()).isEmpty());
        QTest::qWait(100);  // checks that nothing loads again by itself
        QCOMPARE(s.backend.requestsTo("GET", "/billing/me").size(), 1);

        // The new reply has to be in place before Retry is clicked, or the second load would fail
        // like the first.
        s.backend.reply("GET", "/billing/me", Reply::json(entitlementsJson({"B4"}, 3, true)));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Retry")));
        QVERIFY2(d.waitFor(QAccessible::StaticText, QStringLiteral("Your classes")), d.why());
        QVERIFY(!d.has(QAccessible::StaticText, QStringLiteral("Couldn\u2019t load")));
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("Retry")));
        QCOMPARE(s.backend.requestsTo("GET", "/billing/me").size(), 2);
    }

    // Leaving the page while a class is added: the answer still says so in
    // the window, and the page opened again meanwhile, whose chip waits for
    // the addition, reads the classes again once it is done.
    void anAdditionOutlivesItsPage() {
        MyClassesScreen s(entitlementsJson({"B4"}, 3, true));
        ScreenDriver d = s.driver();
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("KG 1")), d.why());
        // Held across the change of pages, so the addition is still under way when the new page
        // loads.
        s.backend.reply("POST", "/billing/grades",
                        Reply::json({{"entitlements", entitlementsJson({"B4", "KG 1"}, 3, true)}}).hold());
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("KG 1")));
        QVERIFY(d.waitForRequest("POST", "/billing/grades"));
        // Only the page goes; the window stays, and the message is looked for there later. s.page
        // is set again at once, as the old pointer is dead.
        delete s.page;
        s.page = new MyClassesPage;
        s.window->layout()->addWidget(s.page);
        // The new page's own load. It still gets the first reply, with only B4, so KG 1 is shown
        // as an add chip.
        QVERIFY(d.waitFor([&] { return s.backend.requestsTo("GET", "/billing/me").size() == 2; }));
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("KG 1")), d.why());
        auto* chip = qobject_cast<ui::Tappable*>(d.find(QAccessible::Button, QStringLiteral("KG 1")));
        // The new page never sent the addition, yet its chip is busy, so the knowledge of a
        // running addition has to live outside the page.
        QVERIFY(chip && chip->isBusy());
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("KG 1")));  // no second request
        // Has to come before the release: the end of the addition makes the page read again, and
        // that read must already find KG 1.
        s.backend.reply("GET", "/billing/me", Reply::json(entitlementsJson({"B4", "KG 1"}, 3, true)));
        QVERIFY(s.backend.release());
        QVERIFY(d.waitFor([&] { return snackText(s.window.get()) == QLatin1String("Class added."); }));
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("Remove KG 1")), d.why());
        // Three reads: the first page, the second page, and the one after the addition.
        QCOMPARE(s.backend.requestsTo("GET", "/billing/me").size(), 3);
        QCOMPARE(s.backend.requestsTo("POST", "/billing/grades").size(), 1);
    }

    // Passes if the late answer does no harm with the page gone and the client's request still
    // comes to an end; there is nothing left on screen to check.
    void closedBeforeTheAnswerDropsIt() {
        MyClassesScreen s;
        s.backend.reply("GET", "/billing/me", Reply::json(entitlementsJson({"B4"}, 1, false)).hold());
        s.open();
        QVERIFY(s.backend.waitForHeld(1));
        // Destroys the page while its load is held. The backend and scope belong to the fixture
        // and stay, so the answer can still be sent.
        s.window.reset();
        QVERIFY(s.backend.release());
        QVERIFY(s.backend.waitForIdle());
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
    }
};

QUORVIN_TEST(TestMyClassesPage)
#include "test_my_classes_page.moc"
