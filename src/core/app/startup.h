#pragma once

#include <QString>

#include <functional>
#include <memory>

class QMainWindow;
class QWidget;

// Names the application for the platform (organisation and application
// "Quorvin") and lets credential-store writes still running at quit finish.
// Called once, right after the QApplication is made.
void configureApplication();

// Start-up between the QApplication and the root, strictly in order: the
// device identifier is loaded or made; the cached user and then the token are
// read; only for a cached user object and a non-empty token is that user
// published into the session; then `runRoot` runs (once, on the event loop).
// No server request is made. A broken preference file or a failing, locked or
// silent credential store only means no restored session.
// `meanwhile`, when given, runs once on the event loop while the credential
// store answers, and always before `runRoot`: work for the first screen that
// no stored session decides, taken off the path to the first frame.
void startUp(std::function<void()> runRoot, std::function<void()> meanwhile = {});

// The top-level window, titled "Quorvin", with `createRoot(window)` as its
// content; shown.
std::unique_ptr<QMainWindow> createMainWindow(const std::function<QWidget*(QWidget*)>& createRoot);
