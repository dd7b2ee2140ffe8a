// The Win32 window of a Form: a top-level window with a fixed dialog frame,
// its standard controls built from the form's table, and one window procedure
// that turns messages into the form's typed events.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/form.h"
#include "platform/win32/win32.h"

namespace platform {

// While it lives, the run pauses: a close or a session's end sent to one of
// the program's windows (a task list's SendMessageTimeout) is answered at
// once and taken in at the next yield, as a posted one is.
class RunPause {
  public:
    RunPause() { now_ = true; }
    ~RunPause() { now_ = false; }
    RunPause(const RunPause&) = delete;
    RunPause& operator=(const RunPause&) = delete;
    static bool now() { return now_; }

  private:
    static inline bool now_ = false;
};

// Posted to a form's window for a session's end asked for during the pause:
// its close query runs at the next yield.
constexpr UINT kQueryEndSessionAtYield = WM_APP + 0x100;

class FormWindow {
  public:
    explicit FormWindow(Form& form);
    ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    bool isUnloaded() const { return unloaded_; }
    HWND control(const ControlRef& ref) const;
    const ControlDesign* designOf(HWND control) const;

    void show(ShowMode mode);
    // Runs the close query; unloads when it is not refused. True when unloaded.
    bool queryUnload(std::int16_t unloadMode);
    // Runs the close query without unloading; true when it was not refused.
    bool askUnload(std::int16_t unloadMode);
    // Key preview; true when the handler swallowed the key.
    bool previewKey(WPARAM virtualKey);
    // The program's SetFocus found the focus already on control. Where it
    // was only given back on activation (after a message box), the box did
    // not have it in the user's eyes: that is a move, and GotFocus runs.
    void focusRequestedWhereItIs(HWND control);
    // Draws the default frame as a dialog does: on the focused button while
    // a button has the focus, else on the form's default button.
    void showDefaultFrame(HWND focus);

    static std::vector<FormWindow*>& loaded();
    static FormWindow* of(HWND window);
    // The shown form that the program's message boxes belong to, if any.
    static HWND promptOwner();
    // Runs the close query with this reason on every loaded form; true when
    // all of them unloaded.
    static bool closeAll(std::int16_t unloadMode);

  private:
    struct Control {
        const ControlDesign* design;
        HWND hwnd;
        int id;
    };
    // Deletes a GDI object when it goes.
    struct FontDeleter {
        void operator()(HFONT font) const { DeleteObject(font); }
    };
    using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void onPaint();
    void onCommand(WPARAM wParam);
    LRESULT onControlColour(HDC dc);
    void buildControls();
    HFONT fontFor(const std::string& face);
    void dispatch(const std::function<void()>& handler);
    void pressButtonWithRole(bool cancelRole);
    void finishUnload();
    void forgetWindow();
    LRESULT onQueryEndSession();
    void onEndSession(bool ending);
    void blockShutdown(bool block);

    Form* form_;
    HWND hwnd_ = nullptr;
    std::vector<Control> controls_;
    std::vector<std::pair<std::string, Font>> fonts_;
    HWND focusBeforeDeactivation_ = nullptr;
    bool restoringFocus_ = false;    // the focus given back on activation is no move
    HWND focusGivenBack_ = nullptr;  // where it was given back, until it moves
    bool blockingShutdown_ = false;
    bool unloaded_ = false;
    bool modal_ = false;
    int dpi_ = 96;
};

// Runs one message through key preview, dialog navigation and dispatch.
void pumpMessage(MSG& message);

}  // namespace platform
