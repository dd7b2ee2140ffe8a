#include "app/fill_run.h"

#include <limits>
#include <memory>
#include <string>

#include "engine/delete_fill_files.h"
#include "engine/drive_root.h"
#include "engine/run_state.h"
#include "platform/application.h"
#include "platform/failure_modes.h"
#include "platform/held_folder.h"
#include "platform/prompts.h"
#include "platform/runtime.h"
#include "platform/system_calls.h"
#include "support/file_service.h"
#include "support/message_service.h"
#include "support/support_library.h"
#include "ui/frmCancel.h"

namespace modMain {

using namespace support;
using platform::ControlRef;

namespace {

std::int32_t firstSerial = 0;

// The four lines of the progress window, by index.
const ControlRef kFilesLine{"txtDiskInfo", 0};
const ControlRef kWrittenLine{"txtDiskInfo", 1};
const ControlRef kFreeLine{"txtDiskInfo", 2};
const ControlRef kTotalLine{"txtDiskInfo", 3};

std::string fillFileName(const std::string& runStamp, std::int32_t counter) {
    return "Big File [" + runStamp + "] " + platform::formatNumber(counter, "00000000") + ".EAT";
}

}  // namespace

void setFirstSerial(std::int32_t serial) {
    firstSerial = serial;
}

void FillRun() {
    // Preparation, without a trap: a failure here ends the program.
    // The volume whose space the lines show, and with it the folder the run
    // fills, opened and held to its end: every file written and deleted is
    // in this one folder, wherever it moves.
    const std::string volumeRoot = GetDriveRoot(gsPath);
    const platform::HeldFolder runFolder(gsPath);
    // The fill code, the fill text of glFileSize copies of it, and the run
    // stamp that every fill file's name carries.
    const std::int32_t fillCode = ksGetRnd(0, 255);
    const std::string fillText = platform::String(glFileSize, fillCode);
    const std::string runStamp = platform::formatNow("yyyymmddhhnnss");
    // No file counted yet, and no stop requested.
    std::int32_t counter = firstSerial;
    gbCancel = platform::kFalse;
    // The progress window, drawn before the first write.
    ui::frmCancel = std::make_unique<ui::FrmCancel>();
    ui::frmCancel->Show(platform::ShowMode::Modeless);
    platform::DoEvents();
    // From here on a failure abandons its own step only.
    platform::ContinuePastFailures mode;

    while (true) {
        // Write the next fill file.
        mode.step([&] {
            std::string path = ksBuildFileName(gsPath, fillFileName(runStamp, counter));
            fileService().WriteTextFile(path, fillText, platform::kTrue);
        });

        // Any failure recorded since the last look ends the run, through the
        // write-failure prompt. Files are deleted only after the user's OK, so
        // a prompt that cannot be shown deletes nothing.
        if (platform::Err().holdsFailure()) {
            mode.step([&] {
                platform::Bool16 noFlag = platform::kFalse;
                std::int32_t answer = messageService().ShowError(
                    platform::Err(), platform::kStyleExclamationOkCancel, 0,
                    "Ошибка при записи EAT файла. Удалить все EAT файлы в каталоге?", noFlag);
                if (answer == platform::kButtonOk) DeleteFillFiles();
            });
            break;
        }

        // Count the file; at the largest 32-bit value the count overflows.
        mode.step([&] {
            if (counter == std::numeric_limits<std::int32_t>::max())
                platform::raiseFailure(platform::kOverflow);
            ++counter;
        });

        // The four progress lines, one step each; each line's text is set
        // last, so a line whose step fails keeps its previous text.
        mode.step(
            [&] { ui::frmCancel->setText(kFilesLine, " Files:   " + ksFormatLong(counter)); });
        mode.step([&] {
            double written = static_cast<double>(counter) * static_cast<double>(glFileSize);
            ui::frmCancel->setText(kWrittenLine, " Written: " + ksFormatByteSizeEx(written));
        });
        mode.step([&] {
            double free = ksGetDiskSpaceFree(volumeRoot);
            ui::frmCancel->setText(kFreeLine, " Free:    " + ksFormatByteSizeEx(free));
        });
        mode.step([&] {
            double total = ksGetDiskSpaceTotal(volumeRoot);
            ui::frmCancel->setText(kTotalLine, " Total:   " + ksFormatByteSizeEx(total));
        });

        // A stop request, taken in during the previous yield, ends the run
        // through the stop prompt.
        if (platform::isTrue(gbCancel)) {
            mode.step([&] {
                if (platform::messageBox("Удалить все EAT файлы в каталоге?",
                                         platform::kStyleQuestionOkCancel) == platform::kButtonOk)
                    DeleteFillFiles();
            });
            break;
        }

        // The yield, where the progress window's events are taken in, and
        // the pause, which repaints the lines as it starts: the repaint
        // costs the run no time there. Then the next file.
        mode.step([] { platform::DoEvents(platform::Repaints::inThePause); });
        mode.step([] { platform::Sleep(100); });
    }

    // Teardown: the progress window goes; failures here are passed over
    // without a report.
    mode.step([] { ui::frmCancel->Unload(); });
    ui::frmCancel.reset();
}

}  // namespace modMain
