// DeleteFillFiles: every "*.EAT" of the target folder, and one message when
// any of them stays.
#include "engine/delete_fill_files.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/run_state.h"
#include "platform/error.h"
#include "tests/support/recording_prompts.h"
#include "tests/support/scratch_volume.h"

using testing_support::RecordingPrompts;
using testing_support::TempFolder;

namespace {

// Compared with the shown text character for character.
const char* const kNotAllDeleted = "Некоторые EAT файлы не удалены. Вы можете удалить их сами.";

// Every test works in its own temporary folder through the global modMain::gsPath, which is
// cleared afterwards so that no later test inherits it. Message boxes are counted and read from
// prompts.boxes.
class DeleteFillFilesTest : public ::testing::Test {
  protected:
    TempFolder folder;
    RecordingPrompts prompts;
    void SetUp() override { modMain::gsPath = folder.path(); }
    void TearDown() override { modMain::gsPath.clear(); }
    void touch(const std::string& name) { std::ofstream(folder.file(name)) << "x"; }
    // lstat looks at the name itself, so a link counts as present whatever it points to, and a
    // FIFO is not opened.
    bool exists(const std::string& name) {
        struct stat info {};
        return lstat(folder.file(name).c_str(), &info) == 0;
    }
};

}  // namespace

TEST_F(DeleteFillFilesTest, RemovesFillFilesOfEveryRunAndForeignMatchesSilently) {
    // Two different run stamps and a foreign name show that the extension alone decides.
    // "keep.eat" shows that case matters in an ordinary folder.
    for (auto name :
         {"Big File [20250101120000] 00000000.EAT", "Big File [20261218100000] 00000007.EAT",
          "foreign.EAT", "keep.txt", "keep.eat"})
        touch(name);
    modMain::DeleteFillFiles();
    EXPECT_FALSE(exists("Big File [20250101120000] 00000000.EAT"));
    EXPECT_FALSE(exists("Big File [20261218100000] 00000007.EAT"));
    EXPECT_FALSE(exists("foreign.EAT"));
    EXPECT_TRUE(exists("keep.txt"));
    EXPECT_TRUE(exists("keep.eat"));
    EXPECT_TRUE(prompts.boxes.empty());
}

namespace {

// A planted "*.EAT" entry of each kind: how to make it, and whether it needs
// root. Each goes as a name, and what stands behind it is left alone.
struct PlantedEntry {
    const char* kind;
    bool needsRoot;
    // Returns false when the entry could not be made. outside is the file the two link kinds point
    // to; the others ignore it.
    bool (*plant)(const std::string& path, const std::string& outside);
};

const PlantedEntry kPlantedEntries[] = {
    {"fifo", false,
     [](const std::string& path, const std::string&) { return mkfifo(path.c_str(), 0644) == 0; }},
    {"socket", false,
     [](const std::string& path, const std::string&) {
         int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // The path must leave room for a terminator, which the zero-filled address already holds.
         // A longer path makes the planting fail rather than bind a shortened name.
         if (path.size() >= sizeof address.sun_path) return close(fd), false;
         path.copy(address.sun_path, path.size());
         bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         // Closing the socket does not remove its name, so the entry stays for the deletion to
         // find.
         close(fd);
         return bound;
     }},
    {"character device", true,
     [](const std::string& path, const std::string&) {
         return mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
     }},
    {"block device", true,
     [](const std::string& path, const std::string&) {
         return mknod(path.c_str(), S_IFBLK | 0644, makedev(7, 200)) == 0;
     }},
    {"link to a file outside", false,
     [](const std::string& path, const std::string& outside) {
         return symlink(outside.c_str(), path.c_str()) == 0;
     }},
    {"hard link to a file outside", false,
     [](const std::string& path, const std::string& outside) {
         return link(outside.c_str(), path.c_str()) == 0;
     }},
};

}  // namespace

TEST_F(DeleteFillFilesTest, EveryMatchingEntryButAFolderGoesAsANameAlone) {
    std::string outside = folder.file("outside.txt");
    // Both links lead to this file, so reading it back later shows whether a deletion went through
    // the name to the content.
    std::ofstream(outside) << "precious";
    for (const PlantedEntry& entry : kPlantedEntries) {
        SCOPED_TRACE(entry.kind);
        std::string name = std::string(entry.kind) + ".EAT";
        // A skipped kind is never created, so the later check that its name is gone holds for it
        // too.
        if (entry.needsRoot && geteuid() != 0) continue;
        ASSERT_TRUE(entry.plant(folder.file(name), outside)) << strerror(errno);
    }
    // A folder whose name matches must stay, and must not count as a file left behind.
    ASSERT_EQ(mkdir(folder.file("folder.EAT").c_str(), 0755), 0);
    modMain::DeleteFillFiles();
    for (const PlantedEntry& entry : kPlantedEntries)
        EXPECT_FALSE(exists(std::string(entry.kind) + ".EAT")) << entry.kind << " left";
    EXPECT_TRUE(exists("folder.EAT")) << "folders stay";
    std::ifstream behind(outside);
    std::string content((std::istreambuf_iterator<char>(behind)), {});
    EXPECT_EQ(content, "precious");
    // The remaining folder is no reason for a message.
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(DeleteFillFilesTest, AFailureBeforeItAndAFolderWithoutMatchesBringNoMessage) {
    touch("keep.txt");
    // Leaves an older failure in the shared error state, to show that DeleteFillFiles does not
    // take it for one of its own.
    platform::Err().record(platform::Failure(platform::kDiskFull));  // the write that ended the run
    modMain::DeleteFillFiles();
    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_TRUE(exists("keep.txt"));
}

TEST_F(DeleteFillFilesTest, AFileThatCannotBeDeletedBringsTheMessageOnce) {
    // Permission bits do not stop root, but a name that is a mount point cannot be unlinked. The
    // private namespace keeps the mount out of the rest of the system.
    if (geteuid() != 0 || !testing_support::inPrivateMountNamespace())
        GTEST_SKIP() << "needs root to pin a file with a bind mount";
    touch("a.EAT");
    // The pinned file has a deletable neighbour on either side by name, so stopping at the first
    // failure in name order would leave "b.EAT" behind.
    touch("pinned.EAT");
    touch("b.EAT");
    TempFolder other;
    std::ofstream(other.file("x")) << "x";
    // The bind mount puts a file from another folder over "pinned.EAT".
    ASSERT_EQ(mount(other.file("x").c_str(), folder.file("pinned.EAT").c_str(), nullptr, MS_BIND,
                    nullptr),
              0);
    modMain::DeleteFillFiles();
    // Detached before the assertions, since a failed ASSERT returns at once and would leave the
    // mount in place.
    umount2(folder.file("pinned.EAT").c_str(), MNT_DETACH);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text, kNotAllDeleted);
    EXPECT_EQ(prompts.boxes[0].style, 16);
    EXPECT_EQ(prompts.boxes[0].caption, "Kestov - Vestrel");
    EXPECT_FALSE(exists("a.EAT"));
    EXPECT_FALSE(exists("b.EAT"));
}

TEST_F(DeleteFillFilesTest, AMissingFolderBringsTheMessage) {
    // This name was never created, so the listing itself fails; that must not pass for a folder
    // without matches.
    modMain::gsPath = folder.file("gone");
    modMain::DeleteFillFiles();
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text, kNotAllDeleted);
}

namespace {

// Mounts a FUSE fixture at folder/name and points gsPath at it.
bool mountFixture(const char* fixture, const TempFolder& folder, const std::string& name,
                  std::string* whyNot) {
    // On failure gsPath keeps its value and whyNot gives the caller its reason to skip the test.
    if (!testing_support::mountFuseFixture(fixture, folder.file(name), whyNot)) return false;
    modMain::gsPath = folder.file(name);
    return true;
}

}  // namespace

TEST_F(DeleteFillFilesTest, AFolderThatCannotBeListedBringsTheMessage) {
#ifndef UNREADABLE_FOLDER_FS
    GTEST_SKIP() << "built without FUSE (libfuse3-dev) for the unreadable folder";
#else
    std::string whyNot;
    // A machine where the fixture cannot be mounted skips the test instead of failing it.
    if (!mountFixture(UNREADABLE_FOLDER_FS, folder, "unreadable", &whyNot)) GTEST_SKIP() << whyNot;
    modMain::DeleteFillFiles();
    // gsPath still names the mount point here; TearDown clears it only later.
    umount2(modMain::gsPath.c_str(), MNT_DETACH);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text, kNotAllDeleted);
#endif
}

TEST_F(DeleteFillFilesTest, AFileStillThereAfterADeletionReportedDoneBringsTheMessage) {
#ifndef DEFERRED_DELETE_FS
    GTEST_SKIP() << "built without FUSE (libfuse3-dev) for the deferring folder";
#else
    std::string whyNot;
    if (!mountFixture(DEFERRED_DELETE_FS, folder, "deferring", &whyNot)) GTEST_SKIP() << whyNot;
    modMain::DeleteFillFiles();
    struct stat info {};
    // Must be asked while the fixture is mounted, because the name vanishes with the mount. The
    // answer is kept for the assertion after the unmount.
    bool stillThere = stat((modMain::gsPath + "/old.EAT").c_str(), &info) == 0;
    umount2(modMain::gsPath.c_str(), MNT_DETACH);
    // Without the remaining file, the message check below would prove nothing about this case.
    ASSERT_TRUE(stillThere) << "the fixture keeps its file";
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text, kNotAllDeleted);
#endif
}

TEST_F(DeleteFillFilesTest, ACaseFoldedFolderMatchesWithoutRegardToCase) {
    if (!testing_support::inPrivateMountNamespace())
        GTEST_SKIP() << "needs root and a private mount namespace to mount an ext4 image";
    std::string image = folder.file("casefold.img"), mountPoint = folder.file("volume");
    // Each step runs only if the one before it succeeded. The image is formatted with the casefold
    // feature, but only a folder flagged with chattr +F ignores case, and ext4 accepts that flag
    // only on an empty folder, so the files come later.
    std::string make = "truncate -s 16M '" + image + "' && mkfs.ext4 -q -F -O casefold '" + image +
                       "' && mkdir '" + mountPoint + "' && mount -o loop '" + image + "' '" +
                       mountPoint + "' && mkdir '" + mountPoint + "/cf' && chattr +F '" +
                       mountPoint + "/cf'";
    if (std::system((make + " 2>/dev/null").c_str()) != 0) {
        // The chain may have failed after the mount, for example at chattr, so the volume is
        // detached in any case. If nothing was mounted, the call merely fails and its result is
        // ignored.
        umount2(mountPoint.c_str(), MNT_DETACH);
        GTEST_SKIP() << "no case folding here (the kernel's ext4 lacks it, or no mkfs.ext4)";
    }
    modMain::gsPath = mountPoint + "/cf";
    // The same lower-case extension that survives in an ordinary folder must be deleted here.
    std::ofstream(mountPoint + "/cf/x.eat") << "x";
    std::ofstream(mountPoint + "/cf/keep.txt") << "x";
    modMain::DeleteFillFiles();
    struct stat info {};
    // Asked with lstat directly, as the fixture's exists looks in the temporary folder and not in
    // the mounted one.
    EXPECT_NE(lstat((mountPoint + "/cf/x.eat").c_str(), &info), 0) << "x.eat matches *.EAT here";
    EXPECT_EQ(lstat((mountPoint + "/cf/keep.txt").c_str(), &info), 0);
    // The EXPECT checks above do not end the test when they fail, so this line is still reached.
    umount2(mountPoint.c_str(), MNT_DETACH);
}
