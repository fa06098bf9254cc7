/*
 * Checks the environment for a display, builds the argument list for Qt, and turns a fatal message
 * during platform loading into one plain line and an exit. The guard's constructor and destructor
 * share their state with the message handler through two file-level pointers, so two guards must
 * not overlap.
 */
#include "core/app/desktop_session.h"

#include <QByteArray>
#include <QList>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <unistd.h>

namespace desktopSession {

namespace {

bool named(const char* variable) { return !qEnvironmentVariableIsEmpty(variable); }

// The context's strings are copied into byte arrays because its raw pointers need not outlive the
// handler call.
struct Held {
    QtMsgType type;
    int line;
    QByteArray file, function, category;
    QString message;
};

QtMessageHandler previous = nullptr;
QList<Held>* held = nullptr;

void hold(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", noDisplayMessage);
        std::fflush(stderr);
        // Ends the process before Qt can abort; destructors don't run, so the held messages are
        // never printed.
        _exit(1);
    }
    held->append(Held{type, context.line, context.file, context.function, context.category, message});
}

}  // namespace

bool check() {
    if (named("QT_QPA_PLATFORM") || named("DISPLAY") || named("WAYLAND_DISPLAY")) return true;
    std::fprintf(stderr, "%s\n", noDisplayMessage);
    return false;
}

std::vector<char*> arguments(int argc, char** argv) {
    std::vector<char*> out(argv, argv + argc);
    if (named("WAYLAND_DISPLAY") && !named("QT_QPA_PLATFORM")) {
        static char platformFlag[] = "-platform";
        static char platforms[] = "wayland;xcb";
        // After the program name: {app, -x} becomes {app, -platform, wayland;xcb, -x}.
        out.insert(out.begin() + (argc > 0 ? 1 : 0), {platformFlag, platforms});
    }
    // The terminator counts in size(), so the argument count is size() - 1.
    out.push_back(nullptr);
    return out;
}

PlatformGuard::PlatformGuard() {
    held = new QList<Held>;
    previous = qInstallMessageHandler(&hold);
}

PlatformGuard::~PlatformGuard() {
    // Restored before the replay, so that nothing logged from here on reaches the list about to be
    // deleted.
    qInstallMessageHandler(previous);
    const QList<Held> messages = std::move(*held);
    delete held;
    held = nullptr;
    for (const Held& h : messages) {
        const QMessageLogContext context(h.file.constData(), h.line, h.function.constData(), h.category.constData());
        if (previous) previous(h.type, context, h.message);
        else qt_message_output(h.type, context, h.message);
    }
}

}  // namespace desktopSession
