#include "core/ui/network_image.h"
#include "support/https_file_server.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QtEndian>
#include <QtTest>

#include <memory>
#include <optional>

using namespace quorvin::test;

namespace {

QByteArray png(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray chunk(const QByteArray& type, const QByteArray& data) {
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    out += type + data;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(type + data), crc.data());
    return out + crc;
}

// A few hundred bytes whose header promises 30000 x 30000 pixels (3.6 GB
// decoded): a decoder that trusted it would take that memory.
QByteArray hugeHeaderPng() {
    QByteArray ihdr(13, '\0');
    qToBigEndian(quint32(30000), ihdr.data());
    qToBigEndian(quint32(30000), ihdr.data() + 4);
    ihdr[8] = 8;  // bits per channel
    ihdr[9] = 6;  // RGBA
    QByteArray idat = qCompress(QByteArray(4096, '\0')).mid(4);  // zlib stream without Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", {});
}

const QByteArray kPicture = png(300, 200);

}  // namespace

class TestNetworkImage : public QObject {
    Q_OBJECT

    std::shared_ptr<TestTls> tls_;
    std::unique_ptr<HttpsFileServer> https_;

    // The picture `fetch` delivers, or nothing within `ms`.
    std::optional<QImage> fetch(ui::ImageDownloader& downloader, const QString& path, int ms = 10000) {
        QObject context;
        std::optional<QImage> got;
        downloader.fetch(https_->url(path), &context, [&](QImage image) { got = std::move(image); });
        (void)QTest::qWaitFor([&] { return got.has_value(); }, ms);
        return got;
    }

private Q_SLOTS:
    void initTestCase() {
        QString why;
        tls_ = TestTls::make(&why);
        QVERIFY2(tls_, qPrintable(why));
        https_ = std::make_unique<HttpsFileServer>(tls_->serverConfiguration());
        QVERIFY(https_->isListening());
        https_->serve(QStringLiteral("/said.png"), {.body = kPicture, .chunkSize = 1024});
        https_->serve(QStringLiteral("/chunked.png"), {.body = kPicture, .knownLength = false, .chunkSize = 1024});
        https_->serve(QStringLiteral("/announced-huge.png"),
                      {.body = kPicture, .declaredLength = (qint64(40) << 20), .stallAfterBody = true});
        https_->serve(QStringLiteral("/endless.png"), {.knownLength = false, .chunkSize = 65536, .endless = true});
        https_->serve(QStringLiteral("/huge-header.png"), {.body = hugeHeaderPng()});
        https_->serve(QStringLiteral("/large.png"), {.body = png(3000, 2000), .chunkSize = 65536});
    }

    void sizeBounds_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("maxBytes");  // 0: the default bound
        QTest::addColumn<QSize>("size");       // empty: the failure (a null image)
        const qint64 exact = kPicture.size();
        QTest::newRow("said size at the bound") << "/said.png" << exact << QSize(300, 200);
        QTest::newRow("chunked body at the bound") << "/chunked.png" << exact << QSize(300, 200);
        QTest::newRow("said size one byte over") << "/said.png" << exact - 1 << QSize();
        QTest::newRow("chunked body one byte over") << "/chunked.png" << exact - 1 << QSize();
        QTest::newRow("40 MiB announced, then silence") << "/announced-huge.png" << qint64(0) << QSize();
        QTest::newRow("a body that never ends") << "/endless.png" << (qint64(1) << 20) << QSize();
        QTest::newRow("a header promising 3.6 GB of pixels") << "/huge-header.png" << qint64(0) << QSize();
        QTest::newRow("6 megapixels, decoded off the UI thread") << "/large.png" << qint64(0) << QSize(3000, 2000);
    }
    // Every download stops at its bound, from the announced size or as the
    // bytes pass it, and fails at once instead of waiting for the rest.
    void sizeBounds() {
        QFETCH(QString, path);
        QFETCH(qint64, maxBytes);
        QFETCH(QSize, size);
        ui::ImageDownloader downloader(tls_->clientConfiguration(), maxBytes > 0 ? maxBytes : ui::ImageDownloader::kMaxBytes);
        QElapsedTimer clock;
        clock.start();
        const std::optional<QImage> got = fetch(downloader, path);
        QVERIFY2(got, "no answer");
        QCOMPARE(got->isNull(), size.isEmpty());
        if (!size.isEmpty()) QCOMPARE(got->size(), size);
        // Well before the 30-second transfer timeout.
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    }

    // The widget shows its failure state for a body over the bound.
    void widgetFailsOverTheBound() {
        TestScope scope;
        scope.provide(std::make_shared<ui::ImageDownloader>(tls_->clientConfiguration(), qint64(1) << 20));
        ui::NetworkImage image(https_->url(QStringLiteral("/endless.png")).toString(), 14, 340);
        QSignalSpy changed(&image, &ui::NetworkImage::statusChanged);
        QVERIFY(QTest::qWaitFor([&] { return image.status() != ui::NetworkImage::Status::loading; }, 10000));
        QCOMPARE(image.status(), ui::NetworkImage::Status::failed);
        QCOMPARE(changed.size(), 1);
        QVERIFY(image.image().isNull());
        QVERIFY(image.heightForWidth(400) <= 0);
    }

    // A widget closed while its picture decodes hears nothing of it.
    void closedWhileDecoding() {
        TestScope scope;
        scope.provide(std::make_shared<ui::ImageDownloader>(tls_->clientConfiguration()));
        bool heard = false;
        {
            ui::ImageDownloader& downloader = ui::ImageDownloader::instance();
            auto context = std::make_unique<QObject>();
            downloader.fetch(https_->url(QStringLiteral("/large.png")), context.get(), [&](QImage) { heard = true; });
            // Gone once the bytes are in, while the worker may still decode.
            QVERIFY(QTest::qWaitFor([&] { return https_->sent() > 0; }));
            context.reset();
        }
        QTest::qWait(500);  // checks that nothing reaches the closed context
        QVERIFY(!heard);
    }
};

QUORVIN_TEST(TestNetworkImage)
#include "test_network_image.moc"
