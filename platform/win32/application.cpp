// The toolkit's start-up on Win32: the hidden application window, the message
// pump and the yield.
// windows.h comes before the other system headers.
#include "platform/win32/win32.h"
// clang-format off
#include <commctrl.h>
#include <objbase.h>
// clang-format on

#include "platform/application.h"
#include "platform/failure_modes.h"
#include "platform/system_calls.h"
#include "platform/win32/form_window.h"
#include "resources/version.h"

namespace platform {

namespace {

HWND& hiddenApplicationWindow() {
    static HWND window = nullptr;
    return window;
}

// A close sent to the hidden application window comes from outside the
// program (taskkill, a task manager's "end task"): it is the forms' close
// query with the task manager's reason, never the window's destruction, which
// would take the forms it owns with it. Sent during the run's pause, it waits
// for the next yield, as a posted one does.
LRESULT CALLBACK applicationWindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (message == WM_CLOSE) {
        if (RunPause::now())
            PostMessageW(window, WM_CLOSE, 0, 0);  // taken in at the next yield
        else
            FormWindow::closeAll(kAppTaskManager);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void createApplicationWindow() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = applicationWindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VestrelApplication";
    RegisterClassExW(&windowClass);
    hiddenApplicationWindow() =
        CreateWindowExW(0, windowClass.lpszClassName, win32::toWide(App().title).c_str(), WS_POPUP,
                        0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance, nullptr);
}

}  // namespace

int runApplication(int, char**, void (*main)()) {
    // Held until the process ends: the installer and the uninstaller look for
    // it and leave a running program's files alone.
    CreateMutexW(nullptr, FALSE, L"" VESTREL_RUNNING_MUTEX);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    createApplicationWindow();
    runWithoutTrap(main);
    // The process ends once no window is left.
    MSG message;
    while (!FormWindow::loaded().empty() && GetMessageW(&message, nullptr, 0, 0) > 0)
        pumpMessage(message);
    CoUninitialize();
    return 0;
}

void DoEvents(Repaints repaints) {
    // Left out of the messages taken, WM_PAINT stays pending for the pause.
    const UINT taken = repaints == Repaints::now
                           ? 0  // every kind
                           : PM_QS_INPUT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | taken)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        pumpMessage(message);
    }
}

Handle applicationWindowHandle() {
    return win32::handleOf(hiddenApplicationWindow());
}

void InitCommonControls() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
}

}  // namespace platform
