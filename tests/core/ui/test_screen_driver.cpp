/*
 * Checks the screen driver itself on small windows of tappable controls, which it finds by role
 * and accessible name. One test follows a tap through to the request the backend receives; the
 * other looks for a control that is not there and reads the explanation left in why().
 */
#include "core/ui/tappable.h"
#include "support/screen_driver.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVBoxLayout>
#include <QtTest>

using quorvin::test::ScreenDriver;

class TestScreenDriver : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A step that sends a request reads as: tap, then wait for the request.
    void waitsForTheRequestAStepMade() {
        quorvin::test::TestScope scope;
        quorvin::test::TestBackend backend;
        QVERIFY(backend.isListening());
        QNetworkAccessManager network;
        QWidget window;
        auto* box = new QVBoxLayout(&window);
        auto* refresh = new ui::Tappable(&window);
        refresh->setAccessibleName(QStringLiteral("Refresh"));
        refresh->setMinimumSize(80, 32);
        refresh->setOnTap([&] {
            QNetworkReply* r = network.get(QNetworkRequest(QUrl(backend.baseUrl().toString() + QStringLiteral("/admin/devices"))));
            // The reply is its own receiver, so it is freed from the event loop after finishing,
            // not while its signal is still being delivered.
            connect(r, &QNetworkReply::finished, r, &QObject::deleteLater);
        });
        box->addWidget(refresh);

        ScreenDriver screen(&window, &backend);
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Refresh")), screen.why());
        QVERIFY2(screen.waitForRequest("GET", "/admin/devices"), screen.why());
        // The wait above used up the one request the tap made, so this one runs out its 50 ms and
        // fails. Matching an old request twice would let a later step pass without sending
        // anything.
        QVERIFY(!screen.waitForRequest("GET", "/admin/devices", 50));
        QVERIFY(QByteArray(screen.why()).contains("no GET /admin/devices request"));
    }

    void aMissingControlIsReportedWithWhatIsThere() {
        quorvin::test::TestScope scope;
        QWidget window;
        auto* box = new QVBoxLayout(&window);
        auto* save = new ui::Tappable(&window);
        save->setAccessibleName(QStringLiteral("Save"));
        // Even an empty action counts as one; a control without any is reported to screen readers
        // as disabled.
        save->setOnTap(ui::Tappable::doNothing);
        save->setMinimumSize(80, 32);
        box->addWidget(save);
        ScreenDriver screen(&window);
        QVERIFY(!screen.click(QAccessible::Button, QStringLiteral("Sign In")));
        const QByteArray why = screen.why();
        QVERIFY2(why.contains("no button named \"Sign In\"") && why.contains("button: Save"), why.constData());
        QCOMPARE(screen.names(QAccessible::Button), QStringList{QStringLiteral("Save")});
        QVERIFY(!screen.waitFor(QAccessible::Button, QStringLiteral("Sign In"), 30));
    }
};

QUORVIN_TEST(TestScreenDriver)
#include "test_screen_driver.moc"
