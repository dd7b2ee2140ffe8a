#include "engine/delete_fill_files.h"

#include "engine/run_state.h"
#include "platform/failure_modes.h"
#include "platform/prompts.h"
#include "platform/runtime.h"
#include "support/support_library.h"

namespace modMain {

void DeleteFillFiles() {
    // A mode of its own: the failed write that may have ended the run does
    // not count here.
    platform::ContinuePastFailures mode;

    // Build the pattern and delete what matches it.
    mode.step([] { platform::Kill(support::ksBuildFileName(gsPath, "*.EAT")); });

    // One message for every failure since the mode was selected.
    if (platform::Err().holdsFailure())
        mode.step([] {
            platform::messageBox("Некоторые EAT файлы не удалены. Вы можете удалить их сами.",
                                 platform::kStyleCritical);
        });
}

}  // namespace modMain
