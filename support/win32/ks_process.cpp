// The process on Windows: its registration and the debugger test.

#include "platform/error.h"
#include "platform/win32/win32.h"
#include "support/kestovsupport.h"

namespace kestovsupport {

using namespace platform;

namespace {}  // namespace

// Records the executable under the user's App Paths key.
Status ksRegisterAppPath(std::int32_t* result) {
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return -kPathNotFound;
    std::wstring name(path);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    win32::UniqueKey key;
    std::wstring subkey = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + name;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        key.receive(), nullptr) != ERROR_SUCCESS)
        return -kPathFileAccessError;
    LONG written =
        RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                       (length + 1) * sizeof(wchar_t));
    if (written != ERROR_SUCCESS) return -kPathFileAccessError;
    if (result) *result = 1;
    return 0;
}

Status ksIsInIDE(Bool16* result) {
    if (!result) return -kInvalidCall;
    *result = IsDebuggerPresent() ? kTrue : kFalse;
    return 0;
}

}  // namespace kestovsupport
