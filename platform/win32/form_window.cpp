#include "platform/win32/form_window.h"

#include <algorithm>

#include "platform/application.h"
#include "platform/failure_modes.h"

namespace platform {

namespace {

const wchar_t kFormClass[] = L"VestrelForm";
constexpr int kFirstControlId = 100;

int twips(int value, int dpi) {
    return MulDiv(value, dpi, 1440);
}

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

int16_t shiftState() {
    int16_t state = 0;
    if (GetKeyState(VK_SHIFT) < 0) state |= kShiftMask;
    if (GetKeyState(VK_CONTROL) < 0) state |= kCtrlMask;
    if (GetKeyState(VK_MENU) < 0) state |= kAltMask;
    return state;
}

}  // namespace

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

FormWindow::FormWindow(Form& form) : form_(&form) {
    registerFormClass(windowProcedure);
    HDC screen = GetDC(nullptr);
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const FormDesign& design = form.design();
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    RECT frame{0, 0, twips(design.clientWidth, dpi_), twips(design.clientHeight, dpi_)};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    hwnd_ = CreateWindowExW(exStyle, kFormClass, win32::toWide(design.caption).c_str(), style,
                            CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                            frame.bottom - frame.top, win32::hwndOf(applicationWindowHandle()),
                            nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd_) win32::raiseLastError();
    buildControls();
    loaded().push_back(this);
}

FormWindow::~FormWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    auto& forms = loaded();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

HFONT FormWindow::fontFor(const std::string& face) {
    for (const auto& [known, font] : fonts_)
        if (known == face) return font.get();
    const FontDesign& design = form_->design().font;
    HFONT font =
        CreateFontW(-MulDiv(design.points, dpi_, 72), 0, 0, 0, design.weight, FALSE, FALSE, FALSE,
                    static_cast<BYTE>(design.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH, win32::toWide(face).c_str());
    fonts_.emplace_back(face, Font(font));
    return font;
}

void FormWindow::buildControls() {
    // Creation order is the tab order; the rectangles are painted by the form.
    std::vector<const ControlDesign*> ordered;
    for (const ControlDesign& design : form_->design().controls)
        if (design.kind != ControlKind::Rectangle) ordered.push_back(&design);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto* a, const auto* b) { return a->tabIndex < b->tabIndex; });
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
                style |= WS_TABSTOP | (design->isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
                break;
            case ControlKind::Rectangle:
                break;
        }
        HFONT font =
            fontFor(design->fontFace.empty() ? form_->design().font.face : design->fontFace);
        std::wstring text = win32::toWide(design->text);
        int width = twips(design->place.width, dpi_), height = twips(design->place.height, dpi_);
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
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        controls_.push_back({design, control, id++});
    }
}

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
    std::vector<HWND> disabled;
    for (FormWindow* other : loaded())
        if (other != this && IsWindowEnabled(other->hwnd_)) {
            EnableWindow(other->hwnd_, FALSE);
            disabled.push_back(other->hwnd_);
        }
    MSG message;
    while (!unloaded_ && GetMessageW(&message, nullptr, 0, 0) > 0) pumpMessage(message);
    for (HWND window : disabled)
        if (IsWindow(window)) EnableWindow(window, TRUE);
}

bool FormWindow::queryUnload(std::int16_t unloadMode) {
    if (unloaded_) return true;
    Bool16 cancel = kFalse;
    dispatch([&] { form_->QueryUnload(cancel, unloadMode); });
    if (isTrue(cancel)) return false;
    finishUnload();
    return true;
}

void FormWindow::finishUnload() {
    unloaded_ = true;
    auto& forms = loaded();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    HWND window = hwnd_;
    hwnd_ = nullptr;
    DestroyWindow(window);
}

bool FormWindow::previewKey(WPARAM virtualKey) {
    if (!form_ || unloaded_ || !form_->design().keyPreview) return false;
    std::int16_t keyCode = static_cast<std::int16_t>(virtualKey);
    std::int16_t shift = shiftState();
    dispatch([&] { form_->KeyDown(keyCode, shift); });
    return keyCode == 0;
}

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
        if (control.design->kind == ControlKind::Button && code == BN_CLICKED)
            dispatch([&] { form_->Click(control.design->ref); });
        if (control.design->kind == ControlKind::TextBox && code == EN_SETFOCUS)
            dispatch([&] { form_->GotFocus(control.design->ref); });
    }
}

void FormWindow::onPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd_, &paint);
    DeviceContext context{win32::handleOf(hwnd_), dc};
    dispatch([&] { form_->Paint(context); });
    // Back to front: what Paint drew, then the rectangles; the controls are
    // child windows above both.
    for (const ControlDesign& design : form_->design().controls) {
        if (design.kind != ControlKind::Rectangle) continue;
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
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT FormWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            onPaint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint covers all
        case WM_MOVE:
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        case WM_CTLCOLORSTATIC:
            return onControlColour(reinterpret_cast<HDC>(wParam));
        case WM_COMMAND:
            onCommand(wParam);
            return 0;
        case DM_GETDEFID:
            for (const Control& control : controls_)
                if (control.design->isDefault) return MAKELRESULT(control.id, DC_HASDEFID);
            return 0;
        case WM_CLOSE:
            queryUnload(kFormControlMenu);
            return 0;
        case WM_QUERYENDSESSION:
            return queryUnload(kAppWindows) ? TRUE : FALSE;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE)
                focusBeforeDeactivation_ = GetFocus();
            else if (focusBeforeDeactivation_ && IsChild(hwnd_, focusBeforeDeactivation_))
                SetFocus(focusBeforeDeactivation_);
            return 0;
        default:
            return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

LRESULT CALLBACK FormWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        static_cast<FormWindow*>(create->lpCreateParams)->hwnd_ = window;
    }
    auto* form = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (!form || form->hwnd_ != window) return DefWindowProcW(window, message, wParam, lParam);
    return form->handle(message, wParam, lParam);
}

void pumpMessage(MSG& message) {
    HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    FormWindow* form = FormWindow::of(root);
    if (form && (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) &&
        form->previewKey(message.wParam))
        return;
    if (form && IsDialogMessageW(root, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

// The Form interface on the FormWindow.

Form::Form(FormDesign design) : design_(std::move(design)) {}

Form::~Form() = default;

void Form::Show(ShowMode mode) {
    if (!isLoaded()) {
        window_ = std::make_unique<FormWindow>(*this);
        runWithoutTrap([this] { Load(); });
    }
    if (isLoaded()) window_->show(mode);
}

void Form::Unload() {
    if (isLoaded()) window_->queryUnload(kFormCode);
}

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
    std::wstring text(GetWindowTextLengthW(window) + 1, L'\0');
    text.resize(GetWindowTextW(window, text.data(), int(text.size())));
    return win32::fromWide(text);
}

void Form::setText(const ControlRef& control, const std::string& text) {
    HWND window = isLoaded() ? window_->control(control) : nullptr;
    if (!window) raiseFailure(kInvalidCall);
    SetWindowTextW(window, win32::toWide(text).c_str());
}

}  // namespace platform
