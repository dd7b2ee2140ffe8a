// The fill run on a real scratch volume, with the real progress window on the
// offscreen platform and the prompts answered by the test.
#include "app/fill_run.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "engine/run_state.h"
#include "platform/failure_modes.h"
#include "platform/qt/application_internal.h"
#include "platform/runtime.h"
#include "support/kestovsupport.h"
#include "support/support_library.h"
#include "tests/support/gui.h"
#include "tests/support/recording_prompts.h"
#include "tests/support/sanitizer.h"
#include "tests/support/scratch_volume.h"
#include "ui/frmCancel.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// The first prompt follows a failed write and the second a stop request. FillRun adds the error's
// details after the first, so tests compare it as a prefix; the second is compared whole.
const char* const kWriteFailurePrompt =
    "Ошибка при записи EAT файла. Удалить все EAT файлы в каталоге?";
const char* const kStopPrompt = "Удалить все EAT файлы в каталоге?";
// 0xA5 is 165, more than a signed char holds, so comparisons with file content cast it to char
// first.
constexpr int kFillCode = 0xA5;

// One fill file taken apart by its name. The serial is a long long because the name pattern admits
// ten digits, which can exceed 32 bits.
struct FillFile {
    std::string stamp;
    long long serial;
    std::string path;
};

class FillRunTest : public ::testing::Test {
  protected:
    std::unique_ptr<ScratchVolume> volume;
    std::string whyNot;
    RecordingPrompts prompts;
    // What the progress window showed while each prompt was up.
    std::vector<std::array<std::string, 4>> linesAtPrompt;
    // Filled together with linesAtPrompt, one entry for each box, so an index into prompts.boxes
    // also fits both of them.
    std::vector<bool> windowLoadedAtPrompt;

    // Mounts the volume and makes it the run's folder. False means no volume could be had and
    // whyNot holds the reason, with which the tests skip. Some tests point gsPath at a subfolder
    // afterwards.
    bool mountVolume(std::size_t bytes, int maxFiles = 0) {
        volume = ScratchVolume::mount(bytes, &whyNot, maxFiles);
        if (volume) modMain::gsPath = volume->path();
        return volume != nullptr;
    }

    void SetUp() override {
        // With the random source fixed the byte that fills the files is known in advance and their
        // content can be checked.
        kestovsupport::setRandomSource([](std::int32_t, std::int32_t) { return kFillCode; });
        // The window has to be read while the box is up, because FillRun has let go of it by the
        // time it returns. Without a loaded window four empty strings are stored, which keeps the
        // entries in step with the boxes.
        prompts.whileBoxShown = [this] {
            bool loaded = ui::frmCancel && ui::frmCancel->isLoaded();
            windowLoadedAtPrompt.push_back(loaded);
            std::array<std::string, 4> lines;
            for (int i = 0; loaded && i < 4; ++i)
                lines[i] = ui::frmCancel->text({"txtDiskInfo", i});
            linesAtPrompt.push_back(lines);
        };
    }

    // The hooks and the modMain values are global to the process, so each is reset here; otherwise
    // the next test would start with this one's serial, folder or failing volume query.
    void TearDown() override {
        kestovsupport::setRandomSource({});
        kestovsupport::setVolumeQuery({});
        modMain::setFirstSerial(0);
        modMain::gsPath.clear();
        modMain::glFileSize = 0;
        EXPECT_FALSE(ui::frmCancel) << "the run empties its reference to the progress window";
        // Pending events are handled before the count, so that a window just closing is not taken
        // for a leak.
        QApplication::processEvents();
        EXPECT_EQ(visibleTopLevelWindows(), 0) << "a window leaked";
    }

    // The fill files in the folder, by serial.
    std::vector<FillFile> fillFiles() const {
        // Fourteen digits of stamp and eight to ten of serial. Files such as "foreign.EAT" do not
        // match and are left out, unlike in eatFileCount.
        static const std::regex name(R"(Big File \[(\d{14})\] (\d{8,10})\.EAT)");
        std::vector<FillFile> files;
        for (const auto& entry : fs::directory_iterator(volume->path())) {
            std::smatch match;
            std::string file = entry.path().filename().string();
            if (std::regex_match(file, match, name))
                files.push_back({match[1], std::stoll(match[2]), entry.path().string()});
        }
        // A directory is listed in no particular order, while the tests index the files by serial.
        std::sort(files.begin(), files.end(),
                  [](const auto& a, const auto& b) { return a.serial < b.serial; });
        return files;
    }

    // Counts by extension alone, whoever made the file, as the deletion does. Case matters, so
    // "lower.eat" is not counted, and a folder named "sub.EAT" is left out.
    std::size_t eatFileCount() const {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(volume->path()))
            if (entry.path().extension() == ".EAT" && !entry.is_directory()) ++count;
        return count;
    }

    // Every counted file holds exactly glFileSize bytes of the fill code, the
    // serials run from first on, and all share one run stamp.
    void expectCompleteFiles(std::size_t counted, long long first = 0) {
        std::vector<FillFile> files = fillFiles();
        // There may be more files than counted: a write that failed part way leaves one behind,
        // and its size is not checked.
        ASSERT_GE(files.size(), counted);
        for (std::size_t i = 0; i < counted; ++i) {
            EXPECT_EQ(files[i].serial, first + static_cast<long long>(i));
            EXPECT_EQ(files[i].stamp, files[0].stamp);
            std::ifstream in(files[i].path, std::ios::binary);
            std::string content{std::istreambuf_iterator<char>(in), {}};
            ASSERT_EQ(content.size(), static_cast<std::size_t>(modMain::glFileSize))
                << files[i].path;
            EXPECT_EQ(std::count(content.begin(), content.end(), static_cast<char>(kFillCode)),
                      static_cast<long>(content.size()));
        }
    }

    // The label is ten characters long, which the size tests rely on when they cut the number out
    // of the line.
    std::string filesLine(std::int32_t count) const {
        return " Files:   " + support::ksFormatLong(count);
    }
};

}  // namespace

TEST_F(FillRunTest, WritesUntilTheVolumeIsFullAndCancelKeepsEveryFile) {
    // 4 MiB holds exactly eight files of 512 KiB, hence the 4.00 MB written and 0 bytes free
    // below; the ninth write is the one that fails.
    if (!mountVolume(4u << 20)) GTEST_SKIP() << whyNot;
    modMain::glFileSize = 512 << 10;
    prompts.boxAnswers = {platform::kButtonCancel};
    modMain::FillRun();

    ASSERT_EQ(prompts.boxes.size(), 1u);
    // The style tells the two prompts apart: 49 after a failed write, 33 after a stop request.
    EXPECT_EQ(prompts.boxes[0].style, 49);
    EXPECT_EQ(prompts.boxes[0].caption, "Kestov - Vestrel");
    // rfind with position 0 looks at the start alone, so this asks whether the text begins with
    // the prompt.
    EXPECT_EQ(prompts.boxes[0].text.rfind(kWriteFailurePrompt, 0), 0u) << prompts.boxes[0].text;
    EXPECT_NE(prompts.boxes[0].text.find("Disk full"), std::string::npos);
    ASSERT_TRUE(windowLoadedAtPrompt[0]) << "the progress window stays under the prompt";
    EXPECT_EQ(linesAtPrompt[0],
              (std::array<std::string, 4>{filesLine(8), " Written: 4.00 MB", " Free:    0 bytes",
                                          " Total:   4.00 MB"}));
    expectCompleteFiles(8);
    EXPECT_EQ(fillFiles().size(), 9u) << "the ninth, failed file stays as far as it got";
}

TEST_F(FillRunTest, OkDeletesEveryEatFileOfTheFolderAndNothingElse) {
    if (!mountVolume(2u << 20)) GTEST_SKIP() << whyNot;
    const std::string folder = volume->path();
    TempFolder outside;
    std::ofstream(outside.file("target.EAT")) << "outside";
    std::ofstream(folder + "/Big File [20200101000000] 00000000.EAT") << "older run";
    // Not named like a fill file, yet it goes too: the deletion is decided by the extension and
    // not by which run wrote the file.
    std::ofstream(folder + "/foreign.EAT") << "not ours";
    std::ofstream(folder + "/notes.txt") << "sentinel";
    std::ofstream(folder + "/lower.eat") << "other case";
    // A folder with the extension is neither removed nor entered, so the file inside it must
    // survive although its own name would match.
    fs::create_directory(folder + "/sub.EAT");
    std::ofstream(folder + "/sub.EAT/inner.EAT") << "in a subfolder";
    // Two links to one target: "link.EAT" is deleted as an entry of the folder, "shortcut" stays
    // for want of the extension, and the target outside must outlive both.
    fs::create_symlink(outside.file("target.EAT"), folder + "/link.EAT");
    fs::create_symlink(outside.file("target.EAT"), folder + "/shortcut");

    modMain::glFileSize = 256 << 10;
    prompts.boxAnswers = {platform::kButtonOk};
    modMain::FillRun();

    ASSERT_EQ(prompts.boxes.size(), 1u) << "the deletion went through without a message";
    EXPECT_EQ(eatFileCount(), 0u);
    // symlink_status looks at the link itself. A plain exists would follow it and answer for the
    // target instead.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/link.EAT")));
    for (auto kept : {"/notes.txt", "/lower.eat", "/sub.EAT/inner.EAT", "/shortcut"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(folder + kept))) << kept;
    EXPECT_TRUE(fs::exists(outside.file("target.EAT"))) << "a link's target is never touched";
}

// The code is part of the case because a file of NULs needs its own check: text handling that
// stopped at a NUL would lose such content.
struct SizeCase {
    std::int32_t size;
    int code;
};

class FillRunSizes : public FillRunTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FillRunSizes, EveryCountedFileHasTheSizeInTheFillCode) {
    // Few inodes: even empty files fill the volume.
    if (!mountVolume(1u << 20, 12)) GTEST_SKIP() << whyNot;
    // Replaces the source that SetUp put in; TearDown clears it again.
    kestovsupport::setRandomSource([](std::int32_t, std::int32_t) { return GetParam().code; });
    modMain::glFileSize = GetParam().size;
    prompts.boxAnswers = {platform::kButtonCancel};
    modMain::FillRun();

    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_NE(prompts.boxes[0].text.find("Disk full"), std::string::npos);
    const std::string& filesShown = linesAtPrompt[0][0];
    // Skips the ten characters of the label. The counts stay below a thousand here, so no digit
    // grouping cuts the number short.
    std::int32_t counted = std::stoi(filesShown.substr(10));
    EXPECT_GT(counted, 5);
    std::vector<FillFile> files = fillFiles();
    // Equal, with no partial file left over: once the inodes are used up the failing file cannot
    // even be created, unlike on a volume that runs out of bytes.
    ASSERT_EQ(files.size(), static_cast<std::size_t>(counted));
    for (const FillFile& file : files) {
        std::ifstream in(file.path, std::ios::binary);
        std::string content{std::istreambuf_iterator<char>(in), {}};
        ASSERT_EQ(content, std::string(GetParam().size, static_cast<char>(GetParam().code)));
    }
    // Without this case nobody would see that files of no size still count as files while the
    // total stays at zero.
    if (GetParam().size == 0) {
        EXPECT_EQ(linesAtPrompt[0][1], " Written: 0 bytes");
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FillRunSizes,
                         ::testing::Values(SizeCase{0, 'A'}, SizeCase{1, 0}, SizeCase{4096, 0}),
                         [](const auto& info) {
                             // Test names may hold letters and digits only and must differ from
                             // each other; the case of 4096 bytes becomes "size4096code0".
                             return "size" + std::to_string(info.param.size) + "code" +
                                    std::to_string(info.param.code);
                         });

enum class StopRequest { CancelButton, EscapeKey, CloseCommand, Sigterm, SessionEnd, ThreeAtOnce };

std::string stopRequestName(const ::testing::TestParamInfo<StopRequest>& info) {
    // Indexed by the enum's value, so the order here has to follow the order of StopRequest.
    static const char* const names[] = {"CancelButton", "EscapeKey",  "CloseCommand",
                                        "Sigterm",      "SessionEnd", "ThreeAtOnce"};
    return names[static_cast<int>(info.param)];
}

class FillRunStops : public FillRunTest, public ::testing::WithParamInterface<StopRequest> {
  protected:
    void request(StopRequest how) {
        // Escape is sent to one of the text lines and not to the button, so the window has to take
        // the key although the Cancel button is not the one receiving it.
        QWidget* line = controlOf(*ui::frmCancel, {"txtDiskInfo", 2});
        switch (how) {
            case StopRequest::CancelButton:
                QTest::mouseClick(buttonOf(*ui::frmCancel, {"cmdCancel"}), Qt::LeftButton);
                break;
            case StopRequest::EscapeKey:
                QTest::keyClick(line, Qt::Key_Escape);
                break;
            case StopRequest::CloseCommand:
                windowOf(*ui::frmCancel)->close();
                break;
            case StopRequest::Sigterm:
                std::raise(SIGTERM);
                QTest::qWait(20);  // the signal's byte reaches the event loop
                break;
            case StopRequest::SessionEnd:
                // Reaches the window through the platform's own closing of all forms rather than
                // through its close command.
                platform::qt::closeAllForms(2);
                break;
            case StopRequest::ThreeAtOnce:
                // All three are made in one timer call, before the run gets control back, and must
                // together count as a single request: one prompt and one more file.
                for (auto one :
                     {StopRequest::CancelButton, StopRequest::EscapeKey, StopRequest::CloseCommand})
                    request(one);
                break;
        }
    }
};

TEST_P(FillRunStops, AStopRequestTakenInLetsExactlyOneMoreFileBeWritten) {
    if (!mountVolume(4u << 20)) GTEST_SKIP() << whyNot;
    modMain::glFileSize = 64 << 10;
    // One case answers OK and so checks the deletion; the others answer Cancel, so that their
    // files remain to be counted.
    bool cancelCase = GetParam() == StopRequest::CancelButton;
    prompts.boxAnswers = {cancelCase ? platform::kButtonOk : platform::kButtonCancel};
    bool requested = false;
    std::size_t filesAtRequest = 0;
    QTimer watcher;
    // Timers run in the run's yields and pauses. A request the test makes
    // itself (a click, a key) is taken in as it is made; a signal waits for
    // the next yield. The files count from where the stop request was taken
    // in, which the stop flag tells.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // The watcher goes on firing every 5 ms, so the flag keeps the request to one. Waiting for
        // two files makes sure the run is well under way.
        if (!requested && fillFiles().size() >= 2) {
            requested = true;
            request(GetParam());
            EXPECT_TRUE(ui::frmCancel->isLoaded()) << "a stop request never closes the window";
        }
        // Zero means not taken in yet. It cannot be a real count, as at least two files exist by
        // then; for a signal the flag may turn true on a later tick than the request.
        if (requested && filesAtRequest == 0 && platform::isTrue(modMain::gbCancel))
            filesAtRequest = fillFiles().size();
    });
    watcher.start(5);
    modMain::FillRun();

    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text, kStopPrompt);
    EXPECT_EQ(prompts.boxes[0].style, 33);
    EXPECT_EQ(prompts.boxes[0].caption, "Kestov - Vestrel");
    EXPECT_TRUE(windowLoadedAtPrompt[0]);
    // With two files present when the request was taken in, the line must read 3: the loop
    // finishes one more write and counts it before it looks at the flag.
    EXPECT_EQ(linesAtPrompt[0][0], filesLine(static_cast<std::int32_t>(filesAtRequest + 1)));
    EXPECT_EQ(modMain::gbCancel, platform::kTrue);
    if (cancelCase) {
        EXPECT_EQ(eatFileCount(), 0u) << "OK to the stop prompt deletes the fill files";
    } else {
        EXPECT_EQ(fillFiles().size(), filesAtRequest + 1);
        expectCompleteFiles(filesAtRequest + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, FillRunStops,
                         ::testing::Values(StopRequest::CancelButton, StopRequest::EscapeKey,
                                           StopRequest::CloseCommand, StopRequest::Sigterm,
                                           StopRequest::SessionEnd, StopRequest::ThreeAtOnce),
                         stopRequestName);

TEST_F(FillRunTest, ASpaceQueryThatFailsOnceEndsTheRunAfterOneUncountedFile) {
    if (!mountVolume(4u << 20)) GTEST_SKIP() << whyNot;
    modMain::glFileSize = 64 << 10;
    int queries = 0;
    // Queries go free, total per file; the third is the free space after file 1.
    kestovsupport::setVolumeQuery([&](const char* path, struct statvfs* info) {
        // Query 3 is the free space after the second file. EIO becomes "Path/File access error",
        // which is recorded while the run carries on to its next write.
        if (++queries == 3) {
            errno = EIO;
            return -1;
        }
        return statvfs(path, info);
    });
    prompts.boxAnswers = {platform::kButtonCancel};
    modMain::FillRun();

    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_NE(prompts.boxes[0].text.find("Path/File access error"), std::string::npos)
        << prompts.boxes[0].text;
    // The second file was counted before its query failed. The third is written, then the recorded
    // failure ends the run before the count moves on.
    EXPECT_EQ(linesAtPrompt[0][0], filesLine(2));
    // Free space as it stood after the first file, 4 MiB less 64 KiB, since the failed query left
    // the line alone.
    EXPECT_EQ(linesAtPrompt[0][2],
              " Free:    " + support::ksFormatByteSizeEx((4 << 20) - (64 << 10)))
        << "the failed line keeps the text of the file before";
    EXPECT_EQ(fillFiles().size(), 3u) << "the next file is written but not counted";
}

TEST_F(FillRunTest, AFirstWriteThatFailsBringsThePromptAtOnceWithEmptyLines) {
    if (!mountVolume(1u << 20)) GTEST_SKIP() << whyNot;
    // Done after mounting, so the folder exists and opens but takes no new file; the system's
    // EROFS comes out as "Permission denied".
    ASSERT_TRUE(volume->makeReadOnly());
    modMain::glFileSize = 1000;
    prompts.boxAnswers = {platform::kButtonCancel};
    modMain::FillRun();

    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_NE(prompts.boxes[0].text.find("Permission denied"), std::string::npos);
    // The lines are filled in after a successful write, and here there was none.
    EXPECT_EQ(linesAtPrompt[0], (std::array<std::string, 4>{}));
    EXPECT_TRUE(fillFiles().empty());
}

TEST_F(FillRunTest, SerialsGrowPastEightDigitsWithoutLeadingZeros) {
    if (!mountVolume(4u << 20)) GTEST_SKIP() << whyNot;
    // Files of 1 MiB make four on this volume, enough to cross from 99999999 to 100000000.
    modMain::glFileSize = 1 << 20;
    modMain::setFirstSerial(99999998);
    prompts.boxAnswers = {platform::kButtonCancel};
    modMain::FillRun();

    std::vector<std::string> names;
    for (const FillFile& file : fillFiles()) names.push_back(fs::path(file.path).filename());
    ASSERT_GE(names.size(), 4u);
    // The clock is not fixed in this test, so the stamp is read back from the first file.
    const std::string stamp = fillFiles()[0].stamp;
    EXPECT_EQ(names[0], "Big File [" + stamp + "] 99999998.EAT");
    EXPECT_EQ(names[1], "Big File [" + stamp + "] 99999999.EAT");
    EXPECT_EQ(names[2], "Big File [" + stamp + "] 100000000.EAT");
    EXPECT_EQ(names[3], "Big File [" + stamp + "] 100000001.EAT");
    expectCompleteFiles(4, 99999998);
}

TEST_F(FillRunTest, TheCounterStopsAtItsLimitWithAnOverflow) {
    if (!mountVolume(4u << 20)) GTEST_SKIP() << whyNot;
    modMain::glFileSize = 64 << 10;
    // One below the largest 32-bit value: the first file takes 2147483646 and moves the counter to
    // 2147483647, the second takes that, and the step after it overflows. The volume is far from
    // full, so the end cannot come from there.
    modMain::setFirstSerial(2147483646);
    prompts.boxAnswers = {platform::kButtonCancel};
    modMain::FillRun();

    // The overflow is recorded; the next iteration's write of the same name
    // finds the file there and fails, and that failure is the one shown.
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_NE(prompts.boxes[0].text.find("58"), std::string::npos) << prompts.boxes[0].text;
    EXPECT_NE(prompts.boxes[0].text.find("File already exists"), std::string::npos);
    EXPECT_EQ(linesAtPrompt[0][0], " Files:   2 147 483 647");
    // 2147483647 files of 65536 bytes are just under 2 to the power of 47 bytes, shown as 128.00
    // TB; a 32-bit product would have overflowed.
    EXPECT_EQ(linesAtPrompt[0][1], " Written: 128.00 TB") << "the product is taken in doubles";
    std::vector<FillFile> files = fillFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].serial, 2147483646);
    EXPECT_EQ(files[1].serial, 2147483647);
    expectCompleteFiles(2, 2147483646);
}

namespace {

constexpr std::time_t kRunTime = 1797599400;  // the run stamp is known in advance

// Builds the name the run will give a file: the stamp in local time, so it agrees in any time
// zone, and the serial padded to eight digits.
std::string fillFileName(const std::string& folder, int serial) {
    std::tm local{};
    localtime_r(&kRunTime, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    char number[16];
    std::snprintf(number, sizeof number, "%08d", serial);
    return folder + "/Big File [" + stamp + "] " + number + ".EAT";
}

// Runs action once, inside the yield after the given number of fill files.
struct AfterFiles {
    QTimer timer;
    // The callables are copied into the connection, but the timer is held by reference, so the
    // object has to stay in scope until FillRun has returned.
    AfterFiles(const std::function<std::size_t()>& files, std::size_t count,
               std::function<void()> action) {
        QObject::connect(&timer, &QTimer::timeout, [&timer = timer, files, count, action] {
            if (files() < count) return;
            // Stopped before the action, so that files is not called again on a folder the action
            // has moved or removed.
            timer.stop();
            action();
        });
        timer.start(5);
    }
};

}  // namespace

TEST_F(FillRunTest, AnEntryPlantedUnderAComingNameEndsTheRunAndIsLeftAlone) {
    if (!mountVolume(4u << 20)) GTEST_SKIP() << whyNot;
    // Another copy of the program, or someone who guessed the stamp, got
    // there first: a hard link to a file outside the run's folder.
    fs::create_directory(volume->path() + "/outside");
    std::ofstream(volume->path() + "/outside/victim") << "precious";
    // The run's folder lies on the same volume as the victim, because a hard link cannot cross
    // filesystems.
    modMain::gsPath = volume->path() + "/run";
    fs::create_directory(modMain::gsPath);
    // Serials start at 0, so the run writes files 0 and 1 and meets the planted name at its third
    // write.
    fs::create_hard_link(volume->path() + "/outside/victim", fillFileName(modMain::gsPath, 2));
    // Fixes the stamp to the one in the planted name; without it the names would differ and the
    // run would pass the entry by.
    platform::setClock([] { return std::chrono::system_clock::from_time_t(kRunTime); });
    modMain::glFileSize = 64 << 10;
    prompts.boxAnswers = {platform::kButtonCancel};
    modMain::FillRun();
    // Put back before the checks, since a failing ASSERT leaves the test at once and would let the
    // fixed clock carry over.
    platform::setClock({});

    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_NE(prompts.boxes[0].text.find("File already exists"), std::string::npos)
        << prompts.boxes[0].text;
    EXPECT_EQ(linesAtPrompt[0][0], filesLine(2)) << "the planted file is not counted";
    std::ifstream victim(volume->path() + "/outside/victim");
    // Both names share one file, so anything written under the planted name would show here.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "precious");
}

TEST_F(FillRunTest, AFolderMovedAwayMidRunIsStillTheOneFilledAndEmptied) {
    // The folder is renamed and a link to another volume put in its place:
    // the run goes on filling and at OK empties the folder it started with.
    if (!mountVolume(2u << 20)) GTEST_SKIP() << whyNot;
    auto other = ScratchVolume::mount(2u << 20, &whyNot);
    if (!other) GTEST_SKIP() << whyNot;
    // Carries the extension on purpose: a deletion that went by the path would follow the link and
    // take this file.
    std::ofstream(other->path() + "/precious.EAT") << "precious";
    const std::string started = volume->path() + "/run", moved = volume->path() + "/moved";
    fs::create_directory(started);
    modMain::gsPath = started;
    modMain::glFileSize = 256 << 10;
    std::vector<std::string> movedFilesAtPrompt;
    // Replaces the fixture's hook, so linesAtPrompt stays empty in this test. The names are
    // collected while the box is up because OK deletes the files right after.
    prompts.whileBoxShown = [&] {
        for (const auto& entry : fs::directory_iterator(moved))
            movedFilesAtPrompt.push_back(entry.path().filename());
    };
    prompts.boxAnswers = {platform::kButtonOk};
    AfterFiles swap([&] { return std::distance(fs::directory_iterator(started), {}); }, 2,
                    [&] {
                        // The rename has to come first to free the name for the link. Both happen
                        // within one timer call, so the run never finds the name missing.
                        fs::rename(started, moved);
                        fs::create_directory_symlink(other->path(), started);
                    });
    modMain::FillRun();

    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_NE(prompts.boxes[0].text.find("Disk full"), std::string::npos) << prompts.boxes[0].text;
    // Two files were there at the swap; more than two means the later ones went into the renamed
    // folder, not through the path.
    EXPECT_GT(movedFilesAtPrompt.size(), 2u) << "the moved folder was filled on";
    EXPECT_TRUE(fs::is_empty(moved)) << "OK empties the folder the run started with";
    std::vector<std::string> otherFiles;
    for (const auto& entry : fs::directory_iterator(other->path()))
        otherFiles.push_back(entry.path().filename());
    // One comparison covers both dangers: a fill file written through the link, and the file there
    // deleted at OK.
    EXPECT_EQ(otherFiles, std::vector<std::string>{"precious.EAT"});
}

TEST_F(FillRunTest, AFolderRemovedMidRunEndsTheRunAtTheNextWrite) {
    if (!mountVolume(4u << 20)) GTEST_SKIP() << whyNot;
    const std::string folder = volume->path() + "/run";
    fs::create_directory(folder);
    modMain::gsPath = folder;
    modMain::glFileSize = 64 << 10;
    prompts.boxAnswers = {platform::kButtonCancel};
    // The folder goes after two files, and the next write fails for want of it, well before 64 KiB
    // files could fill 4 MiB.
    AfterFiles remove([&] { return std::distance(fs::directory_iterator(folder), {}); }, 2,
                      [&] { fs::remove_all(folder); });
    modMain::FillRun();

    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text.rfind(kWriteFailurePrompt, 0), 0u);
    EXPECT_NE(prompts.boxes[0].text.find("Path not found"), std::string::npos)
        << prompts.boxes[0].text;
    EXPECT_FALSE(fs::exists(folder)) << "nothing makes the folder again";
}

namespace {

// In a child: a fill text of 2 GiB under a memory limit; the run must end at
// its preparation with the error report.
[[noreturn]] void fillRunWithoutMemory(const std::string& folder) {
    // The first field of statm is the size of the process's address space in pages. Adding 256 MiB
    // to it leaves room for the error report but far too little for the fill text.
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (256u << 20);
    rlimit memory{limit, limit};
    setrlimit(RLIMIT_AS, &memory);
    RecordingPrompts prompts;
    modMain::gsPath = folder;
    // The largest 32-bit value, one byte short of 2 GiB.
    modMain::glFileSize = 2147483647;
    platform::runWithoutTrap(modMain::FillRun);  // as Main runs it
    std::exit(0);                                // not reached
}

}  // namespace

TEST(FillRunDeathTest, AFillTextThatCannotBeHadEndsTheProgramBeforeAnyWindowOrFile) {
    // The sanitizer reserves a huge address space of its own, which a limit on address space does
    // not go together with.
    if (testing_support::kUnderAddressSanitizer)
        GTEST_SKIP() << testing_support::kNoMemoryLimitUnderSanitizer;
    // The child re-runs this test; the folder passes to it in the environment.
    static TempFolder own;
    // The parent finds the variable unset and stores its own folder. The child inherits it and
    // leaves it alone, although it makes a folder too, so both look at the same one.
    if (!std::getenv("VESTREL_OOM_FOLDER")) setenv("VESTREL_OOM_FOLDER", own.path().c_str(), 1);
    std::string folder = std::getenv("VESTREL_OOM_FOLDER");
    EXPECT_EXIT(fillRunWithoutMemory(folder), ::testing::ExitedWithCode(1),
                "\\[message box 16\\] Run-time error '7':\n\nOut of memory");
    // Checked in the parent, after the child has ended, on the folder the child was given.
    EXPECT_TRUE(fs::is_empty(folder)) << "no fill file written";
}
