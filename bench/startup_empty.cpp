// The baseline: an empty Qt Widgets window of the client's size.
#include "first_paint_probe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    notePhase("main");
    QApplication app(argc, argv);
    notePhase("application");
    FirstPaintProbe probe;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Empty"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
