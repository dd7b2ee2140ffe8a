// The system's message boxes, folder picker and About box.
// windows.h comes before the other system headers.
#include "platform/win32/win32.h"
// clang-format off
#include <shlobj.h>
// clang-format on

#include <optional>
#include <string>

#include "platform/application.h"
#include "platform/prompts.h"
#include "platform/win32/form_window.h"
#include "platform/win32/win32.h"

namespace platform {

namespace {

// A shell that cuts a long path short (Wine's stops at MAX_PATH - 1
// characters) would hand back another folder's name, or none that exists: a
// path that long counts only when it names the chosen folder again.
bool namesChosenFolder(const std::wstring& path, PCIDLIST_ABSOLUTE chosen) {
    if (path.size() < MAX_PATH - 1) return true;
    PIDLIST_ABSOLUTE parsed = nullptr;
    if (FAILED(SHParseDisplayName(path.c_str(), nullptr, &parsed, 0, nullptr))) return false;
    bool same = ILIsEqual(chosen, parsed);
    CoTaskMemFree(parsed);
    return same;
}

// The chosen folder's path, as long as it is (SHGetPathFromIDListW would
// drop one beyond MAX_PATH); none when the shell cannot give it whole.
std::optional<std::wstring> pathOf(PCIDLIST_ABSOLUTE chosen) {
    PWSTR name = nullptr;
    if (FAILED(SHGetNameFromIDList(chosen, SIGDN_FILESYSPATH, &name)) || !name) return std::nullopt;
    std::wstring path = name;
    CoTaskMemFree(name);
    if (!namesChosenFolder(path, chosen)) return std::nullopt;
    return path;
}

const char kPathCutShort[] = "Не удалось получить полный путь к выбранному каталогу.";

int CALLBACK startAtFolder(HWND window, UINT message, LPARAM, LPARAM start) {
    if (message == BFFM_INITIALIZED && start) SendMessageW(window, BFFM_SETSELECTIONW, TRUE, start);
    return 0;
}

class Win32Prompts : public Prompts {
  public:
    std::int32_t messageBox(const std::string& text, int style,
                            const std::string& caption) override {
        // Owned by the form on screen, which it disables while it is up, even
        // when another program is active.
        int answer = MessageBoxW(FormWindow::promptOwner(), win32::toWide(text).c_str(),
                                 win32::toWide(caption).c_str(), static_cast<UINT>(style));
        return answer == IDOK ? kButtonOk : kButtonCancel;
    }

    std::optional<std::string> pickFolder(Handle owner, const std::string& title,
                                          const std::string& startFolder) override {
        std::wstring prompt = win32::toWide(title), start = win32::toWide(startFolder);
        BROWSEINFOW browse{};
        browse.hwndOwner = win32::hwndOf(owner);
        browse.lpszTitle = prompt.c_str();
        browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
        browse.lpfn = startAtFolder;
        browse.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
        PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
        if (!chosen) return std::nullopt;
        std::optional<std::wstring> path = pathOf(chosen);
        CoTaskMemFree(chosen);
        // A choice that cannot be passed on is said so, never dropped unseen
        // (nor passed on cut short).
        if (!path) {
            messageBox(kPathCutShort, kStyleCritical, App().title);
            return std::nullopt;
        }
        return win32::fromWide(*path);
    }

    void about(Handle owner, const std::string& caption, const std::string& text) override {
        MessageBoxW(win32::hwndOf(owner), win32::toWide(text).c_str(),
                    win32::toWide(caption).c_str(), MB_OK | MB_ICONINFORMATION);
    }
};

}  // namespace

Prompts& toolkitPrompts() {
    static Win32Prompts prompts;
    return prompts;
}

}  // namespace platform
