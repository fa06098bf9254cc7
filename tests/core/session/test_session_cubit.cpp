/*
 * Covers the signed-in user from the server's JSON to the published session. AppUser::fromApi()
 * turns loosely typed JSON into a user, falling back to defaults instead of failing; SessionCubit
 * then holds one user and sends changed() when it is replaced. Whether a signal is sent depends on
 * the identity of the object, or on the role in setRole(), not on equal contents. The role helpers
 * and the initials are tested on their own.
 */
#include "core/session/initials.h"
#include "core/session/session_cubit.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QSignalSpy>
#include <QtTest>

class TestSessionCubit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rolesConvertBothWays() {
        for (UserRole role : allUserRoles) QCOMPARE(userRoleFromApi(userRoleToApi(role)), role);
        QCOMPARE(userRoleToApi(UserRole::schoolAdmin), QStringLiteral("school_admin"));
        QCOMPARE(userRoleToApi(UserRole::curriculumAuthority), QStringLiteral("curriculum_authority"));
        // Matching is exact: a capital letter, an empty text, a hyphen for the underscore and no
        // value at all each end as student.
        for (const auto& odd : {std::optional<QString>(QStringLiteral("Teacher")), std::optional<QString>(QString()),
                                std::optional<QString>(QStringLiteral("school-admin")), std::optional<QString>()})
            QCOMPARE(userRoleFromApi(odd), UserRole::student);
        QCOMPARE(userRoleText(UserRole::schoolAdmin), QStringLiteral("UserRole.schoolAdmin"));
    }

    void homesAndLabelsFollowTheRole() {
        QCOMPARE(homeRouteForRole(UserRole::schoolAdmin), QStringLiteral("/school"));
        QCOMPARE(homeRouteForRole(UserRole::districtOfficer), QStringLiteral("/analytics"));
        QCOMPARE(homeRouteForRole(UserRole::govOfficer), QStringLiteral("/analytics"));
        QCOMPARE(homeRouteForRole(UserRole::buyer), QStringLiteral("/marketplace"));
        QCOMPARE(homeRouteForRole(UserRole::admin), QStringLiteral("/admin"));
        QCOMPARE(userRoleLabel(UserRole::govOfficer), QStringLiteral("Government Officer"));
        QCOMPARE(userRoleLabel(UserRole::admin), QStringLiteral("Platform Admin"));
        // Runs over the whole role list, so a role added there without a route or a label fails
        // here.
        for (UserRole role : allUserRoles) {
            QVERIFY(homeRouteForRole(role).startsWith(QLatin1Char('/')));
            QVERIFY(!userRoleLabel(role).isEmpty());
        }
    }

    void fromApiReadsOddValues_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<UserRole>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("emailVerified");
        QTest::addColumn<bool>("phoneVerified");

        // The name is trimmed but the e-mail keeps its leading blank, and country_name wins over
        // country.
        QTest::newRow("full") << QByteArray("{\"id\":7,\"role\":\"school_admin\",\"name\":\"  Ama Boateng \",\"email\":\" a@b.io\",\n"
            "            \"phone\":\"+233\",\"country_name\":\"Ghana\",\"country\":\"GH\",\"locale\":\"French\",\"email_verified\":true,\"phone_verified\":true}")
            << UserRole::schoolAdmin << "Ama Boateng" << " a@b.io" << "Ghana" << "French" << true << true;
        // A blank name is made from the part of the e-mail before the @. Each run of dots,
        // underscores and hyphens becomes one blank: "ada.love_lace--x" gives "ada love lace x".
        QTest::newRow("blank name from e-mail") << QByteArray("{\"name\":\"   \",\"email\":\"ada.love_lace--x@host.io\"}")
            << UserRole::student << "ada love lace x" << "ada.love_lace--x@host.io" << "" << "English" << false << false;
        // Without an @ the whole text is used. The blanks around it are dropped from the name,
        // while the e-mail itself stays as it came.
        QTest::newRow("e-mail without @") << QByteArray("{\"email\":\" john-doe \"}")
            << UserRole::student << "john doe" << " john-doe " << "" << "English" << false << false;
        // "..." leaves nothing once the separators are gone, so the name falls back to "there", as
        // it does with no e-mail.
        QTest::newRow("only dots") << QByteArray("{\"name\":null,\"email\":\"...@x\"}")
            << UserRole::student << "there" << "...@x" << "" << "English" << false << false;
        QTest::newRow("no e-mail") << QByteArray("{}")
            << UserRole::student << "there" << "" << "" << "English" << false << false;
        // A null country_name counts as missing and lets country step in.
        QTest::newRow("country when country_name null") << QByteArray("{\"name\":\"A B\",\"country_name\":null,\"country\":\"Kenya\"}")
            << UserRole::student << "A B" << "" << "Kenya" << "English" << false << false;
        // Only a JSON true sets the flags; the text "true" and the number 1 leave them false.
        QTest::newRow("flags not literal true") << QByteArray("{\"name\":\"A\",\"email_verified\":\"true\",\"phone_verified\":1}")
            << UserRole::student << "A" << "" << "" << "English" << false << false;
        // Numbers are taken as text, 5 as "5" and 12.5 as "12.5". Null is not: the e-mail becomes
        // empty, not "null", and the locale its default.
        QTest::newRow("text forms") << QByteArray("{\"role\":\"Teacher\",\"name\":5,\"email\":null,\"locale\":null,\"country\":12.5}")
            << UserRole::student << "5" << "" << "12.5" << "English" << false << false;
        QTest::newRow("role number") << QByteArray("{\"role\":3,\"name\":\"N\"}")
            << UserRole::student << "N" << "" << "" << "English" << false << false;
        // Valid JSON that isn't an object gives the same user as {}.
        QTest::newRow("not an object") << QByteArray("[1,2]")
            << UserRole::student << "there" << "" << "" << "English" << false << false;
    }

    void fromApiReadsOddValues() {
        QFETCH(QByteArray, json);
        const auto parsed = parseJson(json);
        // fromApi() takes parsed JSON, so text that can't be parsed has to be caught here before
        // the value is used.
        QVERIFY(parsed);
        const AppUser u = AppUser::fromApi(*parsed);
        QTEST(u.role(), "role");
        QTEST(u.name(), "name");
        QTEST(u.email(), "email");
        QTEST(u.location(), "location");
        QTEST(u.locale(), "locale");
        QTEST(u.emailVerified(), "emailVerified");
        QTEST(u.phoneVerified(), "phoneVerified");
        // Holds for each row, even "[1,2]": a user made by fromApi() counts as signed in whatever
        // the JSON held. A caller must reject a bad reply before this point.
        QVERIFY(u.isAuthenticated());
        QVERIFY(u.hasProfile());
        // The JSON carries no study figures, so the counters start at 0.
        QCOMPARE(u.coursesEnrolled() + u.lessonsCompleted() + u.studyHours() + u.certificates() + u.dayStreak(), 0);
    }

    void firstNameAndInitials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("initials");
        // Words are split at runs of blanks and tabs, and only the first two give initials: "love"
        // counts, "lace" doesn't.
        QTest::newRow("spaces") << "  ada \t  love   lace " << "ada" << "AL";
        QTest::newRow("one word") << "kwame" << "kwame" << "K";
        QTest::newRow("digit") << "3rd  grade" << "3rd" << "3G";
        // Upper-casing can lengthen a letter: "ß" becomes "SS", so two words give three
        // characters, "SSÖ". Code that shows initials can't rely on two.
        QTest::newRow("upper-cases to two") << QString::fromUtf8("ßara öz") << QString::fromUtf8("ßara") << QString::fromUtf8("SSÖ");
        QTest::newRow("blank") << "   " << "" << "";
    }

    void firstNameAndInitials() {
        QFETCH(QString, name);
        // The name from the server is trimmed, so go through Fields to keep the blanks.
        AppUser::Fields f;
        f.name = name;
        const AppUser u(f);
        QTEST(u.firstName(), "first");
        QTEST(u.initials(), "initials");
        // The free function and the member must agree on the same name.
        QTEST(initialsOf(name), "initials");
    }

    void copyWithReplacesOnlyTheLocation() {
        const AppUser u = AppUser::fromApi(*parseJson("{\"role\":\"seller\",\"name\":\"Y B\",\"email_verified\":true,\"country\":\"GH\"}"));
        const AppUser c = u.copyWith(QStringLiteral("Accra"));
        QCOMPARE(c.location(), QStringLiteral("Accra"));
        // copyWith() gives a new user; the one it was called on keeps its location.
        QCOMPARE(u.location(), QStringLiteral("GH"));
        QCOMPARE(c.role(), UserRole::seller);
        QCOMPARE(c.name(), QStringLiteral("Y B"));
        QVERIFY(c.emailVerified() && c.isAuthenticated());
    }

    void startsSignedOut() {
        quorvin::test::TestScope scope;
        SessionCubit& s = SessionCubit::instance();
        QCOMPARE(&s, &scope.get<SessionCubit>());
        // Compares pointers: signedOut() hands out one shared object, and a new session holds that
        // very object.
        QCOMPARE(s.statePtr(), AppUser::signedOut());
        // A signed-out user still has a role, so the role alone doesn't tell whether someone is
        // signed in.
        QCOMPARE(s.state().role(), UserRole::teacher);
        QCOMPARE(s.state().locale(), QStringLiteral("English"));
        QVERIFY(!s.state().isAuthenticated() && !s.state().hasProfile() && !s.state().emailVerified());
        QVERIFY(s.state().name().isEmpty());
    }

    void setRolePublishesSamples() {
        quorvin::test::TestScope scope;
        SessionCubit& s = SessionCubit::instance();
        QSignalSpy spy(&s, &CubitBase::changed);
        // Equal roles end the call early, so the signed-out user stays and no sample takes its
        // place.
        s.setRole(UserRole::teacher);  // the signed-out user already is a teacher
        QCOMPARE(spy.count(), 0);
        s.setRole(UserRole::student);
        QCOMPARE(spy.count(), 1);
        const AppUser& u = s.state();
        QCOMPARE(u.role(), UserRole::student);
        QCOMPARE((QList<int>{u.coursesEnrolled(), u.lessonsCompleted(), u.studyHours(), u.certificates(), u.dayStreak()}),
                 (QList<int>{12, 87, 156, 8, 12}));
        // A sample user has a profile and verified contacts but isn't signed in; hasProfile() and
        // isAuthenticated() must not be used for one another.
        QVERIFY(!u.isAuthenticated());
        QVERIFY(u.emailVerified() && u.phoneVerified() && u.hasProfile());
        s.setRole(UserRole::student);
        QCOMPARE(spy.count(), 1);

        for (UserRole role : allUserRoles) {
            s.setRole(role);
            QCOMPARE(s.state().role(), role);
            // Two initials mean that each sample has a name of at least two words.
            QCOMPARE(s.state().initials().size(), 2);
            QVERIFY(!s.state().email().isEmpty() && !s.state().phone().isEmpty());
        }
        s.setRole(UserRole::seller);
        QCOMPARE(s.state().location(), QStringLiteral("Accra, Ghana"));
        QCOMPARE(s.state().certificates(), 6);
        QCOMPARE(s.state().timezone(), QStringLiteral("UTC +0:00"));
    }

    void publishingAndSigningOut() {
        quorvin::test::TestScope scope;
        SessionCubit& s = SessionCubit::instance();
        QSignalSpy spy(&s, &CubitBase::changed);
        const Json user = *parseJson("{\"role\":\"admin\",\"name\":\"Root Admin\"}");
        // Each call of fromApi() makes a new object, so the same JSON published twice sends two
        // signals.
        s.emit(AppUser::fromApi(user));
        s.emit(AppUser::fromApi(user));  // no value equality: a new user always notifies
        QCOMPARE(spy.count(), 2);
        s.emit(s.statePtr());  // the very same object: nothing
        QCOMPARE(spy.count(), 2);
        s.signOut();
        QCOMPARE(spy.count(), 3);
        QCOMPARE(s.statePtr(), AppUser::signedOut());
        // The state already is the shared signed-out object, so a second sign-out changes nothing
        // and sends no signal.
        s.signOut();
        QCOMPARE(spy.count(), 3);
    }
};

QUORVIN_TEST(TestSessionCubit)
#include "test_session_cubit.moc"
