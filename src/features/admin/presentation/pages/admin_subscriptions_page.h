#pragma once

#include <QWidget>

// "Subscriptions": its header, zero counters and an empty table; no data behind it yet.
class AdminSubscriptionsPage : public QWidget {
    Q_OBJECT
public:
    explicit AdminSubscriptionsPage(QWidget* parent = nullptr);
};
