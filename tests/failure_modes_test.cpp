// The error state and the two failure modes.
#include "platform/failure_modes.h"

#include <gtest/gtest.h>

#include <QTest>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/form.h"
#include "tests/support/gui.h"
#include "tests/support/recording_prompts.h"

using namespace platform;

TEST(ErrorNumbers, OperatingSystemErrorsMapOntoTheTable) {
    // Several system errors share one number: a full disk, a used-up quota and a file over its
    // size limit all come out as kDiskFull.
    const std::pair<int, std::int32_t> cases[] = {
        {ENOSPC, kDiskFull},         {EDQUOT, kDiskFull},        {EFBIG, kDiskFull},
        {EACCES, kPermissionDenied}, {EPERM, kPermissionDenied}, {EROFS, kPermissionDenied},
        {ENOENT, kPathNotFound},     {ENOTDIR, kPathNotFound},   {EIO, kPathFileAccessError},
    };
    for (const auto& [error, number] : cases)
        EXPECT_EQ(errorNumberFromErrno(error), number) << error;
    EXPECT_EQ(errorDescription(kDiskFull), "Disk full");
    EXPECT_EQ(errorDescription(kOverflow), "Overflow");
    EXPECT_EQ(errorDescription(kTypeMismatch), "Type mismatch");
}

TEST(ContinuePastFailures, AFailureAbandonsOnlyTheRestOfItsOwnStep) {
    // A failure is recorded before the mode exists, so the next check proves that constructing the
    // mode cleared it rather than that nothing had happened yet.
    Err().record(Failure(kOverflow));
    ContinuePastFailures mode;
    EXPECT_FALSE(Err().holdsFailure()) << "selecting the mode clears the error state";

    std::vector<std::string> ran;
    // raiseFailure leaves the lambda at once, so "1 after" is never added; step stops the failure
    // there and the next step runs normally.
    mode.step([&] {
        ran.push_back("1 before");
        raiseFailure(kDiskFull);
        ran.push_back("1 after");
    });
    mode.step([&] { ran.push_back("2"); });
    EXPECT_EQ(ran, (std::vector<std::string>{"1 before", "2"}));
    EXPECT_EQ(Err().number(), kDiskFull)
        << "a later step that succeeds leaves the failure recorded";
    EXPECT_EQ(Err().description(), "Disk full");

    mode.step([] { raiseFailure(kPathNotFound); });
    EXPECT_EQ(Err().number(), kPathNotFound) << "the most recent failure is the one kept";
}

TEST(ContinuePastFailures, ATestThatFailsCountsAsMet) {
    ContinuePastFailures mode;
    EXPECT_FALSE(mode.test([] { return false; }));
    EXPECT_TRUE(mode.test([] { return true; }));
    EXPECT_FALSE(Err().holdsFailure());
    // A condition that cannot be evaluated yields true, so code guarded by it runs. The lambda has
    // to spell out its bool result because its body has no return statement to deduce it from.
    EXPECT_TRUE(mode.test([]() -> bool { raiseFailure(kTypeMismatch); }));
    EXPECT_EQ(Err().number(), kTypeMismatch);
}

TEST(ContinuePastFailures, ForeignExceptionsAreRecordedAsFailuresToo) {
    ContinuePastFailures mode;
    // bad_alloc is a standard exception, not a Failure, so step has to translate it into a number
    // of the table.
    mode.step([] { throw std::bad_alloc(); });
    EXPECT_EQ(Err().number(), kOutOfMemory);
}

TEST(WithoutTrapDeathTest, AFailureEndsTheProgramWithTheErrorReport) {
    // The statement runs in a child process, so the recording prompts are set up inside it. The
    // pattern is matched against the child's error output, which is where the text of the box has
    // to arrive; the backslashes keep the brackets literal.
    EXPECT_EXIT(
        {
            testing_support::RecordingPrompts prompts;
            runWithoutTrap([] { raiseFailure(kDiskFull); });
        },
        ::testing::ExitedWithCode(1), "\\[message box 16\\] Run-time error '61':\n\nDisk full");
}

namespace {

// A form whose button's handler fails without selecting a mode.
class FailingForm : public Form {
  public:
    FailingForm()
        : Form({.caption = "Failing",
                .clientWidth = 1500,
                .clientHeight = 600,
                .font = {.face = "Tahoma"},
                .controls = {{.ref = {"cmdGo"},
                              .kind = ControlKind::Button,
                              .text = "Go",
                              .place = {0, 0, 900, 400},
                              .tabIndex = 0}}}) {}
    // Raised from inside Qt's delivery of the click, with no ContinuePastFailures around it to
    // hold the failure back.
    void Click(const ControlRef&) override { raiseFailure(kPermissionDenied); }
};

}  // namespace

TEST(WithoutTrapDeathTest, AFailingEventHandlerEndsTheProgramInsteadOfReachingTheEventLoop) {
    // Shown modeless, so Show returns and the click can be sent. Were the failure swallowed on the
    // way, the child would go on to exit with 0 and the expected code 1 would not be met.
    EXPECT_EXIT(
        {
            testing_support::RecordingPrompts prompts;
            FailingForm form;
            form.Show(ShowMode::Modeless);
            QTest::mouseClick(testing_support::buttonOf(form, {"cmdGo"}), Qt::LeftButton);
            std::exit(0);  // not reached: the handler's failure ends the process
        },
        ::testing::ExitedWithCode(1),
        "\\[message box 16\\] Run-time error '70':\n\nPermission denied");
}
