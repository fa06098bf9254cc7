#pragma once

#include "core/network/api_result.h"

#include <QObject>
#include <QString>

class ApiClient;

// Text recognition and image generation. Status 502 means the provider is
// not configured (the screens show their own hint for it).
class MediaService {
public:
    // Over ApiClient::instance().
    MediaService();
    explicit MediaService(ApiClient& api);

    // POST "/documents/ocr" with "image": the picture's bytes in standard
    // Base64 with padding. Yields "text" in text form ("" when absent).
    void ocr(const QString& imageBase64, QObject* context, Callback<QString> done) const;
    // POST "/ai/image" with "prompt". Yields "url" in text form ("" when absent).
    void generateImage(const QString& prompt, QObject* context, Callback<QString> done) const;

private:
    ApiClient* api_;
};
