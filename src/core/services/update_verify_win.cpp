#include "core/services/update_verify_win.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
// Not built on the Linux machines of this project; kept small on purpose.
#include <windows.h>

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <string>

#pragma comment(lib, "wintrust")
#pragma comment(lib, "crypt32")

bool verifyPublisherSignature(const QString& file, const QString& publisher, QString* why) {
    const std::wstring path = file.toStdWString();
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = path.c_str();

    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    bool ok = false;
    if (status != ERROR_SUCCESS) {
        if (why) *why = QStringLiteral("The installer's signature is not valid (0x%1).").arg(quint32(status), 8, 16, QLatin1Char('0'));
    } else {
        CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(data.hWVTStateData);
        CRYPT_PROVIDER_SGNR* signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        CRYPT_PROVIDER_CERT* leaf = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
        if (!leaf || !leaf->pCert) {
            if (why) *why = QStringLiteral("The installer's signer could not be read.");
        } else {
            wchar_t name[512] = {};
            const DWORD n = CertGetNameStringW(leaf->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 512);
            const QString signerName = n > 1 ? QString::fromWCharArray(name, int(n - 1)) : QString();
            ok = signerName == publisher;
            if (!ok && why) *why = QStringLiteral("The installer is signed by \"%1\", not by the publisher.").arg(signerName);
        }
    }
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return ok;
}
#endif
