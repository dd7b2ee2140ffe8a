// Window chores, the focus and the desktop background on Win32.
#include "platform/window_chores.h"

#include "platform/application.h"
#include "platform/system_calls.h"
#include "platform/win32/form_window.h"
#include "platform/win32/win32.h"

namespace platform {

// Toolkit handles become HWNDs and go straight to user32, with no state kept between calls. The
// three chores that report success test the window with IsWindow and answer false before changing
// anything. The focus and desktop calls skip that test and translate what Windows returns.
bool centerWindow(Handle window) {
    HWND hwnd = win32::hwndOf(window);
    if (!IsWindow(hwnd)) return false;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT frame;
    GetWindowRect(hwnd, &frame);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const RECT& work = monitor.rcWork;
    // Half the spare room goes on each side, counted from the work area's own origin, which is not
    // 0 on every monitor. A work area from 0 to 1920 and a width of 800 give x = 560; a width of
    // 2000 gives -40, an equal overhang on both sides.
    SetWindowPos(hwnd, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

bool setWindowIconGroup(Handle window, const std::string& groupName) {
    HWND hwnd = win32::hwndOf(window);
    std::wstring name = win32::toWide(groupName);
    auto load = [&](int metricX, int metricY) {
        return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), name.c_str(), IMAGE_ICON,
                                             GetSystemMetrics(metricX), GetSystemMetrics(metricY),
                                             LR_DEFAULTCOLOR | LR_SHARED));
    };
    HICON big = load(SM_CXICON, SM_CYICON), small = load(SM_CXSMICON, SM_CYSMICON);
    // Both sizes must have loaded before either is sent, so an unknown group leaves the present
    // icons alone. LR_SHARED icons belong to the system and must not be destroyed here.
    if (!IsWindow(hwnd) || !big || !small) return false;
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    return true;
}

bool selectAllText(Handle textBox) {
    HWND hwnd = win32::hwndOf(textBox);
    wchar_t className[16] = {};
    if (!IsWindow(hwnd) || !GetClassNameW(hwnd, className, 16) || lstrcmpiW(className, L"Edit"))
        return false;
    SendMessageW(hwnd, EM_SETSEL, 0, -1);
    return true;
}

Handle SetFocus(Handle control) {
    HWND target = win32::hwndOf(control);
    HWND previous = ::SetFocus(target);
    // Windows sends no focus messages when the control already has the focus, so the form is told
    // directly. Testing target keeps two nulls from counting as a match.
    if (previous == target && target)
        if (FormWindow* form = FormWindow::of(GetAncestor(target, GA_ROOT)))
            form->focusRequestedWhereItIs(target);
    return win32::handleOf(previous);
}

std::int32_t PaintDesktop(const DeviceContext& dc) {
    return ::PaintDesktop(static_cast<HDC>(dc.native)) ? 1 : 0;
}

}  // namespace platform
