#include "ui/frmCancel.h"

#include "engine/run_state.h"
#include "support/support_library.h"

namespace ui {

using namespace platform;

std::unique_ptr<FrmCancel> frmCancel;

namespace {

// One of the four locked lines, in a fixed-pitch font on the button face.
ControlDesign diskInfoLine(int index, int top, int tabIndex) {
    return {.ref = {"txtDiskInfo", index},
            .kind = ControlKind::TextBox,
            .place = {120, top, 2535, 375},
            .tabIndex = tabIndex,
            .locked = true,
            .buttonFaceBack = true,
            .fontFace = "Courier New"};
}

FormDesign progressWindowDesign() {
    return {.caption = "Vestrel",
            .clientWidth = 2775,
            .clientHeight = 2595,
            .font = {.face = "Tahoma", .points = 9},
            .controls = {
                {.ref = {"cmdCancel"},
                 .kind = ControlKind::Button,
                 .text = "Cancel",
                 .place = {600, 2040, 1635, 435},
                 .tabIndex = 0,
                 .isCancel = true},
                // From the top: files, free, written, total.
                diskInfoLine(0, 120, 1),
                diskInfoLine(2, 600, 2),
                diskInfoLine(1, 1080, 3),
                diskInfoLine(3, 1560, 4),
                {.ref = {"shpBack"},
                 .kind = ControlKind::Rectangle,
                 .place = {-240, -60, 1095, 3135},
                 .buttonFaceBack = true},
            }};
}

}  // namespace

FrmCancel::FrmCancel() : Form(progressWindowDesign()) {}

void FrmCancel::Load() {
    support::ksCenterFormEx(hWnd());
    if (!isTrue(support::ksIsInIDE())) support::ksSetWindowResIconAll(hWnd(), "A_MAIN");
}

void FrmCancel::Paint(const DeviceContext& dc) {
    PaintDesktop(dc);
}

void FrmCancel::QueryUnload(Bool16& cancel, std::int16_t unloadMode) {
    // The program's own unload goes ahead.
    if (unloadMode == kFormCode) return;
    // Any other request becomes a stop request, and the window stays.
    modMain::gbCancel = kTrue;
    cancel = kTrue;
}

void FrmCancel::Click(const ControlRef& control) {
    if (control == ControlRef{"cmdCancel"}) cmdCancel_Click();
}

void FrmCancel::cmdCancel_Click() {
    modMain::gbCancel = kTrue;
}

}  // namespace ui
