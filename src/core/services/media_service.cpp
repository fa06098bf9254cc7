#include "core/services/media_service.h"

#include "core/json/json_read.h"
#include "core/network/api_client.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

namespace {

Callback<Json> member(const char* key, Callback<QString> done) {
    return [key, done = std::move(done)](Result<Json> r) {
        done(r.ok() ? Result<QString>(JsonReader(r.value()).text(key, QString())) : r.failureAs<QString>());
    };
}

// A proxy or server in front of the API refuses a body above its own limit
// with 413, often as a page of its own: the user hears what that means.
Callback<Json> refusedAsTooLarge(Callback<Json> done) {
    return [done = std::move(done)](Result<Json> r) {
        const ApiException* e = r.apiError();
        if (e && e->statusCode == 413)
            return done(ApiException{QString::fromUtf8(MediaService::tooLargeForServer), 413});
        done(std::move(r));
    };
}

enum class Prepared { ok, tooLarge, unreadable, cancelled };

// Reads the picture in pieces of a multiple of three bytes, so each piece
// encodes on its own and only the request body is ever held whole.
Prepared ocrBody(const QString& path, const std::atomic_bool& cancelled, QByteArray& body) {
    const QFileInfo info(path);
    // Only a plain file: a pipe or device could block or never end.
    if (!info.isFile()) return Prepared::unreadable;
    if (info.size() > MediaService::maxOcrPictureBytes) return Prepared::tooLarge;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential()) return Prepared::unreadable;
    const qint64 size = file.size();
    if (size > MediaService::maxOcrPictureBytes) return Prepared::tooLarge;

    static constexpr char head[] = R"({"image":")";
    static constexpr char tail[] = R"("})";
    body.reserve(qsizetype(sizeof head - 1 + (size + 2) / 3 * 4 + sizeof tail - 1));
    body.append(head);
    constexpr qint64 piece = 3 << 20;
    QByteArray buffer(piece, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        qint64 filled = 0;
        while (filled < piece) {
            const qint64 n = file.read(buffer.data() + filled, piece - filled);
            if (n < 0) return Prepared::unreadable;
            if (n == 0) break;
            filled += n;
        }
        if (cancelled) return Prepared::cancelled;
        total += filled;
        // The file may have grown since it was measured.
        if (total > MediaService::maxOcrPictureBytes) return Prepared::tooLarge;
        if (filled > 0) body.append(QByteArray::fromRawData(buffer.constData(), filled).toBase64());
        if (filled < piece) break;
    }
    body.append(tail);
    return Prepared::ok;
}

}  // namespace

MediaService::MediaService() : api_(&ApiClient::instance()) {}
MediaService::MediaService(ApiClient& api) : api_(&api) {}

void MediaService::ocr(const QString& imageBase64, QObject* context, Callback<QString> done) const {
    api_->post("/documents/ocr", Json{{"image", sstr(imageBase64)}}, context,
               refusedAsTooLarge(member("text", std::move(done))));
}

void MediaService::ocrFile(const QString& path, QObject* context, Callback<QString> done) const {
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    if (context) QObject::connect(context, &QObject::destroyed, [cancelled] { *cancelled = true; });
    // Made and run on the UI thread only; the worker just hands it back.
    QPointer<QObject> alive(context);
    QPointer<ApiClient> api(api_);
    auto finish = std::make_shared<std::function<void(Prepared, QByteArray)>>(
        [deliver = guarded(context, std::move(done)), hasContext = context != nullptr, alive, api](Prepared outcome,
                                                                                                  QByteArray body) {
            if ((hasContext && !alive) || outcome == Prepared::cancelled) return;
            if (outcome == Prepared::tooLarge)
                deliver(ApiException{QStringLiteral("The picture is larger than %1 MB. Choose a smaller one.")
                                         .arg(maxOcrPictureBytes >> 20),
                                     std::nullopt});
            else if (outcome == Prepared::unreadable || !api)
                deliver(ReadError{QStringLiteral("The picture could not be read.")});
            else
                api->postSerialised("/documents/ocr", std::move(body), alive, refusedAsTooLarge(member("text", deliver)));
        });
    QThreadPool::globalInstance()->start([path, cancelled, finish]() mutable {
        QByteArray body;
        const Prepared outcome = ocrBody(path, *cancelled, body);
        if (outcome != Prepared::ok) body = QByteArray();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [finish = std::move(finish), outcome, body = std::move(body)]() mutable { (*finish)(outcome, std::move(body)); },
            Qt::QueuedConnection);
    });
}

void MediaService::generateImage(const QString& prompt, QObject* context, Callback<QString> done) const {
    api_->post("/ai/image", Json{{"prompt", sstr(prompt)}}, context, member("url", std::move(done)));
}
