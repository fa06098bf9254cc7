#pragma once

#include "core/json/json.h"
#include "core/session/session_cubit.h"

#include <QString>
#include <QStringList>

#include <optional>

// The answers of onboarding, handed to the registration screen. Made once by
// the onboarding screen with every field given, and never changed after.
struct OnboardingData {
    std::optional<QString> countryName;
    std::optional<QString> curriculum;
    UserRole role = UserRole::teacher;
    std::optional<QString> grade;
    std::optional<QString> schoolType;
    QStringList schoolSections;

    // The registration's extra fields, in order: "country_name", "curriculum",
    // "grade", "school_type" when present (an empty text counts as present),
    // then "school_sections" when the list is not empty. The role is not included.
    Json toRegisterFields() const;
};
