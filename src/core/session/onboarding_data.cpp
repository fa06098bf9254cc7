/*
 * Turns the onboarding answers into the JSON fields sent with a registration.
 */
#include "core/session/onboarding_data.h"

Json OnboardingData::toRegisterFields() const {
    Json fields = Json::object();
    const auto put = [&](const char* key, const std::optional<QString>& value) {
        // An unanswered question leaves its key out altogether instead of sending null.
        if (value) fields[key] = sstr(*value);
    };
    put("country_name", countryName);
    put("curriculum", curriculum);
    put("grade", grade);
    put("school_type", schoolType);
    if (!schoolSections.isEmpty()) {
        Json sections = Json::array();
        for (const QString& s : schoolSections) sections.push_back(sstr(s));
        fields["school_sections"] = std::move(sections);
    }
    return fields;
}
