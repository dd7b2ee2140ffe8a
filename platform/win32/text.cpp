#include "platform/error.h"
#include "platform/win32/win32.h"

namespace platform::win32 {

namespace {

std::wstring widen(UINT codePage, const std::string& text) {
    if (text.empty()) return {};
    int length = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

std::string narrow(UINT codePage, const std::wstring& text) {
    if (text.empty()) return {};
    int length = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string out(length, '\0');
    WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), out.data(), length, nullptr,
                        nullptr);
    return out;
}

}  // namespace

std::wstring toWide(const std::string& text) {
    return widen(CP_UTF8, text);
}
std::string fromWide(const std::wstring& text) {
    return narrow(CP_UTF8, text);
}
std::string fromWide(const wchar_t* text) {
    return text ? fromWide(std::wstring(text)) : "";
}
std::string toAnsi(const std::string& text) {
    return narrow(CP_ACP, toWide(text));
}
std::string fromAnsi(const std::string& text) {
    return fromWide(widen(CP_ACP, text));
}

std::wstring modulePath() {
    std::wstring path(MAX_PATH, L'\0');
    while (path.size() <= 32768) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) return path.substr(0, length);  // it fitted
        path.resize(path.size() * 2);
    }
    return {};
}

std::int32_t errorNumberFromWin32(DWORD code) {
    switch (code) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return kDiskFull;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return kPermissionDenied;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            return kPathNotFound;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return kOutOfMemory;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return kFileAlreadyExists;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return kFileAlreadyOpen;
        case ERROR_INVALID_PARAMETER:
            return kInvalidCall;
        default:
            return kPathFileAccessError;
    }
}

void raiseLastError() {
    raiseFailure(errorNumberFromWin32(GetLastError()));
}

}  // namespace platform::win32
