#pragma once

#include <QWidget>

// "Pages & Content": its header, zero counters and an empty table; no data behind it yet.
class AdminContentPage : public QWidget {
    Q_OBJECT
public:
    explicit AdminContentPage(QWidget* parent = nullptr);
};
