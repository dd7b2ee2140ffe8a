#include "app/modMain.h"

#include "app/fill_run.h"
#include "engine/run_state.h"
#include "platform/system_calls.h"
#include "support/support_library.h"
#include "ui/frmSetup.h"

namespace modMain {

void Main() {
    // Start-up, without a trap: a failure ends the program with the report.
    // Register the program's path, prepare the common controls, and give
    // the hidden application window the program's icons (outside the
    // development environment).
    support::ksRegisterAppPath();
    platform::InitCommonControls();
    if (!platform::isTrue(support::ksIsInIDE())) {
        platform::Handle mainWindow = support::ksGetThunderMainHandle();
        support::ksSetWindowResIconAll(mainWindow, "A_MAIN");
    }
    // The setup dialog, modal, until it has unloaded itself.
    ui::frmSetup = std::make_unique<ui::FrmSetup>();
    ui::frmSetup->Show(platform::ShowMode::Modal);
    ui::frmSetup.reset();
    // Without accepted entries nothing is written; with them, the fill run.
    if (gsPath.empty()) return;
    FillRun();
}

}  // namespace modMain
