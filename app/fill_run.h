// The fill run: writes fill files into gsPath until a write fails or the user
// asks to stop, shows the four progress lines after each file, offers to
// delete the fill files, and ends with the progress window unloaded.
#pragma once

#include <cstdint>

namespace modMain {

void FillRun();

// The counter a run starts from, 0 unless a test starts it near a limit.
void setFirstSerial(std::int32_t serial);

}  // namespace modMain
