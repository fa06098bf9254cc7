// The Windows layer of the self-update, cross-compiled and run under Wine by
// run_under_wine.sh:
//
//   update_win_test.exe trust <fixtures folder>   (first: puts the test root in the machine's store)
//   update_win_test.exe cases <fixtures folder>
//
// The folder holds what make_fixtures.sh made: root.der (the test root to
// trust), stand-in.exe unsigned, and its signed variants. Prints one line per
// case ("PASS name" or "FAIL name: why") and "N passed, N failed"; the exit
// code is 0 only when all passed.

#include "core/services/update_apply_win.h"
#include "core/services/update_verify_win.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <wincrypt.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Totals for the whole process: check() updates them, and wmain prints them and derives the exit
// code from `failed`.
int passed = 0;
int failed = 0;

// `why` is printed only on failure, so callers may pass text that matters only then. It is taken
// by reference for a reason: several callers fill the same string in the call that produces `ok`,
// within one argument list, and a copy could be made before it was filled.
void check(const std::string& name, bool ok, const std::wstring& why = {}) {
    if (ok) {
        ++passed;
        std::printf("PASS %s\n", name.c_str());
    } else {
        ++failed;
        std::printf("FAIL %s: %ls\n", name.c_str(), why.c_str());
    }
    // Flushed after each case, so the results so far are kept if a later case crashes the process.
    std::fflush(stdout);
}

// A file that can't be opened and an empty one both give an empty vector; trustRoot reports either
// as missing.
std::vector<unsigned char> readFile(const std::wstring& path) {
    std::vector<unsigned char> bytes;
    if (FILE* f = _wfopen(path.c_str(), L"rb")) {
        unsigned char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

// Wine's ntdll exports this function and that of Windows does not, so its presence tells the two
// apart.
bool underWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Call this right after the failing function, because a later API call may overwrite the thread's
// error code.
std::wstring lastError() { return L"error " + std::to_wstring(GetLastError()); }

// The caller closes the returned store. On failure the result is null and `*why` is set.
HCERTSTORE machineRoots(std::wstring* why) {
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    if (!store) *why = L"the machine's root store could not be opened: " + lastError();
    return store;
}

// Takes the test roots of earlier runs out of the machine's root store.
bool distrustTestRoots(std::wstring* why) {
    HCERTSTORE store = machineRoots(why);
    if (!store) return false;
    PCCERT_CONTEXT old = nullptr;
    // Each search starts again from the beginning (null as the previous match) because deleting a
    // certificate also frees its context, which therefore can't be passed on to continue from. The
    // loop ends when no subject contains the name.
    while ((old = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_STR_W,
                                             L"Quorvin Test Root", nullptr)))
        CertDeleteCertificateFromStore(old);  // frees `old`
    CertCloseStore(store, 0);
    return true;
}

// Puts this run's test root into the machine's root store.
bool trustRoot(const std::wstring& derPath, std::wstring* why) {
    const std::vector<unsigned char> der = readFile(derPath);
    if (der.empty()) {
        *why = L"no " + derPath;
        return false;
    }
    HCERTSTORE store = machineRoots(why);
    if (!store) return false;
    const bool added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(),
                                                        static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING,
                                                        nullptr) != FALSE;
    // The error text is taken before the store is closed, as closing it could change the error
    // code.
    if (!added) *why = L"the root could not be added: " + lastError();
    CertCloseStore(store, 0);
    return added;
}

// Runs each fixture through verifyPublisherSignature. The accepted case needs the test root
// already in the machine's store, so a "trust" run must come first. signed.exe is used for
// refusals too, with only the publisher text changed, which shows that the name and not the file
// caused them.
void verifyCases(const std::wstring& dir) {
    struct Case {
        const char* name;
        const wchar_t* file;
        const wchar_t* publisher;
        bool accepted;
    };
    const Case cases[] = {
        {"unsigned installer is refused", L"stand-in.exe", L"Quorvin Ltd", false},
        {"installer changed after signing is refused", L"tampered.exe", L"Quorvin Ltd", false},
        {"signature from an untrusted root is refused", L"untrusted.exe", L"Quorvin Ltd", false},
        {"signer of another name is refused", L"other-signer.exe", L"Quorvin Ltd", false},
        {"empty publisher setting refuses a good signature", L"signed.exe", L"", false},
        {"empty publisher setting refuses an unsigned file", L"stand-in.exe", L"", false},
        {"signer name must match exactly (prefix)", L"signed.exe", L"Quorvin", false},
        {"signer name must match exactly (case)", L"signed.exe", L"quorvin ltd", false},
        {"missing file is refused", L"no-such-file.exe", L"Quorvin Ltd", false},
        {"signed by the publisher under a trusted root is accepted", L"signed.exe", L"Quorvin Ltd", true},
    };
    for (const Case& c : cases) {
        std::wstring why;
        const bool ok = verifyPublisherSignature(dir + L"\\" + c.file, c.publisher, &why);
        // An expected refusal passes only if it also gave a reason: refused with an empty `why`
        // fails as "refused without a reason". `why` is new for each case, so an earlier reason
        // can't satisfy a later one. An unexpected outcome goes to the other branch, which reports
        // what happened instead.
        if (ok == c.accepted) check(c.name, !c.accepted ? !why.empty() : true, L"refused without a reason");
        else check(c.name, false, ok ? L"accepted" : L"refused: " + why);
    }
}

// The ACEs of a folder's DACL as (SID text, mask), and whether it is protected.
bool readDacl(const std::wstring& path, std::vector<std::pair<std::wstring, ACCESS_MASK>>* aces, bool* isProtected,
              std::wstring* why) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    const DWORD rc = GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                           &dacl, nullptr, &sd);
    // A null DACL is treated as a failure even when the call succeeds: to Windows it means that
    // everyone has full access, not that the list is empty.
    if (rc != ERROR_SUCCESS || !dacl) {
        *why = L"no DACL (" + std::to_wstring(rc) + L")";
        if (sd) LocalFree(sd);
        return false;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(sd, &control, &revision);
    *isProtected = (control & SE_DACL_PROTECTED) != 0;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) {
            // Recorded under a text that equals no SID, so folderCases counts the entry as
            // somebody else and its check fails, rather than the entry going unnoticed.
            aces->push_back({L"(not an allow entry)", 0});
            continue;
        }
        wchar_t* sid = nullptr;
        // The SID is stored inside the entry itself, beginning at SidStart. The text made from it
        // is a separate allocation that must be freed with LocalFree.
        ConvertSidToStringSidW(reinterpret_cast<PSID>(&allowed->SidStart), &sid);
        aces->push_back({sid ? sid : L"?", allowed->Mask});
        if (sid) LocalFree(sid);
    }
    // `dacl` points into this descriptor, so it can be freed only after the last entry is read.
    LocalFree(sd);
    return true;
}

// Gives the SID of the account running the test in the text form that readDacl produces, so the
// two can be compared as strings. It is empty if the token can't be read.
std::wstring userSid() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    unsigned char buffer[256];
    DWORD size = 0;
    std::wstring text;
    if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) {
        wchar_t* sid = nullptr;
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid);
        if (sid) text = sid;
        LocalFree(sid);
    }
    CloseHandle(token);
    return text;
}

// Returns the folder for startCases to use and wmain to remove, even when a check on it failed. An
// empty result means that no folder was made, and wmain then skips the start cases.
std::wstring folderCases() {
    std::wstring why;
    const std::wstring folder = makePrivateUpdateFolder(&why);
    check("private folder is made", !folder.empty() && GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES,
          why);
    if (folder.empty()) return folder;
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring expected = std::wstring(temp) + L"quorvin-update-";
    // Only the leading part, as long as `expected`, is compared, and without regard to case;
    // whatever follows the prefix is free to differ.
    check("private folder is in the temporary directory",
          CompareStringOrdinal(folder.c_str(), static_cast<int>(expected.size()), expected.c_str(),
                               static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL,
          folder);
    // Made while the first folder still exists, then removed at once, since only its name matters
    // here.
    const std::wstring second = makePrivateUpdateFolder(&why);
    check("each update gets a new folder", !second.empty() && second != folder, second);
    if (!second.empty()) RemoveDirectoryW(second.c_str());

    std::vector<std::pair<std::wstring, ACCESS_MASK>> aces;
    bool isProtected = false;
    if (!readDacl(folder, &aces, &isProtected, &why)) {
        check("private folder has its own rights", false, why);
        return folder;
    }
    const std::wstring user = userSid();
    bool userFull = false, systemFull = false, adminsReadOnly = false, nobodyElse = true;
    // Any one of these bits lets the holder alter the folder, its contents or its rights. A
    // read-and-execute mask of 0x1200A9 shares none of them and has FILE_EXECUTE, so it passes as
    // read-only; full access, 0x1F01FF, does not.
    const ACCESS_MASK writes = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES | DELETE |
                               WRITE_DAC | WRITE_OWNER | FILE_DELETE_CHILD | GENERIC_WRITE | GENERIC_ALL;
    std::wstring listing;
    // The first three flags start false, so an account missing from the list fails its check.
    // `nobodyElse` starts true, and one entry for any other account turns it false. S-1-5-18 is
    // SYSTEM and S-1-5-32-544 the administrators group.
    for (const auto& [sid, mask] : aces) {
        listing += sid + L"=" + std::to_wstring(mask) + L" ";
        if (sid == user) userFull = (mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS;
        else if (sid == L"S-1-5-18") systemFull = (mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS;
        else if (sid == L"S-1-5-32-544") adminsReadOnly = (mask & writes) == 0 && (mask & FILE_EXECUTE) != 0;
        else nobodyElse = false;
    }
    check("private folder: the user has full control", userFull, listing);
    check("private folder: nobody but the user, SYSTEM and the administrators has any right", nobodyElse, listing);
    if (!underWine()) {
        check("private folder inherits nothing from the temporary directory", isProtected);
        check("private folder: SYSTEM has full control", systemFull, listing);
        check("private folder: administrators may read and run, not change", adminsReadOnly, listing);
        return folder;
    }
    // Wine keeps no access list: it maps the rights to the folder's mode bits
    // and reads a list back from them. What survives is who may get in at
    // all, which a folder made without rights of its own shows is not a given.
    const std::wstring plain = folder + L"-plain";
    std::vector<std::pair<std::wstring, ACCESS_MASK>> plainAces;
    bool plainProtected = false;
    bool othersInPlain = false;
    std::wstring plainListing;
    // An ordinary folder beside the private one serves as the control. If it showed no other
    // accounts either, the "nobody but" check above would prove nothing under Wine.
    if (CreateDirectoryW(plain.c_str(), nullptr) && readDacl(plain, &plainAces, &plainProtected, &why)) {
        for (const auto& [sid, mask] : plainAces) {
            plainListing += sid + L"=" + std::to_wstring(mask) + L" ";
            if (sid != user && sid != L"S-1-5-18" && sid != L"S-1-5-32-544") othersInPlain = true;
        }
    }
    RemoveDirectoryW(plain.c_str());
    check("control: a folder without rights of its own lets others in", othersInPlain, plainListing);
    // Skipped cases are printed but counted neither as passed nor as failed, so they don't affect
    // the exit code.
    for (const char* name : {"private folder inherits nothing from the temporary directory",
                             "private folder: SYSTEM has full control",
                             "private folder: administrators may read and run, not change"})
        std::printf("SKIP %s: Wine keeps no access lists\n", name);
    return folder;
}

void joinCases() {
    struct Case {
        const char* name;
        std::vector<std::wstring> arguments;
        const wchar_t* line;
    };
    const Case cases[] = {
        {"switches are joined by single spaces", installerSwitches(),
         L"/SILENT /CLOSEAPPLICATIONS /RESTARTAPPLICATIONS /NORESTART /SUPPRESSMSGBOXES"},
        {"an argument with a space is quoted", {L"/DIR=C:\\Program Files\\Q"}, L"\"/DIR=C:\\Program Files\\Q\""},
        {"a quote is escaped", {L"a\"b"}, L"\"a\\\"b\""},
        {"backslashes before the closing quote are doubled", {L"C:\\a b\\"}, L"\"C:\\a b\\\\\""},
        {"an empty argument is kept", {L"", L"x"}, L"\"\" x"},
    };
    for (const Case& c : cases) {
        const std::wstring line = joinArguments(c.arguments);
        check(c.name, line == c.line, line);
    }
}

std::vector<std::wstring> readLines(const std::wstring& path) {
    const std::vector<unsigned char> bytes = readFile(path);
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

void startCases(const std::wstring& fixtures, const std::wstring& folder) {
    const std::wstring installer = folder + L"\\Quorvin-Setup.exe";
    // TRUE makes the copy fail if the target already exists, so the installer started below is the
    // one copied here.
    if (!CopyFileW((fixtures + L"\\stand-in.exe").c_str(), installer.c_str(), TRUE)) {
        check("stand-in installer is copied into the private folder", false, lastError());
        return;
    }
    std::wstring why;
    check("installer starts", startElevated(installer, installerSwitches(), folder, &why), why);
    const std::wstring log = folder + L"\\started.log";
    // The installer is a process of its own, so its log is awaited for up to 30 seconds (300 waits
    // of 100 ms). The log gets this name only once fully written, so it can be read as soon as it
    // exists.
    for (int i = 0; i < 300 && GetFileAttributesW(log.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
    const std::vector<std::wstring> lines = readLines(log);
    check("stand-in installer recorded its start", lines.size() >= 2, L"no log");
    if (lines.size() < 2) return;
    // Windows paths ignore case, so the same folder may be reported in different letters.
    auto same = [](const std::wstring& a, const std::wstring& b) {
        return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
    };
    check("installer runs from the private folder", same(lines[0], installer), lines[0]);
    check("installer's working folder is the private folder", same(lines[1], folder), lines[1]);
    const std::vector<std::wstring> expected{L"/SILENT", L"/CLOSEAPPLICATIONS", L"/RESTARTAPPLICATIONS",
                                             L"/NORESTART", L"/SUPPRESSMSGBOXES"};
    // The first two lines are the program's path and working folder; arguments start at the third.
    // The size check above keeps this range valid.
    const std::vector<std::wstring> got(lines.begin() + 2, lines.end());
    std::wstring shown;
    for (const auto& a : got) shown += L"[" + a + L"]";
    check("installer gets exactly the switches, in order", got == expected, shown);

    check("a program that is not there does not start",
          !startElevated(folder + L"\\missing.exe", installerSwitches(), folder, &why) && !why.empty(), why);
}

// RemoveDirectoryW removes only an empty folder, so each file that a case leaves there must be
// named in this list.
void removeFolder(const std::wstring& folder) {
    for (const wchar_t* name : {L"Quorvin-Setup.exe", L"started.log"}) DeleteFileW((folder + L"\\" + name).c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

// The exit code is 2 for wrong usage and 1 for failed cases, so a caller can tell them apart.
int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc == 3 ? argv[1] : L"";
    if (mode != L"trust" && mode != L"cases") {
        std::fprintf(stderr, "usage: update_win_test.exe trust|cases <fixtures folder>\n");
        return 2;
    }
    const std::wstring fixtures = argv[2];
    std::wstring why;
    if (mode == L"trust") {
        // A process reads the machine's roots once, so the root is trusted
        // here and the cases run in a process of their own.
        if (distrustTestRoots(&why)) {
            // Runs after old roots are removed and before the new one is added. The refusal here
            // shows that the later acceptance of the same file in "cases" comes from the trusted
            // root.
            const bool accepted = verifyPublisherSignature(fixtures + L"\\signed.exe", L"Quorvin Ltd", &why);
            check("signed by the publisher under a root not yet trusted is refused", !accepted, L"accepted");
        } else {
            check("test roots of earlier runs are removed", false, why);
        }
        check("test root is trusted by the machine", trustRoot(fixtures + L"\\root.der", &why), why);
    } else {
        verifyCases(fixtures);
        joinCases();
        const std::wstring folder = folderCases();
        if (!folder.empty()) {
            startCases(fixtures, folder);
            removeFolder(folder);
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
