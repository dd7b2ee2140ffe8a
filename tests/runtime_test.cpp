// Runtime services: conversions, formats, repeated text and deletion by pattern.
#include "platform/runtime.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/error.h"
#include "platform/linux/name_case.h"
#include "tests/support/sanitizer.h"
#include "tests/support/scratch_volume.h"

using namespace platform;
using testing_support::TempFolder;

namespace {

// Turns a thrown Failure into its number, with 0 for a body that returned normally. Exceptions of
// other types pass through and fail the test.
std::int32_t failureNumberOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const Failure& failure) {
        return failure.number();
    }
    return 0;
}

// Makes a one-byte file, or cuts an existing one down to that. The folder must exist: a stream
// that cannot open its file does not throw, so nothing would be reported here.
void touch(const std::string& path) {
    std::ofstream(path) << "x";
}
// lstat looks at the name itself and does not follow a link, so a link counts as existing even
// when its target is gone.
bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace

struct ClngCase {
    const char* text;
    std::int32_t value;  // when failure is 0
    std::int32_t failure;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of ClngCase;
// without it, a failing case would be shown as the raw bytes of the struct.
void PrintTo(const ClngCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class ClngTest : public ::testing::TestWithParam<ClngCase> {};

TEST_P(ClngTest, ConvertsOrFailsWithTheRightNumber) {
    const ClngCase& c = GetParam();
    // Keeps its 0 when CLng throws, so it is compared only in cases that expect success.
    std::int32_t value = 0;
    EXPECT_EQ(failureNumberOf([&] { value = CLng(c.text); }), c.failure) << '"' << c.text << '"';
    if (c.failure == 0) {
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

// Form is judged before range: twenty nines alone would overflow, but with an "a" behind them they
// are a type mismatch. Leading zeros do not count towards the range. A tab is accepted before a
// number, while a newline after it is not.
INSTANTIATE_TEST_SUITE_P(
    Texts, ClngTest,
    ::testing::Values(
        // Plain decimal numbers, the 32-bit limits among them.
        ClngCase{"0", 0, 0}, ClngCase{"7", 7, 0}, ClngCase{"007", 7, 0}, ClngCase{"-1", -1, 0},
        ClngCase{"2147483647", INT32_MAX, 0}, ClngCase{"-2147483648", INT32_MIN, 0},
        ClngCase{"10485760", 10485760, 0}, ClngCase{"000000000000002147483647", INT32_MAX, 0},
        // Blanks around the number and a leading '+' are accepted.
        ClngCase{" 42 ", 42, 0}, ClngCase{"\t5", 5, 0}, ClngCase{"+5", 5, 0},
        ClngCase{" -3", -3, 0},
        // Well-formed numbers outside the range overflow.
        ClngCase{"2147483648", 0, kOverflow}, ClngCase{"-2147483649", 0, kOverflow},
        ClngCase{"99999999999999999999999", 0, kOverflow},
        // Everything else is a type mismatch.
        ClngCase{"", 0, kTypeMismatch}, ClngCase{"   ", 0, kTypeMismatch},
        ClngCase{"abc", 0, kTypeMismatch}, ClngCase{"12a", 0, kTypeMismatch},
        ClngCase{"1.5", 0, kTypeMismatch}, ClngCase{"1,000", 0, kTypeMismatch},
        ClngCase{"1 000", 0, kTypeMismatch}, ClngCase{"--1", 0, kTypeMismatch},
        ClngCase{"+", 0, kTypeMismatch}, ClngCase{"-", 0, kTypeMismatch},
        ClngCase{"0x10", 0, kTypeMismatch}, ClngCase{"1e3", 0, kTypeMismatch},
        ClngCase{"99999999999999999999a", 0, kTypeMismatch},
        ClngCase{"\xEF\xBC\x91", 0, kTypeMismatch},  // a full-width digit one
        ClngCase{"5\n", 0, kTypeMismatch}));

TEST(FormatNumber, PadsToEightDigitsAndKeepsLongerNumbersWhole) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "00000000"},
        {1, "00000001"},
        {99999999, "99999999"},
        {100000000, "100000000"},
        {2147483647, "2147483647"},
    };
    // The zeros give a least width, not a limit: 1 is filled up to eight digits, while 100000000
    // keeps its nine.
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(formatNumber(value, "00000000"), expected) << value;
}

TEST(FormatNow, GivesTheFourteenDigitRunStampOfTheLocalTime) {
    // The zone must be set, and tzset called, before the time is formatted. The clock below stands
    // at 13:55:05 UTC, which three hours more make 16:55:05.
    setenv("TZ", "Europe/Moscow", 1);  // UTC+3 all year
    tzset();
    setClock([] { return std::chrono::system_clock::from_time_t(1797342905); });
    // "mm" is the month and "nn" the minutes, so the stamp reads 2026 12 15 16 55 05.
    EXPECT_EQ(formatNow("yyyymmddhhnnss"), "20261215165505");
    EXPECT_EQ(formatNow("[yyyy-mm-dd hh:nn:ss]"), "[2026-12-15 16:55:05]");
    // The percent signs would be changed if the pattern were handed on to strftime, and "yyy" and
    // a single "m" are not codes here.
    EXPECT_EQ(formatNow("%d%% yyy m"), "%d%% yyy m") << "other characters stand as they are";
    // An empty function takes the fixed clock away again. The time is then no longer known, so
    // only the length of the stamp is checked.
    setClock({});
    EXPECT_EQ(formatNow("yyyymmddhhnnss").size(), 14u);
}

TEST(RepeatedText, HoldsCountBytesOfTheCode) {
    // A count of 0 must give an empty text, and code 0 a text of NUL bytes whose length comes from
    // the count, not from a terminator.
    for (auto [count, code] : {std::pair{0, 65}, {1, 0}, {4096, 0}, {4096, 255}, {10, 200}}) {
        std::string text = String(count, code);
        ASSERT_EQ(text.size(), static_cast<std::size_t>(count));
        // Where char is signed, code 200 is held as -56; the cast brings it back to 200 for the
        // comparison.
        for (char c : text) ASSERT_EQ(static_cast<unsigned char>(c), code);
    }
}

TEST(RepeatedText, RejectsBadArguments) {
    EXPECT_EQ(failureNumberOf([] { String(-1, 65); }), kInvalidCall);
    // Codes run from 0 to 255, so 256 and -1 are the nearest values outside.
    EXPECT_EQ(failureNumberOf([] { String(1, 256); }), kInvalidCall);
    EXPECT_EQ(failureNumberOf([] { String(1, -1); }), kInvalidCall);
}

// Exits with the failure number of a gigabyte's text under a 256 MiB limit.
[[noreturn]] void repeatGigabyteUnderMemoryLimit() {
    // 256 << 20 is 268435456 bytes, for the soft and the hard limit alike. An unprivileged process
    // cannot raise its hard limit again, so this must run in a process that ends afterwards.
    rlimit limit{256u << 20, 256u << 20};
    setrlimit(RLIMIT_AS, &limit);
    // 1 << 30 asks for 1073741824 bytes, four times the limit. The number travels as the exit
    // status, which carries eight bits.
    std::exit(failureNumberOf([] { String(1 << 30, 65); }));
}

TEST(RepeatedTextDeathTest, MemoryThatCannotBeHadIsOutOfMemory) {
    // AddressSanitizer reserves far more address space than the limit would allow.
    if (testing_support::kUnderAddressSanitizer)
        GTEST_SKIP() << testing_support::kNoMemoryLimitUnderSanitizer;
    // The call runs in a child process, so the limit never touches the test program itself. The
    // empty pattern accepts whatever the child prints.
    EXPECT_EXIT(repeatGigabyteUnderMemoryLimit(), ::testing::ExitedWithCode(kOutOfMemory), "");
}

TEST(SettingValueToText, NothingNumberAndText) {
    EXPECT_EQ(settingValueToText(std::monostate{}), "");
    EXPECT_EQ(settingValueToText(std::int32_t{10485760}), "10485760");
    EXPECT_EQ(settingValueToText(std::int32_t{-5}), "-5");
    EXPECT_EQ(settingValueToText(std::string(" /tmp/x ")), " /tmp/x ");
}

class KillTest : public ::testing::Test {
  protected:
    // Must stay declared before folder and outside: members are initialised in the order of their
    // declaration, and both take their paths from root.
    TempFolder root;
    std::string folder = root.file("target");
    std::string outside = root.file("outside.EAT");

    void SetUp() override {
        std::filesystem::create_directory(folder);
        touch(outside);
    }
    std::string in(const std::string& name) const { return folder + "/" + name; }
};

TEST_F(KillTest, RemovesMatchingFilesAndLinksOnlyAndLeavesTheRest) {
    // The star may stand for nothing, and a leading dot does not hide a name, so ".EAT" goes.
    // "small.eat" differs in case, and "x.EAT.bak" goes on after the pattern's end, so both stay.
    for (auto name : {"Big File [20260101000000] 00000000.EAT", "old.EAT", ".EAT", "foreign.EAT",
                      "small.eat", "notes.txt", "x.EAT.bak"})
        touch(in(name));
    // A folder whose name matches must stay, along with the matching file inside it: Kill neither
    // removes folders nor goes down into them.
    std::filesystem::create_directory(in("folder.EAT"));
    touch(in("folder.EAT/inner.EAT"));
    std::filesystem::create_symlink(outside, in("link.EAT"));

    Kill(folder + "/*.EAT");

    for (auto gone :
         {"Big File [20260101000000] 00000000.EAT", "old.EAT", ".EAT", "foreign.EAT", "link.EAT"})
        EXPECT_FALSE(exists(in(gone))) << gone;
    for (auto kept : {"small.eat", "notes.txt", "x.EAT.bak", "folder.EAT", "folder.EAT/inner.EAT"})
        EXPECT_TRUE(exists(in(kept))) << kept;
    EXPECT_TRUE(exists(outside)) << "a link's target must survive";
}

TEST_F(KillTest, NoMatchIsNoFailure) {
    touch(in("notes.txt"));
    EXPECT_EQ(failureNumberOf([&] { Kill(folder + "/*.EAT"); }), 0);
    EXPECT_TRUE(exists(in("notes.txt")));
}

TEST_F(KillTest, TheFolderPartIsTakenLiterally) {
    // "t[ab]" as a pattern would match the folder "ta"; taken literally it is
    // the folder of that very name.
    std::string literal = root.file("t[ab]"), lookalike = root.file("ta");
    std::filesystem::create_directory(literal);
    std::filesystem::create_directory(lookalike);
    touch(literal + "/one.EAT");
    touch(lookalike + "/two.EAT");
    Kill(literal + "/*.EAT");
    EXPECT_FALSE(exists(literal + "/one.EAT"));
    // Had the brackets been read as a pattern, this file would have gone and the one in "t[ab]"
    // stayed.
    EXPECT_TRUE(exists(lookalike + "/two.EAT"));
}

TEST_F(KillTest, AFileThatCannotGoIsReportedAfterTheOthersWent) {
    touch(in("a.EAT"));
    touch(in("busy.EAT"));
    touch(in("z.EAT"));
    // Permission bits do not hold root back, so a file that cannot be deleted has to be made in
    // another way for root.
    bool asRoot = geteuid() == 0;
    if (asRoot) {
        if (!testing_support::inPrivateMountNamespace())
            GTEST_SKIP() << "needs a private mount namespace";
        // A mount point cannot be unlinked, not even by root.
        ASSERT_EQ(mount(outside.c_str(), in("busy.EAT").c_str(), nullptr, MS_BIND, nullptr), 0);
    } else {
        // Deleting a file needs write permission on its folder, so here none of the three can go,
        // and only the failure's number is checked. That the others went is checked in the branch
        // for root.
        chmod(folder.c_str(), 0555);
    }
    std::int32_t failure = failureNumberOf([&] { Kill(folder + "/*.EAT"); });
    if (asRoot) {
        EXPECT_EQ(failure, kFileAlreadyOpen);
        EXPECT_FALSE(exists(in("a.EAT")));
        EXPECT_FALSE(exists(in("z.EAT")));
        // Unmounted again because the file under a mount point cannot be deleted, which would get
        // in the way of clearing the folder.
        umount2(in("busy.EAT").c_str(), MNT_DETACH);
    } else {
        EXPECT_EQ(failure, kPermissionDenied);
        chmod(folder.c_str(), 0755);
    }
}

TEST_F(KillTest, AMissingFolderFails) {
    // Unlike a folder without matches, which is no failure, a folder that does not exist is one.
    EXPECT_EQ(failureNumberOf([&] { Kill(root.file("missing") + "/*.EAT"); }), kPathNotFound);
}

TEST(NameCase, AnSmbShareIgnoresCaseUnlessItSpeaksThePosixOrUnixExtensions) {
    // Options count as whole words: "mapposix" is not "posix", and "nounix" is not "unix".
    // "nocase" wins even where "posix" is given, and no options at all means that case is ignored.
    const std::pair<const char*, bool> mounts[] = {
        {"rw,vers=3.1.1,cache=strict,username=u,uid=0,soft,serverino,mapposix,rsize=4194304", true},
        {"rw,vers=3.1.1,cache=strict,soft,posix,posixpaths,serverino,mapposix", false},
        {"rw,vers=1.0,cache=strict,unix,posixpaths,serverino,mapposix", false},
        {"rw,vers=3.1.1,posix,nocase,serverino", true},
        {"rw,vers=2.1,nounix,noposixpaths,serverino", true},
        {"posix", false},
        {"", true},
    };
    for (const auto& [options, ignoresCase] : mounts)
        EXPECT_EQ(platform::smbIgnoresCase(options), ignoresCase) << options;
}
