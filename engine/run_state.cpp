/*
 * Gives the shared run state its one definition and its idle start values.
 */
#include "engine/run_state.h"

namespace modMain {

platform::Bool16 gbCancel = platform::kFalse;
std::int32_t glFileSize = 0;
std::string gsPath;

}  // namespace modMain
