#pragma once

#include <QWidget>

// "Admins & Roles": its header, zero counters and an empty table; no data behind it yet.
class AdminAdminsPage : public QWidget {
    Q_OBJECT
public:
    explicit AdminAdminsPage(QWidget* parent = nullptr);
};
