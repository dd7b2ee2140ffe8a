// FileService.WriteTextFile on a volume that really fills up.
#include "support/file_service.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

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
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::int32_t failure = failureOfWrite(path, std::string(10000, '\0'));
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || info.st_size != 4096) std::exit(100);
    std::exit(failure);
}

}  // namespace

TEST(WriteTextFile, WritesEveryByteOfTheTextNulsIncluded) {
    TempFolder folder;
    const std::string texts[] = {"", std::string(1, '\0'), std::string(65536, '\0'),
                                 std::string(100000, '\xFF'), "short"};
    for (const std::string& text : texts) {
        std::string path = folder.file("f.EAT");
        ASSERT_EQ(failureOfWrite(path, text), 0);
        EXPECT_EQ(contentsOf(path), text) << "size " << text.size();
    }
}

TEST(WriteTextFile, ReplacesALongerFileOfTheSameName) {
    TempFolder folder;
    std::ofstream(folder.file("f.EAT")) << std::string(1000, 'x');
    ASSERT_EQ(failureOfWrite(folder.file("f.EAT"), "abc"), 0);
    EXPECT_EQ(contentsOf(folder.file("f.EAT")), "abc");
}

TEST(WriteTextFile, FailsWhereTheFileCannotBeCreated) {
    TempFolder folder;
    EXPECT_EQ(failureOfWrite(folder.file("missing/f.EAT"), "x"), platform::kPathNotFound);
    EXPECT_EQ(failureOfWrite(folder.path(), "x"), platform::kPathFileAccessError);
}

TEST(WriteTextFile, AFullVolumeIsDiskFullAndThePartialFileStays) {
    std::string whyNot;
    auto volume = ScratchVolume::mount(1u << 20, &whyNot);
    if (!volume) GTEST_SKIP() << whyNot;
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

TEST(WriteTextFileDeathTest, AFileSizeLimitFailsTheWriteToo) {
    // Where no scratch volume can be mounted, a file-size limit makes the
    // write fail part way in the same manner.
    TempFolder folder;
    std::string path = folder.file("limited.EAT");
    EXPECT_EXIT(writeUnderFileSizeLimit(path), ::testing::ExitedWithCode(platform::kDiskFull), "");
}

namespace {

// What is planted under the fill file's name before the write.
struct Planted {
    const char* what;
    void (*plant)(const TempFolder& folder, const std::string& name);
};

void linkToVictim(const TempFolder& folder, const std::string& name) {
    ASSERT_EQ(symlink(folder.file("outside/victim").c_str(), name.c_str()), 0);
}
void linkToMissingFile(const TempFolder& folder, const std::string& name) {
    ASSERT_EQ(symlink(folder.file("outside/new").c_str(), name.c_str()), 0);
}
void linkToFolder(const TempFolder& folder, const std::string& name) {
    ASSERT_EQ(symlink(folder.file("outside").c_str(), name.c_str()), 0);
}
void fifoWithoutReader(const TempFolder&, const std::string& name) {
    ASSERT_EQ(mkfifo(name.c_str(), 0666), 0);
}

}  // namespace

TEST(WriteTextFile, RefusesWhatIsNotAPlainFileAndTouchesNothingBehindIt) {
    const Planted cases[] = {
        {"a link to a file elsewhere", linkToVictim},
        {"a link to a file not there yet", linkToMissingFile},
        {"a link to a folder", linkToFolder},
        {"a FIFO nobody reads", fifoWithoutReader},
    };
    for (const Planted& planted : cases) {
        SCOPED_TRACE(planted.what);
        TempFolder folder;
        ASSERT_EQ(mkdir(folder.file("outside").c_str(), 0755), 0);
        std::ofstream(folder.file("outside/victim")) << "precious";
        std::string name = folder.file("Big File [20261218120000] 00000002.EAT");
        planted.plant(folder, name);

        EXPECT_EQ(failureOfWrite(name, std::string(4096, 'Z')), platform::kPathFileAccessError);
        EXPECT_EQ(contentsOf(folder.file("outside/victim")), "precious");
        struct stat info {};
        EXPECT_NE(stat(folder.file("outside/new").c_str(), &info), 0) << "nothing is created";
    }
}

TEST(WriteTextFile, RefusesAFifoThatHasAReader) {
    TempFolder folder;
    std::string name = folder.file("f.EAT");
    ASSERT_EQ(mkfifo(name.c_str(), 0666), 0);
    int reader = open(name.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(failureOfWrite(name, "x"), platform::kPathFileAccessError);
    char byte = 0;
    EXPECT_LE(read(reader, &byte, 1), 0) << "nothing is written into the FIFO";
    close(reader);
}
