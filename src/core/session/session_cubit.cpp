/*
 * Keeps the current user of the process and builds the values it can hold: a signed-out user, a
 * sample user per role, and a user read from the server's JSON. Per-role data sits in two tables
 * indexed by the role's enum value, and the conversions between roles and texts go through the
 * first of them. The JSON helpers turn absent or null members into fallbacks, which fromApi()
 * relies on. The cubit's own methods publish only signed-out and sample users; an authenticated
 * one is built by fromApi().
 */
#include "core/session/session_cubit.h"

#include "core/app/quorvin_app.h"
#include "core/session/initials.h"

#include <QRegularExpression>

namespace {

// The texts of one role: its enumerator's name, its API string, its start route and its label.
struct RoleRow {
    const char* name;
    const char* api;
    const char* home;
    const char* label;
};

// Row n belongs to the role with value n, so a row out of place gives a role another's route and
// API string. Routes repeat ("/analytics", "/marketplace"), so a route cannot be mapped back to
// one role.
constexpr std::array<RoleRow, 10> roleRows{{
    {"teacher", "teacher", "/teacher", "Teacher"},
    {"student", "student", "/student", "Student"},
    {"parent", "parent", "/parent", "Parent"},
    {"schoolAdmin", "school_admin", "/school", "School Admin"},
    {"districtOfficer", "district_officer", "/analytics", "District Officer"},
    {"govOfficer", "gov_officer", "/analytics", "Government Officer"},
    {"curriculumAuthority", "curriculum_authority", "/curriculum", "Curriculum Authority"},
    {"seller", "seller", "/marketplace", "Marketplace Seller"},
    {"buyer", "buyer", "/marketplace", "Marketplace Buyer"},
    {"admin", "admin", "/admin", "Platform Admin"},
}};

// No range check: the role must be one of the enumerators, or the index runs past the table.
const RoleRow& rowOf(UserRole role) { return roleRows[static_cast<std::size_t>(role)]; }

// The value under `key` unless it is absent or null.
const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

QString textAt(const Json& object, const char* key, const QString& fallback = {}) {
    const Json* v = member(object, key);
    return v ? textOf(*v) : fallback;
}

// Strict: the number 1 or the text "true" reads as false, so only a real JSON true sets a flag.
bool trueAt(const Json& object, const char* key) {
    const Json* v = member(object, key);
    return v && v->is_boolean() && v->get<bool>();
}

// A readable name from an address's local part: "ada.love_lace" gives
// "ada love lace"; nothing usable gives "there".
QString nameFromEmail(const QString& email) {
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    QString local = (at < 0 ? email : email.left(at)).trimmed();
    if (local.isEmpty()) return QStringLiteral("there");
    static const QRegularExpression separators(QStringLiteral("[._-]+"));
    local = local.replace(separators, QStringLiteral(" ")).trimmed();
    // A local part of separators only, such as "._-", becomes one space and then nothing, hence
    // the second test.
    return local.isEmpty() ? QStringLiteral("there") : local;
}

// `counters` holds courses enrolled, lessons completed, study hours, certificates and day streak,
// in that order.
struct Sample {
    const char* name;
    const char* email;
    const char* phone;
    const char* location;
    const char* joinedOn;
    const char* timezone;
    std::array<int, 5> counters;
};

// Made-up people that carry a role chosen in onboarding until registration
// publishes the real user.
constexpr std::array<Sample, 10> samples{{
    {"Maya Okafor", "maya.okafor@example.com", "+1 415 555 0142", "San Francisco, USA", "Aug 12, 2023",
     "UTC -8:00", {8, 142, 320, 12, 18}},
    {"Arjun Mehta", "arjun.mehta@example.com", "+91 98100 55501", "New Delhi, India", "Jan 15, 2024",
     "UTC +5:30", {12, 87, 156, 8, 12}},
    {"Lucia Ramirez", "lucia.ramirez@example.com", "+1 305 555 0187", "Miami, USA", "Mar 03, 2024",
     "UTC -5:00", {0, 0, 0, 0, 0}},
    {"Kwame Mensah", "kwame.mensah@example.com", "+233 20 555 0110", "Accra, Ghana", "Jun 01, 2023",
     "UTC +0:00", {0, 0, 0, 0, 0}},
    {"Abena Owusu", "abena.owusu@example.com", "+233 24 555 0123", "Kumasi, Ghana", "Feb 10, 2023",
     "UTC +0:00", {0, 0, 0, 0, 0}},
    {"Chidi Eze", "chidi.eze@example.com", "+234 803 555 0199", "Abuja, Nigeria", "Jan 05, 2023",
     "UTC +1:00", {0, 0, 0, 0, 0}},
    {"Thandi Nkosi", "thandi.nkosi@example.com", "+27 82 555 0134", "Pretoria, South Africa", "Mar 18, 2023",
     "UTC +2:00", {0, 0, 0, 0, 0}},
    {"Yaw Boateng", "yaw.boateng@example.com", "+233 27 555 0166", "Accra, Ghana", "Apr 02, 2024",
     "UTC +0:00", {0, 0, 0, 6, 0}},
    {"Mei Lin Tan", "meilin.tan@example.com", "+65 8555 0172", "Singapore", "May 20, 2024",
     "UTC +8:00", {0, 0, 0, 0, 0}},
    {"Jordan Blake", "jordan.blake@example.com", "+1 206 555 0155", "Remote", "Jan 01, 2023",
     "UTC +0:00", {0, 0, 0, 0, 0}},
}};

// Indexes samples by the role's value, as rowOf() does its table. isAuthenticated stays false
// while hasProfile and both verified flags are true, which tells a sample from a user built by
// fromApi().
AppUser sampleUser(UserRole role) {
    const Sample& s = samples[static_cast<std::size_t>(role)];
    AppUser::Fields f;
    f.role = role;
    f.name = QString::fromUtf8(s.name);
    f.email = QString::fromUtf8(s.email);
    f.phone = QString::fromUtf8(s.phone);
    f.location = QString::fromUtf8(s.location);
    f.joinedOn = QString::fromUtf8(s.joinedOn);
    f.timezone = QString::fromUtf8(s.timezone);
    f.locale = QStringLiteral("English");
    f.emailVerified = true;
    f.phoneVerified = true;
    f.isAuthenticated = false;
    f.hasProfile = true;
    f.coursesEnrolled = s.counters[0];
    f.lessonsCompleted = s.counters[1];
    f.studyHours = s.counters[2];
    f.certificates = s.counters[3];
    f.dayStreak = s.counters[4];
    return AppUser(std::move(f));
}

}  // namespace

// Scans roleRows with a case-sensitive match: "School_Admin" is not "school_admin" and gives
// student.
UserRole userRoleFromApi(const QString& text) {
    for (UserRole role : allUserRoles)
        if (text == QLatin1String(rowOf(role).api)) return role;
    return UserRole::student;
}

UserRole userRoleFromApi(const std::optional<QString>& text) {
    return text ? userRoleFromApi(*text) : UserRole::student;
}

QString userRoleToApi(UserRole role) { return QString::fromLatin1(rowOf(role).api); }
QString homeRouteForRole(UserRole role) { return QString::fromLatin1(rowOf(role).home); }
QString userRoleLabel(UserRole role) { return QString::fromLatin1(rowOf(role).label); }
QString userRoleName(UserRole role) { return QString::fromLatin1(rowOf(role).name); }
QString userRoleText(UserRole role) { return QStringLiteral("UserRole.") + userRoleName(role); }

AppUser AppUser::fromApi(const Json& user) {
    Fields f;
    const Json* role = member(user, "role");
    // A missing or null role gives student, not the teacher that Fields starts with.
    f.role = role ? userRoleFromApi(textOf(*role)) : UserRole::student;
    f.email = textAt(user, "email");
    f.name = textAt(user, "name").trimmed();
    // The email must be read before this, as the source of the fallback name. A name of blanks
    // only was trimmed to nothing and takes this path too.
    if (f.name.isEmpty()) f.name = nameFromEmail(f.email);
    f.phone = textAt(user, "phone");
    // Presence decides: an empty country_name still wins over country.
    f.location = member(user, "country_name") ? textAt(user, "country_name") : textAt(user, "country");
    f.joinedOn = textAt(user, "joined_on");
    f.timezone = textAt(user, "timezone");
    f.locale = textAt(user, "locale", QStringLiteral("English"));
    f.emailVerified = trueAt(user, "email_verified");
    f.phoneVerified = trueAt(user, "phone_verified");
    f.isAuthenticated = true;
    f.hasProfile = true;
    return AppUser(std::move(f));
}

const std::shared_ptr<const AppUser>& AppUser::signedOut() {
    // Built on the first call and shared from then on; C++ makes that first construction
    // thread-safe.
    static const std::shared_ptr<const AppUser> user = std::make_shared<const AppUser>(Fields{});
    return user;
}

AppUser AppUser::copyWith(const QString& location) const {
    Fields f = f_;
    f.location = location;
    return AppUser(std::move(f));
}

QString AppUser::firstName() const {
    const QString s = f_.name.trimmed();
    qsizetype end = 0;
    while (end < s.size() && !s.at(end).isSpace()) ++end;
    return s.left(end);
}

QString AppUser::initials() const { return initialsOf(f_.name); }

SessionCubit::SessionCubit() : Cubit<AppUser>(AppUser::signedOut()) {}

SessionCubit& SessionCubit::instance() { return QuorvinApp::current().get<SessionCubit>(); }

std::shared_ptr<SessionCubit> SessionCubit::createDefault() { return std::make_shared<SessionCubit>(); }

void SessionCubit::setRole(UserRole role) {
    if (state().role() == role) return;
    emit(sampleUser(role));
}

// Passes the shared pointer itself; a freshly built user would count as a change at each sign-out.
void SessionCubit::signOut() { emit(AppUser::signedOut()); }
