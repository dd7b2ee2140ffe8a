// Main: the start-up steps, the setup dialog, the gate on gsPath and the run,
// driven through the real widgets.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/modMain.h"
#include "engine/run_state.h"
#include "platform/failure_modes.h"
#include "support/support_library.h"
#include "tests/support/gui.h"
#include "tests/support/recording_prompts.h"
#include "tests/support/scratch_volume.h"
#include "ui/frmCancel.h"
#include "ui/frmSetup.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Each test gets an empty settings folder and cleared globals, then drives the setup dialog
// through runMain; prompts records the message boxes and supplies the queued answers. TearDown
// checks after each test that no window or dialog object outlives Main.
class MainSequenceTest : public ::testing::Test {
  protected:
    TempFolder config;
    TempFolder work;
    RecordingPrompts prompts;
    bool progressWindowShown = false;

    void SetUp() override {
        // The stored settings are found through XDG_CONFIG_HOME, so a fresh folder keeps values
        // saved by an earlier test or by the user out of this one.
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        // These globals outlive a call of Main, and an empty gsPath is what the tests take as
        // proof that nothing was accepted.
        modMain::gsPath.clear();
        modMain::glFileSize = 0;
    }
    void TearDown() override {
        QApplication::processEvents();
        EXPECT_EQ(visibleTopLevelWindows(), 0) << "the program ends with no window left";
        EXPECT_FALSE(ui::frmSetup);
        EXPECT_FALSE(ui::frmCancel);
    }

    // Runs Main as the toolkit's start-up does, with user acting once the
    // setup dialog is up and active.
    void runMain(std::function<void(ui::FrmSetup&)> user) {
        // Main does not return until the dialog is done with, so the action has to be queued
        // before the call and runs from inside its event loop.
        whenEventsRun([user] {
            ASSERT_TRUE(ui::frmSetup && ui::frmSetup->isLoaded());
            ASSERT_TRUE(QTest::qWaitForWindowActive(windowOf(*ui::frmSetup)));
            user(*ui::frmSetup);
        });
        platform::runWithoutTrap(modMain::Main);
    }

    // Enters the text by real key events, so the box's own handlers see it. Selecting all and
    // pressing Delete first matters: the keys would otherwise be added to the value the box
    // already shows.
    static void type(ui::FrmSetup& dialog, const char* box, const std::string& text) {
        QLineEdit* target = textBoxOf(dialog, {box});
        target->setFocus(Qt::TabFocusReason);
        target->selectAll();
        QTest::keyClick(target, Qt::Key_Delete);
        QTest::keyClicks(target, QString::fromStdString(text));
    }
};

}  // namespace

TEST_F(MainSequenceTest, EveryWayOutOfTheSetupDialogEndsTheProgramWithoutARun) {
    const std::vector<std::pair<const char*, std::function<void(ui::FrmSetup&)>>> ways = {
        {"Escape",
         [](ui::FrmSetup& d) { QTest::keyClick(textBoxOf(d, {"txtFileSize"}), Qt::Key_Escape); }},
        {"close box", [](ui::FrmSetup& d) { windowOf(d)->close(); }},
        {"Cancel",
         [](ui::FrmSetup& d) { QTest::mouseClick(buttonOf(d, {"cmdCancel"}), Qt::LeftButton); }},
        {"rejected Ok, then Cancel",
         [this](ui::FrmSetup& d) {
             type(d, "txtFileSize", "100");
             // This folder is never created, so Ok must turn the entries down and leave the dialog
             // up for the Cancel click that follows.
             type(d, "txtFolder", work.file("missing"));
             QTest::mouseClick(buttonOf(d, {"cmdOk"}), Qt::LeftButton);
             QTest::mouseClick(buttonOf(d, {"cmdCancel"}), Qt::LeftButton);
         }},
    };
    for (const auto& [way, user] : ways) {
        prompts.boxes.clear();
        runMain(user);
        EXPECT_TRUE(modMain::gsPath.empty()) << way;
        EXPECT_FALSE(ui::frmCancel) << way;
        EXPECT_TRUE(fs::is_empty(work.path())) << way << ": nothing written";
    }
}

TEST_F(MainSequenceTest, AcceptedEntriesRunTheFillToTheEndAndOkDeletesTheFiles) {
    std::string whyNot;
    // The volume is 2 MiB and each file 262144 bytes, so at most 2097152 / 262144 = 8 files fit
    // and the disk is soon full. Where mounting is not possible the test is skipped with the
    // reason.
    auto volume = ScratchVolume::mount(2u << 20, &whyNot);
    if (!volume) GTEST_SKIP() << whyNot;
    std::ofstream(volume->path() + "/keep.txt") << "sentinel";
    // The answer is queued beforehand because the box comes up while Main is still running.
    prompts.boxAnswers = {platform::kButtonOk};
    runMain([&](ui::FrmSetup& dialog) {
        type(dialog, "txtFileSize", "262144");
        type(dialog, "txtFolder", volume->path());
        QTest::keyClick(textBoxOf(dialog, {"txtFolder"}), Qt::Key_Return);
    });
    // This has to stop the test on a mismatch, as the next line reads the first box.
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_NE(prompts.boxes[0].text.find("Disk full"), std::string::npos);
    EXPECT_EQ(modMain::glFileSize, 262144);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(volume->path()))
        left.push_back(entry.path().filename());
    // One comparison shows both that the written files were deleted and that a file the run did
    // not write was left alone.
    EXPECT_EQ(left, std::vector<std::string>{"keep.txt"});
}

namespace {

// The kernel gives the tracer's process number in this line, 0 for none. The prefix is 10
// characters long, so atoi starts at the blank after it: "TracerPid:" followed by 123 gives true.
bool tracerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
    return false;
}

// In a child with a tracer attached (as under strace or a debugger): the
// built program is not inside the development environment, so Main still
// gives the dialog the program's icon. Exits 0 when it did.
[[noreturn]] void mainUnderADebugger() {
    // Taken before the fork, so that the child knows which process to attach to: here the child
    // traces its parent.
    pid_t traced = getpid();
    pid_t tracer = fork();
    if (tracer == 0) {
        // PTRACE_SEIZE attaches without stopping the traced process. The tracer then has to stay
        // alive in pause, since tracing ends when it exits.
        if (ptrace(PTRACE_SEIZE, traced, nullptr, nullptr) != 0) _exit(3);
        pause();
        _exit(0);
    }
    // The other process attaches in its own time, so this waits up to 200 x 10 ms = 2 s. Main must
    // not start untraced, or the test would prove nothing; exit code 2 tells that case apart.
    for (int i = 0; i < 200 && !tracerAttached(); ++i) usleep(10000);
    if (!tracerAttached()) std::exit(2);
    RecordingPrompts prompts;
    bool dialogIconSet = false;
    whenEventsRun([&] {
        dialogIconSet = !windowOf(*ui::frmSetup)->windowIcon().isNull();
        ui::frmSetup->Unload();
    });
    platform::runWithoutTrap(modMain::Main);
    kill(tracer, SIGKILL);
    waitpid(tracer, nullptr, 0);
    _exit(dialogIconSet ? 0 : 1);  // no exit-time leak check in a traced process
}

}  // namespace

TEST_F(MainSequenceTest, OutsideADebuggerTheApplicationAndTheDialogGetTheProgramsIcon) {
    bool dialogIconSet = false;
    runMain([&](ui::FrmSetup& dialog) {
        dialogIconSet = !windowOf(dialog)->windowIcon().isNull();
        dialog.Unload();
    });
    EXPECT_TRUE(dialogIconSet);
    // The application's icon can be checked after Main has ended, while the dialog's had to be
    // read before Unload.
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST(MainSequenceDeathTest, UnderADebuggerTheDialogStillGetsTheProgramsIcon) {
    // The body runs in a process of its own, which keeps the tracing and the exit away from the
    // other tests. Code 1 would mean a dialog without an icon.
    EXPECT_EXIT(mainUnderADebugger(), ::testing::ExitedWithCode(0), "");
}
