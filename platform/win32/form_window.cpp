/*
 * Builds a form's native window and child controls from its design and turns window messages into
 * calls of the form's event handlers. Messages come through pumpMessage, which offers keys to the
 * form and to the dialog navigation first, then through windowProcedure to handle(), and from
 * there to the form by way of dispatch(). An unload asks the form first and then lets go of the
 * window: forgetWindow() marks it unloaded, drops it from the shared loaded() list and wakes
 * waiting loops. The Form methods at the end create the FormWindow on Show and check isLoaded()
 * before they use its handles.
 */
#include "platform/win32/form_window.h"

#include <algorithm>

#include "platform/application.h"
#include "platform/failure_modes.h"

namespace platform {

namespace {

const wchar_t kFormClass[] = L"VestrelForm";
constexpr int kFirstControlId = 100;

// A twip is 1/1440 inch, and MulDiv rounds to the nearest pixel: 100 twips at 96 dpi are 6.67, so
// 7.
int twips(int value, int dpi) {
    return MulDiv(value, dpi, 1440);
}

// The class belongs to the process and is registered once, by the first form; it has to exist
// before CreateWindowExW can name it.
void registerFormClass(WNDPROC procedure) {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kFormClass;
    RegisterClassExW(&windowClass);
    registered = true;
}

bool isFixedPitchFace(const std::string& face) {
    return face == "Courier New" || face == "Courier" || face == "Lucida Console";
}

// Wakes a modal loop waiting in GetMessageW, so that it sees an unload.
void wakeMessageLoops() {
    // WM_NULL does nothing when dispatched. Its arrival makes GetMessageW return, so that the loop
    // tests its condition again.
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}

// Shutdown block reasons exist from Windows Vista on; looked up at run time.
using BlockReasonCreate = BOOL(WINAPI*)(HWND, LPCWSTR);
using BlockReasonDestroy = BOOL(WINAPI*)(HWND);
template <typename Function>
Function user32Function(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

const wchar_t kShutdownBlockReason[] =
    L"Vestrel записывает EAT файлы: запись остановится после следующего файла.";

// GetKeyState sets the top bit of its short while a key is down, which makes the value negative.
// It tells the state as of the message being handled, not of the keyboard at this instant.
int16_t shiftState() {
    int16_t state = 0;
    if (GetKeyState(VK_SHIFT) < 0) state |= kShiftMask;
    if (GetKeyState(VK_CONTROL) < 0) state |= kCtrlMask;
    if (GetKeyState(VK_MENU) < 0) state |= kAltMask;
    return state;
}

}  // namespace

// The forms with a live window, oldest first. The constructor adds a form as its last step, and
// forgetWindow() or the destructor removes it; runApplication's message loop ends when the list is
// empty.
std::vector<FormWindow*>& FormWindow::loaded() {
    static std::vector<FormWindow*> forms;
    return forms;
}

FormWindow* FormWindow::of(HWND window) {
    if (!window) return nullptr;
    for (FormWindow* form : loaded())
        if (form->hwnd_ == window) return form;
    return nullptr;
}

// Searched from the newest form back, so that a prompt belongs to the visible form created last;
// with none visible it has no owner.
HWND FormWindow::promptOwner() {
    auto& forms = loaded();
    for (auto form = forms.rbegin(); form != forms.rend(); ++form)
        if (IsWindowVisible((*form)->hwnd_)) return (*form)->hwnd_;
    return nullptr;
}

// Works on a copy, because a form that agrees takes itself off loaded() during the loop. A refusal
// does not stop the round: the remaining forms are still asked. With no forms the answer is true.
bool FormWindow::closeAll(std::int16_t unloadMode) {
    bool allClosed = true;
    for (FormWindow* form : std::vector<FormWindow*>(loaded()))
        if (!form->queryUnload(unloadMode)) allClosed = false;
    return allClosed;
}

FormWindow::FormWindow(Form& form) : form_(&form) {
    registerFormClass(windowProcedure);
    HDC screen = GetDC(nullptr);
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const FormDesign& design = form.design();
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    // Owned by the hidden application window, yet with a taskbar button and
    // an Alt+Tab entry of its own: the one form that shows is the program's
    // face there.
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
    // The design gives the client area, while CreateWindowExW wants the outer size, so the
    // rectangle is widened by the caption and borders that these styles bring.
    RECT frame{0, 0, twips(design.clientWidth, dpi_), twips(design.clientHeight, dpi_)};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // The last argument hands this to windowProcedure, which stores it and sets hwnd_ at
    // WM_NCCREATE, before the call returns. The messages sent during creation thus already find
    // their form.
    hwnd_ = CreateWindowExW(exStyle, kFormClass, win32::toWide(design.caption).c_str(), style,
                            CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                            frame.bottom - frame.top, win32::hwndOf(applicationWindowHandle()),
                            nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd_) win32::raiseLastError();
    buildControls();
    loaded().push_back(this);
}

// After an unload hwnd_ is null and nothing is destroyed twice. Otherwise WM_NCDESTROY runs
// forgetWindow() during the call, and the erase below finds nothing left to remove. The fonts are
// members and go after this body, when the controls that use them are gone.
FormWindow::~FormWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    auto& forms = loaded();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

// One font for each face, made on first use and kept in fonts_ for as long as the FormWindow
// lives; callers must not delete it. Size, weight and character set come from the form's design.
// The negative height asks for the character height without internal leading: 8 points at 96 dpi
// give -11.
HFONT FormWindow::fontFor(const std::string& face) {
    for (const auto& [known, font] : fonts_)
        if (known == face) return font.get();
    const FontDesign& design = form_->design().font;
    // Asked for by pitch as well as by name, so that a system without the
    // face still gives the fixed-pitch lines a fixed-pitch stand-in.
    BYTE pitch = isFixedPitchFace(face) ? FIXED_PITCH | FF_MODERN : DEFAULT_PITCH;
    HFONT font =
        CreateFontW(-MulDiv(design.points, dpi_, 72), 0, 0, 0, design.weight, FALSE, FALSE, FALSE,
                    static_cast<BYTE>(design.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, pitch, win32::toWide(face).c_str());
    fonts_.emplace_back(face, Font(font));
    return font;
}

namespace {

// Screen readers (MSAA) name an edit box by the static text just before it
// in the z-order, which is the creation order: each label that names a
// control is created just before it. A label takes no focus, so the tab
// order stays as it is.
std::vector<const ControlDesign*> labelsBeforeTheirControls(
    const std::vector<const ControlDesign*>& ordered) {
    // When two labels name the same control, the first in tab order counts; the other keeps its
    // own place.
    auto labelOf = [&](const ControlDesign* control) -> const ControlDesign* {
        for (const ControlDesign* label : ordered)
            if (label->kind == ControlKind::Label && label->labels == control->ref) return label;
        return nullptr;
    };
    auto namesAControl = [&](const ControlDesign* design) {
        return std::any_of(ordered.begin(), ordered.end(),
                           [&](const auto* control) { return labelOf(control) == design; });
    };
    std::vector<const ControlDesign*> placed;
    // A button, a text box and the text box's label, in any order of the label, come out with the
    // label directly before its box: label, button, box becomes button, label, box. A label that
    // names no control in the list stays where its tab index put it.
    for (const ControlDesign* design : ordered) {
        if (namesAControl(design)) continue;  // it goes with its control
        if (const ControlDesign* label = labelOf(design)) placed.push_back(label);
        placed.push_back(design);
    }
    return placed;
}

}  // namespace

void FormWindow::buildControls() {
    // Creation order is the tab order; the rectangles are painted by the form.
    std::vector<const ControlDesign*> ordered;
    for (const ControlDesign& design : form_->design().controls)
        if (design.kind != ControlKind::Rectangle) ordered.push_back(&design);
    // Stable, so that controls with equal tab indexes keep the order of the design.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto* a, const auto* b) { return a->tabIndex < b->tabIndex; });
    ordered = labelsBeforeTheirControls(ordered);
    // Numbering starts well above IDOK (1) and IDCANCEL (2), which onCommand takes as Enter and
    // Escape before it looks at the controls.
    int id = kFirstControlId;
    for (const ControlDesign* design : ordered) {
        const wchar_t* windowClass = L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE, exStyle = 0;
        switch (design->kind) {
            case ControlKind::Label:
                style |= SS_LEFT | SS_NOPREFIX;
                break;
            case ControlKind::TextBox:
                windowClass = L"EDIT";
                style |= WS_TABSTOP | ES_AUTOHSCROLL | (design->locked ? ES_READONLY : 0);
                exStyle = WS_EX_CLIENTEDGE;
                break;
            case ControlKind::Button:
                windowClass = L"BUTTON";
                style |=
                    WS_TABSTOP | BS_NOTIFY | (design->isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
                break;
            case ControlKind::Rectangle:
                break;
        }
        HFONT font =
            fontFor(design->fontFace.empty() ? form_->design().font.face : design->fontFace);
        std::wstring text = win32::toWide(design->text);
        int width = twips(design->place.width, dpi_), height = twips(design->place.height, dpi_);
        // The font has to be selected first, or the text would be measured in the context's
        // default font. The old one is put back before the context is released. The design's width
        // and height are not used for labels.
        if (design->kind == ControlKind::Label) {  // labels size themselves to their text
            HDC dc = GetDC(hwnd_);
            HGDIOBJ previous = SelectObject(dc, font);
            RECT measured{0, 0, 0, 0};
            DrawTextW(dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            SelectObject(dc, previous);
            ReleaseDC(hwnd_, dc);
            width = measured.right;
            height = measured.bottom;
        }
        HWND control = CreateWindowExW(
            exStyle, windowClass, text.c_str(), style, twips(design->place.left, dpi_),
            twips(design->place.top, dpi_), width, height, hwnd_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
        // The control only borrows the font; fonts_ keeps owning it.
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (!design->accessibleName.empty())
            win32::setAccessibleName(control, win32::toWide(design->accessibleName));
        // The design pointer leads into the form's own list of controls, so that list must stay
        // unchanged while this window exists.
        controls_.push_back({design, control, id++});
    }
}

// Returns nullptr for an unknown reference. The handles stay in controls_ after an unload, which
// is why the Form methods check isLoaded() before they ask here.
HWND FormWindow::control(const ControlRef& ref) const {
    for (const Control& control : controls_)
        if (control.design->ref == ref) return control.hwnd;
    return nullptr;
}

const ControlDesign* FormWindow::designOf(HWND window) const {
    for (const Control& control : controls_)
        if (control.hwnd == window) return control.design;
    return nullptr;
}

// The way to the form's handlers for all events here but Load. Once unloaded_ is set, a message
// that still arrives is dropped instead of reaching the form.
void FormWindow::dispatch(const std::function<void()>& handler) {
    if (form_ && !unloaded_) runWithoutTrap(handler);
}

void FormWindow::show(ShowMode mode) {
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    // The first control in the tab order that can take the focus gets it.
    HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
    if (first) SetFocus(first);
    if (mode != ShowMode::Modal) return;
    modal_ = true;
    // Only the windows disabled here are noted. With one modal form opened from another, the inner
    // one finds the rest disabled already and leaves them so when it ends.
    std::vector<HWND> disabled;
    for (FormWindow* other : loaded())
        if (other != this && IsWindowEnabled(other->hwnd_)) {
            EnableWindow(other->hwnd_, FALSE);
            disabled.push_back(other->hwnd_);
        }
    MSG message;
    // forgetWindow() ends this loop by setting unloaded_, whichever way the window went, and posts
    // the message that gets GetMessageW to return.
    while (!unloaded_) {
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {  // WM_QUIT belongs to the outermost loop
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got < 0) break;
        pumpMessage(message);
    }
    // A form may have been unloaded while the modal one ran, so the handle is tested before use.
    for (HWND window : disabled)
        if (IsWindow(window)) EnableWindow(window, TRUE);
}

// Only asks; the window stays. The handler refuses by setting cancel to any non-zero value, and a
// cancel left alone means consent. A form already unloaded agrees without being asked.
bool FormWindow::askUnload(std::int16_t unloadMode) {
    if (unloaded_) return true;
    Bool16 cancel = kFalse;
    dispatch([&] { form_->QueryUnload(cancel, unloadMode); });
    return !isTrue(cancel);
}

bool FormWindow::queryUnload(std::int16_t unloadMode) {
    if (!askUnload(unloadMode)) return false;
    finishUnload();
    return true;
}

// The order matters. The shutdown reason is taken back while hwnd_ is still valid; then
// forgetWindow() clears hwnd_, so that messages sent during DestroyWindow no longer match the form
// and go to the default procedure. The handle is copied beforehand for that reason.
void FormWindow::finishUnload() {
    if (unloaded_) return;
    HWND window = hwnd_;
    blockShutdown(false);
    forgetWindow();
    DestroyWindow(window);
}

// The window is gone or going: the form is unloaded, its handle never used
// again, and a modal loop waiting for this unload wakes.
void FormWindow::forgetWindow() {
    unloaded_ = true;
    hwnd_ = nullptr;
    auto& forms = loaded();
    // Harmless when the form is not on the list, as when its window goes during construction.
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    wakeMessageLoops();
}

// Windows asks whether the session may end: the close query answers, and a
// refusal (a run) is a stop request that the user is told about.
LRESULT FormWindow::onQueryEndSession() {
    // Consent does not unload the form yet, as the session may still go on after another program's
    // refusal. The unload waits for WM_ENDSESSION.
    bool mayEnd = askUnload(kAppWindows);
    blockShutdown(!mayEnd);
    return mayEnd ? TRUE : FALSE;
}

// A false value means that the shutdown was called off, and the form stays loaded.
void FormWindow::onEndSession(bool ending) {
    if (ending) finishUnload();
}

// Repeating the current state does nothing. If Windows does not accept the reason,
// blockingShutdown_ stays false and a later call tries again. The two functions are looked up
// once, and a missing one is skipped.
void FormWindow::blockShutdown(bool block) {
    if (block == blockingShutdown_ || !hwnd_) return;
    static const auto create = user32Function<BlockReasonCreate>("ShutdownBlockReasonCreate");
    static const auto destroy = user32Function<BlockReasonDestroy>("ShutdownBlockReasonDestroy");
    if (block && create) blockingShutdown_ = create(hwnd_, kShutdownBlockReason) != 0;
    if (!block && destroy) {
        destroy(hwnd_);
        blockingShutdown_ = false;
    }
}

// The handler may set keyCode to 0 to swallow the key; pumpMessage then drops the message, so
// neither the navigation nor the control sees it.
bool FormWindow::previewKey(WPARAM virtualKey) {
    if (!form_ || unloaded_ || !form_->design().keyPreview) return false;
    std::int16_t keyCode = static_cast<std::int16_t>(virtualKey);
    std::int16_t shift = shiftState();
    dispatch([&] { form_->KeyDown(keyCode, shift); });
    return keyCode == 0;
}

// The first button with the role, in creation order, gets the click. Without one, nothing happens.
void FormWindow::pressButtonWithRole(bool cancelRole) {
    for (const Control& control : controls_) {
        bool matches = cancelRole ? control.design->isCancel : control.design->isDefault;
        if (matches && control.design->kind == ControlKind::Button) {
            dispatch([&] { form_->Click(control.design->ref); });
            return;
        }
    }
}

void FormWindow::onCommand(WPARAM wParam) {
    int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDCANCEL) return pressButtonWithRole(true);  // Escape
    if (id == IDOK) return pressButtonWithRole(false);     // Enter without a default button
    for (const Control& control : controls_) {
        if (control.id != id) continue;
        // The focus has really moved, so the note of a control that merely got it back on
        // activation no longer holds. During the restoring itself the note is left alone.
        if (code == EN_SETFOCUS || code == BN_SETFOCUS) {
            showDefaultFrame(control.hwnd);
            if (!restoringFocus_) focusGivenBack_ = nullptr;
        }
        if (control.design->kind == ControlKind::Button && code == BN_CLICKED)
            dispatch([&] { form_->Click(control.design->ref); });
        // Coming back to the program's window is no new entry into the text box, so GotFocus is
        // held off while the focus is being restored.
        if (control.design->kind == ControlKind::TextBox && code == EN_SETFOCUS && !restoringFocus_)
            dispatch([&] { form_->GotFocus(control.design->ref); });
    }
}

// A focused button carries the default frame itself; with the focus elsewhere, the frame returns
// to the button the design names. The style is sent only where it differs, which spares the other
// buttons a redraw.
void FormWindow::showDefaultFrame(HWND focus) {
    const ControlDesign* focused = designOf(focus);
    bool buttonFocused = focused && focused->kind == ControlKind::Button;
    for (const Control& control : controls_) {
        if (control.design->kind != ControlKind::Button) continue;
        bool isDefault = buttonFocused ? control.hwnd == focus : control.design->isDefault;
        LONG_PTR style = GetWindowLongPtrW(control.hwnd, GWL_STYLE);
        if (((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) != isDefault)
            SendMessageW(control.hwnd, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                         TRUE);
    }
}

// A text box that got the focus back on activation had its GotFocus held off, and setting the
// focus where it already is brings no notification. This raises the event instead, once: the note
// is cleared before the handler runs.
void FormWindow::focusRequestedWhereItIs(HWND control) {
    if (control != focusGivenBack_) return;
    focusGivenBack_ = nullptr;
    const ControlDesign* design = designOf(control);
    if (design && design->kind == ControlKind::TextBox)
        dispatch([&] { form_->GotFocus(design->ref); });
}

// BeginPaint marks the area as painted and EndPaint has to follow it, so there is no early return
// between them. The context given to the form holds good only until then.
void FormWindow::onPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd_, &paint);
    DeviceContext context{win32::handleOf(hwnd_), dc};
    dispatch([&] { form_->Paint(context); });
    // Back to front: what Paint drew, then the rectangles; the controls are
    // child windows above both.
    for (const ControlDesign& design : form_->design().controls) {
        if (design.kind != ControlKind::Rectangle) continue;
        // Each edge is converted from its own twip position, so that boxes that touch in the
        // design touch on screen. Left 100 and width 100 at 96 dpi give 7 and 13; adding a
        // converted width would give 14.
        RECT box{twips(design.place.left, dpi_), twips(design.place.top, dpi_),
                 twips(design.place.left + design.place.width, dpi_),
                 twips(design.place.top + design.place.height, dpi_)};
        FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    }
    EndPaint(hwnd_, &paint);
}

LRESULT FormWindow::onControlColour(HDC dc) {
    // Labels and locked text boxes stand on the button face.
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    // The text colour setting covers only the ground behind the letters; this brush fills the
    // rest. It belongs to the system and must not be deleted.
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT FormWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            onPaint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint covers all
        // What PaintDesktop draws depends on where the window stands, so a move makes the whole
        // picture out of date.
        case WM_MOVE:
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        case WM_CTLCOLORSTATIC:
            return onControlColour(reinterpret_cast<HDC>(wParam));
        case WM_COMMAND:
            onCommand(wParam);
            return 0;
        // IsDialogMessageW asks this when Enter is pressed. The answer 0 makes it send IDOK, which
        // onCommand handles.
        case DM_GETDEFID:
            for (const Control& control : controls_)
                if (control.design->isDefault) return MAKELRESULT(control.id, DC_HASDEFID);
            return 0;
        case WM_CLOSE:
            if (RunPause::now()) {
                PostMessageW(hwnd_, WM_CLOSE, 0, 0);  // taken in at the next yield
                return 0;
            }
            // The message stops here: the default procedure would destroy the window without
            // asking the form.
            queryUnload(kFormControlMenu);
            return 0;
        case WM_QUERYENDSESSION:
            if (RunPause::now()) {
                // A pause comes only in a run, whose window refuses the end;
                // the stop request it makes waits for the yield.
                PostMessageW(hwnd_, kQueryEndSessionAtYield, 0, 0);
                // Set before the refusal is returned, so that Windows has the reason at hand when
                // it learns of it.
                blockShutdown(true);
                return FALSE;
            }
            return onQueryEndSession();
        // Windows already has its answer, so the result is dropped. The call lets the form hear
        // the query and brings the block reason in line with its reply.
        case kQueryEndSessionAtYield:
            onQueryEndSession();
            return 0;
        case WM_ENDSESSION:
            onEndSession(wParam != FALSE);
            return 0;
        // Handled in full here, because the default procedure would put the focus on the form
        // itself. The control is remembered on the way out and gets the focus back on the way in,
        // provided it is still a child of this window.
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                focusBeforeDeactivation_ = GetFocus();
            } else if (focusBeforeDeactivation_ && IsChild(hwnd_, focusBeforeDeactivation_)) {
                restoringFocus_ = true;  // the focus comes back; it does not move
                SetFocus(focusBeforeDeactivation_);
                restoringFocus_ = false;
                focusGivenBack_ = focusBeforeDeactivation_;
            }
            return 0;
        default:
            return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

// The form's pointer travels in the window's user data from WM_NCCREATE to WM_NCDESTROY. Messages
// outside that span, or for a window the form has already let go, get the default treatment.
LRESULT CALLBACK FormWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        static_cast<FormWindow*>(create->lpCreateParams)->hwnd_ = window;
    }
    auto* form = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // Destroyed by something other than an unload (its owner went): the
        // form is unloaded all the same.
        if (form && form->hwnd_ == window) form->forgetWindow();
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (!form || form->hwnd_ != window) return DefWindowProcW(window, message, wParam, lParam);
    return form->handle(message, wParam, lParam);
}

// Keys go to the focused control, so the form is found through its top-level ancestor. The form's
// preview comes first, then Tab, Enter and Escape through the dialog navigation, then normal
// delivery. A message without a window, such as the wake-up, finds no form and goes straight to
// the end.
void pumpMessage(MSG& message) {
    HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    FormWindow* form = FormWindow::of(root);
    if (form && (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) &&
        form->previewKey(message.wParam))
        return;
    if (form && IsDialogMessageW(root, &message)) {
        // The dialog navigation moved the focus without a dialog's care for
        // the default frame (the form is no dialog class).
        form->showDefaultFrame(GetFocus());
        return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

// The Form interface on the FormWindow.

Form::Form(FormDesign design) : design_(std::move(design)) {}

// Defined here because destroying window_ needs the complete FormWindow type.
Form::~Form() = default;

// An unloaded form gets a new FormWindow, which replaces the old one. Load runs after the controls
// exist, so it can fill them in, and before anything is visible. It may also unload the form,
// hence the second check.
void Form::Show(ShowMode mode) {
    if (!isLoaded()) {
        window_ = std::make_unique<FormWindow>(*this);
        runWithoutTrap([this] { Load(); });
    }
    if (isLoaded()) window_->show(mode);
}

// The form may refuse, in which case it stays loaded.
void Form::Unload() {
    if (isLoaded()) window_->queryUnload(kFormCode);
}

// The FormWindow object outlives its window, so a non-null window_ alone does not mean loaded.
bool Form::isLoaded() const {
    return window_ && !window_->isUnloaded();
}

Handle Form::hWnd() const {
    return isLoaded() ? win32::handleOf(window_->hwnd()) : 0;
}

Handle Form::controlHandle(const ControlRef& control) const {
    return isLoaded() ? win32::handleOf(window_->control(control)) : 0;
}

std::string Form::text(const ControlRef& control) const {
    HWND window = isLoaded() ? window_->control(control) : nullptr;
    if (!window) raiseFailure(kInvalidCall);
    // GetWindowTextW also writes a terminating NUL, hence one more character; resizing to the
    // count it returns cuts that off again.
    std::wstring text(GetWindowTextLengthW(window) + 1, L'\0');
    text.resize(GetWindowTextW(window, text.data(), int(text.size())));
    return win32::fromWide(text);
}

void Form::setText(const ControlRef& control, const std::string& text) {
    HWND window = isLoaded() ? window_->control(control) : nullptr;
    // Writing to an unloaded form or an unknown control is raised as a failure, as reading is, and
    // not passed over.
    if (!window) raiseFailure(kInvalidCall);
    SetWindowTextW(window, win32::toWide(text).c_str());
}

}  // namespace platform
