// Forms: windows with a fixed dialog border, declared as a table of controls.
//
// A form is created on its first show and destroyed by an unload. Before every
// unload the close query (QueryUnload) runs and can refuse it; its reason tells
// the program's own unload from requests from outside. Every event handler runs
// without a trap (failure_modes.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/system_calls.h"
#include "platform/types.h"

namespace platform {

// Positions and sizes in twips: 15 to the pixel at 96 dots per inch.
struct Twips {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct FontDesign {
    std::string face;
    int points = 9;
    int weight = 400;
    int charset = 204;  // Cyrillic; the backend draws all of Unicode anyway
};

enum class ControlKind {
    Label,    // sizes itself to its text, takes no focus
    TextBox,  // single line
    Button,
    Rectangle,  // opaque, filled with the button-face colour, takes no focus
};

// A control and its index in a control array (-1 when not in one).
struct ControlRef {
    std::string name;
    int index = -1;
    bool operator==(const ControlRef&) const = default;
};

struct ControlDesign {
    ControlRef ref{};
    ControlKind kind = ControlKind::Label;
    std::string text{};
    Twips place{};
    int tabIndex = -1;       // -1: takes no part in the tab order
    bool isDefault = false;  // Enter presses it
    bool isCancel = false;   // Escape presses it
    bool locked = false;     // text box: read-only but selectable
    bool buttonFaceBack = false;
    std::string fontFace{};        // empty: the form's font
    ControlRef labels{};           // label: the control it names, for screen readers too
    std::string accessibleName{};  // what a screen reader says; empty: its text or label
};

struct FormDesign {
    std::string caption{};
    int clientWidth = 0;   // twips
    int clientHeight = 0;  // twips
    FontDesign font{};
    bool keyPreview = false;  // the form's KeyDown sees keys before the focused control
    std::vector<ControlDesign> controls{};
};

// Unload reasons of the close query.
enum UnloadMode : std::int16_t {
    kFormControlMenu = 0,  // the window's close command (close box, Alt+F4, window manager)
    kFormCode = 1,         // the program's own unload
    kAppWindows = 2,       // the session is ending
    kAppTaskManager = 3,   // a task manager (on Linux: SIGTERM, SIGINT, SIGHUP)
};

// Key shift states, added.
inline constexpr std::int16_t kShiftMask = 1;
inline constexpr std::int16_t kCtrlMask = 2;
inline constexpr std::int16_t kAltMask = 4;

// Virtual key codes the program looks at.
inline constexpr std::int16_t kKeyF1 = 112;

enum class ShowMode { Modeless = 0, Modal = 1 };

class FormWindow;  // the backend's window

class Form {
  public:
    explicit Form(FormDesign design);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Loads the form on first use (Load runs before the window first shows),
    // then shows it. Modal returns once the form has been unloaded.
    void Show(ShowMode mode);
    // The program's own unload: the close query runs with reason kFormCode.
    void Unload();
    bool isLoaded() const;

    Handle hWnd() const;
    Handle controlHandle(const ControlRef& control) const;
    std::string text(const ControlRef& control) const;
    void setText(const ControlRef& control, const std::string& text);

    const FormDesign& design() const { return design_; }

    // Event handlers; each runs without a trap.
    virtual void Load() {}
    virtual void Paint(const DeviceContext&) {}
    virtual void QueryUnload(Bool16& /*cancel*/, std::int16_t /*unloadMode*/) {}
    virtual void KeyDown(std::int16_t& /*keyCode*/, std::int16_t /*shift*/) {}
    virtual void Click(const ControlRef&) {}
    virtual void GotFocus(const ControlRef&) {}

  private:
    FormDesign design_;
    std::unique_ptr<FormWindow> window_;
};

}  // namespace platform
