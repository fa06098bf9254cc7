#pragma once

#include "core/services/admin_api.h"
#include "features/admin/presentation/pages/admin_pages.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class AdminScaffold;
class QVBoxLayout;

// The bound devices (one account per device): two counters and a tile per
// device whose "Release" frees the account to sign in on a new device,
// after a confirmation; a release that succeeds loads the list again.
class AdminDevicesPage : public QWidget {
    Q_OBJECT
public:
    explicit AdminDevicesPage(QWidget* parent = nullptr);

    // The icon of a platform text (compared lower-cased).
    static QString platformIcon(const QString& platform);
    // "Mar 5, 2026 · 2:05 PM" in local time; empty for a missing, empty or
    // unreadable stamp.
    static QString lastSeen(const std::optional<QString>& stamp);
    // The number of distinct platform texts ("Unknown" when absent), case included.
    static int platformCount(const QList<AdminDevice>& devices);
    // The confirmation's text for a device.
    static QString releaseQuestion(const AdminDevice& device);

    bool isLoading() const { return state_.load.isLoading(); }
    std::optional<QString> error() const { return state_.load.error(); }
    AdminScaffold* scaffold() const { return scaffold_; }

private:
    struct State {
        admin::ListLoad load;
        QList<AdminDevice> devices;
    };

    void load();
    static QString releaseKey(qint64 deviceId);
    static bool isReleasing(qint64 deviceId);
    void release(const AdminDevice& device);
    void apply();

    State state_;
    AdminScaffold* scaffold_;
    QVBoxLayout* content_;
    QWidget* shown_ = nullptr;
};
