#include "core/router/app_router.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

// Until the router lands: a minimal page host showing the first route.
QWidget* createAppRoot(QWidget* window) {
    auto* host = new QWidget(window);
    auto* layout = new QVBoxLayout(host);
    auto* label = new QLabel(QStringLiteral("/splash"), host);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return host;
}
