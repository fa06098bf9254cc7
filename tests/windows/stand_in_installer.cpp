// The installer of the Windows tests: records how it was started, in
// "started.log" beside itself (UTF-16 lines): its own path, the folder it
// runs from, then each argument as Windows split them.

#include <windows.h>

#include <shellapi.h>

#include <string>

int wmain() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t cwd[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, cwd);
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);

    std::wstring log = std::wstring(self) + L"\n" + cwd + L"\n";
    for (int i = 1; i < count; ++i) log += std::wstring(argv[i]) + L"\n";
    LocalFree(argv);

    std::wstring path = self;
    path = path.substr(0, path.find_last_of(L'\\') + 1) + L"started.log";
    // Written under another name first, so a reader never sees half a file.
    const std::wstring part = path + L".part";
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, log.data(), static_cast<DWORD>(log.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    return MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
