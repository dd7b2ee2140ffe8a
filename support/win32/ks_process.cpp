// The process's registration on Windows.

#include "platform/error.h"
#include "platform/win32/win32.h"
#include "support/kestovsupport.h"

namespace kestovsupport {

using namespace platform;

// Records the executable under the user's App Paths key.
Status ksRegisterAppPath(std::int32_t* result) {
    std::wstring path = win32::modulePath();
    if (path.empty()) return -kPathNotFound;
    // For "C:\Apps\v.exe" this is "v.exe". Without a separator, npos + 1 wraps to 0 and the whole
    // path is taken.
    std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    win32::UniqueKey key;
    std::wstring subkey = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + name;
    // The key is opened if it exists and created otherwise, with only the right to set values.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        key.receive(), nullptr) != ERROR_SUCCESS)
        return -kPathFileAccessError;
    // The null name writes the key's default value. The size is in bytes and includes the
    // terminator: 13 characters give (13 + 1) * 2 = 28.
    LONG written =
        RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    if (written != ERROR_SUCCESS) return -kPathFileAccessError;
    if (result) *result = 1;
    return 0;
}

}  // namespace kestovsupport
