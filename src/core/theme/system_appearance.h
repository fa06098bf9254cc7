#pragma once

#include <QObject>

#include <memory>

// Whether the platform is set to dark, for the theme mode "system". Qt 6.4
// has no API for it: the default reads the desktop portal's colour scheme
// (Linux) or AppsUseLightTheme (Windows), re-reading when the application
// becomes active, and falls back to the lightness of the platform palette.
// Constructed directly it is a fixed setting that tests change by hand.
class SystemAppearance : public QObject {
    Q_OBJECT
public:
    explicit SystemAppearance(bool prefersDark = false, QObject* parent = nullptr)
        : QObject(parent), dark_(prefersDark) {}
    static std::shared_ptr<SystemAppearance> createDefault();

    bool prefersDark() const { return dark_; }
    // Sends changed() when the setting differs.
    void setPrefersDark(bool dark) {
        if (dark == dark_) return;
        dark_ = dark;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    bool dark_;
};
