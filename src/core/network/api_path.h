#pragma once

#include <QByteArray>
#include <QString>

// A request path below the API base URL, built from fixed parts written in
// code and variable parts that are percent-encoded one segment each:
//
//   ApiPath("/auth/login")
//   ApiPath("/marketplace").segment(slug).fixed("/purchase")
//   ApiPath("/school/fees").id(invoiceId).fixed("/pay")
//
// A variable segment that is empty, "." or ".." makes the path invalid; the
// client then sends nothing and fails the call (see ApiClient).
class ApiPath {
public:
    // A fixed path written in code, beginning with "/" (never built from outside input).
    ApiPath(const char* fixedPath);  // NOLINT: implicit on purpose, for literals

    // Appends "/" and one variable segment, every byte outside the unreserved
    // set percent-encoded ("/" becomes %2F, "+" %2B, a space %20).
    ApiPath segment(const QString& value) const;
    // Appends "/" and the id in decimal.
    ApiPath id(qint64 value) const;
    // Appends a fixed part written in code, beginning with "/".
    ApiPath fixed(const char* more) const;

    bool valid() const { return error_.isEmpty(); }
    // Why the path is invalid (empty when valid).
    const QString& error() const { return error_; }
    // The encoded path, e.g. "/marketplace/a%2Bb/purchase".
    const QByteArray& encoded() const { return encoded_; }

private:
    ApiPath() = default;
    QByteArray encoded_;
    QString error_;
};
