#pragma once

#include <QWidget>

// "App Usage": its header, zero counters and an empty table; no data behind it yet.
class AdminUsagePage : public QWidget {
    Q_OBJECT
public:
    explicit AdminUsagePage(QWidget* parent = nullptr);
};
