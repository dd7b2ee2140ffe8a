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
#include "platform/system_calls.h"
#include "platform/win32/form_window.h"
#include "platform/win32/win32.h"
#include "resources/version.h"

namespace platform {

namespace {

// Where a handle leads: its volume, and its path on that volume as the file
// system names it ("\\Users\\me\\run\\a.EAT"). Asked of the handle itself, of
// any length: Wine's GetFinalPathNameByHandleW fails past MAX_PATH.
struct HandlePlace {
    DWORD volume = 0;
    std::wstring path;
};

bool placeOf(HANDLE handle, HandlePlace& place) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) return false;
    constexpr DWORD kLongest = sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t);
    std::vector<char> buffer(kLongest);
    auto* name = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
    if (!GetFileInformationByHandleEx(handle, FileNameInfo, name, kLongest)) return false;
    place.volume = info.dwVolumeSerialNumber;
    place.path.assign(name->FileName, name->FileNameLength / sizeof(wchar_t));
    // A drive's root ends in a backslash; the folder part of a path inside
    // it does not.
    while (!place.path.empty() && (place.path.back() == L'\\' || place.path.back() == L'/'))
        place.path.pop_back();
    return true;
}

bool samePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Deletes the entry itself, never what it points to: it is opened without
// following a reparse point and deleted through that handle, and only when
// the handle is the entry: a reparse point, removed as the link it is, or a
// handle that leads to the folder's volume and to the folder's path and the
// entry's own name there. Wine follows a Unix symbolic link that it does not
// show as a reparse point, even to a file beside it; such an entry is left
// and counts as not deleted. 0 when the name is gone afterwards, else the
// error to report.
DWORD deleteEntry(const HandlePlace& folderPlace, const std::wstring& folder,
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
    HandlePlace entryPlace;
    bool itself = isReparsePoint ||
                  (placeOf(entry.get(), entryPlace) && entryPlace.volume == folderPlace.volume &&
                   samePath(entryPlace.path, folderPlace.path + L"\\" + name));
    if (!itself) return ERROR_ACCESS_DENIED;  // it leads elsewhere: not ours to delete
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!SetFileInformationByHandle(entry.get(), FileDispositionInfo, &disposition,
                                    sizeof disposition))
        return GetLastError();
    entry.reset();
    // A deletion the file system only deferred leaves the name: not deleted.
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return ERROR_ACCESS_DENIED;
    return 0;
}

HandlePlace folderPlace(const std::wstring& folder) {
    win32::UniqueHandle handle(
        CreateFileW(folder.empty() ? L"." : folder.c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) win32::raiseLastError();
    HandlePlace place;
    if (!placeOf(handle.get(), place)) win32::raiseLastError();
    return place;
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
    const HandlePlace place = folderPlace(folder);
    DWORD lastError = 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;  // folders stay
        // The search also matches 8.3 short names ("budget.eatx" is BUDGET~1.EAT);
        // only a long name that matches the pattern itself goes.
        if (!PathMatchSpecW(found.cFileName, namePattern.c_str())) continue;
        if (DWORD error = deleteEntry(place, folder, found.cFileName)) lastError = error;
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
