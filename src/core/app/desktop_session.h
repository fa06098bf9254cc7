#pragma once

#include <vector>

// Where the window can show. Used by main() before and while the
// QApplication is made.
namespace desktopSession {

// The line printed when there is nowhere to show a window.
inline constexpr const char* noDisplayMessage =
    "quorvin: needs a graphical desktop session (X11 or Wayland), and none was found.";

// False, after printing noDisplayMessage on stderr, when the environment
// names no display (neither DISPLAY nor WAYLAND_DISPLAY) and no platform of
// its own (QT_QPA_PLATFORM).
bool check();

// The command line for the QApplication: `argv` as given, plus Qt's Wayland
// platform first (X11 through XWayland as the fallback) on a Wayland session
// that names no platform of its own, so text is drawn at the session's own
// scale instead of being scaled up by the compositor. Null-terminated; the
// strings live as long as the program.
std::vector<char*> arguments(int argc, char** argv);

// While it lives, a failure of Qt to open any platform (a display that is
// named but cannot be reached) prints noDisplayMessage and exits with status
// 1 instead of aborting; Qt's own messages meanwhile are held back and passed
// on only when the platform opened.
class PlatformGuard {
public:
    PlatformGuard();
    ~PlatformGuard();
    PlatformGuard(const PlatformGuard&) = delete;
    PlatformGuard& operator=(const PlatformGuard&) = delete;
};

}  // namespace desktopSession
