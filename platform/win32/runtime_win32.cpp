// Windows forms of the runtime's file deletion, the pause, the path root and
// the application's identity.
// windows.h comes before the other system headers.
#include "platform/win32/win32.h"
// clang-format off
#include <shlwapi.h>
// clang-format on

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/application.h"
#include "platform/error.h"
#include "platform/runtime.h"
#include "platform/win32/win32.h"
#include "platform/win_api.h"
#include "resources/version.h"

namespace platform {

void Kill(const std::string& patternPath) {
    std::wstring pattern = win32::toWide(patternPath);
    std::size_t slash = pattern.find_last_of(L"\\/");
    std::wstring folder = slash == std::wstring::npos ? L"" : pattern.substr(0, slash + 1);
    std::wstring namePattern = slash == std::wstring::npos ? pattern : pattern.substr(slash + 1);
    WIN32_FIND_DATAW found{};
    win32::FindHandle search(FindFirstFileW(pattern.c_str(), &found));
    if (!search.valid()) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return;  // no match is no failure
        raiseFailure(win32::errorNumberFromWin32(error));
    }
    DWORD lastError = 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;  // folders stay
        // The search also matches 8.3 short names ("budget.eatx" is BUDGET~1.EAT);
        // only a long name that matches the pattern itself goes.
        if (!PathMatchSpecW(found.cFileName, namePattern.c_str())) continue;
        if (!DeleteFileW((folder + found.cFileName).c_str())) lastError = GetLastError();
    } while (FindNextFileW(search.get(), &found));
    DWORD endError = GetLastError();
    if (endError != ERROR_NO_MORE_FILES) lastError = endError;  // the listing itself failed
    if (lastError != 0) raiseFailure(win32::errorNumberFromWin32(lastError));
}

void Sleep(std::uint32_t milliseconds) {
    ::Sleep(milliseconds);
}

std::int32_t PathStripToRootA(char* path) {
    // The core's text is UTF-8; the shell call takes the ANSI code page.
    std::string ansi = win32::toAnsi(path);
    std::vector<char> buffer(std::max<std::size_t>(ansi.size() + 1, MAX_PATH), '\0');
    std::copy(ansi.begin(), ansi.end(), buffer.begin());
    BOOL hasRoot = ::PathStripToRootA(buffer.data());
    std::string back = win32::fromAnsi(buffer.data());
    std::size_t length = std::min(back.size(), kMaxPath - 1);
    std::memcpy(path, back.data(), length);
    path[length] = '\0';
    return hasRoot ? 1 : 0;
}

const AppIdentity& App() {
    static const AppIdentity identity = [] {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::string full = win32::fromWide(path);
        return AppIdentity{resources::kCompanyName,
                           resources::kProductName,
                           resources::kApplicationTitle,
                           resources::kVersionMajor,
                           resources::kVersionMinor,
                           resources::kVersionRevision,
                           full.substr(full.find_last_of("\\/") + 1)};
    }();
    return identity;
}

}  // namespace platform
