#include "features/dashboard/presentation/widgets/dash_style.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QtTest>

#include <cmath>

using quorvin::test::TestScope;

// The kit's type roles are the sizes the screens were always set in: a role
// that moves changes every text set in it.
class TestDashType : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rolesKeepTheirSizes_data() {
        QTest::addColumn<double>("role");
        QTest::addColumn<double>("size");
        const std::pair<const char*, std::pair<double, double>> rows[] = {
            {"micro", {dash::type::micro, 9}},           {"tag", {dash::type::tag, 9.5}},
            {"overline", {dash::type::overline, 10.5}},  {"caption", {dash::type::caption, 11}},
            {"footnote", {dash::type::footnote, 11.5}},  {"secondary", {dash::type::secondary, 12}},
            {"meta", {dash::type::meta, 12.5}},          {"note", {dash::type::note, 13}},
            {"body", {dash::type::body, 13.5}},          {"label", {dash::type::label, 14}},
            {"emphasis", {dash::type::emphasis, 14.5}},  {"lead", {dash::type::lead, 15}},
            {"itemTitle", {dash::type::itemTitle, 15.5}}, {"cardTitle", {dash::type::cardTitle, 16}},
            {"sectionTitle", {dash::type::sectionTitle, 17}}, {"panelTitle", {dash::type::panelTitle, 18}},
            {"sheetTitle", {dash::type::sheetTitle, 19}}, {"dialogTitle", {dash::type::dialogTitle, 20}},
            {"figure", {dash::type::figure, 22}},        {"pageTitle", {dash::type::pageTitle, 24}},
            {"heroTitle", {dash::type::heroTitle, 28}},  {"heroFigure", {dash::type::heroFigure, 30}},
            {"counter", {dash::type::counter, 32}},      {"balance", {dash::type::balance, 36}},
            {"price", {dash::type::price, 38}},
        };
        for (const auto& [name, v] : rows) QTest::newRow(name) << v.first << v.second;
    }
    // The style keeps the role's size and the caller's weight, and its font
    // is the nearest whole pixel size at the text scale.
    void rolesKeepTheirSizes() {
        QFETCH(double, role);
        QFETCH(double, size);
        QCOMPARE(role, size);
        TestScope scope;
        const TextStyle style = dash::text(role, 700).resolve();
        QCOMPARE(style.size, size);
        QCOMPARE(style.weight, 700);
        for (double scale : {1.0, 1.4})
            QCOMPARE(style.font(scale).pixelSize(), int(std::lround(size * scale)));
    }
};

QUORVIN_TEST(TestDashType)
#include "test_dash_type.moc"
