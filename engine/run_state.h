// The run state: all that passes between the dialogs and the fill run.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace modMain {

// Stop requested; set by the progress window, cleared by the fill run.
extern platform::Bool16 gbCancel;
// Size of each fill file in bytes; set by the setup dialog.
extern std::int32_t glFileSize;
// Target folder; set by the setup dialog, empty unless it accepted the entries.
extern std::string gsPath;

}  // namespace modMain
