#pragma once

#include <QWidget>

// "AdMob & Ads": its header, zero counters and an empty table; no data behind it yet.
class AdminAdmobPage : public QWidget {
    Q_OBJECT
public:
    explicit AdminAdmobPage(QWidget* parent = nullptr);
};
