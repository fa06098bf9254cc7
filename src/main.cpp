#include "core/router/app_router.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvin"));
    QApplication::setApplicationName(QStringLiteral("Quorvin"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvin"));
    window.setCentralWidget(createAppRoot(&window));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
