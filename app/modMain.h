// The program's start-up procedure and run sequence.
#pragma once

namespace modMain {

// Start-up steps, the setup dialog, and the fill run when the dialog accepted
// a folder. One program start gives at most one fill run.
void Main();

}  // namespace modMain
