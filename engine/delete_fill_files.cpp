#include "engine/delete_fill_files.h"

#include "engine/run_state.h"
#include "platform/failure_modes.h"
#include "platform/prompts.h"
#include "platform/runtime.h"
#include "support/support_library.h"

namespace modMain {

void DeleteFillFiles() {
    // 1. The failed write that may have ended the run does not count here.
    platform::ContinuePastFailures mode;

    // 2. Build the pattern and delete what matches it.
    mode.step([] { platform::Kill(support::ksBuildFileName(gsPath, "*.EAT")); });

    // 3. One message for every failure since step 1.
    if (platform::Err().holdsFailure())
        mode.step([] {
            platform::messageBox("Некоторые EAT файлы не удалены. Вы можете удалить их сами.",
                                 platform::kStyleCritical);
        });

    // 4. Return.
}

}  // namespace modMain
