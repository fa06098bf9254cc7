/*
 * Drives the resource studio page through its accessible names, with a test backend answering over
 * HTTP. A typical test builds a Studio, registers its replies, opens a kind's dialog, presses
 * "Generate" and follows the POST to /ai/image through to the GET of the picture it names. Replies
 * marked hold() stay back until release(), which is how the busy state and closing halfway can be
 * observed. Replies and replaced services have to be in place before the tap that uses them.
 * Checks that nothing happened come after a wait or after the backend has gone idle, so that a
 * late effect would still be caught.
 */
#include "core/storage/token_store.h"
#include "core/ui/network_image.h"
#include "core/ui/overlay_host.h"
#include "core/ui/tappable.h"
#include "features/admin/presentation/pages/admin_integrations_catalogue.h"
#include "features/dashboard/presentation/widgets/dash_tools.h"
#include "features/resource_studio/presentation/pages/resource_studio_page.h"
#include "support/await_result.h"
#include "support/backend_client.h"
#include "support/screen_driver.h"
#include "support/snack_reader.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace quorvin::test;

namespace {

// Studio::field() finds the description box by this text, so it has to match the page's hint
// exactly, including the single ellipsis character in place of three dots.
const QString kHint = QStringLiteral("Describe what to create\u2026");

// Encodes a flat picture in memory. PNG is lossless and the fill is one colour, so a pixel read
// back from the drawn widget can be compared exactly with Qt::darkCyan.
QByteArray png(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A signed-in studio: every backend request carries a bearer token.
struct Studio {
    // Members are destroyed in reverse order: the driver first, then the window with the page
    // inside it, and the backend and scope last. Keep this order, so that the page never outlives
    // the server and services it uses.
    TestScope scope;
    TestBackend backend;
    QWidget window;
    // Only watches the page. The window owns it once the layout has taken it in, and the pointer
    // turns null if the page is deleted.
    QPointer<ResourceStudioPage> page;
    std::unique_ptr<ScreenDriver> screen;

    // The backend is connected and the token stored before the page is made, so the page starts
    // out signed in. Options reach the client through useBackend(), which lets a test shorten the
    // timeouts.
    explicit Studio(ApiClient::Options options = {}) {
        useBackend(scope, backend, options);
        // TokenStore::save() reports through a callback, so the constructor waits for the result
        // here before going on.
        auto saved = awaitResult<Unit>([](QObject* c, Callback<Unit> cb) {
            TokenStore::save(QStringLiteral("secret-token"), Json{{"name", "Ama"}, {"role", "teacher"}}, c, cb);
        });
        Q_ASSERT(saved && saved->ok());
        // Twice as wide as high, so that the outcomes test can check the decoded size and the
        // proportion on screen.
        backend.reply("GET", "/files/pic.png", Reply::raw(200, "image/png", png(200, 100)));
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        page = new ResourceStudioPage;
        window.layout()->addWidget(page);
        window.resize(1300, 1100);
        screen = std::make_unique<ScreenDriver>(&window, &backend);
    }
    // The backend's origin is known only once it runs, and the replies carry full picture
    // addresses, so they are put together here.
    QString url(const char* path) const { return backend.origin().toString() + QString::fromLatin1(path); }
    // Returns false if either the tap or the wait for "Generate" fails, and the wait is skipped
    // when the tap did. Callers print screen.why() in that case.
    bool openDialog(const QString& kind) {
        return screen->click(QAccessible::Button, kind) && screen->waitFor(QAccessible::Button, QStringLiteral("Generate"));
    }
    // Looks the box up anew on each call, so after a dialog is reopened it gives the new one's
    // box. The result is null when no such text field is found, so open a dialog first.
    QTextEdit* field() const { return qobject_cast<QTextEdit*>(screen->find(QAccessible::EditableText, kHint)); }
    // Null has two meanings here: no dialog is open, or the open one holds no picture. The cast is
    // needed because this method is const while OverlayHost::of() is handed a mutable widget.
    ui::NetworkImage* picture() const {
        ui::Modal* m = ui::OverlayHost::of(const_cast<QWidget*>(&window))->topModal();
        return m ? m->findChild<ui::NetworkImage*>() : nullptr;
    }
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot with a "_data" partner once per row. Tests
// that need the page build their own Studio, so requests and dialogs do not carry over from one to
// the next.
class TestResourceStudio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // "Video" is also the first tap of the test below, so that row covers tapping the same kind
    // twice, while the other rows cover one note giving way to another.
    void editorsComingSoon_data() {
        QTest::addColumn<QString>("kind");
        for (const char* k : {"Worksheet", "Presentation", "Flashcards", "Video", "Voice Narration", "Brand Kit"})
            QTest::newRow(k) << QString::fromLatin1(k);
    }
    // The label and " editor is coming soon"; a second tap replaces the note.
    void editorsComingSoon() {
        QFETCH(QString, kind);
        Studio s;
        auto timers = std::make_shared<ManualTimers>();
        // Replaced before the first tap, so that the note's display time passes when the test
        // advances it and not by the wall clock.
        s.scope.provide<Timers>(timers);
        ScreenDriver& screen = *s.screen;
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Video")), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, kind), screen.why());
        QCOMPARE(shownSnackText(&s.window), kind + QStringLiteral(" editor is coming soon"));
        QVERIFY(screen.names(QAccessible::Dialog).isEmpty());
        // The first note does not come back once this one is gone.
        timers->advance(4000);
        QVERIFY(!shownSnack(&s.window));
    }

    void generatingKindsOpenAPrefilledDialog_data() {
        QTest::addColumn<QString>("kind");
        for (const char* k : {"Poster", "Mind Map", "Infographic", "Science Diagram", "Timeline", "Image Generator"})
            QTest::newRow(k) << QString::fromLatin1(k);
    }
    // Generating without editing sends the kind twice: "Poster: Poster for".
    void generatingKindsOpenAPrefilledDialog() {
        QFETCH(QString, kind);
        Studio s;
        // Answers at once, as this test looks at the prefilled text and the request and not at the
        // busy state.
        s.backend.reply("POST", "/ai/image", Reply::json({{"url", s.url("/files/pic.png").toStdString()}}));
        ScreenDriver& screen = *s.screen;
        QVERIFY2(s.openDialog(kind), screen.why());
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("Generate ") + kind));
        QCOMPARE(s.field()->toPlainText(), kind + QStringLiteral(" for "));
        QCOMPARE(screen.focused(), QStringLiteral("text field \"") + kHint + QLatin1Char('"'));
        // The cursor stands behind the prefilled text, so typing continues it. For "Poster" the
        // text is "Poster for " and the position 11.
        QCOMPARE(s.field()->textCursor().position(), (kind + QStringLiteral(" for ")).size());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Generate")), screen.why());
        auto r = screen.waitForRequest("POST", "/ai/image");
        QVERIFY2(r, screen.why());
        // The field holds "Poster for " with a space at its end, but the prompt ends in "for": the
        // description is trimmed before the kind is put in front. Comparing the whole body also
        // shows that no other field is sent.
        QCOMPARE(r->body, (QStringLiteral(R"({"prompt":")") + kind + QStringLiteral(": ") + kind + QStringLiteral(R"( for"})")).toUtf8());
        QVERIFY2(screen.waitFor(QAccessible::Button, QStringLiteral("Regenerate")), screen.why());
    }

    // White space only generates nothing.
    void blankDescriptionSendsNothing() {
        Studio s;
        ScreenDriver& screen = *s.screen;
        QVERIFY2(s.openDialog(QStringLiteral("Timeline")), screen.why());
        // Mixes spaces, a line break and a tab, because trimming spaces alone would leave
        // something to send.
        s.field()->setPlainText(QStringLiteral(" \n\t "));
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Generate")), screen.why());
        // Waits 200 ms for a request that must not come, so the test passes when the wait runs
        // out.
        QVERIFY(!screen.waitForRequest("POST", "/ai/image", 200));
        QVERIFY(!screen.has(QAccessible::StaticText, QStringLiteral("Generating\u2026")));
    }

    // The first six rows answer 200 and end on "Regenerate" without an error box, even where no
    // picture can be shown. The last three are failed generations: they end on "Generate", with an
    // error box and no picture.
    void outcomes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");  // "@" stands for the test backend's origin
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("error");     // null: no error box
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("fetched"); // the path the picture is downloaded from; empty: none
        const QString regen = QStringLiteral("Regenerate"), gen = QStringLiteral("Generate");
        QTest::newRow("picture") << 200 << QByteArray(R"({"url":"@/files/pic.png"})") << true << QString() << regen
                                 << QByteArray("/files/pic.png");
        // A reply without an address still counts as a finished generation: a picture widget
        // appears and ends as failed, without a GET.
        QTest::newRow("no address") << 200 << QByteArray("{}") << false << QString() << regen << QByteArray();
        // No reply is registered for this path, but the download is still attempted, so one GET is
        // expected.
        QTest::newRow("picture missing") << 200 << QByteArray(R"({"url":"@/files/none.png"})") << false << QString()
                                         << regen << QByteArray("/files/none.png");
        QTest::newRow("not a picture") << 200 << QByteArray(R"({"url":"@/files/text.txt"})") << false << QString() << regen
                                       << QByteArray("/files/text.txt");
        // An address that is not http(s) gives the same result as none at all: a failed picture
        // and no GET at the backend. The next row does the same with another scheme.
        QTest::newRow("file address refused") << 200 << QByteArray("{\"url\":\"file:///etc/hostname\"}") << false << QString()
                                              << regen << QByteArray();
        QTest::newRow("ftp refused") << 200 << QByteArray("{\"url\":\"ftp://127.0.0.1/pic.png\"}") << false << QString()
                                     << regen << QByteArray();
        // Here the server's message is replaced by the page's own hint, while the 422 below has
        // its message shown as it came.
        QTest::newRow("502: the fixed text")
            << 502 << QByteArray(R"({"message":"No image generation provider."})") << false
            << QStringLiteral("Image AI isn\u2019t set up yet \u2014 add a ") + ResourceStudioPage::recommendedImageProvider +
                   QStringLiteral(" key in Admin \u2192 Integrations.")
            << gen << QByteArray();
        QTest::newRow("422: the message") << 422 << QByteArray(R"({"message":"The prompt is too long."})") << false
                                          << QStringLiteral("The prompt is too long.") << gen << QByteArray();
        // A status of -1 is no HTTP status but the mark for a server that stays silent. The test
        // checks its sign to choose the timeout and the reply, and to skip the release.
        QTest::newRow("no answer: the client's message") << -1 << QByteArray() << false
                                                         << QStringLiteral("The server took too long to answer.") << gen
                                                         << QByteArray();
    }
    // Every outcome ends the busy state; a picture is downloaded without the
    // bearer token, and only over http(s).
    void outcomes() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, loaded);
        QFETCH(QString, error);
        QFETCH(QString, button);
        QFETCH(QByteArray, fetched);
        ApiClient::Options options;
        options.receiveTimeoutMs = status < 0 ? 1500 : 10000;  // only the silent reply runs out
        Studio s(options);
        // The table is filled before any backend exists, so its replies hold "@" where the origin
        // belongs. Here "@/files/pic.png" becomes a full address on this run's backend.
        reply.replace("@", s.backend.origin().toString().toUtf8());
        // Declared as image/png although the body is text, so the failure has to come from
        // decoding and not from the declared type.
        s.backend.reply("GET", "/files/text.txt", Reply::raw(200, "image/png", "not a picture"));
        // The held reply keeps the dialog busy until the checks below are done. A silent reply
        // needs no holding, since it ends through the client's timeout.
        s.backend.reply("POST", "/ai/image",
                        status < 0 ? Reply::silence() : Reply::raw(status, "application/json", reply).hold());
        ScreenDriver& screen = *s.screen;
        QVERIFY2(s.openDialog(QStringLiteral("Poster")), screen.why());
        // The keys land behind the prefilled "Poster for ", which gives "Poster for
        // photosynthesis". With the kind in front, the prompt is "Poster: Poster for
        // photosynthesis".
        QTest::keyClicks(s.field(), QStringLiteral("photosynthesis"));
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Generate")), screen.why());
        auto sent = screen.waitForRequest("POST", "/ai/image");
        QVERIFY2(sent, screen.why());
        QCOMPARE(sent->header("Authorization").value_or(""), QByteArray("Bearer secret-token"));
        QCOMPARE(sent->json()->at("prompt"), BackendJson("Poster: Poster for photosynthesis"));
        // Busy: the ring and "Generating…"; a second tap sends nothing.
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("Generating\u2026")));
        // Presses through click() and then through activate(), so that neither way gets past the
        // busy state. The count of one POST further down covers both.
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Generate")), screen.why());
        QVERIFY2(screen.activate(QAccessible::Button, QStringLiteral("Generate")), screen.why());
        if (status >= 0) QVERIFY(s.backend.release());
        // 3000 ms leaves room for the silent row, where the client gives up after 1500 ms.
        QVERIFY2(screen.waitFor([&] { return !screen.has(QAccessible::StaticText, QStringLiteral("Generating\u2026")); }, 3000),
                 screen.why());
        QVERIFY2(screen.has(QAccessible::Button, button), screen.why());
        QCOMPARE(s.backend.requestsTo("POST", "/ai/image").size(), 1);

        if (!fetched.isEmpty()) {
            auto download = s.backend.waitForRequest("GET", fetched);
            QVERIFY(download);
            // The picture lies on the same origin as the API, so this shows that the token is left
            // out even there and not just for other hosts.
            QVERIFY(!download->hasHeader("Authorization"));
            QVERIFY(!download->hasHeader("Cookie"));
        }
        ui::NetworkImage* picture = s.picture();
        // The widget exists for each 200, with or without a usable address, and for no other
        // status. A null picture therefore means that the generation itself failed.
        QCOMPARE(picture != nullptr, status == 200);
        if (picture) {
            // Waits until loading is over before comparing. A picture still on its way would read
            // as "not loaded" and let the failing rows pass too early.
            QVERIFY2(screen.waitFor([&] { return picture->status() != ui::NetworkImage::Status::loading; }), screen.why());
            QCOMPARE(picture->status() == ui::NetworkImage::Status::loaded, loaded);
            QCOMPARE(screen.has(QAccessible::StaticText, QStringLiteral("Could not load image")), !loaded);
        }
        if (loaded) {
            QCOMPARE(picture->image().size(), QSize(200, 100));
            // As wide as the dialog's content, in proportion.
            QVERIFY2(screen.waitFor([&] { return picture->height() > 0 && picture->height() == picture->width() / 2; }),
                     screen.why());
            // Drawn edge to edge: the picture's colour from the first column to the last.
            QImage drawn(picture->size(), QImage::Format_ARGB32);
            // Starts transparent, and DrawChildren alone leaves out the widget's own background. A
            // column the picture does not reach would stay transparent and fail the colour checks
            // at both edges.
            drawn.fill(Qt::transparent);
            picture->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
            const int mid = drawn.height() / 2;
            QCOMPARE(drawn.pixelColor(0, mid), QColor(Qt::darkCyan));
            QCOMPARE(drawn.pixelColor(drawn.width() - 1, mid), QColor(Qt::darkCyan));
            // The picture's accessible name is the prompt that was sent, including the kind in
            // front.
            QVERIFY(screen.has(QAccessible::Graphic, QStringLiteral("Poster: Poster for photosynthesis")));
        }
        // Compares the whole list, so a second error box would fail as well as a missing one.
        QCOMPARE(screen.names(QAccessible::AlertMessage), error.isNull() ? QStringList() : QStringList{error});
        // Only the picture's own address was ever downloaded.
        int gets = 0;
        for (const RecordedRequest& r : s.backend.requests()) gets += r.method == "GET";
        QCOMPARE(gets, fetched.isEmpty() ? 0 : 1);
    }

    // "Regenerate" sends the same description again and clears the picture
    // while it runs; an edited description goes as edited.
    void regenerateSendsTheSamePromptAgain() {
        Studio s;
        // The hold applies to both generations, so each needs its own waitForHeld() and release().
        s.backend.reply("POST", "/ai/image", Reply::json({{"url", s.url("/files/pic.png").toStdString()}}).hold());
        ScreenDriver& screen = *s.screen;
        QVERIFY2(s.openDialog(QStringLiteral("Infographic")), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Generate")), screen.why());
        // Waits until the reply is really being held. A release before that would find nothing to
        // let go.
        QVERIFY(s.backend.waitForHeld(1));
        QVERIFY(s.backend.release());
        QVERIFY2(screen.waitFor(QAccessible::Button, QStringLiteral("Regenerate")), screen.why());
        // Lets the first picture load fully, so that the next tap has a finished picture to clear.
        QVERIFY2(screen.waitFor([&] { return s.picture() && s.picture()->status() == ui::NetworkImage::Status::loaded; }),
                 screen.why());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Regenerate")), screen.why());
        // Checked right after the tap and again once the second reply is held: the picture goes
        // when the new run starts, not when its answer arrives.
        QVERIFY(!s.picture());
        QVERIFY(screen.has(QAccessible::Button, QStringLiteral("Generate")));
        QVERIFY(s.backend.waitForHeld(1));
        QVERIFY(!s.picture());
        QVERIFY(s.backend.release());
        QVERIFY2(screen.waitFor(QAccessible::Button, QStringLiteral("Regenerate")), screen.why());
        const auto sent = s.backend.requestsTo("POST", "/ai/image");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].body, sent[1].body);
        // Both answers name the same address, and still the picture is downloaded twice, once for
        // each generation.
        QVERIFY2(screen.waitFor([&] { return s.backend.requestsTo("GET", "/files/pic.png").size() == 2; }), screen.why());
    }

    // Closing during a generation drops its result; a new dialog starts afresh.
    void closingDuringAGenerationDropsTheResult() {
        Studio s;
        s.backend.reply("POST", "/ai/image", Reply::json({{"url", s.url("/files/pic.png").toStdString()}}).hold());
        ScreenDriver& screen = *s.screen;
        QVERIFY2(s.openDialog(QStringLiteral("Mind Map")), screen.why());
        // Makes the text differ from the prefill, so that a new dialog which kept the old
        // description would show at the end.
        QTest::keyClicks(s.field(), QStringLiteral("cells"));
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Generate")), screen.why());
        // Closes only after the request has reached the server, so that there is a real answer to
        // drop.
        QVERIFY2(screen.waitForRequest("POST", "/ai/image"), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Close")), screen.why());
        QVERIFY2(screen.waitFor([&] { return screen.names(QAccessible::Dialog).isEmpty(); }), screen.why());
        QVERIFY(s.backend.release());
        QVERIFY(s.backend.waitForIdle());
        // An idle backend does not yet mean that the client has dealt with the answer. Once
        // nothing is pending, a download started by it would have to show up in the next check.
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QVERIFY(s.backend.requestsTo("GET", "/files/pic.png").isEmpty());
        QVERIFY2(s.openDialog(QStringLiteral("Mind Map")), screen.why());
        QCOMPARE(s.field()->toPlainText(), QStringLiteral("Mind Map for "));
        QVERIFY(!s.picture());
    }

    // A picture still downloading when the dialog closes is dropped too.
    void closingDuringTheDownloadDropsThePicture() {
        Studio s;
        // Only the download is held. The generation answers at once, so the dialog closes with its
        // picture still loading.
        s.backend.reply("GET", "/files/slow.png", Reply::raw(200, "image/png", png(10, 10)).hold());
        s.backend.reply("POST", "/ai/image", Reply::json({{"url", s.url("/files/slow.png").toStdString()}}));
        ScreenDriver& screen = *s.screen;
        QVERIFY2(s.openDialog(QStringLiteral("Timeline")), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Generate")), screen.why());
        QVERIFY2(screen.waitForRequest("GET", "/files/slow.png"), screen.why());
        QCOMPARE(s.picture()->status(), ui::NetworkImage::Status::loading);
        QVERIFY(!screen.has(QAccessible::StaticText, QStringLiteral("Could not load image")));
        // Closes with Escape, where the test above uses the "Close" button, so both ways out are
        // covered.
        QVERIFY2(screen.press(Qt::Key_Escape), screen.why());
        QVERIFY2(screen.waitFor([&] { return screen.names(QAccessible::Dialog).isEmpty(); }), screen.why());
        QVERIFY(s.backend.release());
        QVERIFY(s.backend.waitForIdle());
        QTest::qWait(50);  // checks that the late picture opens nothing
        QVERIFY(screen.names(QAccessible::Dialog).isEmpty());
    }

    // A picture whose body is over the download bound is not taken: the
    // dialog shows "Could not load image" where it would be.
    void pictureOverTheDownloadBoundFails() {
        Studio s;
        QImage noise(200, 200, QImage::Format_RGB32);
        // Random pixels hardly compress, which keeps the PNG large. The image has 200 x 200 pixels
        // of 4 bytes, 160000 bytes or 40000 values to fill, and the fixed seed gives the same
        // picture on each run.
        QRandomGenerator(5).fillRange(reinterpret_cast<quint32*>(noise.bits()), int(noise.sizeInBytes() / 4));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        noise.save(&buffer, "PNG");
        const qint64 bound = 64 * 1024;
        // Guards the test itself: a file of 65536 bytes or less would fit the bound and prove
        // nothing.
        QVERIFY(bytes.size() > bound);
        s.scope.provide(std::make_shared<ui::ImageDownloader>(QSslConfiguration::defaultConfiguration(), bound));
        s.backend.reply("GET", "/files/noise.png", Reply::raw(200, "image/png", bytes));
        s.backend.reply("POST", "/ai/image", Reply::json({{"url", s.url("/files/noise.png").toStdString()}}));
        ScreenDriver& screen = *s.screen;
        QVERIFY2(s.openDialog(QStringLiteral("Infographic")), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Generate")), screen.why());
        QVERIFY2(screen.waitForRequest("GET", "/files/noise.png"), screen.why());
        QVERIFY2(screen.waitFor(QAccessible::StaticText, QStringLiteral("Could not load image")), screen.why());
        QCOMPARE(s.picture()->status(), ui::NetworkImage::Status::failed);
        // The generation did succeed, so the dialog offers "Regenerate" and shows no error box.
        // Only the picture failed.
        QVERIFY(screen.has(QAccessible::Button, QStringLiteral("Regenerate")));
        QVERIFY(screen.names(QAccessible::AlertMessage).isEmpty());

        // The same picture under a bound it fits is shown.
        s.scope.provide(std::make_shared<ui::ImageDownloader>());
        // The new generation makes a new download, which goes through the downloader provided just
        // above, although page and dialog are still the same.
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Regenerate")), screen.why());
        QVERIFY2(screen.waitFor([&] { return s.picture() && s.picture()->status() == ui::NetworkImage::Status::loaded; }),
                 screen.why());
        QCOMPARE(s.picture()->image().size(), QSize(200, 200));
        QVERIFY(!screen.has(QAccessible::StaticText, QStringLiteral("Could not load image")));
    }

    // "Blank Canvas", "View all" and the recent creations react to nothing.
    void decorativeControlsDoNothing() {
        Studio s;
        ScreenDriver& screen = *s.screen;
        auto* blank = qobject_cast<ui::Tappable*>(screen.find(QAccessible::Button, QStringLiteral("Blank Canvas")));
        QVERIFY(blank);
        QVERIFY(!blank->isReactive());
        for (const QString& t : {QStringLiteral("Create New"), QStringLiteral("Recent Creations"), QStringLiteral("View all"),
                                 QStringLiteral("Photosynthesis Poster"), QStringLiteral("Poster \u00B7 2h ago"),
                                 QStringLiteral("Solar System Slides"), QStringLiteral("Presentation \u00B7 2d ago")})
            QVERIFY2(screen.has(QAccessible::StaticText, t), qPrintable(t));
        int live = 0;
        // Adds 1 for each tappable under the page that reacts, so "Blank Canvas" counts as 0.
        for (ui::Tappable* t : s.page->findChildren<ui::Tappable*>()) live += t->isReactive();
        // Matches the six "coming soon" kinds and the six generating kinds of the two data tables
        // above. A new kind changes this number and belongs in one of those tables.
        QCOMPARE(live, 12);
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Blank Canvas")), screen.why());
        QVERIFY(screen.names(QAccessible::Dialog).isEmpty());
        QVERIFY(shownSnackText(&s.window).isEmpty());
        // The list reaches back to the start of the test, so this also shows that opening the page
        // sends no request.
        QVERIFY(s.backend.requests().isEmpty());
    }

    // The 502 text names the media-generation service the console recommends.
    void unconfiguredHintNamesTheRecommendedProvider() {
        // Keeps the first match in catalogue order, since later ones are skipped once a value is
        // set.
        std::optional<QString> recommended;
        for (const integrations::Integ& i : integrations::catalogue())
            if (!recommended && i.category == QLatin1String("Media Generation") && i.tier == QLatin1String("Recommended"))
                recommended = i.name;
        QCOMPARE(ResourceStudioPage::recommendedImageProvider, recommended.value_or(QStringLiteral("<none>")));
    }

    // Tab leaves the description field (it does not type a tab) for the button.
    void tabLeavesTheDescription() {
        Studio s;
        ScreenDriver& screen = *s.screen;
        QVERIFY2(s.openDialog(QStringLiteral("Science Diagram")), screen.why());
        QVERIFY2(screen.press(Qt::Key_Tab), screen.why());
        // A typed tab would show here as an extra character behind the prefilled text.
        QCOMPARE(s.field()->toPlainText(), QStringLiteral("Science Diagram for "));
        QCOMPARE(screen.focused(), QStringLiteral("button \"Generate\""));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated .moc has to be included below it.
QUORVIN_TEST(TestResourceStudio)
#include "test_resource_studio.moc"
