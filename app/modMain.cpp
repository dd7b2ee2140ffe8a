#include "app/modMain.h"

#include "app/fill_run.h"
#include "engine/run_state.h"
#include "platform/win_api.h"
#include "support/support_library.h"
#include "ui/frmSetup.h"

namespace modMain {

void Main() {
    // Start-up, without a trap: a failure ends the program with the report.
    support::ksRegisterAppPath();                   // 1
    platform::InitCommonControls();                 // 2
    if (!platform::isTrue(support::ksIsInIDE())) {  // 3
        platform::Handle mainWindow = support::ksGetThunderMainHandle();
        support::ksSetWindowResIconAll(mainWindow, "A_MAIN");
    }
    ui::frmSetup = std::make_unique<ui::FrmSetup>();  // 4
    ui::frmSetup->Show(platform::ShowMode::Modal);
    ui::frmSetup.reset();        // 5
    if (gsPath.empty()) return;  // 6
    FillRun();                   // 7
}  // 8

}  // namespace modMain
