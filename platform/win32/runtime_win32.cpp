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
#include "platform/win32/form_window.h"
#include "platform/win32/win32.h"
#include "platform/win_api.h"
#include "resources/version.h"

namespace platform {

namespace {

// The path a handle leads to, as the file system resolves it; empty when it
// cannot be had.
std::wstring finalPathOf(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (int tries = 0; tries < 2; ++tries) {
        DWORD length =
            GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
        if (length == 0) return {};
        if (length < path.size()) return path.substr(0, length);
        path.resize(length + 1);
    }
    return {};
}

bool samePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Deletes the entry itself, never what it points to: it is opened without
// following a reparse point and deleted through that handle, and only when
// the handle is the entry: a reparse point, removed as the link it is, or a
// handle whose final path is the folder's final path and the entry's own
// name. Wine follows a Unix symbolic link that it does not show as a
// reparse point, even to a file beside it; such an entry is left and counts
// as not deleted. 0 when the name is gone afterwards, else the error to
// report.
DWORD deleteEntry(const std::wstring& folderFinalPath, const std::wstring& folder,
                  const std::wstring& name) {
    const std::wstring path = folder + name;
    win32::UniqueHandle entry(
        CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!entry.valid()) return GetLastError();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(entry.get(), &info)) return GetLastError();
    bool isReparsePoint = info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    if (!isReparsePoint && !samePath(finalPathOf(entry.get()), folderFinalPath + L"\\" + name))
        return ERROR_ACCESS_DENIED;  // it leads elsewhere: not ours to delete
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!SetFileInformationByHandle(entry.get(), FileDispositionInfo, &disposition,
                                    sizeof disposition))
        return GetLastError();
    entry.reset();
    // A deletion the file system only deferred leaves the name: not deleted.
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return ERROR_ACCESS_DENIED;
    return 0;
}

std::wstring folderFinalPath(const std::wstring& folder) {
    win32::UniqueHandle handle(
        CreateFileW(folder.empty() ? L"." : folder.c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) win32::raiseLastError();
    std::wstring path = finalPathOf(handle.get());
    if (path.empty()) win32::raiseLastError();
    // A drive's root ends in a backslash ("\\?\E:\"); the folder part of
    // a path inside it does not.
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

}  // namespace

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
    const std::wstring folderPath = folderFinalPath(folder);
    DWORD lastError = 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;  // folders stay
        // The search also matches 8.3 short names ("budget.eatx" is BUDGET~1.EAT);
        // only a long name that matches the pattern itself goes.
        if (!PathMatchSpecW(found.cFileName, namePattern.c_str())) continue;
        if (DWORD error = deleteEntry(folderPath, folder, found.cFileName)) lastError = error;
    } while (FindNextFileW(search.get(), &found));
    DWORD endError = GetLastError();
    if (endError != ERROR_NO_MORE_FILES) lastError = endError;  // the listing itself failed
    if (lastError != 0) raiseFailure(win32::errorNumberFromWin32(lastError));
}

// Waits for the time, waking for messages sent to the program's windows
// (WM_GETOBJECT from a screen reader among them), which PeekMessage answers,
// and for their paints, those the yield before left pending among them
// (Windows counts them as seen by that yield's PeekMessage, and only
// MWMO_INPUTAVAILABLE wakes for seen ones); input and posted messages stay
// queued, and a close or a session's end sent meanwhile is answered and
// posted again for the next yield (form_window.h).
void Sleep(std::uint32_t milliseconds) {
    RunPause pausing;  // a sent close waits for the next yield
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        DWORD woken = MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now),
                                                  QS_SENDMESSAGE | QS_PAINT, MWMO_INPUTAVAILABLE);
        if (woken == WAIT_TIMEOUT) return;
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        while (PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE | PM_QS_PAINT))
            DispatchMessageW(&message);
    }
}

std::int32_t PathStripToRootA(char* path) {
    // The core's text is UTF-8; the shell call takes the ANSI code page.
    std::string ansi = win32::toAnsi(path);
    std::vector<char> buffer(std::max<std::size_t>(ansi.size() + 1, MAX_PATH), '\0');
    std::copy(ansi.begin(), ansi.end(), buffer.begin());
    BOOL hasRoot = ::PathStripToRootA(buffer.data());
    std::string back = win32::fromAnsi(buffer.data());
    if (win32::fromAnsi(ansi) != path) {
        // The ANSI copy lost characters (a share named outside the code
        // page): the root is cut from the original's wide text instead, at
        // the place the shell finds for it.
        std::wstring wide = win32::toWide(path);
        wide.push_back(L'\0');
        ::PathStripToRootW(wide.data());
        back = win32::fromWide(wide.c_str());
    }
    std::size_t length = std::min(back.size(), kMaxPath - 1);
    std::memcpy(path, back.data(), length);
    path[length] = '\0';
    return hasRoot ? 1 : 0;
}

const AppIdentity& App() {
    static const AppIdentity identity = [] {
        std::string full = win32::fromWide(win32::modulePath());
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
