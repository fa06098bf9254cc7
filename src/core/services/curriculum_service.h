#pragma once

#include "core/json/json.h"
#include "core/network/api_result.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class ApiClient;
class JsonReader;

// One supported curriculum, an item of "curricula".
class CurriculumInfo {
public:
    struct Fields {
        QString code;                                // "code", the key in paths ("null" when absent)
        QString name;                                // "name" ("null" when absent)
        QString authority;                           // "authority", default ""
        std::optional<QString> country;              // "country", a two-letter code
        QString type = QStringLiteral("national");   // "type": "national" or "international"
        qint64 standardsCount = 0;                   // "standards_count"
    };

    CurriculumInfo() = default;
    explicit CurriculumInfo(Fields fields) : f_(std::move(fields)) {}
    static CurriculumInfo read(const JsonReader& r);

    const QString& code() const { return f_.code; }
    const QString& name() const { return f_.name; }
    const QString& authority() const { return f_.authority; }
    const std::optional<QString>& country() const { return f_.country; }
    const QString& type() const { return f_.type; }
    qint64 standardsCount() const { return f_.standardsCount; }

private:
    Fields f_;
};

// The grades and subjects of one curriculum; the default value (both empty)
// is the hub's starting detail.
class CurriculumDetail {
public:
    struct Fields {
        QStringList grades;    // "grades", items in text form (10 becomes "10")
        QStringList subjects;  // "subjects", items in text form
    };

    CurriculumDetail() = default;
    explicit CurriculumDetail(Fields fields) : f_(std::move(fields)) {}
    static CurriculumDetail read(const JsonReader& r);

    const QStringList& grades() const { return f_.grades; }
    const QStringList& subjects() const { return f_.subjects; }

private:
    Fields f_;
};

// One standard, an item of "standards".
class StandardInfo {
public:
    struct Fields {
        QString code;                       // "code", default ""
        QString strand;                     // "strand", default ""
        QString outcome;                    // "outcome", the learning outcome; default ""
        std::optional<QString> competency;  // "competency"
        std::optional<QString> bloom;       // "bloom", the level in Bloom's taxonomy
    };

    StandardInfo() = default;
    explicit StandardInfo(Fields fields) : f_(std::move(fields)) {}
    static StandardInfo read(const JsonReader& r);

    const QString& code() const { return f_.code; }
    const QString& strand() const { return f_.strand; }
    const QString& outcome() const { return f_.outcome; }
    const std::optional<QString>& competency() const { return f_.competency; }
    const std::optional<QString>& bloom() const { return f_.bloom; }

private:
    Fields f_;
};

// The AI translation of a grade and subject into other curricula.
class TranslationResult {
public:
    struct Fields {
        QString mapping;  // "mapping", the translation as one text; default ""
    };

    TranslationResult() = default;
    explicit TranslationResult(Fields fields) : f_(std::move(fields)) {}
    static TranslationResult read(const JsonReader& r);

    const QString& mapping() const { return f_.mapping; }

private:
    Fields f_;
};

// The supported curricula, their grades, subjects and standards, and the AI
// translation between them. Codes travel as one percent-encoded path
// segment; "", "." and ".." are refused before anything is sent.
class CurriculumService {
public:
    // Over ApiClient::instance().
    CurriculumService();
    explicit CurriculumService(ApiClient& api);

    // GET "/curricula"; "curricula" (empty when absent).
    void list(QObject* context, Callback<QList<CurriculumInfo>> done) const;
    // GET "/curricula/<code>"; "grades" and "subjects".
    void detail(const QString& code, QObject* context, Callback<CurriculumDetail> done) const;
    // GET "/curricula/<code>/standards" with the query "grade" and then
    // "subject", each only when given; "standards" (empty when absent).
    void standards(const QString& code, const std::optional<QString>& grade, const std::optional<QString>& subject,
                   QObject* context, Callback<QList<StandardInfo>> done) const;
    // POST "/curriculum/translate" {"source", "grade", "subject", "targets"};
    // the reply's "mapping". Status 502: the AI provider is not configured.
    void translate(const QString& source, const QString& grade, const QString& subject, const QStringList& targets,
                   QObject* context, Callback<TranslationResult> done) const;

private:
    ApiClient* api_;
};
