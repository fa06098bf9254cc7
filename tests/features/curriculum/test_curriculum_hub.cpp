/*
 * Drives the curriculum page through its accessible names against a scripted backend and checks
 * both what the screen shows and what the page requests. The page loads in a chain: the list picks
 * a curriculum, its detail gives the grades and subjects, and the first pair of those asks for the
 * standards; translation is a separate POST with the chosen targets. A Hub sets up default routes,
 * a test replaces the ones it cares about, and then the page is opened. Replies put on hold freeze
 * a load so that the state in between can be checked before they are released.
 */
#include "core/network/api_client.h"
#include "features/curriculum/presentation/pages/curriculum_hub_page.h"
#include "features/dashboard/presentation/widgets/dash_tools.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"
#include "support/backend_client.h"
#include "support/screen_driver.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QComboBox>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

using namespace quorvin::test;

namespace {

// Expected in place of the server's own message when a translation is answered with 502.
const QString kAiNotSetUp =
    QStringLiteral("AI isn\u2019t set up yet \u2014 add a provider key in Admin \u2192 Integrations to run translations.");

// Without a country the key is left out of the record altogether, while an empty authority is
// still sent as an empty string. The page has to cope with both forms.
BackendJson curriculum(const char* code, const char* name, int standards, const char* authority = "",
                       const char* type = "national", std::optional<const char*> country = std::nullopt) {
    BackendJson c = {{"code", code}, {"name", name}, {"authority", authority}, {"type", type}, {"standards_count", standards}};
    if (country) c["country"] = *country;
    return c;
}

// Three curricula: only the third has standards, so it is the one chosen.
BackendJson threeCurricula() {
    // The records differ so that one list covers several card forms: a lower-case country, no
    // country and a known one, two types, and an authority on the last only.
    return BackendJson::array({curriculum("aa", "Alpha Curriculum", 0, "", "international", "gh"),
                               curriculum("bb", "Beta Curriculum", 0, "", "national"),
                               curriculum("cc", "Gamma Curriculum", 12, "Gamma Board", "national", "KE")});
}

BackendJson detail(QStringList grades, QStringList subjects) {
    // Both start out as arrays, so that an empty list is sent as an empty array and not as null.
    BackendJson g = BackendJson::array(), s = BackendJson::array();
    for (const QString& x : grades) g.push_back(x.toStdString());
    for (const QString& x : subjects) s.push_back(x.toStdString());
    return {{"grades", g}, {"subjects", s}};
}

// A missing competency or bloom leaves its key out, which is how a standard without that tag
// reaches the page.
BackendJson standard(const char* code, const char* strand, const char* outcome, std::optional<const char*> competency,
                     std::optional<const char*> bloom) {
    BackendJson st = {{"code", code}, {"strand", strand}, {"outcome", outcome}};
    if (competency) st["competency"] = *competency;
    if (bloom) st["bloom"] = *bloom;
    return st;
}

// The text a drop-down list shows: its choice, else its placeholder.
QString shown(QWidget* w) {
    // The cast also gives null for a null widget, so a list that is not on screen yields a
    // readable mismatch in the comparison instead of a crash.
    auto* combo = qobject_cast<QComboBox*>(w);
    if (!combo) return QStringLiteral("<no list>");
    return combo->currentIndex() < 0 ? combo->placeholderText() : combo->currentText();
}

// A hub in a tall window against a scripted backend with the usual routes:
// the three curricula, grades G1/G2 and subjects S1/S2 for every curriculum,
// and one standard for every request.
struct Hub {
    // Members are destroyed from the last to the first: the driver goes before the window and
    // backend it points to, and the window takes the page with it while the backend still exists.
    TestScope scope;
    TestBackend backend;
    QWidget window;
    // The window owns the page once it is in the layout. The guarded pointer turns null when the
    // page is deleted, which one test does on purpose.
    QPointer<CurriculumHubPage> page;
    std::unique_ptr<ScreenDriver> screen;

    // The routes are set here but nothing is requested until open(), so a test can replace a reply
    // in between. Setting a route again overrides the earlier reply, also after the page has
    // loaded.
    explicit Hub(ApiClient::Options options = {}) {
        useBackend(scope, backend, options);
        backend.reply("GET", "/curricula", Reply::json({{"curricula", threeCurricula()}}));
        backend.reply("GET", "/curricula/{code}", Reply::json(detail({"G1", "G2"}, {"S1", "S2"})));
        backend.reply("GET", "/curricula/{code}/standards",
                      Reply::json({{"standards", BackendJson::array({standard("X.1", "Number", "Count to ten.", "Thinking", "Apply")})}}));
    }
    void open(int width = 1440, int height = 2200) {
        // A layout constructed with the widget installs itself there, so window.layout() is not
        // null on the next line.
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        page = new CurriculumHubPage;
        // Adding the page makes the window its parent, which hands over ownership; deleting the
        // page separately is still allowed, as the window then forgets it.
        window.layout()->addWidget(page);
        window.resize(width, height);
        screen = std::make_unique<ScreenDriver>(&window, &backend);
    }
    // Opens the hub and waits until the first standards are on screen.
    bool openLoaded() {
        // Works only when "cc" is the curriculum chosen and its standards are not on hold;
        // otherwise one of the waits runs out and the result is false. The request is awaited
        // first, and the ring must then go, which means the load has ended, whether well or badly.
        open();
        return screen->waitForRequest("GET", "/curricula/cc/standards").has_value() &&
               screen->waitFor([&] { return !screen->has(QAccessible::ProgressBar, QStringLiteral("Loading")); });
    }
    QString list(const char* name) const { return shown(screen->find(QAccessible::ComboBox, QString::fromLatin1(name))); }
    bool hasText(const QString& t) const { return screen->has(QAccessible::StaticText, t); }
    // The button's accessible name changes while a translation runs, so both names are tried. The
    // result is null if neither is on screen, and callers use it without a check, so the page must
    // be loaded first.
    ui::Tappable* translateButton() const {
        auto* b = qobject_cast<ui::Tappable*>(screen->find(QAccessible::Button, QStringLiteral("Translate")));
        return b ? b : qobject_cast<ui::Tappable*>(screen->find(QAccessible::Button, QStringLiteral("Translating\u2026")));
    }
};

}  // namespace

// Each test builds its own Hub, so replies, recorded requests and page state do not carry over
// from one to the next.
class TestCurriculumHub : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstLoadChoosesTheFirstCurriculumWithStandards_data() {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QString>("chosen");
        // With no standards anywhere the choice falls back to the first record. The row with 1, 5
        // and 3 shows that the first non-zero count wins and not the largest.
        QTest::newRow("none has standards: the first") << QList<int>{0, 0, 0} << QStringLiteral("aa");
        QTest::newRow("the third has") << QList<int>{0, 0, 3} << QStringLiteral("cc");
        QTest::newRow("the first has") << QList<int>{1, 5, 3} << QStringLiteral("aa");
    }
    // The list, then the chosen curriculum's detail, then the standards of
    // its first grade and subject; the selectors show them.
    void firstLoadChoosesTheFirstCurriculumWithStandards() {
        QFETCH(QList<int>, counts);
        QFETCH(QString, chosen);
        Hub hub;
        BackendJson list = BackendJson::array({curriculum("aa", "Alpha Curriculum", counts[0]),
                                               curriculum("bb", "Beta Curriculum", counts[1]),
                                               curriculum("cc", "Gamma Curriculum", counts[2])});
        // Replaces the default list before the page opens; after open() the first request might
        // already have been answered with the old one.
        hub.backend.reply("GET", "/curricula", Reply::json({{"curricula", list}}));
        hub.open();
        ScreenDriver& screen = *hub.screen;
        QVERIFY2(screen.waitForRequest("GET", "/curricula"), screen.why());
        QVERIFY2(screen.waitForRequest("GET", "/curricula/" + chosen.toLatin1()), screen.why());
        auto standards = screen.waitForRequest("GET", "/curricula/" + chosen.toLatin1() + "/standards");
        QVERIFY2(standards, screen.why());
        // The detail offers G1/G2 and S1/S2, so this query proves that the first entry of each is
        // taken, without any choice by the user.
        QCOMPARE(standards->query, QByteArray("grade=G1&subject=S1"));
        QVERIFY2(screen.waitFor(QAccessible::StaticText, QStringLiteral("Count to ten.")), screen.why());
        const QString names[] = {QStringLiteral("Alpha Curriculum"), QStringLiteral("Beta Curriculum"),
                                 QStringLiteral("Gamma Curriculum")};
        // The codes are "aa", "bb" and "cc", so the first letter's distance from 'a' is the index:
        // "cc" gives 2, the Gamma Curriculum.
        QCOMPARE(hub.list("Curriculum"), names[chosen.at(0).unicode() - 'a']);
        QCOMPARE(hub.list("Grade"), QStringLiteral("G1"));
        QCOMPARE(hub.list("Subject"), QStringLiteral("S1"));
        QVERIFY(hub.hasText(QStringLiteral("Standards \u00B7 G1 S1")));
        // List, detail and standards, one request each. A fourth would mean that filling the
        // selectors had set off another load.
        QCOMPARE(hub.backend.requests().size(), 3);
    }

    // Until the list answers only a ring shows; then the whole page.
    void loadingShowsOnlyTheRing() {
        Hub hub;
        // On hold, the answer cannot arrive between two checks, so the loading state lasts until
        // release().
        hub.backend.reply("GET", "/curricula", Reply::json({{"curricula", threeCurricula()}}).hold());
        hub.open();
        ScreenDriver& screen = *hub.screen;
        QVERIFY(screen.has(QAccessible::ProgressBar, QStringLiteral("Loading")));
        QVERIFY(!hub.hasText(QStringLiteral("Supported Curricula")));
        QVERIFY(!screen.has(QAccessible::ComboBox, QStringLiteral("Curriculum")));
        // The checks above ran right after opening; they are repeated once the backend is known to
        // hold the request, so the ring is proven for the whole wait and not just for the first
        // moment.
        QVERIFY(hub.backend.waitForHeld(1));
        QVERIFY(screen.has(QAccessible::ProgressBar, QStringLiteral("Loading")));
        QVERIFY(!hub.hasText(QStringLiteral("Supported Curricula")));
        QVERIFY(hub.backend.release());
        QVERIFY2(screen.waitFor(QAccessible::StaticText, QStringLiteral("Supported Curricula")), screen.why());
        QVERIFY(screen.has(QAccessible::ComboBox, QStringLiteral("Curriculum")));
    }

    void failedOrEmptyListShowsAnEmptyPage_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty list") << 200 << QByteArray(R"({"curricula":[]})");
    }
    // A list that is really empty: the loaded layout with nothing in it, and
    // no message.
    void failedOrEmptyListShowsAnEmptyPage() {
        // The body is sent as raw text, so the page has to parse exactly these bytes.
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Hub hub;
        hub.backend.reply("GET", "/curricula", Reply::raw(status, "application/json", body));
        hub.open();
        ScreenDriver& screen = *hub.screen;
        QVERIFY2(screen.waitFor(QAccessible::StaticText, QStringLiteral("Supported Curricula")), screen.why());
        // With nothing to choose from, each list shows the dash; shown() reads the placeholder
        // when no entry is current.
        for (const char* name : {"Curriculum", "Grade", "Subject"}) QCOMPARE(hub.list(name), QStringLiteral("\u2014"));
        // The heading is built as grade, space, subject after the dot. With both empty just that
        // space is left, which gives the two spaces at the end.
        QVERIFY(hub.hasText(QStringLiteral("Standards \u00B7  ")));
        QVERIFY(hub.hasText(QStringLiteral("0")));
        QVERIFY(hub.hasText(QStringLiteral("No standards yet")));
        QVERIFY(hub.hasText(QStringLiteral("No standards seeded for this grade/subject.")));
        QVERIFY(screen.names(QAccessible::CheckBox).isEmpty());
        QVERIFY(screen.names(QAccessible::AlertMessage).isEmpty());
        QVERIFY(!screen.has(QAccessible::Button, QStringLiteral("Retry")));
        int cards = 0;
        // Cards that exist but are hidden must not count. Visibility is asked relative to the
        // page, so the state of the window around it plays no part.
        for (DashCard* card : hub.page->findChildren<DashCard*>()) cards += card->isVisibleTo(hub.page) ? 1 : 0;
        QCOMPARE(cards, 5);  // 3 selectors, standards, translator
        // Without a curriculum there is no code to ask a detail for, so the chain ends after the
        // list.
        QCOMPARE(hub.backend.requests().size(), 1);
    }

    void failedListSaysSoWithRetry_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // A server error shows the server's own message. A record with a number for its country
        // arrives with status 200 but cannot be read, so a general message takes its place.
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"Boom"})") << "Boom";
        QTest::newRow("unreadable record") << 200 << QByteArray(R"({"curricula":[{"code":"aa","name":"A","country":7}]})")
                                           << "Something went wrong on our end. Please try again shortly.";
        // Status -1 stands for a backend that never answers. The empty message means that the
        // wording is not checked in this row, though "Retry" still has to appear.
        QTest::newRow("no answer") << -1 << QByteArray() << "";
    }
    // A list that could not be loaded is not an empty hub: its message and
    // "Retry" instead of the selectors, "No standards yet" and the cards.
    // "Retry" loads it again.
    void failedListSaysSoWithRetry() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        ApiClient::Options options;
        // The silent row would otherwise wait ten seconds; the answered rows keep the long limit,
        // so that a slow machine does not turn them into timeouts.
        options.receiveTimeoutMs = status < 0 ? 200 : 10000;  // only the silent reply runs out
        Hub hub(options);
        hub.backend.reply("GET", "/curricula", status < 0 ? Reply::silence() : Reply::raw(status, "application/json", body));
        hub.open();
        ScreenDriver& screen = *hub.screen;
        QVERIFY2(screen.waitFor(QAccessible::Button, QStringLiteral("Retry")), screen.why());
        if (!message.isEmpty()) QVERIFY(hub.hasText(message));
        QVERIFY(!hub.hasText(QStringLiteral("No standards yet")));
        QVERIFY(!hub.hasText(QStringLiteral("Supported Curricula")));
        QVERIFY(!screen.has(QAccessible::ComboBox, QStringLiteral("Curriculum")));
        QCOMPARE(hub.backend.requests().size(), 1);

        // The good reply has to be in place before the click, because the click sends the request.
        hub.backend.reply("GET", "/curricula", Reply::json({{"curricula", threeCurricula()}}));
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Retry")));
        // Seeing a standard shows that "Retry" went through the whole chain again, detail and
        // standards included, and did not merely fetch the list.
        QVERIFY2(screen.waitFor(QAccessible::StaticText, QStringLiteral("Count to ten.")), screen.why());
        QCOMPARE(hub.list("Curriculum"), QStringLiteral("Gamma Curriculum"));
        QVERIFY(!screen.has(QAccessible::Button, QStringLiteral("Retry")));
    }

    // The detail fails: the list is there, grade and subject show "—", and
    // the standards card says the load failed, with "Retry", which reads the
    // detail and then the standards.
    void failedFirstDetailSaysSoWithRetry() {
        Hub hub;
        // Only the detail fails; the standards route still has a good reply. The lack of standards
        // below therefore comes from the page stopping the chain.
        hub.backend.reply("GET", "/curricula/{code}", Reply::message(500, QStringLiteral("Boom")));
        hub.open();
        ScreenDriver& screen = *hub.screen;
        QVERIFY2(screen.waitForRequest("GET", "/curricula/cc"), screen.why());
        QVERIFY2(screen.waitFor(QAccessible::StaticText, QStringLiteral("Boom")), screen.why());
        QVERIFY(!hub.hasText(QStringLiteral("No standards yet")));
        QCOMPARE(hub.list("Curriculum"), QStringLiteral("Gamma Curriculum"));
        QCOMPARE(hub.list("Grade"), QStringLiteral("\u2014"));
        QCOMPARE(hub.list("Subject"), QStringLiteral("\u2014"));
        // The cards are filled from the list, which did load, so a failed detail must not take
        // them away.
        QVERIFY(hub.hasText(QStringLiteral("Gamma Board")));
        // Without the detail there is no grade or subject to ask for. Proving that nothing is sent
        // costs the full 200 ms, as the wait has to run out.
        QVERIFY(!screen.waitForRequest("GET", "/curricula/cc/standards", 200));

        hub.backend.reply("GET", "/curricula/{code}", Reply::json(detail({"G1", "G2"}, {"S1", "S2"})));
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Retry")));
        QVERIFY2(screen.waitFor(QAccessible::StaticText, QStringLiteral("Count to ten.")), screen.why());
        QCOMPARE(hub.list("Grade"), QStringLiteral("G1"));
        QVERIFY(!hub.hasText(QStringLiteral("Boom")));
    }

    // A curriculum without grades is asked for its standards without one.
    void noGradesLeavesTheGradeOutOfTheRequest() {
        Hub hub;
        // The ampersand is there on purpose: sent unescaped it would cut the query in two at
        // "Tech". It has to arrive as %26, and the spaces as %20.
        hub.backend.reply("GET", "/curricula/{code}", Reply::json(detail({}, {"Science & Tech"})));
        hub.open();
        ScreenDriver& screen = *hub.screen;
        auto r = screen.waitForRequest("GET", "/curricula/cc/standards");
        QVERIFY2(r, screen.why());
        QCOMPARE(r->query, QByteArray("subject=Science%20%26%20Tech"));
        QVERIFY2(screen.waitFor(QAccessible::StaticText, QStringLiteral("Count to ten.")), screen.why());
        QCOMPARE(hub.list("Grade"), QStringLiteral("\u2014"));
        QCOMPARE(hub.list("Subject"), QStringLiteral("Science & Tech"));
        // The empty grade still leaves its separating space, hence two spaces after the dot.
        QVERIFY(hub.hasText(QStringLiteral("Standards \u00B7  Science & Tech")));
    }

    // The cards: flag by exact upper-case code, title by authority or name,
    // subtitle by standards count or type.
    void curriculumCards() {
        Hub hub;
        QVERIFY(hub.openLoaded());
        ScreenDriver& screen = *hub.screen;
        // Alpha has no authority and shows its name with its type below; Gamma shows its authority
        // with its count of 12 below.
        for (const QString& t : {QStringLiteral("Alpha Curriculum"), QStringLiteral("International"),
                                 QStringLiteral("Beta Curriculum"), QStringLiteral("Gamma Board"),
                                 QStringLiteral("12 standards")})
            QVERIFY2(hub.hasText(t), qPrintable(t));
        // Lower-case "gh" and no country: the globe; KE: Kenya's flag.
        QCOMPARE(screen.names(QAccessible::StaticText).count(QStringLiteral("\U0001F310")), 2);
        // A flag is a pair of regional indicator letters: U+1F1F0 is K and U+1F1EA is E, so KE
        // needs both, in this order.
        QCOMPARE(screen.names(QAccessible::StaticText).count(QStringLiteral("\U0001F1F0\U0001F1EA")), 1);
        // Beta has no authority and no standards: its name twice (title, subtitle).
        QCOMPARE(screen.names(QAccessible::StaticText).count(QStringLiteral("Beta Curriculum")), 2 + 1);  // + its chip
    }

    void flags_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("flag");
        const QString globe = QStringLiteral("\U0001F310");
        // The indicator letters run from U+1F1E6 for A, so G is six further on at U+1F1EC and H
        // seven at U+1F1ED.
        QTest::newRow("GH") << QStringLiteral("GH") << QStringLiteral("\U0001F1EC\U0001F1ED");
        QTest::newRow("AE, the last") << QStringLiteral("AE") << QStringLiteral("\U0001F1E6\U0001F1EA");
        QTest::newRow("GB") << QStringLiteral("GB") << QStringLiteral("\U0001F1EC\U0001F1E7");
        QTest::newRow("lower case") << QStringLiteral("gh") << globe;
        // FR would make a valid pair of letters, yet the globe is expected. The flag comes from a
        // fixed set of countries and is not computed from just any two capitals.
        QTest::newRow("unknown FR") << QStringLiteral("FR") << globe;
        QTest::newRow("empty") << QString() << globe;
        QTest::newRow("three letters") << QStringLiteral("GHA") << globe;
    }
    void flags() {
        QFETCH(QString, code);
        QFETCH(QString, flag);
        QCOMPARE(CurriculumHubPage::flagFor(code), flag);
        // A missing country is a different input from an empty one and has to give the globe too.
        QCOMPARE(CurriculumHubPage::flagFor(std::nullopt), QStringLiteral("\U0001F310"));
    }

    // A standard shows its badge, strand, outcome and the tags it has.
    void standardRows() {
        Hub hub;
        // The first standard has every part; the second has an empty code and neither tag, so the
        // same load covers both forms of a row.
        hub.backend.reply("GET", "/curricula/{code}/standards",
                          Reply::json({{"standards", BackendJson::array({
                                            standard("B4.1", "Number & Place", "Read numbers to 10 000.", "Critical thinking", "Remember"),
                                            standard("", "Patterns", "Extend patterns.", std::nullopt, std::nullopt),
                                        })}}));
        QVERIFY(hub.openLoaded());
        for (const QString& t : {QStringLiteral("B4.1"), QStringLiteral("Number & Place"),
                                 QStringLiteral("Read numbers to 10 000."), QStringLiteral("Critical thinking"),
                                 QStringLiteral("Remember"), QStringLiteral("Patterns"), QStringLiteral("Extend patterns.")})
            QVERIFY2(hub.hasText(t), qPrintable(t));
        QVERIFY(hub.hasText(QStringLiteral("2")));
        // One badge only: the second standard has no code.
        QCOMPARE(hub.page->findChildren<DashPill*>().size(), 1);
        QVERIFY(!hub.hasText(QStringLiteral("No standards yet")));
    }

    // Choosing a grade, then a subject, reloads the standards for the pair;
    // an empty answer shows the empty state, a failed load its message and
    // "Retry", which loads the pair again.
    void choosingGradeAndSubjectReloadsStandards() {
        Hub hub;
        QVERIFY(hub.openLoaded());
        ScreenDriver& screen = *hub.screen;
        // The answer is an empty list and is held back: first the loading state can be checked,
        // and after release() the empty state.
        hub.backend.reply("GET", "/curricula/{code}/standards", Reply::json({{"standards", BackendJson::array()}}).hold());
        QVERIFY2(screen.choose(QStringLiteral("Grade"), QStringLiteral("G2")), screen.why());
        QCOMPARE(hub.list("Grade"), QStringLiteral("G2"));
        QVERIFY(hub.hasText(QStringLiteral("Standards \u00B7 G2 S1")));
        // While it loads: a ring, and no count.
        QVERIFY(screen.has(QAccessible::ProgressBar, QStringLiteral("Loading")));
        // The standard loaded at first was counted as "1", and an old count must not stay beside
        // the ring. The check relies on hasText() comparing whole texts, since the heading
        // "Standards · G2 S1" also contains that digit.
        QVERIFY(!hub.hasText(QStringLiteral("1")));
        auto r = screen.waitForRequest("GET", "/curricula/cc/standards");
        QVERIFY2(r, screen.why());
        QCOMPARE(r->query, QByteArray("grade=G2&subject=S1"));
        QVERIFY(hub.backend.waitForHeld(1));
        QVERIFY(screen.has(QAccessible::ProgressBar, QStringLiteral("Loading")));
        QVERIFY(hub.backend.release());
        QVERIFY2(screen.waitFor(QAccessible::StaticText, QStringLiteral("No standards yet")), screen.why());
        QVERIFY(hub.hasText(QStringLiteral("0")));

        // Set before the subject is chosen, since choosing sends the request at once. The grade
        // stays G2 from the step before, so the next query must combine it with S2.
        hub.backend.reply("GET", "/curricula/{code}/standards", Reply::message(500, QStringLiteral("Boom")));
        QVERIFY2(screen.choose(QStringLiteral("Subject"), QStringLiteral("S2")), screen.why());
        r = screen.waitForRequest("GET", "/curricula/cc/standards");
        QVERIFY2(r, screen.why());
        QCOMPARE(r->query, QByteArray("grade=G2&subject=S2"));
        QVERIFY2(screen.waitFor([&] { return !screen.has(QAccessible::ProgressBar, QStringLiteral("Loading")); }), screen.why());
        QVERIFY(hub.hasText(QStringLiteral("Boom")));
        QVERIFY(!hub.hasText(QStringLiteral("No standards yet")));
        // After a failure the number of standards is unknown, so a zero would be a false
        // statement.
        QVERIFY(!hub.hasText(QStringLiteral("0")));
        hub.backend.reply("GET", "/curricula/{code}/standards",
                          Reply::json({{"standards", BackendJson::array({standard("X.2", "Shape", "Name a circle.", "Thinking", "Apply")})}}));
        // The failed request had the very same path and query. Clearing the record ensures that
        // the one found below was sent by "Retry".
        hub.backend.clearRequests();
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Retry")));
        r = screen.waitForRequest("GET", "/curricula/cc/standards");
        QVERIFY2(r, screen.why());
        QCOMPARE(r->query, QByteArray("grade=G2&subject=S2"));
        QVERIFY2(screen.waitFor(QAccessible::StaticText, QStringLiteral("Name a circle.")), screen.why());
        QVERIFY(!hub.hasText(QStringLiteral("Boom")));
    }

    // Two standards loads overlap: the answer to the later choice stays,
    // whichever arrives last, and the ring stays until that answer.
    void overlappingStandardsLoadsKeepTheNewer() {
        Hub hub;
        QVERIFY(hub.openLoaded());
        ScreenDriver& screen = *hub.screen;
        // The reply depends on the grade in the request, so the text on screen tells which of the
        // two loads it came from. Both are held, which leaves the order of the answers to the
        // test.
        hub.backend.on("GET", "/curricula/{code}/standards", [](const RecordedRequest& r, const PathArgs&) {
            const bool slow = r.queryValue(QStringLiteral("grade")) == QStringLiteral("G2");
            Reply reply = Reply::json({{"standards", BackendJson::array({standard(
                                            "", slow ? "Slow strand" : "Fast strand", "o", std::nullopt, std::nullopt)})}});
            return reply.hold();
        });
        QVERIFY2(screen.choose(QStringLiteral("Grade"), QStringLiteral("G2")), screen.why());
        QVERIFY2(screen.choose(QStringLiteral("Grade"), QStringLiteral("G1")), screen.why());
        // Both requests are at the backend before either is answered, so the loads really overlap.
        QVERIFY(hub.backend.waitForHeld(2));
        QVERIFY(screen.has(QAccessible::ProgressBar, QStringLiteral("Loading")));
        // The later choice answers first, the earlier one after it.
        const bool g2First = hub.backend.held()[0].queryValue(QStringLiteral("grade")) == QStringLiteral("G2");
        QVERIFY(hub.backend.release(g2First ? 1 : 0));
        QVERIFY2(screen.waitFor(QAccessible::StaticText, QStringLiteral("Fast strand")), screen.why());
        // The answer for G2 is still out at this point. The ring follows the newest load only, so
        // it must be gone already.
        QVERIFY(!screen.has(QAccessible::ProgressBar, QStringLiteral("Loading")));
        // One reply is left on hold, the outdated one for G2.
        QVERIFY(hub.backend.release());
        QVERIFY(hub.backend.waitForIdle());
        // The backend being idle only means that the answer was sent. Waiting until the client has
        // nothing pending makes sure it was also received; otherwise the checks below could pass
        // simply because it had not come yet.
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QVERIFY(hub.hasText(QStringLiteral("Fast strand")));
        QVERIFY(!hub.hasText(QStringLiteral("Slow strand")));
        QCOMPARE(hub.list("Grade"), QStringLiteral("G1"));
    }

    // Choosing another curriculum keeps grade, subject and standards until
    // its detail arrives; then the first of its lists.
    void choosingACurriculumLoadsItsDetail() {
        Hub hub;
        QVERIFY(hub.openLoaded());
        ScreenDriver& screen = *hub.screen;
        // The new detail shares no grade or subject with the old one, so old and new values cannot
        // be confused. The hold makes the time between the choice and its detail visible.
        hub.backend.reply("GET", "/curricula/{code}", Reply::json(detail({"Year 4"}, {"Maths"})).hold());
        QVERIFY2(screen.choose(QStringLiteral("Curriculum"), QStringLiteral("Alpha Curriculum")), screen.why());
        QCOMPARE(hub.list("Curriculum"), QStringLiteral("Alpha Curriculum"));
        QCOMPARE(hub.list("Grade"), QStringLiteral("G1"));
        QVERIFY(hub.hasText(QStringLiteral("Count to ten.")));
        QVERIFY2(screen.waitForRequest("GET", "/curricula/aa"), screen.why());
        QVERIFY(hub.backend.waitForHeld(1));
        // Checked a second time now that the request is known to be waiting at the backend; the
        // earlier check could have run before it was even sent.
        QCOMPARE(hub.list("Grade"), QStringLiteral("G1"));
        QVERIFY(hub.hasText(QStringLiteral("Count to ten.")));
        QVERIFY(hub.backend.release());
        auto r = screen.waitForRequest("GET", "/curricula/aa/standards");
        QVERIFY2(r, screen.why());
        // The pair comes from Alpha's detail. Keeping G1 and S1 here would ask the new curriculum
        // for a grade it does not have. The space in "Year 4" is sent as %20.
        QCOMPARE(r->query, QByteArray("grade=Year%204&subject=Maths"));
        QVERIFY2(screen.waitFor([&] { return hub.list("Grade") == QStringLiteral("Year 4"); }), screen.why());
        QCOMPARE(hub.list("Subject"), QStringLiteral("Maths"));
        // The chips follow the source: Alpha's is gone, Gamma's is there.
        QCOMPARE(screen.names(QAccessible::CheckBox), (QStringList{QStringLiteral("Beta Curriculum"), QStringLiteral("Gamma Curriculum")}));
    }

    // A failed detail after a change keeps the previous grades and subjects,
    // and says so in place of the previous curriculum's standards.
    void failedDetailAfterAChangeKeepsThePrevious() {
        Hub hub;
        QVERIFY(hub.openLoaded());
        ScreenDriver& screen = *hub.screen;
        // Only the detail route changes. The standards route would still answer with "Count to
        // ten.", so that text can disappear only through the page's own doing.
        hub.backend.reply("GET", "/curricula/{code}", Reply::message(404, QStringLiteral("There is no such curriculum.")));
        QVERIFY2(screen.choose(QStringLiteral("Curriculum"), QStringLiteral("Beta Curriculum")), screen.why());
        QVERIFY2(screen.waitForRequest("GET", "/curricula/bb"), screen.why());
        // The request has been seen, but its answer may still be on the way, so the message is
        // waited for.
        QTRY_VERIFY(hub.hasText(QStringLiteral("There is no such curriculum.")));
        QCOMPARE(hub.list("Curriculum"), QStringLiteral("Beta Curriculum"));
        QCOMPARE(hub.list("Grade"), QStringLiteral("G1"));
        QVERIFY(hub.hasText(QStringLiteral("There is no such curriculum.")));
        QVERIFY(screen.has(QAccessible::Button, QStringLiteral("Retry")));
        QVERIFY(!hub.hasText(QStringLiteral("Count to ten.")));
    }

    // No target: the button takes no taps. Targets go in the order chosen;
    // one chosen again moves to the end.
    void translationSendsTheTargetsInTheOrderChosen() {
        Hub hub;
        hub.backend.reply("POST", "/curriculum/translate", Reply::json({{"mapping", "Alpha \u2192 Beta"}}));
        QVERIFY(hub.openLoaded());
        ScreenDriver& screen = *hub.screen;
        // The source's own chip is not there.
        QCOMPARE(screen.names(QAccessible::CheckBox), (QStringList{QStringLiteral("Alpha Curriculum"), QStringLiteral("Beta Curriculum")}));
        // Gamma is the source and no chip is chosen yet. The click that follows still has to
        // succeed as a click; what counts is that no request comes of it.
        QVERIFY(!hub.translateButton()->isReactive());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Translate")), screen.why());
        QVERIFY(!screen.waitForRequest("POST", "/curriculum/translate", 200));

        // The chips stand in the order Alpha, Beta and are clicked the other way round, so the
        // targets below can only follow the clicks and not the layout.
        QVERIFY2(screen.click(QAccessible::CheckBox, QStringLiteral("Beta Curriculum")), screen.why());
        QVERIFY2(screen.click(QAccessible::CheckBox, QStringLiteral("Alpha Curriculum")), screen.why());
        QVERIFY(hub.translateButton()->isReactive());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Translate")), screen.why());
        auto r = screen.waitForRequest("POST", "/curriculum/translate");
        QVERIFY2(r, screen.why());
        // The body is compared byte by byte, so the order of its keys is part of the check along
        // with the order of the targets.
        QCOMPARE(r->body, QByteArray(R"({"source":"cc","grade":"G1","subject":"S1","targets":["bb","aa"]})"));
        QVERIFY2(screen.waitFor(QAccessible::StaticText, QStringLiteral("Alpha \u2192 Beta")), screen.why());

        // Beta off and on again: now last.
        QVERIFY2(screen.click(QAccessible::CheckBox, QStringLiteral("Beta Curriculum")), screen.why());
        // The click took Beta out, so the targets go from bb, aa to aa alone. The next click adds
        // it at the end, which makes aa, bb.
        QCOMPARE(qobject_cast<ui::Tappable*>(screen.find(QAccessible::CheckBox, QStringLiteral("Beta Curriculum")))->checked(), false);
        QVERIFY2(screen.click(QAccessible::CheckBox, QStringLiteral("Beta Curriculum")), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Translate")), screen.why());
        r = screen.waitForRequest("POST", "/curriculum/translate");
        QVERIFY2(r, screen.why());
        // The parsed value is compared here because only the targets have changed since the full
        // body was checked.
        QCOMPARE(r->json()->at("targets"), BackendJson::array({"aa", "bb"}));
    }

    // A target that becomes the source loses its chip and is still sent.
    void aTargetThatBecomesTheSourceIsStillSent() {
        Hub hub;
        hub.backend.reply("POST", "/curriculum/translate", Reply::json({{"mapping", "ok"}}));
        QVERIFY(hub.openLoaded());
        ScreenDriver& screen = *hub.screen;
        // Alpha has to be chosen while Gamma is still the source, since its chip goes away once it
        // becomes the source itself.
        QVERIFY2(screen.click(QAccessible::CheckBox, QStringLiteral("Alpha Curriculum")), screen.why());
        QVERIFY2(screen.choose(QStringLiteral("Curriculum"), QStringLiteral("Alpha Curriculum")), screen.why());
        // The standards are requested after the new detail has arrived. Waiting for them and then
        // for the ring to go means that the source has fully changed before the translation is
        // sent.
        QVERIFY2(screen.waitForRequest("GET", "/curricula/aa/standards"), screen.why());
        QVERIFY2(screen.waitFor([&] { return !screen.has(QAccessible::ProgressBar, QStringLiteral("Loading")); }), screen.why());
        QVERIFY(!screen.has(QAccessible::CheckBox, QStringLiteral("Alpha Curriculum")));
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Translate")), screen.why());
        auto r = screen.waitForRequest("POST", "/curriculum/translate");
        QVERIFY2(r, screen.why());
        QCOMPARE(r->json()->at("source"), BackendJson("aa"));
        // Losing the chip does not clear the choice: "aa" is both the source and the target of
        // this request.
        QCOMPARE(r->json()->at("targets"), BackendJson::array({"aa"}));
    }

    // Without a grade or subject the button is live but a tap sends nothing.
    void noGradeOrSubjectSendsNothing() {
        Hub hub;
        // A grade but no subject. Standards are still requested in that case, so openLoaded()
        // works as usual.
        hub.backend.reply("GET", "/curricula/{code}", Reply::json(detail({"G1"}, {})));
        QVERIFY(hub.openLoaded());
        ScreenDriver& screen = *hub.screen;
        QVERIFY2(screen.click(QAccessible::CheckBox, QStringLiteral("Beta Curriculum")), screen.why());
        QVERIFY(hub.translateButton()->isReactive());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Translate")), screen.why());
        QVERIFY(!screen.waitForRequest("POST", "/curriculum/translate", 200));
        // The name is still "Translate", so the tap did not put the button into its busy state
        // either.
        QVERIFY(screen.has(QAccessible::Button, QStringLiteral("Translate")));
    }

    void translationOutcomes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("mapping");  // null: no result box
        QTest::addColumn<QString>("error");    // null: no error box
        // In the raw string the escapes reach the backend as JSON text and are decoded by the
        // page's parser. In the expected text the compiler turns them into characters, so both
        // sides end up equal.
        QTest::newRow("mapping") << 200 << QByteArray(R"({"mapping":"B4 \u2192 Grade 4\n\u2022 Number"})")
                                 << QStringLiteral("B4 \u2192 Grade 4\n\u2022 Number") << QString();
        // The difference between null and empty matters here: an empty literal is not null and
        // asks for a visible box without text, while QString() asks for no box at all.
        QTest::newRow("no mapping: an empty box") << 200 << QByteArray("{}") << QStringLiteral("") << QString();
        // The body has a message of its own, which must give way to the fixed text.
        QTest::newRow("502: the fixed text") << 502 << QByteArray(R"({"message":"No AI provider is configured."})")
                                             << QString() << kAiNotSetUp;
        QTest::newRow("422: the message") << 422 << QByteArray(R"({"message":"Choose at least one curriculum."})")
                                          << QString() << QStringLiteral("Choose at least one curriculum.");
        QTest::newRow("no answer: the client's message") << -1 << QByteArray() << QString()
                                                         << QStringLiteral("The server took too long to answer.");
    }
    void translationOutcomes() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, mapping);
        QFETCH(QString, error);
        ApiClient::Options options;
        // The short limit applies to the page's own loads as well, so it has to leave room for
        // openLoaded() and for the busy checks before it runs out.
        options.receiveTimeoutMs = status < 0 ? 1500 : 10000;  // only the silent reply runs out
        Hub hub(options);
        // An answered row is held so that the busy state lasts until release(). The silent one
        // needs no hold, as nothing comes back to end it early.
        hub.backend.reply("POST", "/curriculum/translate",
                          status < 0 ? Reply::silence() : Reply::raw(status, "application/json", body).hold());
        QVERIFY(hub.openLoaded());
        ScreenDriver& screen = *hub.screen;
        QVERIFY2(screen.click(QAccessible::CheckBox, QStringLiteral("Beta Curriculum")), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Translate")), screen.why());
        // Busy: the ring and "Translating…"; a second tap sends nothing more.
        QVERIFY(screen.has(QAccessible::Button, QStringLiteral("Translating\u2026")));
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Translating\u2026")), screen.why());
        // A silent reply is never on hold, so waiting for one would fail; there the client's
        // timeout ends the busy state.
        if (status >= 0) {
            QVERIFY(hub.backend.waitForHeld(1));
            QVERIFY(hub.backend.release());
        }
        // The return of the old name marks the end of the run. Three seconds leave room for the
        // silent row, which is busy for 1.5.
        QVERIFY2(screen.waitFor(QAccessible::Button, QStringLiteral("Translate"), 3000), screen.why());
        QCOMPARE(hub.backend.requestsTo("POST", "/curriculum/translate").size(), 1);

        // The box exists from the start and is merely hidden, so it can be looked up in the rows
        // that expect no result too.
        auto* box = hub.page->findChild<DashTextBox*>();
        QCOMPARE(box->isVisible(), !mapping.isNull());
        if (!mapping.isNull()) {
            QCOMPARE(box->text(), mapping);
            // The layout may need another pass to give the box its height. It has to reach the
            // full height its text needs at this width, so that no line is cut off.
            QVERIFY2(screen.waitFor([&] { return box->height() > 0 && box->height() == box->heightForWidth(box->width()); }),
                     screen.why());
            // The text the box was given and the text its view displays are checked separately,
            // which also covers line breaks and bullets.
            QCOMPARE(box->view()->toPlainText(), mapping);
        }
        QCOMPARE(screen.names(QAccessible::AlertMessage), error.isNull() ? QStringList() : QStringList{error});

        // The result stays when the grade changes; the next run clears it first.
        QVERIFY2(screen.choose(QStringLiteral("Grade"), QStringLiteral("G2")), screen.why());
        QCOMPARE(box->isVisible(), !mapping.isNull());
        QCOMPARE(screen.names(QAccessible::AlertMessage), error.isNull() ? QStringList() : QStringList{error});
        // On hold, so that the cleared state can be seen; an immediate answer might fill the box
        // with "next" before the checks.
        hub.backend.reply("POST", "/curriculum/translate", Reply::json({{"mapping", "next"}}).hold());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Translate")), screen.why());
        // Checked right after the click and again once the request is at the backend: the old
        // result goes when the run starts and not when its answer comes.
        QVERIFY(!box->isVisible());
        QVERIFY(screen.names(QAccessible::AlertMessage).isEmpty());
        QVERIFY(hub.backend.waitForHeld(1));
        QVERIFY(!box->isVisible());
        QVERIFY(hub.backend.release());
        QVERIFY2(screen.waitFor(QAccessible::StaticText, QStringLiteral("next")), screen.why());
    }

    // A translation that answers after the page is gone changes nothing.
    void answerAfterThePageIsGoneIsDropped() {
        Hub hub;
        // The hold guarantees that the page is deleted while its request is still open.
        hub.backend.reply("POST", "/curriculum/translate", Reply::json({{"mapping", "late"}}).hold());
        QVERIFY(hub.openLoaded());
        ScreenDriver& screen = *hub.screen;
        QVERIFY2(screen.click(QAccessible::CheckBox, QStringLiteral("Beta Curriculum")), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Translate")), screen.why());
        QVERIFY2(screen.waitForRequest("POST", "/curriculum/translate"), screen.why());
        // Deleting the page takes it out of the window and sets the guarded pointer to null, so
        // the window does not delete it a second time.
        delete hub.page;
        QVERIFY(hub.backend.release());
        QVERIFY(hub.backend.waitForIdle());
        // The late answer must have reached the client before the last checks, or they would prove
        // nothing about how it is handled.
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QVERIFY(!hub.page);
        // The driver works on the window, which is still there, so the screen can be searched
        // without the page.
        QVERIFY(!screen.has(QAccessible::StaticText, QStringLiteral("late")));
    }

    // The keyboard reaches the selectors, the chips and the button in order.
    void keyboardReachesTheControls() {
        Hub hub;
        QVERIFY(hub.openLoaded());
        ScreenDriver& screen = *hub.screen;
        QVERIFY2(screen.tabTo(QAccessible::ComboBox, QStringLiteral("Curriculum")), screen.why());
        QVERIFY2(screen.tabTo(QAccessible::CheckBox, QStringLiteral("Alpha Curriculum")), screen.why());
        // Space chooses Alpha as a target, without which the button would take no taps when the
        // focus reaches it.
        QVERIFY2(screen.press(Qt::Key_Space), screen.why());
        QVERIFY2(screen.tabTo(QAccessible::Button, QStringLiteral("Translate")), screen.why());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc source has to be
// included below it; without that its meta-object code would be missing when linking.
QUORVIN_TEST(TestCurriculumHub)
#include "test_curriculum_hub.moc"
