// Where a path's file is reached on POSIX systems: through the folder the
// run holds, or the folder opened by its path.
#pragma once

#include <string>

namespace platform {

// A path's last component and an open descriptor of the folder holding it:
// the held folder's, duplicated, when the path lies directly in it, else the
// folder opened now by its path. The descriptor closes with the object.
class FolderEntry {
  public:
    explicit FolderEntry(const std::string& path);  // raises the open's failure
    ~FolderEntry();
    FolderEntry(const FolderEntry&) = delete;
    FolderEntry& operator=(const FolderEntry&) = delete;

    int folder() const { return folder_; }
    const std::string& name() const { return name_; }
    // A descriptor of the folder open for reading its entries, for
    // fdopendir; the caller owns it.
    int openForListing() const;

  private:
    int folder_ = -1;
    std::string name_;
};

}  // namespace platform
