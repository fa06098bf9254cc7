/*
 * Decides whether an installer file is accepted, by its Authenticode signature and the name on the
 * signing certificate. Three tests run in order and the first to fail sets the message: Windows'
 * own trust check, a second policy check on the signer's chain, then an exact comparison of names.
 * The later two read from the state the first leaves open, so that state is closed only after
 * them.
 */
#include "core/services/update_verify_win.h"

#ifdef _WIN32
#include <windows.h>

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cwchar>

namespace {

// A null `why` is allowed; the text is then dropped.
void say(std::wstring* why, const std::wstring& text) {
    if (why) *why = text;
}

std::wstring hex(unsigned long value) {
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"0x%08lx", value);
    return buffer;
}

CRYPT_PROVIDER_SGNR* firstSigner(HANDLE state) {
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(state);
    return provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
}

// The Authenticode policy once more, on the signer's own chain: a trust
// provider that lets an untrusted root through (Wine's does) still refuses.
DWORD chainPolicyError(CRYPT_PROVIDER_SGNR* signer) {
    // A missing signer or chain counts as an error, so the caller cannot take it for the zero that
    // means a pass.
    if (!signer || !signer->pChainContext) return static_cast<DWORD>(TRUST_E_NOSIGNATURE);
    CERT_CHAIN_POLICY_PARA para{};
    para.cbSize = sizeof(para);
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof(status);
    // The return value only tells whether the policy could be checked; the verdict itself is in
    // dwError.
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_AUTHENTICODE, signer->pChainContext, &para, &status))
        return static_cast<DWORD>(TRUST_E_FAIL);
    return status.dwError;
}

// The simple display name of the signer's certificate (its common name).
std::wstring signerName(CRYPT_PROVIDER_SGNR* signer) {
    CRYPT_PROVIDER_CERT* leaf = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
    if (!leaf || !leaf->pCert) return {};
    const DWORD size = CertGetNameStringW(leaf->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
    // The size counts the terminating null, so 1 means no name. For "Abc" it is 4, and the resize
    // below cuts the null off again; left in, it would make the comparison with the publisher
    // fail.
    if (size <= 1) return {};
    std::wstring name(size, L'\0');
    CertGetNameStringW(leaf->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(), size);
    name.resize(size - 1);
    return name;
}

}  // namespace

bool verifyPublisherSignature(const std::wstring& file, const std::wstring& publisher, std::wstring* why) {
    if (publisher.empty()) {
        say(why, L"No update publisher is configured.");
        return false;
    }
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = file.c_str();

    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    // Every certificate below the root must be known not to be revoked.
    data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    bool ok = false;
    if (status != ERROR_SUCCESS) {
        say(why, L"The installer's signature is not valid (" + hex(static_cast<unsigned long>(status)) + L").");
    } else if (const DWORD chain = chainPolicyError(firstSigner(data.hWVTStateData)); chain != 0) {
        say(why, L"The installer's signature is not trusted (" + hex(chain) + L").");
    } else {
        const std::wstring name = signerName(firstSigner(data.hWVTStateData));
        ok = !name.empty() && name == publisher;
        if (!ok) say(why, L"The installer is signed by \"" + name + L"\", not by the publisher.");
    }
    // Closing is needed after a failed check too. It frees the provider data that firstSigner()
    // points into, so nothing may read the signer after this.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return ok;
}
#endif
