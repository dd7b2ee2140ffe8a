// The system's message boxes, folder picker and About box.
// windows.h comes before the other system headers.
#include "platform/win32/win32.h"
// clang-format off
#include <shlobj.h>
// clang-format on

#include "platform/prompts.h"
#include "platform/win32/form_window.h"
#include "platform/win32/win32.h"

namespace platform {

namespace {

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
        // The path as long as it is: SHGetPathFromIDListW would drop one
        // beyond MAX_PATH.
        PWSTR path = nullptr;
        HRESULT named = SHGetNameFromIDList(chosen, SIGDN_FILESYSPATH, &path);
        CoTaskMemFree(chosen);
        if (FAILED(named) || !path) return std::nullopt;
        std::string folder = win32::fromWide(path);
        CoTaskMemFree(path);
        return folder;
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
