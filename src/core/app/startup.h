#pragma once

#include <QString>

#include <functional>
#include <memory>

class QIcon;
class QMainWindow;
class QObject;
class QWidget;

// Names the application for the platform (organisation and application
// "Quorvin", desktop file name "quorvin"), gives every window the
// application's icon, and lets credential-store writes still running at quit
// finish.
// Called once, right after the QApplication is made.
void configureApplication();

// Lets a thread's heap grow in large steps (glibc only; elsewhere nothing):
// glibc grows it a page at a time, each step a change of the process's memory
// map that holds up every other thread's page faults, and a long list read on
// many threads spent most of its time waiting on the map. Part of
// configureApplication; early, before the pool's threads take memory.
void growHeapsInLargeSteps();

// The application's icon, drawn at the sizes desktops ask for.
QIcon applicationIcon();

// Start-up between the QApplication and the root, strictly in order: the
// device identifier is loaded or made; the cached user and then the token are
// read; only for a cached user object and a non-empty token is that user
// published into the session; then start-up has finished (see whenStartedUp)
// and `runRoot`, when given, runs (once, on the event loop).
// No server request is made. A broken preference file or a failing, locked or
// silent credential store only means no restored session.
void startUp(std::function<void()> runRoot = {});

// Runs `work` once start-up has finished and the session it restored is
// published: at once when no start-up is under way (it finished, or none ran,
// as in a test that stores a session itself). Dropped when `context` goes first.
void whenStartedUp(QObject* context, std::function<void()> work);

// Runs `work` once, on the event loop, right after `widget` is first painted
// (so what it does comes after that frame is on screen), or after `atMostMs`
// when no paint comes (a window that is not exposed). Dropped with `widget`.
void afterFirstPaint(QWidget* widget, std::function<void()> work, int atMostMs = 250);

// The top-level window, titled "Quorvin", with `createRoot(window)` as its
// content; shown.
std::unique_ptr<QMainWindow> createMainWindow(const std::function<QWidget*(QWidget*)>& createRoot);
