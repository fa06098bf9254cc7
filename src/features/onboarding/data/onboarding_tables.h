#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The fixed option tables of onboarding. Each row's label is both what is
// shown and what is stored and sent with the registration; the emoji is shown
// only. The per-country lists are chosen by exact, case-sensitive equality
// with "Ghana", "Nigeria", "Kenya", "South Africa" or "United Kingdom";
// anything else, "International" and no country included, gets the general list.
namespace onboarding {

struct ChoiceRow {
    QString emoji;
    QString label;
    bool operator==(const ChoiceRow&) const = default;
};

// The countries, the five named ones first and "International" last.
const std::vector<ChoiceRow>& countryRows();
// The curricula; the same four rows for every country.
const std::vector<ChoiceRow>& curriculumRows();

const std::vector<ChoiceRow>& schoolTypesFor(const std::optional<QString>& country);
const std::vector<ChoiceRow>& schoolSectionsFor(const std::optional<QString>& country);
// The class labels of both class steps (a teacher's class, a student's own).
const QStringList& exactGradesFor(const std::optional<QString>& country);

// The country a region reply preselects: its name when it is exactly one of
// the five named countries, else "International".
QString preselectedCountry(const QString& regionName);

}  // namespace onboarding
