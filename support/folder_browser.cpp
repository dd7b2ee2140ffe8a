/*
 * Show passes its fields to the shared folder prompt and changes Folder only on a choice.
 */
#include "support/folder_browser.h"

#include "platform/prompts.h"

namespace support {

platform::Bool16 FolderBrowser::Show() {
    auto chosen = platform::prompts().pickFolder(OwnerWindow, Title, Folder);
    if (!chosen) return platform::kFalse;
    Folder = *chosen;
    return platform::kTrue;
}

}  // namespace support
