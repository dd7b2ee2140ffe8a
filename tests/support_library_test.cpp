// The support function library: its status convention and each function.
#include "support/support_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/error.h"
#include "support/kestovsupport.h"
#include "tests/support/scratch_volume.h"

using namespace kestovsupport;
using testing_support::TempFolder;

// The library has two faces. The plain function returns a status and writes its result through a
// pointer; the one in support:: returns the result itself and throws a Failure that carries the
// positive error number. Both are given the same missing path here.
TEST(SupportLibrary, ANegativeStatusIsTheNegatedErrorNumberAndTheViewRaisesIt) {
    double result = 0;
    std::string missing = "/no/such/folder";
    EXPECT_EQ(ksGetDiskSpaceFree(&missing, &result), -platform::kPathNotFound);
    try {
        support::ksGetDiskSpaceFree(missing);
        FAIL() << "a missing path must fail";
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.number(), platform::kPathNotFound);
        EXPECT_EQ(failure.description(), "Path not found");
    }
}

// The sign is no digit: -999 stays whole while -1000 becomes "-1 000". INT32_MIN is an edge of its
// own, since its magnitude 2147483648 does not fit in an int32.
TEST(FormatLong, GroupsDigitsInThrees) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1 000"},
        {10485760, "10 485 760"},
        {-1000, "-1 000"},
        {-999, "-999"},
        {INT32_MAX, "2 147 483 647"},
        {INT32_MIN, "-2 147 483 648"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(support::ksFormatLong(value), expected);
}

// The unit is chosen with the rounding in mind: 1048575 / 1024 is 1023.999, which two decimals
// would show as 1024.00, so the next unit is used. The large cases are exact powers: 2147483647 *
// 10485760 is just under 20 * 2^50, and the last is 2^62, or 4096 * 2^50.
TEST(FormatByteSize, UnitsOf1024WithTwoDecimals) {
    const std::pair<double, const char*> cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {1023, "1023 bytes"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1.00 MB"},  // would round to 1024.00 KB
        {1048576, "1.00 MB"},
        {10485760, "10.00 MB"},
        {1610612736, "1.50 GB"},
        {2147483647.0 * 10485760, "20.00 PB"},
        {1099511627776.0 * 1024 * 4096, "4096.00 PB"},  // beyond the largest unit
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(support::ksFormatByteSizeEx(bytes), expected) << bytes;
    std::string text;
    // The plain function is called so that the status can be read instead of caught. NAN needs its
    // own case because it compares false with every number, so a test for less than zero does not
    // catch it.
    EXPECT_LT(ksFormatByteSizeEx(-1, &text), 0);
    EXPECT_LT(ksFormatByteSizeEx(NAN, &text), 0);
}

// Separators at the joint collapse into one, whichever side brings them. An empty folder adds
// none, or the relative name "a.EAT" would turn into a path from the root, and spaces in a
// folder's name are kept.
TEST(BuildFileName, JoinsWithExactlyOneSeparator) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/tmp/x", "a.EAT", "/tmp/x/a.EAT"},
        {"/tmp/x/", "a.EAT", "/tmp/x/a.EAT"},
        {"/tmp/x//", "a.EAT", "/tmp/x/a.EAT"},
        {"/", "*.EAT", "/*.EAT"},
        {"/tmp/x", "/a.EAT", "/tmp/x/a.EAT"},
        {"rel", "b", "rel/b"},
        {"", "a.EAT", "a.EAT"},
        {" /sp ace ", "n", " /sp ace /n"},
    };
    for (const auto& [folder, name, expected] : cases)
        EXPECT_EQ(support::ksBuildFileName(folder, name), expected) << folder << " + " << name;
}

TEST(GetRnd, StaysWithinTheBoundsAndReachesBoth) {
    std::set<std::int32_t> seen;
    // With even draws, one given code stays out of 20000 tries with a chance of (255/256)^20000,
    // about 1 in 10^34, so the check for all 256 does not fail by bad luck.
    for (int i = 0; i < 20000; ++i) {
        std::int32_t draw = support::ksGetRnd(0, 255);
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, 255);
        seen.insert(draw);
    }
    EXPECT_EQ(seen.size(), 256u) << "every code, the upper bound included, comes out";
    EXPECT_EQ(support::ksGetRnd(7, 7), 7);
    std::int32_t result = 0;
    // Bounds in the wrong order are an error, not swapped; equal bounds, as above, are a valid
    // range of one value.
    EXPECT_EQ(ksGetRnd(1, 0, &result), -platform::kInvalidCall);
}

TEST(DiskSpace, ReportsTheScratchVolumesSizeAndWhatIsFree) {
    std::string whyNot;
    auto volume = testing_support::ScratchVolume::mount(4u << 20, &whyNot);
    if (!volume) GTEST_SKIP() << whyNot;
    EXPECT_EQ(support::ksGetDiskSpaceTotal(volume->path()), 4u << 20);
    double before = support::ksGetDiskSpaceFree(volume->path());
    EXPECT_EQ(before, 4u << 20);
    // The temporary stream closes at the end of the statement, so the whole 1 MiB has been written
    // before the free space is read again. That size fills whole pages, which is why the
    // difference can be compared exactly.
    std::ofstream(volume->path() + "/one") << std::string(1u << 20, 'x');
    EXPECT_EQ(support::ksGetDiskSpaceFree(volume->path()), before - (1u << 20));
}

TEST(IsDirectoryExist, TrueForFoldersAndLinksToThem) {
    TempFolder folder;
    std::ofstream(folder.file("file")) << "x";
    // The link points back at the folder that holds it, which does no harm: only the kind of its
    // target is asked for.
    std::filesystem::create_directory_symlink(folder.path(), folder.file("link"));
    const std::pair<std::string, platform::Bool16> cases[] = {
        {folder.path(), platform::kTrue},
        {folder.path() + "/", platform::kTrue},
        {folder.file("link"), platform::kTrue},
        {folder.file("file"), platform::kFalse},
        {folder.file("missing"), platform::kFalse},
        {"", platform::kFalse},
        {"   ", platform::kFalse},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(support::ksIsDirectoryExist(path), expected) << '"' << path << '"';
}

TEST(GetStringFromPointer, StopsAtTheFirstNul) {
    const char text[] = "/media/usb\0/rest";
    EXPECT_EQ(support::ksGetStringFromPointerA(text), "/media/usb");
    std::string result;
    EXPECT_EQ(ksGetStringFromPointerA(nullptr, &result), -platform::kInvalidCall);
}

TEST(IsInIDE, FalseWhenNoDebuggerIsAttached) {
    EXPECT_EQ(support::ksIsInIDE(), platform::kFalse);
}

TEST(RegisterAppPath, RecordsTheExecutableInTheStateFolder) {
    TempFolder state;
    // The test main sets this variable, so getenv does not return null here. The value is copied
    // because the setenv below replaces it.
    std::string saved = std::getenv("XDG_STATE_HOME");
    setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    // A link planted under the file's name is replaced, never followed.
    std::filesystem::create_directories(state.path() + "/Kestov/Vestrel");
    std::ofstream(state.file("outside")) << "precious";
    std::filesystem::create_symlink(state.file("outside"),
                                    state.path() + "/Kestov/Vestrel/app-path");
    support::ksRegisterAppPath();
    std::ifstream recorded(state.path() + "/Kestov/Vestrel/app-path");
    std::string line;
    std::getline(recorded, line);
    EXPECT_EQ(line, std::filesystem::read_symlink("/proc/self/exe").string());
    EXPECT_FALSE(std::filesystem::is_symlink(state.path() + "/Kestov/Vestrel/app-path"));
    std::ifstream outside(state.file("outside"));
    std::getline(outside, line);
    EXPECT_EQ(line, "precious");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(state.path() + "/Kestov/Vestrel"),
                            std::filesystem::directory_iterator{}),
              1)
        << "no temporary file is left";

    // A state folder that cannot be made: the call fails.
    std::ofstream(state.file("blocker")) << "x";
    // The state folder's path now names a regular file, and no folder can be made beneath one,
    // whatever rights the test runs with.
    setenv("XDG_STATE_HOME", state.file("blocker").c_str(), 1);
    EXPECT_THROW(support::ksRegisterAppPath(), platform::Failure);
    // The environment belongs to the whole process, so later tests would otherwise inherit the
    // broken path.
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
}
