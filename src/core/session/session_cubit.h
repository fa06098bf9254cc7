#pragma once

#include "core/app/cubit.h"
#include "core/json/json.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>

// The ten account roles. The order is the order of every per-role table.
enum class UserRole {
    teacher,
    student,
    parent,
    schoolAdmin,
    districtOfficer,
    govOfficer,
    curriculumAuthority,
    seller,
    buyer,
    admin,
};

inline constexpr std::array<UserRole, 10> allUserRoles{
    UserRole::teacher,   UserRole::student,         UserRole::parent,
    UserRole::schoolAdmin, UserRole::districtOfficer, UserRole::govOfficer,
    UserRole::curriculumAuthority, UserRole::seller, UserRole::buyer,
    UserRole::admin,
};

// The role whose API string equals `text` exactly; anything else is student.
UserRole userRoleFromApi(const std::optional<QString>& text);
UserRole userRoleFromApi(const QString& text);
// "teacher", "student", "parent", "school_admin", ...
QString userRoleToApi(UserRole role);
// "/teacher", "/student", "/parent", "/school", "/analytics", ...
QString homeRouteForRole(UserRole role);
// "Teacher", ..., "Platform Admin".
QString userRoleLabel(UserRole role);
// The value's name: "teacher", "schoolAdmin", ...
QString userRoleName(UserRole role);
// The text form of a value: "UserRole.teacher", "UserRole.schoolAdmin", ...
QString userRoleText(UserRole role);

// The signed-in user as the client knows it. Immutable; deliberately without
// value equality, so every newly built user that is published notifies.
class AppUser {
public:
    // The seventeen fields, in order. Defaults are those of the signed-out user.
    struct Fields {
        UserRole role = UserRole::teacher;
        QString name;
        QString email;
        QString phone;
        QString location;
        QString joinedOn;
        QString timezone;
        QString locale = QStringLiteral("English");
        bool emailVerified = false;
        bool phoneVerified = false;
        bool isAuthenticated = false;
        bool hasProfile = false;
        int coursesEnrolled = 0;
        int lessonsCompleted = 0;
        int studyHours = 0;
        int certificates = 0;
        int dayStreak = 0;
    };

    explicit AppUser(Fields fields) : f_(std::move(fields)) {}

    // Reads the server's user object; never fails on odd values (a value that
    // is not an object reads like an empty object).
    static AppUser fromApi(const Json& user);
    // The one user with no identity: the initial state of the session and the
    // state every sign-out publishes (always the same object).
    static const std::shared_ptr<const AppUser>& signedOut();

    // A copy with the location replaced.
    AppUser copyWith(const QString& location) const;

    UserRole role() const { return f_.role; }
    const QString& name() const { return f_.name; }
    const QString& email() const { return f_.email; }
    const QString& phone() const { return f_.phone; }
    const QString& location() const { return f_.location; }
    const QString& joinedOn() const { return f_.joinedOn; }
    const QString& timezone() const { return f_.timezone; }
    const QString& locale() const { return f_.locale; }
    bool emailVerified() const { return f_.emailVerified; }
    bool phoneVerified() const { return f_.phoneVerified; }
    bool isAuthenticated() const { return f_.isAuthenticated; }
    bool hasProfile() const { return f_.hasProfile; }
    int coursesEnrolled() const { return f_.coursesEnrolled; }
    int lessonsCompleted() const { return f_.lessonsCompleted; }
    int studyHours() const { return f_.studyHours; }
    int certificates() const { return f_.certificates; }
    int dayStreak() const { return f_.dayStreak; }
    const Fields& fields() const { return f_; }

    // First word of the name; empty for an empty name.
    QString firstName() const;
    // initialsOf(name).
    QString initials() const;

private:
    Fields f_;
};

// The process-wide holder of the current user (`sessionCubit`). It starts at,
// and signs out to, AppUser::signedOut().
class SessionCubit : public Cubit<AppUser> {
public:
    SessionCubit();
    static SessionCubit& instance();
    static std::shared_ptr<SessionCubit> createDefault();

    // Publishes the fixed, not authenticated sample user of `role`; nothing
    // when the current role already is `role`.
    void setRole(UserRole role);
    // Publishes AppUser::signedOut(); a second sign-out notifies no one.
    void signOut();
};
