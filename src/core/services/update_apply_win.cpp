/*
 * Gives the update its Windows-only steps: a folder with its own access rights for the installer,
 * and an elevated start of that installer. makePrivateUpdateFolder() builds the rights around the
 * current user's SID and creates the folder with them. startElevated() turns the argument list
 * into one command line through joinArguments() and hands it to the shell. Failures come back as
 * an empty path or false, with a readable reason when the caller passed somewhere to put it.
 */
#include "core/services/update_apply_win.h"

#ifdef _WIN32
#include <windows.h>

#include <objbase.h>
#include <sddl.h>
#include <shellapi.h>

#include <cwchar>
#include <random>

namespace {

void say(std::wstring* why, const std::wstring& text) {
    if (why) *why = text;
}

std::wstring systemMessage(DWORD code) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence
    // the cast; LocalFree below releases it.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n && text ? std::wstring(text, n) : std::wstring();
    if (text) LocalFree(text);
    // System messages usually end in a line break, which would trail into the text shown to the
    // user.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    wchar_t number[16];
    std::swprintf(number, 16, L"%lu", static_cast<unsigned long>(code));
    // A code the system has no text for still yields something: 99999 would read "error 99999".
    return message.empty() ? L"error " + std::wstring(number) : message;
}

// The SID of the user this process runs as, as text ("S-1-5-21-...").
std::wstring currentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    // Called without a buffer just to learn the size; the second call fills a buffer of that
    // length. The SID points into that buffer, so it is converted while the buffer lives.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size ? size : 1);
    std::wstring text;
    if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        wchar_t* sid = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
            text = sid;
            LocalFree(sid);
        }
    }
    CloseHandle(token);
    return text;
}

// An empty argument needs quotes too, or it would vanish from the command line.
bool needsQuotes(const std::wstring& argument) {
    return argument.empty() || argument.find_first_of(L" \t\"") != std::wstring::npos;
}

}  // namespace

std::wstring makePrivateUpdateFolder(std::wstring* why) {
    wchar_t temp[MAX_PATH + 2] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    // On success the length excludes the terminator; a value above MAX_PATH is the size a larger
    // buffer would need, and `temp` then holds no usable path.
    if (length == 0 || length > MAX_PATH) {
        say(why, L"The temporary directory could not be found: " + systemMessage(GetLastError()));
        return {};
    }
    const std::wstring user = currentUserSid();
    if (user.empty()) {
        say(why, L"The current user could not be read: " + systemMessage(GetLastError()));
        return {};
    }
    // P: nothing inherited from the temporary directory. The user and SYSTEM
    // have full control, the administrators read and run; the installer file
    // made inside gets the same rights.
    const std::wstring sddl = L"D:P(A;OICI;FA;;;" + user + L")(A;OICI;FA;;;SY)(A;OICI;FRFX;;;BA)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        say(why, L"The folder's rights could not be made: " + systemMessage(GetLastError()));
        return {};
    }
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof(attributes);
    attributes.lpSecurityDescriptor = descriptor;
    attributes.bInheritHandle = FALSE;

    std::wstring base(temp, length);
    if (!base.empty() && base.back() != L'\\') base += L'\\';
    std::random_device seed;
    std::mt19937 random(seed());
    std::wstring made;
    DWORD error = ERROR_SUCCESS;
    // A folder that is there already (someone else's, or an old one) is never
    // used: another name is tried.
    for (int attempt = 0; attempt < 16 && made.empty(); ++attempt) {
        wchar_t name[32];
        // The prefix must match kUpdateDirPrefix, by which removeStartedUpdateDirs() finds these
        // folders. With eight hex digits the name takes 23 characters plus the terminator.
        std::swprintf(name, 32, L"quorvin-update-%08lx", static_cast<unsigned long>(random()));
        const std::wstring path = base + name;
        // The rights are applied as the folder is created, so it never exists with inherited ones.
        // An error other than a taken name ends the loop, since another name would not help.
        if (CreateDirectoryW(path.c_str(), &attributes)) made = path;
        else if ((error = GetLastError()) != ERROR_ALREADY_EXISTS) break;
    }
    // Freed only after the loop, because `attributes` points to it on each attempt.
    LocalFree(descriptor);
    if (made.empty()) say(why, L"No private temporary folder could be made: " + systemMessage(error));
    return made;
}

std::wstring joinArguments(const std::vector<std::wstring>& arguments) {
    std::wstring line;
    for (const std::wstring& argument : arguments) {
        if (!line.empty()) line += L' ';
        if (!needsQuotes(argument)) {
            line += argument;
            continue;
        }
        // The rules of CommandLineToArgvW: backslashes are literal except
        // before a quote, where each one is doubled and the quote escaped.
        line += L'"';
        // Length of the current run of backslashes, held back until the next character shows
        // whether they must be doubled.
        std::size_t backslashes = 0;
        for (wchar_t c : argument) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            // One backslash before a quote becomes 2 * 1 + 1 = 3, then the quote; before a letter
            // it stays one.
            line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
            backslashes = 0;
            line += c;
        }
        line.append(backslashes * 2, L'\\');
        line += L'"';
    }
    return line;
}

bool startElevated(const std::wstring& program, const std::vector<std::wstring>& arguments,
                   const std::wstring& directory, std::wstring* why) {
    // The shell's verbs want COM on the calling thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const std::wstring parameters = joinArguments(arguments);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // NOASYNC: returns only once the process has started; NO_UI: failures
    // come back here instead of in a message box.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"runas";
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = directory.c_str();
    info.nShow = SW_SHOWNORMAL;
    const bool started = ShellExecuteExW(&info) != FALSE;
    // Read at once, before the cleanup calls below can overwrite the thread's last error.
    const DWORD error = started ? ERROR_SUCCESS : GetLastError();
    if (info.hProcess) CloseHandle(info.hProcess);
    // Balances only a successful CoInitializeEx, which includes S_FALSE for a thread already
    // initialized; a thread in another COM mode fails it and must not be uninitialized here.
    if (SUCCEEDED(com)) CoUninitialize();
    if (started) return true;
    // The user declining the elevation prompt arrives as this code.
    if (error == ERROR_CANCELLED) say(why, L"The installer was not allowed to run.");
    else say(why, L"The installer could not be started: " + systemMessage(error));
    return false;
}
#endif
