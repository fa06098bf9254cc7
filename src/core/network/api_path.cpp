/*
 * Builds an encoded request path step by step, each step working on a copy so that a shared prefix
 * can be extended in several ways. The first error sticks: later steps return the path unchanged,
 * and the caller need check only the end result.
 */
#include "core/network/api_path.h"

#include <QUrl>

namespace {

// Fixed parts come from code; anything that would change the path's shape is
// a programming error, reported like a refused segment rather than sent.
QString fixedProblem(const char* part) {
    // A null part becomes empty text and fails the slash check.
    const QByteArray p(part ? part : "");
    if (!p.startsWith('/')) return QStringLiteral("a fixed path part must begin with \"/\"");
    for (char c : p) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        // This also refuses "?", "#" and "%", so a fixed part cannot start a query or carry its
        // own escapes.
        if (!plain) return QStringLiteral("a fixed path part holds a character that needs encoding");
    }
    for (const QByteArray& s : p.split('/').mid(1))
        if (s == "." || s == "..") return QStringLiteral("a fixed path part holds a dot segment");
    return {};
}

}  // namespace

ApiPath::ApiPath(const char* fixedPath) {
    error_ = fixedProblem(fixedPath);
    if (error_.isEmpty()) encoded_ = fixedPath;
}

ApiPath ApiPath::segment(const QString& value) const {
    ApiPath next = *this;
    if (!next.valid()) return next;
    // Percent-encoding leaves dots as they are, so ".." must be refused here.
    if (value.isEmpty()) next.error_ = QStringLiteral("an empty path segment");
    else if (value == QLatin1String(".") || value == QLatin1String(".."))
        next.error_ = QStringLiteral("a dot path segment");
    else next.encoded_ += '/' + QUrl::toPercentEncoding(value);
    return next;
}

ApiPath ApiPath::id(qint64 value) const {
    ApiPath next = *this;
    // Digits and a minus sign need no encoding.
    if (next.valid()) next.encoded_ += '/' + QByteArray::number(value);
    return next;
}

ApiPath ApiPath::fixed(const char* more) const {
    ApiPath next = *this;
    if (!next.valid()) return next;
    next.error_ = fixedProblem(more);
    if (next.error_.isEmpty()) next.encoded_ += more;
    return next;
}
