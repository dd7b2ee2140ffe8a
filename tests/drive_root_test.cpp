// GetDriveRoot on real mounts: the mount point that holds a folder.
#include "engine/drive_root.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "tests/support/scratch_volume.h"

using modMain::GetDriveRoot;
using testing_support::ScratchVolume;
using testing_support::TempFolder;

namespace {

// The mount point as findmnt, an independent reference, reports it.
std::string findmntTarget(const std::string& path) {
    // The single quotes keep a space in the path from splitting the argument; the callers here
    // pass fixed literals.
    std::string command = "findmnt -n -o TARGET --target '" + path + "'";
    // The deleter runs pclose on each way out, and a unique_ptr skips it when popen returned null.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char line[4096] = {};
    // No pipe or no output gives an empty string, so a findmnt that cannot run shows up as a
    // mismatch with any non-empty root.
    if (!pipe || !fgets(line, sizeof line, pipe.get())) return "";
    std::string target(line);
    if (!target.empty() && target.back() == '\n') target.pop_back();
    return target;
}

}  // namespace

TEST(GetDriveRoot, PathsWithoutARootComeBackUnchanged) {
    for (const char* path : {"", "relative", "a/b/c", "./here", "../up"})
        EXPECT_EQ(GetDriveRoot(path), path) << '"' << path << '"';
}

TEST(GetDriveRoot, FoldersOnTheRootFilesystemGiveItsMountPoint) {
    // The expected value is asked for rather than fixed at "/", because /proc is normally a mount
    // of its own and any of the others may be one on the machine at hand.
    for (const char* path : {"/", "/usr/share/doc", "/etc", "/proc/self"})
        EXPECT_EQ(GetDriveRoot(path), findmntTarget(path)) << path;
}

TEST(GetDriveRoot, FoldersOnARealMountGiveTheMountPoint) {
    std::string whyNot;
    auto volume = ScratchVolume::mount(1u << 20, &whyNot);
    if (!volume) GTEST_SKIP() << whyNot;
    const std::string mount = volume->path();
    std::filesystem::create_directories(mount + "/a/b/c");
    TempFolder elsewhere;
    // The link lies outside the volume, so cutting names off its text would never arrive at the
    // mount point; the link has to be resolved first.
    std::filesystem::create_directory_symlink(mount + "/a/b", elsewhere.file("link"));

    const std::pair<std::string, std::string> cases[] = {
        {mount + "/a/b/c", mount},
        {mount + "/a/b/c/", mount},
        {mount + "/not/made/yet", mount},  // its nearest existing folder decides
        {mount, mount},                    // the mount point itself, unchanged
        {mount + "/", mount + "/"},
        {elsewhere.file("link"), mount},  // through a symbolic link
        {elsewhere.file("link") + "/c", mount},
    };
    for (const auto& [path, root] : cases) EXPECT_EQ(GetDriveRoot(path), root) << path;
}

TEST(GetDriveRoot, ABindMountAndAMountPointWithSpacesAreTheirOwnRoots) {
    std::string whyNot;
    auto volume = ScratchVolume::mount(1u << 20, &whyNot);
    if (!volume) GTEST_SKIP() << whyNot;
    std::filesystem::create_directories(volume->path() + "/inner/deep");
    // A bind mount of a folder within the same filesystem: walking up by
    // device would miss it.
    std::string bound = volume->path() + "/bound here";
    std::filesystem::create_directory(bound);
    // After this the same folder can be reached as "/inner/deep" and "/bound here/deep", and the
    // two paths must give different roots.
    ASSERT_EQ(mount((volume->path() + "/inner").c_str(), bound.c_str(), nullptr, MS_BIND, nullptr),
              0);
    EXPECT_EQ(GetDriveRoot(bound + "/deep"), bound);
    EXPECT_EQ(GetDriveRoot(volume->path() + "/inner/deep"), volume->path());
    // Detached before volume goes out of scope, since a filesystem with another mount inside it
    // counts as busy for an ordinary unmount.
    umount2(bound.c_str(), MNT_DETACH);
}

TEST(GetDriveRoot, TheCallersTextIsNeverChanged) {
    std::string path = "/usr/share/doc";
    std::string root = GetDriveRoot(path);
    EXPECT_EQ(path, "/usr/share/doc");
    EXPECT_FALSE(root.empty());
}
