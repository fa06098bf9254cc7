/*
 * Answers the dashboard, copilot, text recognition, image, location and version routes with
 * canned, repeatable data. Nothing is stored between requests: a reply depends on the account's
 * role, the request and the providers listed in the shared data. The routes that need a provider
 * check their input first, then the provider, then build the reply. Image generation takes two
 * steps: the POST turns the prompt into a file name and returns its URL, and the image route later
 * paints the picture from that name alone.
 */
#include "sandbox/sandbox.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace sandbox {

namespace {

// The value keeps its JSON type: a stat may be a number such as 6 or ready-made text such as
// "84%", and a client has to show both.
Json stat(const char* label, Json value) { return {{"label", label}, {"value", std::move(value)}}; }

Json statsFor(const Account& a) {
    if (a.role == QLatin1String("student"))
        return Json::array({stat("Courses Enrolled", 6), stat("Assignments Due", 3), stat("Average Score", "84%"),
                            stat("Day Streak", 12)});
    if (a.role == QLatin1String("parent"))
        return Json::array({stat("Children", 2), stat("Attendance", "96%"), stat("Fees Due", "$120.00"),
                            stat("Messages", 4)});
    if (a.role == QLatin1String("school_admin"))
        return Json::array({stat("Students", 412), stat("Staff", 38), stat("Fees Collected", "$18,240.00"),
                            stat("Attendance Today", "94%")});
    if (a.role == QLatin1String("seller") || a.role == QLatin1String("buyer"))
        return Json::array({stat("Resources", 24), stat("Sales", 137), stat("Rating", 4.7), stat("Reviews", 58)});
    if (a.role == QLatin1String("district_officer") || a.role == QLatin1String("gov_officer"))
        return Json::array({stat("Schools", 86), stat("Teachers", 1240), stat("Learners", 31820),
                            stat("Pass Rate", "78%")});
    // Reached by every role without a branch above, "teacher" and "admin" among them.
    return Json::array({stat("Classes", 4), stat("Students", 128), stat("Lessons Planned", 36),
                        stat("Average Score", "82%")});
}

const QStringList kCopilots = {QStringLiteral("teacher"), QStringLiteral("student"), QStringLiteral("parent"),
                               QStringLiteral("school"), QStringLiteral("curriculum"), QStringLiteral("marketplace")};

// Status 502 sets a missing provider apart from the field errors that invalid() reports.
Reply unconfigured(const QString& what) {
    return fail(502, QStringLiteral("No %1 provider is configured. An administrator can add one under "
                                    "Admin \u2192 Integrations.").arg(what));
}

// The hash makes the picture a pure function of the seed: the same name gives the same image on
// each request. SHA-256 yields 32 bytes and the highest index used below is 25, so more circles
// would need the offsets laid out again.
QByteArray pictureFor(const QByteArray& seed) {
    const QByteArray h = QCryptographicHash::hash(seed, QCryptographicHash::Sha256);
    QImage image(512, 512, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 512, 512);
    g.setColorAt(0, QColor(0x3B, 0x49, 0xF0));
    // char may be signed, so the casts bring each byte into 0 to 255, the range QColor accepts.
    g.setColorAt(1, QColor(quint8(h[0]), quint8(h[1]), 0xF5));
    // A new QImage has uninitialised pixels, so the gradient has to cover the whole area before
    // the circles go on.
    p.fillRect(image.rect(), g);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        // Opacity runs from 40 to 119 and the radius from 40 to 159. A byte of 200 gives opacity
        // 40 + 200 % 80 = 80, or radius 40 + 200 % 120 = 120.
        p.setBrush(QColor(255, 255, 255, 40 + quint8(h[2 + i]) % 80));
        const int r = 40 + quint8(h[8 + i]) % 120;
        // Doubling a byte spreads the centres over 0 to 510, so circles near an edge are clipped
        // by the image.
        p.drawEllipse(QPoint(quint8(h[14 + i]) * 2, quint8(h[20 + i]) * 2), r, r);
    }
    // Painting has to end before the image is saved.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

}  // namespace

void addHomeRoutes(Sandbox& sb) {
    sb.userRoute("GET", "/me/dashboard", [](Call& c) { return ok({{"stats", statsFor(*c.user)}}); });

    sb.userRoute("POST", "/ai/copilot/{name}", [](Call& c) {
        const QString name = c.args.value(QStringLiteral("name"));
        if (!kCopilots.contains(name)) return fail(404, QStringLiteral("There is no copilot named %1.").arg(name));
        const QString prompt = c.text("prompt").trimmed();
        if (prompt.isEmpty()) return invalid("prompt", QStringLiteral("The prompt field is required."));
        if (!c.data.providers.contains(QStringLiteral("ai"))) return unconfigured(QStringLiteral("AI"));
        // Both texts go in with one arg() call, so a "%1" in the prompt is not replaced.
        QString answer = QStringLiteral("Here is a sandbox answer from the %1 copilot.\n\nYou asked: \u201c%2\u201d\n\n"
                                        "1. Start with a short warm-up question.\n"
                                        "2. Work through one example together.\n"
                                        "3. Finish with a two-minute check for understanding.")
                             .arg(name, prompt);
        if (c.body.contains("max_tokens") && c.body["max_tokens"].is_number_integer()) {
            // Counts four characters to a token: max_tokens of 10 keeps the first 40 characters.
            // Zero or a negative number leaves the answer whole, as does a value that is not an
            // integer.
            const qint64 limit = c.body["max_tokens"].get<qint64>() * 4;
            if (limit > 0 && answer.size() > limit) answer.truncate(limit);
        }
        return ok({{"text", s(answer)}, {"provider", "sandbox"}, {"model", "sandbox-tutor-1"}, {"cost_usd", 0.0}});
    });

    sb.userRoute("POST", "/documents/ocr", [](Call& c) {
        // With this option a decoding error gives an empty array, so missing and malformed input
        // both end in the error below.
        const QByteArray image = QByteArray::fromBase64(c.text("image").toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (image.isEmpty()) return invalid("image", QStringLiteral("The image must be a picture in Base64."));
        if (!c.data.providers.contains(QStringLiteral("ocr"))) return unconfigured(QStringLiteral("text recognition"));
        return ok({{"text", s(QStringLiteral("Sandbox text recognition\n\nThe picture of %1 bytes reads:\n"
                                             "Photosynthesis turns light, water and carbon dioxide into sugar and oxygen.")
                                  .arg(image.size()))}});
    });

    sb.userRoute("POST", "/ai/image", [](Call& c) {
        const QString prompt = c.text("prompt").trimmed();
        if (prompt.isEmpty()) return invalid("prompt", QStringLiteral("The prompt field is required."));
        if (!c.data.providers.contains(QStringLiteral("image"))) return unconfigured(QStringLiteral("image generation"));
        // The first 16 hex digits of the hash name the file, so the same trimmed prompt leads to
        // the same URL and picture.
        const QByteArray id = QCryptographicHash::hash(prompt.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        // The path starts with a slash, so it replaces any path that the origin has.
        const QUrl url = c.data.origin.resolved(QUrl(QStringLiteral("/sandbox/images/%1.png").arg(QString::fromLatin1(id))));
        return ok({{"url", url.toString().toStdString()}});
    });

    sb.publicRoute("GET", "/sandbox/images/{file}", [](Call& c) {
        const QString file = c.args.value(QStringLiteral("file"));
        if (!file.endsWith(QLatin1String(".png"))) return fail(404, QStringLiteral("Not found."));
        // The seed is the full name with its ".png" ending. No list of issued names is kept, so
        // any name with that ending gets a picture.
        return Reply::raw(200, "image/png", pictureFor(file.toUtf8()));
    });

    sb.publicRoute("GET", "/geo", [](Call&) {
        return ok({{"country_code", "GH"}, {"country_name", "Ghana"}, {"blocked", false}});
    });

    sb.publicRoute("GET", "/app/version", [](Call&) {
        return ok({{"windows",
                    {{"version", "1.0.0"}, {"build", 2}, {"url", ""}, {"notes", "You have the latest build."},
                     {"mandatory", false}}}});
    });
}

}  // namespace sandbox
