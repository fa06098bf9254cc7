#pragma once

#include "core/services/admin_api.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class AdminScaffold;
class QVBoxLayout;

// The platform administrator's home: eight headline figures (three of them
// from the server, loaded once; a failed or unreadable load says so with
// "Retry" in their place), the earnings by sales platform, the sign-ups chart, the newest
// users and the recent wallet activity (always empty).
class AdminDashboardPage : public QWidget {
    Q_OBJECT
public:
    explicit AdminDashboardPage(QWidget* parent = nullptr);

    // The line under a newest user's name: the role label and the country,
    // those present and not blank, joined with " · ".
    static QString newestUserLine(const AdminUser& user);
    // The user's "role": "teacher" Teacher, "student" Student, "parent"
    // Parent, "school_admin" School, absent User, any other text with blanks for "_".
    static QString roleLabel(const AdminUser& user);
    // The avatar colour of the row at `position`: five colours in turn.
    static QColor avatarColor(int position);

    AdminScaffold* scaffold() const { return scaffold_; }

private:
    struct State {
        qint64 totalUsers = 0;
        qint64 schools = 0;
        qint64 activeSubscriptions = 0;
        QList<AdminUser> newest;
        // The failed load's message: no figures stand as if the server gave them.
        std::optional<QString> failure;
    };

    void load();
    void apply();

    State state_;
    AdminScaffold* scaffold_;
    QVBoxLayout* statsBox_;
    QWidget* stats_ = nullptr;
    QVBoxLayout* newestBox_;
    QWidget* newestRows_ = nullptr;
};
