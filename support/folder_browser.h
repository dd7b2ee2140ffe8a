// FolderBrowser: a modal folder picker, one instance per browse.
#pragma once

#include <string>

#include "platform/types.h"

namespace support {

class FolderBrowser {
  public:
    platform::Handle OwnerWindow = 0;
    std::string Title;
    // The start folder before Show (an empty or missing one is fine); the
    // chosen folder's full path after a Show that gave true.
    std::string Folder;

    // True (-1) when the user chose a folder, false (0) when cancelled.
    platform::Bool16 Show();
};

}  // namespace support
