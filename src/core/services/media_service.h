#pragma once

#include "core/network/api_result.h"

#include <QObject>
#include <QString>

class ApiClient;

// Text recognition and image generation. Status 502 means the provider is
// not configured (the screens show their own hint for it).
class MediaService {
public:
    // The largest picture sent for recognition: a phone photo passes, with
    // room to spare; its Base64 text is a third larger.
    static constexpr qint64 maxOcrPictureBytes = qint64(20) << 20;  // 20 MiB
    // The message of a recognition the server refused as too large (413).
    static constexpr const char* tooLargeForServer =
        "The picture is too large for the server. Choose a smaller one.";

    // Over ApiClient::instance().
    MediaService();
    explicit MediaService(ApiClient& api);

    // POST "/documents/ocr" with "image": the picture's bytes in standard
    // Base64 with padding. Yields "text" in text form ("" when absent).
    void ocr(const QString& imageBase64, QObject* context, Callback<QString> done) const;
    // The same request for the picture file at `path`. Reading and encoding
    // run on a worker thread; `done` comes on the UI thread, and only while
    // `context` exists (destroying it also stops the reading). A file above
    // maxOcrPictureBytes is refused before a byte is read: an ApiException
    // without status saying so. A file that cannot be read: a ReadError.
    // Nothing is sent in either case.
    void ocrFile(const QString& path, QObject* context, Callback<QString> done) const;
    // POST "/ai/image" with "prompt". Yields "url" in text form ("" when absent).
    void generateImage(const QString& prompt, QObject* context, Callback<QString> done) const;

private:
    ApiClient* api_;
};
