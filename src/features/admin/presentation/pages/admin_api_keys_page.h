#pragma once

#include <QWidget>

// "API Keys": its header, zero counters and an empty table; no data behind it yet.
class AdminApiKeysPage : public QWidget {
    Q_OBJECT
public:
    explicit AdminApiKeysPage(QWidget* parent = nullptr);
};
