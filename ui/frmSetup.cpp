#include "ui/frmSetup.h"

#include <functional>

#include "engine/run_state.h"
#include "platform/application.h"
#include "platform/failure_modes.h"
#include "platform/prompts.h"
#include "platform/runtime.h"
#include "resources/version.h"
#include "support/folder_browser.h"
#include "support/message_service.h"
#include "support/settings_store.h"
#include "support/support_library.h"

namespace ui {

using namespace platform;
using modMain::glFileSize;
using modMain::gsPath;

std::unique_ptr<FrmSetup> frmSetup;

namespace {

const ControlRef txtFileSize{"txtFileSize"};
const ControlRef txtFolder{"txtFolder"};
const ControlRef cmdBrowse{"cmdBrowse"};
const ControlRef cmdOk{"cmdOk"};
const ControlRef cmdCancel{"cmdCancel"};

const char* const kSection = "Default Values";
const char* const kFileSizeKey = "File Size";
const char* const kPathKey = "Path";
constexpr std::int32_t kDefaultFileSize = 10485760;  // 10 MiB

FormDesign setupDialogDesign() {
    using enum ControlKind;
    return {
        .caption = "Vestrel - подготовка",
        .clientWidth = 6435,
        .clientHeight = 1635,
        .font = {.face = "Tahoma", .points = 9},
        .keyPreview = true,
        .controls = {
            {.ref = {"lblTag", 0},
             .kind = Label,
             .text = "Размер EAT файла:",
             .place = {180, 180, 1665, 210},
             .tabIndex = 0,
             .labels = txtFileSize},
            {.ref = {"lblTag", 1},
             .kind = Label,
             .text = "Каталог:",
             .place = {180, 660, 720, 210},
             .tabIndex = 1,
             .labels = txtFolder},
            {.ref = txtFileSize, .kind = TextBox, .place = {1980, 120, 4335, 375}, .tabIndex = 2},
            {.ref = txtFolder, .kind = TextBox, .place = {1980, 600, 3915, 375}, .tabIndex = 3},
            {.ref = cmdBrowse,
             .kind = Button,
             .text = "...",
             .place = {5940, 600, 375, 375},
             .tabIndex = 4,
             // Its caption says nothing to a screen reader.
             .accessibleName = "Выбрать каталог"},
            {.ref = cmdOk,
             .kind = Button,
             .text = "Ok",
             .place = {3360, 1080, 1395, 435},
             .tabIndex = 5,
             .isDefault = true},
            {.ref = cmdCancel,
             .kind = Button,
             .text = "Отмена",
             .place = {4920, 1080, 1395, 435},
             .tabIndex = 6,
             .isCancel = true},
            {.ref = {"shpBack"},
             .kind = Rectangle,
             .place = {-120, -900, 2355, 4455},
             .buttonFaceBack = true},
        }};
}

}  // namespace

FrmSetup::FrmSetup() : Form(setupDialogDesign()) {}

void FrmSetup::Load() {
    // Centred, with the program's icons outside the development environment.
    support::ksCenterFormEx(hWnd());
    if (!isTrue(support::ksIsInIDE())) support::ksSetWindowResIconAll(hWnd(), "A_MAIN");
    // The remembered size (10 MiB when none) and folder fill the boxes.
    support::SettingsStore store;
    std::int32_t reserved = 0;
    setText(txtFileSize,
            settingValueToText(store.GetValue(kSection, kFileSizeKey, support::kValueKindNumber,
                                              App(), kDefaultFileSize, kTrue, reserved)));
    setText(txtFolder,
            settingValueToText(store.GetValue(kSection, kPathKey, support::kValueKindText, App(),
                                              std::monostate{}, kTrue, reserved)));
}

void FrmSetup::Paint(const DeviceContext& dc) {
    PaintDesktop(dc);
}

void FrmSetup::KeyDown(std::int16_t& keyCode, std::int16_t shift) {
    // Shift+F1 alone opens the About box; the key still goes on to the control.
    if (keyCode == kKeyF1 && shift == kShiftMask)
        support::messageService().ShowAbout(*this, App(), "", nullptr, resources::kDedication);
}

void FrmSetup::GotFocus(const ControlRef& control) {
    support::ksHighlightText(controlHandle(control));
}

void FrmSetup::Click(const ControlRef& control) {
    if (control == cmdBrowse) cmdBrowse_Click();
    if (control == cmdCancel) cmdCancel_Click();
    if (control == cmdOk) cmdOk_Click();
}

void FrmSetup::cmdBrowse_Click() {
    // A picker of this click's own, owned by the dialog, starting at the
    // typed folder; only a choice replaces the box's text. The focus stays.
    support::FolderBrowser browser;
    browser.OwnerWindow = hWnd();
    browser.Title = "Выберите каталог, в который будет записано много-много файлов.";
    browser.Folder = text(txtFolder);
    if (isTrue(browser.Show())) setText(txtFolder, browser.Folder);
}

void FrmSetup::cmdCancel_Click() {
    Unload();
}

void FrmSetup::cmdOk_Click() {
    // Every step from here passes over its own failure; the error state
    // starts empty.
    ContinuePastFailures mode;

    // A rejection: its message, the focus (unless it stays), then the reset of
    // the run state, each part passed over by itself when it fails.
    auto reject = [&](const std::function<void()>& message, const ControlRef* focus) {
        mode.step(message);
        if (focus) mode.step([&] { SetFocus(controlHandle(*focus)); });
        mode.step([] { glFileSize = 0; });
        mode.step([] { gsPath.clear(); });
    };
    auto plainBox = [](const char* text) { return [text] { messageBox(text, kStyleCritical); }; };

    // An empty size: rejected, the focus where it was.
    if (mode.test([&] { return text(txtFileSize).empty(); })) {
        reject(plainBox("Вы не ввели значение размера файла."), nullptr);
        return;
    }
    // The size as a number; one that does not convert is rejected with the
    // recorded failure.
    mode.step([&] { glFileSize = CLng(text(txtFileSize)); });
    if (mode.test([] { return Err().holdsFailure(); })) {
        reject(
            [] {
                Bool16 noFlag = kFalse;
                support::messageService().ShowError(
                    Err(), kStyleCritical, 0, "Вы ввели неверное значение размера файла.", noFlag);
            },
            &txtFileSize);
        return;
    }
    // A negative size is rejected; 0 passes.
    if (mode.test([] { return glFileSize < 0; })) {
        reject(plainBox("Вы ввели неверное значение размера файла."), &txtFileSize);
        return;
    }
    // The folder exactly as typed; an empty one and a missing one are rejected.
    mode.step([&] { gsPath = text(txtFolder); });
    if (mode.test([] { return gsPath.empty(); })) {
        reject(plainBox("Вы не ввели каталог, куда программа будет сохранять EAT файлы."),
               &txtFolder);
        return;
    }
    if (mode.test([] { return !isTrue(support::ksIsDirectoryExist(gsPath)); })) {
        reject(plainBox("Каталог не существует."), &txtFolder);
        return;
    }
    // Accepted: both kept for the next start (a failing save is passed
    // over), and the dialog goes.
    support::SettingsStore store;
    mode.step([&] {
        store.SaveValue(kSection, kFileSizeKey, support::kValueKindNumber, glFileSize, App(),
                        kTrue);
    });
    mode.step([&] {
        store.SaveValue(kSection, kPathKey, support::kValueKindText, gsPath, App(), kTrue);
    });
    mode.step([&] { Unload(); });
}

}  // namespace ui
