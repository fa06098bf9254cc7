#include "core/services/media_service.h"
#include "core/ui/overlay_host.h"
#include "core/ui/tappable.h"
#include "features/dashboard/presentation/widgets/dash_tools.h"
#include "features/documents/presentation/pages/document_center_page.h"
#include "features/documents/presentation/widgets/image_picker.h"
#include "support/backend_client.h"
#include "support/screen_driver.h"
#include "support/snack_reader.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QStandardPaths>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <deque>

using namespace quorvin::test;

namespace {

const QString kOcrNotSetUp =
    QStringLiteral("OCR isn\u2019t set up yet \u2014 add a Google Cloud Vision key in Admin \u2192 Integrations.");

// Hands over the queued answers one per request, a moment later, as the
// file dialog would; nothing queued: the user cancels.
class FakePicker final : public ImagePicker {
public:
    void pickImage(QWidget* parent, std::function<void(std::optional<PickedImage>)> done) override {
        ++asked;
        std::optional<PickedImage> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        QTimer::singleShot(0, parent, [done, answer] { done(answer); });
    }
    std::deque<std::optional<PickedImage>> answers;
    int asked = 0;
};

struct Documents {
    TestScope scope;
    TestBackend backend;
    std::shared_ptr<FakePicker> picker = std::make_shared<FakePicker>();
    QTemporaryDir dir;
    QWidget window;
    QPointer<DocumentCenterPage> page;
    std::unique_ptr<ScreenDriver> screen;

    explicit Documents(ApiClient::Options options = {}) {
        useBackend(scope, backend, options);
        scope.provide<ImagePicker>(picker);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        page = new DocumentCenterPage;
        window.layout()->addWidget(page);
        window.resize(1200, 1400);
        screen = std::make_unique<ScreenDriver>(&window, &backend);
    }
    // A picture file in the test's directory, queued as the next pick.
    PickedImage queueFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        PickedImage file{name, path};
        picker->answers.push_back(file);
        return file;
    }
    bool openDialog(const QString& tool) {
        return screen->click(QAccessible::Button, tool) && screen->waitFor(QAccessible::Button, QStringLiteral("Choose image"));
    }
    QString bodyText() {
        auto* box = ui::OverlayHost::of(&window)->topModal()->findChild<DashTextBox*>();
        if (!box || !box->isVisible()) return QStringLiteral("<none>");
        // Shown means given its room: the dialog grew to hold it.
        if (!QTest::qWaitFor([&] { return box->height() > 0 && box->height() == box->heightForWidth(box->width()); }))
            return QStringLiteral("<squeezed to %1>").arg(box->height());
        return box->text();
    }
    QStringList errors() const { return screen->names(QAccessible::AlertMessage); }
};

// The longest the UI thread went without serving a 5 ms timer, while it runs.
class TickGaps {
public:
    TickGaps() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, clock_.restart());
        });
        clock_.start();
        timer_.start(5);
    }
    qint64 longest() {
        longest_ = std::max(longest_, clock_.elapsed());
        return longest_;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

QByteArray randomBytes(qint64 size) {
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator(19).fillRange(reinterpret_cast<quint32*>(b.data()), b.size() / 4);
    return b;
}

const QString kTooLarge = QStringLiteral("The picture is larger than 20 MB. Choose a smaller one.");

// Bytes that are not text: every value once, so Base64 gets all its characters.
QByteArray allBytes() {
    QByteArray b;
    for (int i = 0; i < 256; ++i) b.append(char(i));
    return b + "\x89PNG";
}

}  // namespace

class TestDocumentCenter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void comingSoonTools_data() {
        QTest::addColumn<QString>("tool");
        for (const char* t : {"PDF Converter", "Word Converter", "PPT Converter", "Image Converter", "Digital Signatures"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    // The label and " is coming soon"; a second tap replaces the first note.
    void comingSoonTools() {
        QFETCH(QString, tool);
        Documents d;
        auto timers = std::make_shared<ManualTimers>();
        d.scope.provide<Timers>(timers);
        ScreenDriver& screen = *d.screen;
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Word Converter")), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, tool), screen.why());
        QCOMPARE(shownSnackText(&d.window), tool + QStringLiteral(" is coming soon"));
        QVERIFY(screen.has(QAccessible::AlertMessage, tool + QStringLiteral(" is coming soon")));
        QVERIFY(screen.names(QAccessible::Dialog).isEmpty());
        QVERIFY(d.backend.requests().isEmpty());
        // The first note does not come back once this one is gone.
        timers->advance(4000);
        QVERIFY(!shownSnack(&d.window));
    }

    void recognisingToolsOpenTheDialog_data() {
        QTest::addColumn<QString>("tool");
        for (const char* t : {"Document Scanner", "OCR", "Text Extractor", "Handwriting Recognition"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    // Each opens a new, empty dialog titled with its label.
    void recognisingToolsOpenTheDialog() {
        QFETCH(QString, tool);
        Documents d;
        ScreenDriver& screen = *d.screen;
        QVERIFY2(d.openDialog(tool), screen.why());
        QCOMPARE(screen.names(QAccessible::Dialog).size(), 1);
        QVERIFY(screen.has(QAccessible::StaticText, tool));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("Pick an image and we\u2019ll extract its text.")));
        QVERIFY(!screen.has(QAccessible::StaticText, QStringLiteral("Extracting text\u2026")));
        QVERIFY(d.errors().isEmpty());
        QCOMPARE(d.bodyText(), QStringLiteral("<none>"));
        QCOMPARE(screen.focused(), QStringLiteral("button \"Choose image\""));
        QVERIFY(shownSnackText(&d.window).isEmpty());
        // The cross closes it.
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Close")), screen.why());
        QVERIFY2(screen.waitFor([&] { return screen.names(QAccessible::Dialog).isEmpty(); }), screen.why());
    }

    void runOutcomes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");   // null: no text box
        QTest::addColumn<QString>("error");  // null: no error box
        QTest::newRow("text") << 200 << QByteArray(R"({"text":"Photosynthesis & light\nline 2"})")
                              << QStringLiteral("Photosynthesis & light\nline 2") << QString();
        QTest::newRow("empty text") << 200 << QByteArray(R"({"text":""})") << QStringLiteral("(No text detected)") << QString();
        QTest::newRow("no text key") << 200 << QByteArray("{}") << QStringLiteral("(No text detected)") << QString();
        QTest::newRow("502: the fixed text") << 502 << QByteArray(R"({"message":"No text recognition provider."})")
                                             << QString() << kOcrNotSetUp;
        QTest::newRow("422: the message") << 422 << QByteArray(R"({"message":"The image must be a picture in Base64."})")
                                          << QString() << QStringLiteral("The image must be a picture in Base64.");
        // A proxy's own limit (nginx answers with a page of its own) or the server's.
        QTest::newRow("413 from a proxy: too large for the server")
            << 413 << QByteArray("<html><head><title>413 Request Entity Too Large</title></head></html>") << QString()
            << QStringLiteral("The picture is too large for the server. Choose a smaller one.");
        QTest::newRow("413 with a message: too large for the server")
            << 413 << QByteArray(R"({"message":"Payload Too Large"})") << QString()
            << QStringLiteral("The picture is too large for the server. Choose a smaller one.");
        QTest::newRow("no answer: the client's message") << -1 << QByteArray() << QString()
                                                         << QStringLiteral("The server took too long to answer.");
    }
    // The picture goes as Base64 of all its bytes; the answer replaces the
    // busy area; meanwhile the button takes no taps.
    void runOutcomes() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        QFETCH(QString, error);
        ApiClient::Options options;
        options.receiveTimeoutMs = status < 0 ? 1500 : 10000;  // only the silent reply runs out
        Documents d(options);
        d.backend.reply("POST", "/documents/ocr",
                        status < 0 ? Reply::silence()
                                   : Reply::raw(status, reply.startsWith('<') ? "text/html" : "application/json", reply)
                                         .hold());
        ScreenDriver& screen = *d.screen;
        QVERIFY2(d.openDialog(QStringLiteral("OCR")), screen.why());
        d.queueFile(QStringLiteral("notes & scan.png"), allBytes());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Choose image")), screen.why());
        auto sent = screen.waitForRequest("POST", "/documents/ocr");
        QVERIFY2(sent, screen.why());
        QCOMPARE(sent->body, QByteArray(R"({"image":")") + allBytes().toBase64() + QByteArray(R"("})"));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("Extracting text\u2026")));
        QVERIFY(screen.has(QAccessible::ProgressBar, QStringLiteral("Loading")));
        // Taps, Enter and a screen reader's press do nothing while it runs.
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Choose image")), screen.why());
        QVERIFY2(screen.tabTo(QAccessible::Button, QStringLiteral("Choose image")), screen.why());
        QVERIFY2(screen.press(Qt::Key_Return), screen.why());
        QVERIFY2(screen.activate(QAccessible::Button, QStringLiteral("Choose image")), screen.why());
        QCOMPARE(d.picker->asked, 1);
        if (status >= 0) QVERIFY(d.backend.release());

        QVERIFY2(screen.waitFor([&] { return !screen.has(QAccessible::StaticText, QStringLiteral("Extracting text\u2026")); }, 3000),
                 screen.why());
        QCOMPARE(d.bodyText(), text.isNull() ? QStringLiteral("<none>") : text);
        QCOMPARE(d.errors(), error.isNull() ? QStringList() : QStringList{error});
        QCOMPARE(screen.has(QAccessible::StaticText, QStringLiteral("notes & scan.png")), !text.isNull());
        QVERIFY(screen.has(QAccessible::Button, text.isNull() ? QStringLiteral("Choose image") : QStringLiteral("Pick another image")));
        QCOMPARE(d.backend.requestsTo("POST", "/documents/ocr").size(), 1);
        QCOMPARE(screen.focused(), text.isNull() ? QStringLiteral("button \"Choose image\"")
                                                 : QStringLiteral("button \"Pick another image\""));
    }

    // Cancelling the file dialog leaves everything as it was.
    void cancellingLeavesTheDialogUnchanged() {
        Documents d;
        d.backend.reply("POST", "/documents/ocr", Reply::json({{"text", "Kept"}}));
        ScreenDriver& screen = *d.screen;
        QVERIFY2(d.openDialog(QStringLiteral("Text Extractor")), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Choose image")), screen.why());
        QVERIFY2(screen.waitFor([&] { return d.picker->asked == 1; }), screen.why());
        QTest::qWait(50);  // checks that the dialog stays as it was
        QVERIFY(screen.has(QAccessible::Button, QStringLiteral("Choose image")));
        QCOMPARE(d.bodyText(), QStringLiteral("<none>"));

        d.queueFile(QStringLiteral("a.png"), "png");
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Choose image")), screen.why());
        QVERIFY2(screen.waitFor(QAccessible::Button, QStringLiteral("Pick another image")), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Pick another image")), screen.why());
        QVERIFY2(screen.waitFor([&] { return d.picker->asked == 3; }), screen.why());
        QTest::qWait(50);  // checks that the text stays
        QCOMPARE(d.bodyText(), QStringLiteral("Kept"));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("a.png")));
        QCOMPARE(d.backend.requestsTo("POST", "/documents/ocr").size(), 1);
    }

    // A file that cannot be read sends nothing and says so; after a text, a
    // failed run shows its error and the button reads "Choose image" again.
    void unreadableFileAfterASuccess() {
        Documents d;
        d.backend.reply("POST", "/documents/ocr", Reply::json({{"text", "First"}}));
        ScreenDriver& screen = *d.screen;
        QVERIFY2(d.openDialog(QStringLiteral("Handwriting Recognition")), screen.why());
        d.queueFile(QStringLiteral("one.png"), "png");
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Choose image")), screen.why());
        QVERIFY2(screen.waitFor(QAccessible::Button, QStringLiteral("Pick another image")), screen.why());
        d.picker->answers.push_back(PickedImage{QStringLiteral("gone.png"), d.dir.filePath(QStringLiteral("gone.png"))});
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Pick another image")), screen.why());
        QVERIFY2(screen.waitFor(QAccessible::AlertMessage, QStringLiteral("Could not read the image.")), screen.why());
        QCOMPARE(d.bodyText(), QStringLiteral("<none>"));
        QVERIFY(screen.has(QAccessible::Button, QStringLiteral("Choose image")));
        QCOMPARE(d.backend.requestsTo("POST", "/documents/ocr").size(), 1);
    }

    // Closing during a run drops its result; the next dialog starts empty.
    void closingDuringARunDropsTheResult() {
        Documents d;
        d.backend.reply("POST", "/documents/ocr", Reply::json({{"text", "Late"}}).hold());
        ScreenDriver& screen = *d.screen;
        QVERIFY2(d.openDialog(QStringLiteral("OCR")), screen.why());
        d.queueFile(QStringLiteral("a.png"), "png");
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Choose image")), screen.why());
        QVERIFY2(screen.waitForRequest("POST", "/documents/ocr"), screen.why());
        QVERIFY2(screen.press(Qt::Key_Escape), screen.why());
        QVERIFY2(screen.waitFor([&] { return screen.names(QAccessible::Dialog).isEmpty(); }), screen.why());
        QVERIFY(d.backend.release());
        QVERIFY(d.backend.waitForIdle());
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QVERIFY(!screen.has(QAccessible::StaticText, QStringLiteral("Late")));
        QVERIFY2(d.openDialog(QStringLiteral("OCR")), screen.why());
        QCOMPARE(d.bodyText(), QStringLiteral("<none>"));
        QVERIFY(!screen.has(QAccessible::StaticText, QStringLiteral("a.png")));
    }

    // A picture above the bound is refused before it is read: the message in
    // the error box, nothing sent; a smaller one goes through afterwards.
    void pictureOverTheBoundIsRefused() {
        Documents d;
        d.backend.reply("POST", "/documents/ocr", Reply::json({{"text", "Small"}}));
        ScreenDriver& screen = *d.screen;
        QVERIFY2(d.openDialog(QStringLiteral("OCR")), screen.why());
        // Sparse, and unreadable to anyone but root: only its size is looked at.
        const QString path = d.dir.filePath(QStringLiteral("panorama.jpg"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(MediaService::maxOcrPictureBytes + 1));
        }
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        d.picker->answers.push_back(PickedImage{QStringLiteral("panorama.jpg"), path});
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Choose image")), screen.why());
        QVERIFY2(screen.waitFor(QAccessible::AlertMessage, kTooLarge), screen.why());
        QCOMPARE(d.errors(), QStringList{kTooLarge});
        QCOMPARE(d.bodyText(), QStringLiteral("<none>"));
        QVERIFY(screen.has(QAccessible::Button, QStringLiteral("Choose image")));
        QTest::qWait(100);  // checks that nothing is sent
        QVERIFY(d.backend.requests().isEmpty());

        d.queueFile(QStringLiteral("small.png"), "png");
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Choose image")), screen.why());
        QVERIFY2(screen.waitFor(QAccessible::Button, QStringLiteral("Pick another image")), screen.why());
        QCOMPARE(d.bodyText(), QStringLiteral("Small"));
        QVERIFY(d.errors().isEmpty());
    }

    // A picture at the bound goes whole, and the window keeps serving its
    // events while it is read, encoded and sent.
    void pictureAtTheBoundKeepsTheWindowResponsive() {
        Documents d;
        d.backend.reply("POST", "/documents/ocr", Reply::json({{"text", "Large"}}));
        ScreenDriver& screen = *d.screen;
        QVERIFY2(d.openDialog(QStringLiteral("Document Scanner")), screen.why());
        const QByteArray bytes = randomBytes(MediaService::maxOcrPictureBytes);
        d.queueFile(QStringLiteral("photo.jpg"), bytes);
        TickGaps gaps;
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Choose image")), screen.why());
        QVERIFY2(screen.waitFor(QAccessible::Button, QStringLiteral("Pick another image"), 30000), screen.why());
        const qint64 longest = gaps.longest();
        QCOMPARE(d.bodyText(), QStringLiteral("Large"));
        const auto sent = d.backend.requestsTo("POST", "/documents/ocr");
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent[0].body == QByteArray(R"({"image":")") + bytes.toBase64() + QByteArray(R"("})"));
        // Generous for a sanitizer build on a shared machine; encoding on the
        // UI thread stalls it for seconds here.
        QVERIFY2(longest < 1500, qPrintable(QStringLiteral("longest stall %1 ms").arg(longest)));
    }

    // Closing the dialog while the picture is still being encoded drops the
    // run; the next dialog starts empty.
    void closingWhileEncodingDropsTheRun() {
        Documents d;
        d.backend.reply("POST", "/documents/ocr", Reply::json({{"text", "Late"}}));
        ScreenDriver& screen = *d.screen;
        QVERIFY2(d.openDialog(QStringLiteral("OCR")), screen.why());
        d.queueFile(QStringLiteral("photo.jpg"), randomBytes(MediaService::maxOcrPictureBytes));
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Choose image")), screen.why());
        QVERIFY2(screen.waitFor(QAccessible::StaticText, QStringLiteral("Extracting text\u2026")), screen.why());
        QVERIFY2(screen.press(Qt::Key_Escape), screen.why());
        QVERIFY2(screen.waitFor([&] { return screen.names(QAccessible::Dialog).isEmpty(); }), screen.why());
        QTest::qWait(1500);  // checks that the dropped run shows nothing once its encoding is over
        QVERIFY(!screen.has(QAccessible::StaticText, QStringLiteral("Late")));
        QVERIFY2(d.openDialog(QStringLiteral("OCR")), screen.why());
        QCOMPARE(d.bodyText(), QStringLiteral("<none>"));
        QVERIFY(!screen.has(QAccessible::StaticText, QStringLiteral("photo.jpg")));
    }

    // "Upload", "View all", the file rows and their icons take no taps.
    void decorativeControlsDoNothing() {
        Documents d;
        ScreenDriver& screen = *d.screen;
        auto* upload = qobject_cast<ui::Tappable*>(screen.find(QAccessible::Button, QStringLiteral("Upload")));
        QVERIFY(upload);
        QVERIFY(!upload->isReactive());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Upload")), screen.why());
        QVERIFY(!screen.has(QAccessible::Button, QStringLiteral("View all")));
        for (const QString& t : {QStringLiteral("Term 3 Report Cards.pdf"), QStringLiteral("PDF \u00B7 2.4 MB \u00B7 Jun 24"),
                                 QStringLiteral("Parent Letter.docx"), QStringLiteral("DOCX \u00B7 210 KB \u00B7 Jun 12"),
                                 QStringLiteral("View all"), QStringLiteral("Recent Files")})
            QVERIFY2(screen.has(QAccessible::StaticText, t), qPrintable(t));
        // Nine live tools, nothing else reacts.
        QStringList live;
        for (ui::Tappable* t : d.page->findChildren<ui::Tappable*>())
            if (t->isReactive()) live << t->accessibleName();
        QCOMPARE(live.size(), 9);
        QVERIFY(screen.names(QAccessible::Dialog).isEmpty());
        QVERIFY(shownSnackText(&d.window).isEmpty());
    }

    // The tools are reached by Tab in reading order and open with Enter.
    void keyboardOpensATool() {
        Documents d;
        ScreenDriver& screen = *d.screen;
        QVERIFY2(screen.tabTo(QAccessible::Button, QStringLiteral("Document Scanner")), screen.why());
        QVERIFY2(screen.press(Qt::Key_Tab), screen.why());
        QCOMPARE(screen.focused(), QStringLiteral("button \"OCR\""));
        QVERIFY2(screen.press(Qt::Key_Return), screen.why());
        QVERIFY2(screen.waitFor(QAccessible::Button, QStringLiteral("Choose image")), screen.why());
    }

    // The system picker opens in the user's pictures folder, and at home
    // where there is none, never in the folder the client was started from.
    void thePickerOpensWherePicturesAre() {
        QTemporaryDir started;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(started.path()));
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        // Inside the suite's private home (test_main), never the user's.
        QVERIFY(pictures.startsWith(QDir::homePath() + QLatin1Char('/')));
        QDir(pictures).removeRecursively();
        for (bool made : {false, true}) {
            if (made) QVERIFY(QDir().mkpath(pictures));
            const QString expected = made ? pictures : QDir::homePath();
            QWidget parent;
            parent.show();
            bool answered = false;
            ImagePicker().pickImage(&parent, [&](std::optional<PickedImage> file) { answered = !file; });
            QFileDialog* dialog = parent.findChild<QFileDialog*>();
            QVERIFY(dialog);
            QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(expected).canonicalPath());
            dialog->reject();
            QVERIFY(answered);
        }
        QDir(pictures).removeRecursively();
        QDir::setCurrent(before);
    }
};

QUORVIN_TEST(TestDocumentCenter)
#include "test_document_center.moc"
