#include "core/app/startup.h"
#include "core/router/app_router.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    configureApplication();
    const std::unique_ptr<QMainWindow> window = startClient();
    return app.exec();
}
