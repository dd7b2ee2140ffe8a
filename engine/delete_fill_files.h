// Removal of the fill files.
#pragma once

namespace modMain {

// Deletes every "*.EAT" file directly inside gsPath: the fill files of every
// run, and any other file whose name matches (exact case). Only regular files
// and symbolic links go (a link itself, never what it points to); folders stay.
// A folder without any match is no failure. A file that cannot be deleted
// does not stop the others; when any could not be deleted the user is told
// once. Never ends the program.
void DeleteFillFiles();

}  // namespace modMain
