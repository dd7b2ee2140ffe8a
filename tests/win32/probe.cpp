// A small Windows program that does to Vestrel.exe what Windows does to a
// program: a task manager's close of its application window, the session's
// end, and looks at its windows as the shell would. Run under Wine by the
// end-to-end checks.
//   probe close-app           WM_CLOSE to the hidden application window
//   probe end-session         WM_QUERYENDSESSION to every form, then
//                             WM_ENDSESSION to all when none refused;
//                             exit status 1 when one refused
//   probe client-size TITLE   the client size of the window titled TITLE
//   probe owner TITLE         the owner of the window titled TITLE: its
//                             title, and whether it is enabled
//   probe default-button TITLE  the captions of the buttons of the window
//                             titled TITLE that show the default frame
//   probe tree-selection TITLE  the text of the item selected in the tree
//                             of the window titled TITLE, then whether its
//                             subitems are listed: "listed" or "none"
//   probe texts TITLE         the texts of the window's children, one a line
//   probe accessible TITLE    what MSAA gives a screen reader of the window:
//                             its name, then each child's role and name
#include <windows.h>
// clang-format off
#include <commctrl.h>  // after windows.h, which it needs
#include <oleacc.h>
// clang-format on

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr UINT kWaitMs = 5000;

std::wstring titleOf(HWND window) {
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    return title;
}

void printUtf8(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), size, nullptr, nullptr);
    std::fputs(utf8.c_str(), stdout);
}

BOOL CALLBACK collectForm(HWND window, LPARAM forms) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (std::wstring(className) == L"VestrelForm")
        reinterpret_cast<std::vector<HWND>*>(forms)->push_back(window);
    return TRUE;
}

int closeApplicationWindow() {
    HWND application = FindWindowW(L"VestrelApplication", nullptr);
    if (!application) return std::fputs("no application window\n", stderr), 2;
    DWORD_PTR result = 0;
    SendMessageTimeoutW(application, WM_CLOSE, 0, 0, SMTO_NORMAL, kWaitMs, &result);
    return 0;
}

int endSession() {
    std::vector<HWND> forms;
    EnumWindows(collectForm, reinterpret_cast<LPARAM>(&forms));
    if (forms.empty()) return std::fputs("no form\n", stderr), 2;
    bool mayEnd = true;
    for (HWND form : forms) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(form, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, kWaitMs, &answer);
        if (!answer) mayEnd = false;
    }
    for (HWND form : forms) {
        DWORD_PTR unused = 0;
        SendMessageTimeoutW(form, WM_ENDSESSION, mayEnd, 0, SMTO_NORMAL, kWaitMs, &unused);
    }
    std::puts(mayEnd ? "ended" : "refused");
    return mayEnd ? 0 : 1;
}

HWND windowTitled(const wchar_t* title) {
    HWND window = FindWindowW(nullptr, title);
    if (!window) std::fputs("no such window\n", stderr);
    return window;
}

int printClientSize(const wchar_t* title) {
    HWND window = windowTitled(title);
    if (!window) return 2;
    RECT client{};
    GetClientRect(window, &client);
    std::printf("%ld %ld\n", client.right - client.left, client.bottom - client.top);
    return 0;
}

int printOwner(const wchar_t* title) {
    HWND window = windowTitled(title);
    if (!window) return 2;
    HWND owner = GetWindow(window, GW_OWNER);
    printUtf8(owner ? titleOf(owner) : L"(none)");
    std::printf("\n%s\n", owner && IsWindowEnabled(owner) ? "enabled" : "disabled");
    return 0;
}

BOOL CALLBACK printIfDefaultButton(HWND child, LPARAM) {
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    if (lstrcmpiW(className, L"Button") == 0 &&
        (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
        printUtf8(titleOf(child));
        std::puts("");
    }
    return TRUE;
}

// The captions of the buttons that show the default frame, one a line.
int printDefaultButtons(const wchar_t* title) {
    HWND window = windowTitled(title);
    if (!window) return 2;
    EnumChildWindows(window, printIfDefaultButton, 0);
    return 0;
}

BOOL CALLBACK printText(HWND child, LPARAM) {
    if (titleOf(child).empty()) return TRUE;
    printUtf8(titleOf(child));
    std::fputs("\n", stdout);
    return TRUE;
}

// The texts of the window's children that have one (labels, buttons, the
// branding line), one a line.
int printTexts(const wchar_t* title) {
    HWND window = windowTitled(title);
    if (!window) return 2;
    EnumChildWindows(window, printText, 0);
    return 0;
}

// The name and role MSAA gives the object itself, as "role<TAB>name".
std::wstring describeAccessible(IAccessible* object) {
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::wstring text = object->get_accName(self, &name) == S_OK && name ? name : L"";
    SysFreeString(name);
    VARIANT role{};
    wchar_t roleText[64] = L"?";
    if (object->get_accRole(self, &role) == S_OK && role.vt == VT_I4)
        GetRoleTextW(role.lVal, roleText, 64);
    return std::wstring(roleText) + L"\t" + text;
}

// What MSAA gives for the client area of window, as "role<TAB>name".
std::wstring describeClient(HWND window) {
    IAccessible* object = nullptr;
    if (AccessibleObjectFromWindow(window, OBJID_CLIENT, IID_IAccessible,
                                   reinterpret_cast<void**>(&object)) != S_OK)
        return L"(none)";
    std::wstring described = describeAccessible(object);
    object->Release();
    return described;
}

BOOL CALLBACK printClient(HWND child, LPARAM) {
    printUtf8(L"  " + describeClient(child) + L"\n");
    return TRUE;
}

// The window's own accessible object, then each child window's, one a line:
// the children a screen reader reads inside it.
int printAccessible(const wchar_t* title) {
    HWND window = windowTitled(title);
    if (!window) return 2;
    CoInitialize(nullptr);
    printUtf8(describeClient(window) + L"\n");
    EnumChildWindows(window, printClient, 0);
    return 0;
}

BOOL CALLBACK findTree(HWND child, LPARAM found) {
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    if (lstrcmpiW(className, WC_TREEVIEWW) != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

// The tree's item text, read through memory in the tree's own process: a
// tree view's messages carry no text between processes.
std::wstring treeItemText(HWND tree, HTREEITEM item) {
    DWORD processId = 0;
    GetWindowThreadProcessId(tree, &processId);
    HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (!process) return L"";
    constexpr int kChars = 260;
    auto* remote = static_cast<char*>(VirtualAllocEx(
        process, nullptr, sizeof(TVITEMW) + kChars * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
    std::wstring text;
    if (remote) {
        TVITEMW query{};
        query.mask = TVIF_TEXT;
        query.hItem = item;
        query.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(TVITEMW));
        query.cchTextMax = kChars;
        wchar_t buffer[kChars] = {};
        if (WriteProcessMemory(process, remote, &query, sizeof query, nullptr) &&
            SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote)) &&
            ReadProcessMemory(process, remote + sizeof(TVITEMW), buffer,
                              sizeof buffer - sizeof(wchar_t), nullptr))
            text = buffer;
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return text;
}

int printTreeSelection(const wchar_t* title) {
    HWND window = windowTitled(title);
    if (!window) return 2;
    HWND tree = nullptr;
    EnumChildWindows(window, findTree, reinterpret_cast<LPARAM>(&tree));
    if (!tree) return std::fputs("no tree\n", stderr), 2;
    auto selected = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!selected) return std::fputs("nothing selected\n", stderr), 2;
    auto child =
        SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(selected));
    printUtf8(treeItemText(tree, selected));
    std::printf("\n%s\n", child ? "listed" : "none");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"close-app") return closeApplicationWindow();
    if (command == L"end-session") return endSession();
    if (command == L"client-size" && argc > 2) return printClientSize(argv[2]);
    if (command == L"owner" && argc > 2) return printOwner(argv[2]);
    if (command == L"default-button" && argc > 2) return printDefaultButtons(argv[2]);
    if (command == L"tree-selection" && argc > 2) return printTreeSelection(argv[2]);
    if (command == L"texts" && argc > 2) return printTexts(argv[2]);
    if (command == L"accessible" && argc > 2) return printAccessible(argv[2]);
    std::fputs(
        "usage: probe close-app | end-session | client-size TITLE | owner TITLE | "
        "default-button TITLE | tree-selection TITLE | texts TITLE | accessible TITLE\n",
        stderr);
    return 2;
}
