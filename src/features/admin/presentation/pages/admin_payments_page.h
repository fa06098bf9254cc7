#pragma once

#include <QWidget>

// "Payments": its header, zero counters and an empty table; no data behind it yet.
class AdminPaymentsPage : public QWidget {
    Q_OBJECT
public:
    explicit AdminPaymentsPage(QWidget* parent = nullptr);
};
