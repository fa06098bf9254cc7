#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The external services the platform's backend uses, as the administration
// console knows them: a constant catalogue of 47 integrations in 14
// categories. The server knows an integration only by its key and a field
// only by its field key; both are slugs of the catalogue's texts unless an
// integration names its key.
namespace integrations {

// One credential or setting field of an integration.
struct Field {
    QString label;
    bool secret = false;
    QStringList options;  // non-empty: a choice among these, the first chosen at first
    QString hint;         // shown in the empty input; may be empty

    bool isChoice() const { return !options.isEmpty(); }
    // The slug of the label: its key in a save's "secrets" or "config".
    QString key() const;
};

// One integration of the catalogue.
struct Integ {
    QString name;
    QString description;
    QString category;
    QString icon;
    QColor color;
    bool defaultConnected = false;  // connected while the server reports nothing for it
    QString tier;                   // "Recommended", "Premium", "Required" or "Fallback"
    QString pricing;
    QList<Field> fields;
    std::optional<QString> explicitKey;

    // The explicit key where there is one, else the slug of the name.
    QString key() const;
};

// Lower-cased, every run of characters other than a-z and 0-9 made one "_",
// one "_" dropped at either end: "Token TTL (mins)" gives token_ttl_mins.
QString slug(const QString& text);
// The key of a field with that label.
inline QString fieldKey(const QString& label) { return slug(label); }

// The 47 rows, categories together, in their fixed order.
const QList<Integ>& catalogue();
// The 14 categories in catalogue order.
const QStringList& categories();
// "All" followed by the 14 categories: the screen's filter chips.
const QStringList& filterLabels();
// The provider's console page for a row name; none for a name not in the table.
std::optional<QString> consoleUrl(const QString& name);

// "Recommended" green, "Premium" violet, "Required" the primary blue, any
// other text (exact comparison) light blue.
QColor tierColor(const QString& tier);

// The integrations that have a test send.
inline const QString smsKey = QStringLiteral("arkesel");
inline const QString emailKey = QStringLiteral("brevo");

}  // namespace integrations
