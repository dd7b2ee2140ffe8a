// The folder a run fills, opened once and held to the run's end.
#pragma once

#include <memory>
#include <string>

namespace platform {

// Opens folder once (following a link the user typed, as its path does) and
// holds it while the object lives. Meanwhile every file created in that
// folder (FileService.WriteTextFile) and every file deleted from it (Kill) is
// reached through the held handle, never by the folder's path again: a
// folder renamed mid-run keeps being filled where it now is, and a link or
// another folder put in its place is never written into or deleted from.
// On Windows the folder is held without delete sharing, so it cannot be
// renamed or removed at all while the run holds it.
//
// A folder that cannot be opened is no failure here: every write into it and
// every deletion from it then fails with the error of that open, so the run
// ends through its write-failure prompt as a failed write does. Paths outside
// the folder are reached by path as before. One folder is held at a time.
class HeldFolder {
  public:
    explicit HeldFolder(const std::string& folder);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    struct Handle;

  private:
    std::unique_ptr<Handle> handle_;
};

}  // namespace platform
