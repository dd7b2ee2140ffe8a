// A scratch volume for tests that fill a disk: a tmpfs of a few MiB mounted
// in the test's private mount namespace. Nothing that fills ever reaches the
// machine's real disk: the volume's size is checked before it is handed out.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace testing_support {

class ScratchVolume {
  public:
    // Mounts a tmpfs of sizeBytes (at most kLargestScratch); nullptr when this
    // process cannot mount (not root, or no private mount namespace), with
    // the reason in whyNot.
    // maxFiles, when not 0, limits the number of files (inodes) it can hold.
    static std::unique_ptr<ScratchVolume> mount(std::size_t sizeBytes, std::string* whyNot,
                                                int maxFiles = 0);
    // Makes the volume read-only.
    bool makeReadOnly();
    ~ScratchVolume();

    const std::string& path() const { return path_; }
    static constexpr std::size_t kLargestScratch = 16u << 20;

  private:
    explicit ScratchVolume(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

// Mounts the FUSE fixture program at mountPoint (an empty folder made here);
// false, with the reason in whyNot, where it cannot be mounted.
bool mountFuseFixture(const char* fixture, const std::string& mountPoint, std::string* whyNot);

// Whether main() managed to put the test process into a private mount
// namespace (only then may it mount).
bool inPrivateMountNamespace();
// Called once by main() before anything else runs.
void enterPrivateMountNamespace();

// A fresh empty folder under the system's temporary folder, removed with all
// its contents when the object goes, or with the test program's own folder
// when the process ends without its destructors (a death test's child).
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

}  // namespace testing_support
