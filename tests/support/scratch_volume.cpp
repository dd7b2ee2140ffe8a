/*
 * Gives tests file space they may fill, mount on or litter. The mounting half depends on
 * enterPrivateMountNamespace having succeeded earlier in the process: it sets one flag, and
 * without it the mount helpers refuse with a reason that a test can use to skip. The folder half
 * nests each TempFolder in one folder per test run, which the process that made it removes at
 * exit.
 */
#include "tests/support/scratch_volume.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace testing_support {

namespace {
bool privateNamespace = false;
}

void enterPrivateMountNamespace() {
    if (geteuid() != 0) return;
    if (unshare(CLONE_NEWNS) != 0) return;
    // Mounts made from here on stay inside this process.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    // Set last, once the namespace is separate and its mounts no longer propagate; after a failure
    // at any step above, the helpers keep refusing.
    privateNamespace = true;
}

bool inPrivateMountNamespace() {
    return privateNamespace;
}

bool mountFuseFixture(const char* fixture, const std::string& mountPoint, std::string* whyNot) {
    if (!privateNamespace) {
        *whyNot = "needs root and a private mount namespace to mount the folder";
        return false;
    }
    if (mkdir(mountPoint.c_str(), 0755) != 0) return *whyNot = "mkdir", false;
    std::string command = std::string(fixture) + " '" + mountPoint + "'";
    // system() waits for the command, so the fixture has to return once the mount stands; a
    // non-zero status counts as a failed mount.
    if (std::system(command.c_str()) != 0) return *whyNot = "FUSE cannot be mounted here", false;
    return true;
}

std::unique_ptr<ScratchVolume> ScratchVolume::mount(std::size_t sizeBytes, std::string* whyNot,
                                                    int maxFiles) {
    if (!privateNamespace) {
        *whyNot = "needs root and a private mount namespace to mount a scratch tmpfs";
        return nullptr;
    }
    if (sizeBytes > kLargestScratch) {
        *whyNot = "refusing a scratch volume larger than 16 MiB";
        return nullptr;
    }
    char pattern[] = "/tmp/vestrel-scratch-XXXXXX";
    if (!mkdtemp(pattern)) {
        *whyNot = std::string("mkdtemp: ") + std::strerror(errno);
        return nullptr;
    }
    std::string options = "size=" + std::to_string(sizeBytes) + ",mode=0777";
    if (maxFiles > 0) options += ",nr_inodes=" + std::to_string(maxFiles);
    if (::mount("tmpfs", pattern, "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        *whyNot = std::string("mount tmpfs: ") + std::strerror(errno);
        rmdir(pattern);
        return nullptr;
    }
    // The check that keeps filling tests off the real disk.
    struct statvfs info {};
    // Were the tmpfs not in place, statvfs would describe the disk under /tmp. A 4 MiB volume with
    // 4096-byte blocks reports 1024 blocks, 4194304 bytes, and passes the limit of 16777216.
    if (statvfs(pattern, &info) != 0 ||
        static_cast<double>(info.f_blocks) * info.f_frsize > kLargestScratch) {
        umount2(pattern, MNT_DETACH);
        *whyNot = "the scratch volume is not the small tmpfs that was asked for";
        return nullptr;
    }
    return std::unique_ptr<ScratchVolume>(new ScratchVolume(pattern));
}

bool ScratchVolume::makeReadOnly() {
    return ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

ScratchVolume::~ScratchVolume() {
    // The lazy detach works even while a file in the volume is still open. It has to come before
    // rmdir, which cannot remove a folder that is a mount point.
    umount2(path_.c_str(), MNT_DETACH);
    rmdir(path_.c_str());
}

namespace {

// The folder that holds every temporary folder of one test program, made by
// its first process and removed by that process at exit. A death test's
// child runs the program again and ends without its destructors; it finds
// the folder in its environment, so its own folders go with the parent's.
class RunFolder {
  public:
    RunFolder() {
        if (const char* inherited = std::getenv(kVariable)) {
            path_ = inherited;
            return;
        }
        char pattern[] = "/tmp/vestrel-test-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        path_ = pattern;
        owned_ = true;
        setenv(kVariable, pattern, 1);
    }
    ~RunFolder() {
        std::error_code ignored;
        if (owned_) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    static constexpr const char* kVariable = "VESTREL_TEST_RUN_FOLDER";
    std::string path_;
    bool owned_ = false;
};

const std::string& runFolder() {
    // Made on first use. A static TempFolder finishes its construction after this object does, so
    // at exit it is destroyed first, while the run folder still exists.
    static const RunFolder folder;
    return folder.path();
}

}  // namespace

TempFolder::TempFolder() {
    std::string pattern = runFolder() + "/XXXXXX";
    // mkdtemp writes the chosen name over the six X in place, so it gets the string's own buffer.
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
