// FileService.WriteTextFile on a volume that really fills up.
#include "support/file_service.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/error.h"
#include "tests/support/scratch_volume.h"

using namespace support;
using testing_support::ScratchVolume;
using testing_support::TempFolder;

namespace {

// Read in binary so that each byte comes back as stored. A file that cannot be opened reads as an
// empty string.
std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Turns the outcome of a write into a number: 0 when it went through, otherwise the number the
// Failure carries. Exceptions of other types pass on to the caller.
std::int32_t failureOfWrite(const std::string& path, const std::string& text) {
    try {
        fileService().WriteTextFile(path, text, platform::kTrue);
    } catch (const platform::Failure& failure) {
        return failure.number();
    }
    return 0;
}

// Exits with the failure number of a 10000-byte write under a 4096-byte
// limit, or with 100 when the part that fitted did not stay.
[[noreturn]] void writeUnderFileSizeLimit(const std::string& path) {
    // The default action of SIGXFSZ would kill the process at the limit. With the signal ignored,
    // the write returns EFBIG instead, which the error table maps onto kDiskFull.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Of the 10000 bytes the first 4096 fit; the rest fails, and the file must then stand at
    // exactly 4096.
    std::int32_t failure = failureOfWrite(path, std::string(10000, '\0'));
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || info.st_size != 4096) std::exit(100);
    // The number travels as the exit status, which holds values up to 255; disk full is 61, so it
    // fits and cannot be mixed up with the 100 above.
    std::exit(failure);
}

}  // namespace

TEST(WriteTextFile, WritesEveryByteOfTheTextNulsIncluded) {
    TempFolder folder;
    // The NUL texts are built with a length, because a plain literal would end at its first NUL
    // and come out empty.
    const std::string texts[] = {"", std::string(1, '\0'), std::string(65536, '\0'),
                                 std::string(100000, '\xFF'), "short"};
    int serial = 0;
    for (const std::string& text : texts) {
        // Each text gets a fresh name, since WriteTextFile fails on a name that is already taken.
        std::string path = folder.file(std::to_string(serial++) + ".EAT");
        ASSERT_EQ(failureOfWrite(path, text), 0);
        EXPECT_EQ(contentsOf(path), text) << "size " << text.size();
    }
}

TEST(WriteTextFile, FailsWhereTheFileCannotBeCreated) {
    TempFolder folder;
    EXPECT_EQ(failureOfWrite(folder.file("missing/f.EAT"), "x"), platform::kPathNotFound);
    // A path that ends in a slash names no file; it fails with the same number as a missing
    // folder.
    EXPECT_EQ(failureOfWrite(folder.path() + "/", "x"), platform::kPathNotFound) << "no name";
}

TEST(WriteTextFile, AFullVolumeIsDiskFullAndThePartialFileStays) {
    std::string whyNot;
    auto volume = ScratchVolume::mount(1u << 20, &whyNot);
    if (!volume) GTEST_SKIP() << whyNot;
    // 512 KiB and then 768 KiB make 1280 KiB on a volume of 1024 KiB, so the first file fits whole
    // and the second runs out of room part way.
    std::string fits(512u << 10, 'A');
    ASSERT_EQ(failureOfWrite(volume->path() + "/first.EAT", fits), 0);
    EXPECT_EQ(failureOfWrite(volume->path() + "/second.EAT", std::string(768u << 10, 'B')),
              platform::kDiskFull);
    struct stat info {};
    ASSERT_EQ(stat((volume->path() + "/second.EAT").c_str(), &info), 0);
    EXPECT_GT(info.st_size, 0) << "the part that fitted stays";
    EXPECT_LT(info.st_size, 768 << 10);
    EXPECT_EQ(contentsOf(volume->path() + "/first.EAT"), fits);
}

TEST(WriteTextFile, AWriteThatWritesNothingIsDiskFull) {
#ifndef ZERO_WRITE_FS
    GTEST_SKIP() << "built without FUSE (libfuse3-dev) for the volume that writes nothing";
#else
    TempFolder folder;
    std::string whyNot, mountPoint = folder.file("nothing");
    if (!testing_support::mountFuseFixture(ZERO_WRITE_FS, mountPoint, &whyNot))
        GTEST_SKIP() << whyNot;
    // The default action of SIGALRM ends the process after 20 seconds; alarm(0) below calls it off
    // once the write has returned.
    alarm(20);  // a write retried for ever ends the test here
    std::int32_t failure = failureOfWrite(mountPoint + "/f.EAT", "some bytes");
    alarm(0);
    // Detached before the check and before folder is cleaned up, so that the mount is not left
    // behind inside the temporary folder.
    umount2(mountPoint.c_str(), MNT_DETACH);
    EXPECT_EQ(failure, platform::kDiskFull);
#endif
}

TEST(WriteTextFileDeathTest, AFileSizeLimitFailsTheWriteToo) {
    // Where no scratch volume can be mounted, a file-size limit makes the
    // write fail part way in the same manner.
    TempFolder folder;
    std::string path = folder.file("limited.EAT");
    // Run in a child because the limit and the ignored signal hold for the whole process, and an
    // ordinary user cannot raise a hard limit again.
    EXPECT_EXIT(writeUnderFileSizeLimit(path), ::testing::ExitedWithCode(platform::kDiskFull), "");
}

namespace {

// What is planted under the fill file's name before the write.
struct Planted {
    // The text names the case in a failure's trace. The function gets the folder holding
    // "outside/victim" and the full path to occupy; it returns void because the ASSERT macros need
    // that.
    const char* what;
    void (*plant)(const TempFolder& folder, const std::string& name);
};

void olderFile(const TempFolder&, const std::string& name) {
    std::ofstream(name) << "precious";
}
void hardLinkToVictim(const TempFolder& folder, const std::string& name) {
    ASSERT_EQ(link(folder.file("outside/victim").c_str(), name.c_str()), 0);
}
void linkToVictim(const TempFolder& folder, const std::string& name) {
    ASSERT_EQ(symlink(folder.file("outside/victim").c_str(), name.c_str()), 0);
}
void linkToMissingFile(const TempFolder& folder, const std::string& name) {
    // The target does not exist. An open that creates files and follows links would make it there,
    // outside the intended name.
    ASSERT_EQ(symlink(folder.file("outside/new").c_str(), name.c_str()), 0);
}
void linkToFolder(const TempFolder& folder, const std::string& name) {
    ASSERT_EQ(symlink(folder.file("outside").c_str(), name.c_str()), 0);
}
void folderOfTheName(const TempFolder&, const std::string& name) {
    ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
}
void fifoWithoutReader(const TempFolder&, const std::string& name) {
    // An ordinary open for writing would wait here until a reader came, so a write that tried it
    // would hang the test.
    ASSERT_EQ(mkfifo(name.c_str(), 0666), 0);
}

}  // namespace

TEST(WriteTextFile, EveryEntryAlreadyUnderTheNameFailsAndNothingBehindItIsTouched) {
    const Planted cases[] = {
        {"an older file of the name", olderFile},
        {"a hard link to a file elsewhere", hardLinkToVictim},
        {"a link to a file elsewhere", linkToVictim},
        {"a link to a file not there yet", linkToMissingFile},
        {"a link to a folder", linkToFolder},
        {"a folder", folderOfTheName},
        {"a FIFO nobody reads", fifoWithoutReader},
    };
    for (const Planted& planted : cases) {
        SCOPED_TRACE(planted.what);
        TempFolder folder;
        ASSERT_EQ(mkdir(folder.file("outside").c_str(), 0755), 0);
        std::ofstream(folder.file("outside/victim")) << "precious";
        std::string name = folder.file("Big File [20261218120000] 00000002.EAT");
        planted.plant(folder, name);

        // The number is the same whatever kind of entry holds the name, a folder or a dangling
        // link included.
        EXPECT_EQ(failureOfWrite(name, std::string(4096, 'Z')), platform::kFileAlreadyExists);
        EXPECT_EQ(contentsOf(folder.file("outside/victim")), "precious");
        struct stat info {};
        EXPECT_NE(stat(folder.file("outside/new").c_str(), &info), 0) << "nothing is created";
        // Just this case leaves a regular file of its own under the name; the two links to the
        // victim lead to the content checked above.
        if (planted.plant == olderFile) {
            EXPECT_EQ(contentsOf(name), "precious");
        }
    }
}

namespace {

// Watches a name for opens: a FIFO's writer releases its reader, and some
// devices act on an open alone.
class OpenWatch {
  public:
    // The members are initialised in the order they are declared, so fd_ has to stay ahead of
    // watch_, which uses it.
    explicit OpenWatch(const std::string& path)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          watch_(inotify_add_watch(fd_, path.c_str(), IN_OPEN)) {}
    ~OpenWatch() { close(fd_); }
    bool watching() const { return watch_ >= 0; }
    // The descriptor does not block, so with no event waiting read returns -1 and the answer is
    // false. Reading also consumes the events, so a second call reports only later opens.
    bool opened() const {
        alignas(inotify_event) char events[4096];
        return read(fd_, events, sizeof events) > 0;
    }

  private:
    int fd_;
    int watch_;
};

}  // namespace

TEST(WriteTextFile, AFifoWithAReaderOrADeviceUnderTheNameIsNeverOpened) {
    TempFolder folder;
    std::string fifo = folder.file("fifo.EAT");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    // O_NONBLOCK lets this open return without a writer. With a reader in place, even a
    // non-blocking open for writing would succeed, so an attempt would not be hidden by an error.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string device = folder.file("device.EAT");  // a null device, made where we may
    // Making a device node normally needs root; where it fails the loop passes the device over and
    // the FIFO is still tested.
    bool haveDevice = mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;

    for (const std::string& name : {fifo, device}) {
        if (name == device && !haveDevice) continue;
        SCOPED_TRACE(name);
        // Set up after the test's own open of the FIFO, so the events it sees come from the write
        // attempt.
        OpenWatch watch(name);
        ASSERT_TRUE(watch.watching());
        EXPECT_EQ(failureOfWrite(name, "x"), platform::kFileAlreadyExists);
        EXPECT_FALSE(watch.opened());
    }
    char byte = 0;
    // With no writer and no data read returns 0; a byte that had been written would make it 1.
    EXPECT_LE(read(reader, &byte, 1), 0) << "nothing is written into the FIFO";
    close(reader);
    // Reported last, so the FIFO checks have run by the time the test is marked as skipped.
    if (!haveDevice) GTEST_SKIP() << "no device nodes here (not root); the FIFO case ran";
}
