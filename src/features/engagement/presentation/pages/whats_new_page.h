#pragma once

#include <QWidget>

// The release notes at "/whats-new": the last two versions, fixed content.
class WhatsNewPage : public QWidget {
    Q_OBJECT
public:
    explicit WhatsNewPage(QWidget* parent = nullptr);
};
