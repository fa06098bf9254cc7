/*
 * Finds out whether the platform prefers dark and keeps the answer up to date. The object starts
 * from the lightness of the platform palette, then read() asks the registry on Windows or the
 * desktop portal on other Unix systems except macOS, where the palette's answer stands. The portal
 * replies later, so prefersDark() can first give the palette's answer and then change. Results go
 * through setPrefersDark(), which sends changed() only when the value differs.
 */
#include "core/theme/system_appearance.h"

#include <QGuiApplication>
#include <QPalette>

#if defined(Q_OS_WIN)
#include <QSettings>
#elif defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#define QUORVIN_APPEARANCE_PORTAL 1
#endif

namespace {

// The palette the platform gave before the client set its own.
bool platformPaletteIsDark() {
    // Evaluated on the first call and then kept, so that call must come before the client sets its
    // palette, or the client's own colours would be measured. Lightness runs from 0 to 255: a
    // window grey of 30 counts as dark, 128 as light.
    static const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    return dark;
}

#ifdef QUORVIN_APPEARANCE_PORTAL
const char* const kPortalService = "org.freedesktop.portal.Desktop";
const char* const kPortalPath = "/org/freedesktop/portal/desktop";
const char* const kPortalInterface = "org.freedesktop.portal.Settings";

// A portal reply can hold a variant inside a variant, so layers are removed until a plain value is
// left.
QVariant unwrap(QVariant v) {
    while (v.canConvert<QDBusVariant>()) v = qvariant_cast<QDBusVariant>(v).variant();
    return v;
}
#endif

// Q_OBJECT in a .cpp file needs the moc include at the end of the file.
class PlatformAppearance final : public SystemAppearance {
    Q_OBJECT
public:
    // The base gets the palette's answer first, so there is a usable value even if read() finds
    // nothing.
    PlatformAppearance() : SystemAppearance(platformPaletteIsDark()) {
        read();
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
                // Coming back to the application is when a setting changed elsewhere is noticed on
                // Windows, where no change signal is connected.
                if (s == Qt::ApplicationActive) read();
            });
#ifdef QUORVIN_APPEARANCE_PORTAL
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected())
            bus.connect(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
                        QString::fromLatin1(kPortalInterface), QStringLiteral("SettingChanged"), this,
                        SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
#endif
    }

private Q_SLOTS:
#ifdef QUORVIN_APPEARANCE_PORTAL
    // The portal sends this signal for other settings too, hence the test of both names. The name
    // and parameter types must match the SLOT() text above, which is only resolved at run time.
    void portalSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value) {
        if (ns == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            applyPortalValue(unwrap(value.variant()));
    }
#endif

private:
    void read() {
#if defined(Q_OS_WIN)
        QSettings personalize(
            QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
            QSettings::NativeFormat);
        const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
        // 0 means dark and any other number light; without the value the palette decides.
        setPrefersDark(light.isValid() ? light.toInt() == 0 : platformPaletteIsDark());
#elif defined(QUORVIN_APPEARANCE_PORTAL)
        // Asynchronous: the UI never waits on the bus.
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
                                                           QString::fromLatin1(kPortalInterface), QStringLiteral("Read"));
        call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
        // An error or no reply within 2000 ms leaves the present setting as it is. The watcher is
        // a child of this object, so it goes with it if no reply has come by then.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusMessage reply = w->reply();
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                applyPortalValue(unwrap(reply.arguments().constFirst()));
        });
#endif
    }

#ifdef QUORVIN_APPEARANCE_PORTAL
    // 1: prefers dark, 2: prefers light, 0: no preference (the palette decides).
    void applyPortalValue(const QVariant& v) {
        bool ok = false;
        const uint scheme = v.toUInt(&ok);
        // A value that is not a number is ignored, rather than taken as 0, which would switch to
        // the palette's answer.
        if (!ok) return;
        setPrefersDark(scheme == 1 ? true : scheme == 2 ? false : platformPaletteIsDark());
    }
#endif
};

}  // namespace

std::shared_ptr<SystemAppearance> SystemAppearance::createDefault() { return std::make_shared<PlatformAppearance>(); }

#include "system_appearance.moc"
