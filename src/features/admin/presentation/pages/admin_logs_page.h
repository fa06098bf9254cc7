#pragma once

#include <QWidget>

// "Audit Logs": its header, zero counters and an empty table; no data behind it yet.
class AdminLogsPage : public QWidget {
    Q_OBJECT
public:
    explicit AdminLogsPage(QWidget* parent = nullptr);
};
