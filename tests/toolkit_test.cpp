// The toolkit layer: the close query and its reasons, key preview, the tab
// order and the button roles, on real widgets of the offscreen platform.
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/prompts.h"
#include "platform/qt/application_internal.h"
#include "platform/system_calls.h"
#include "platform/window_chores.h"
#include "tests/support/gui.h"
#include "tests/support/yield_repaint_cases.h"

using namespace platform;
using testing_support::buttonOf;
using testing_support::textBoxOf;
using testing_support::windowOf;

namespace {

// A form that records its events and refuses unloads when told to.
class ProbeForm : public Form {
  public:
    // The list order differs from the tab order on purpose of the checks below: cmdSecond stands
    // first but has index 2, and the label holds index 0 although it takes no focus. A tab order
    // built from the list, or one that stops at labels, therefore gives a different result.
    ProbeForm()
        : Form({.caption = "Probe",
                .clientWidth = 3000,
                .clientHeight = 1500,
                .font = {.face = "Tahoma"},
                .keyPreview = true,
                .controls = {
                    {.ref = {"cmdSecond"},
                     .kind = ControlKind::Button,
                     .text = "Second",
                     .place = {100, 900, 1200, 400},
                     .tabIndex = 2},
                    {.ref = {"txtFirst"},
                     .kind = ControlKind::TextBox,
                     .text = "first",
                     .place = {100, 100, 2000, 375},
                     .tabIndex = 1},
                    {.ref = {"lblNone"},
                     .kind = ControlKind::Label,
                     .text = "label",
                     .place = {100, 500, 500, 200},
                     .tabIndex = 0},
                    {.ref = {"cmdDefault"},
                     .kind = ControlKind::Button,
                     .text = "Ok",
                     .place = {1400, 900, 700, 400},
                     .tabIndex = 3,
                     .isDefault = true},
                    {.ref = {"cmdEscape"},
                     .kind = ControlKind::Button,
                     .text = "Cancel",
                     .place = {2150, 900, 800, 400},
                     .tabIndex = 4,
                     .isCancel = true},
                }}) {}

    std::vector<std::int16_t> unloadModes;
    std::vector<std::string> clicks;
    std::vector<std::pair<std::int16_t, std::int16_t>> keys;
    std::vector<std::string> focused;
    bool refuse = false;

    // The mode is recorded before the refusal, so a refused request leaves its trace too. Leaving
    // cancel untouched lets the unload go on.
    void QueryUnload(Bool16& cancel, std::int16_t unloadMode) override {
        unloadModes.push_back(unloadMode);
        if (refuse) cancel = kTrue;
    }
    void Click(const ControlRef& control) override { clicks.push_back(control.name); }
    void KeyDown(std::int16_t& keyCode, std::int16_t shift) override {
        // Holding Shift for Shift+F1 arrives as a key press of its own; leaving those out keeps
        // one entry for each key the test means.
        bool modifierKey = keyCode >= 16 && keyCode <= 18;  // Shift, Ctrl and Alt themselves
        if (!modifierKey) keys.emplace_back(keyCode, shift);
    }
    void GotFocus(const ControlRef& control) override { focused.push_back(control.name); }
};

// Shows a fresh form for each test and checks afterwards that no window stays on screen. Widgets
// local to a test body are destroyed before TearDown runs, so they do not count as leaks.
class ToolkitTest : public ::testing::Test {
  protected:
    ProbeForm form;
    void SetUp() override {
        form.Show(ShowMode::Modeless);
        // Focus and key handling depend on an active window, and activation arrives through
        // events, so the test body must not start earlier.
        ASSERT_TRUE(QTest::qWaitForWindowActive(windowOf(form)));
    }
    void TearDown() override {
        // A test may leave refuse set, and QueryUnload would then cancel the Unload below and
        // leave the window open. Some tests have unloaded the form already, so Unload is also
        // called on a form that is no longer loaded.
        form.refuse = false;
        form.Unload();
        QApplication::processEvents();
        EXPECT_EQ(testing_support::visibleTopLevelWindows(), 0) << "a window leaked";
    }
};

}  // namespace

// Each way of closing reaches QueryUnload with its own mode. The three outside requests are
// refused, so one form can receive them in turn; the program's own Unload comes last, with the
// refusal lifted.
TEST_F(ToolkitTest, TheCloseQueryTellsTheProgramsUnloadFromOutsideRequests) {
    form.refuse = true;
    windowOf(form)->close();         // the window's close command
    qt::closeAllForms(kAppWindows);  // the session ends
    std::raise(SIGTERM);             // a task manager
    // A signal is not handled inside raise: the form hears of it once events run, which this wait
    // allows.
    QTest::qWait(50);
    EXPECT_EQ(form.unloadModes,
              (std::vector<std::int16_t>{kFormControlMenu, kAppWindows, kAppTaskManager}));
    EXPECT_TRUE(form.isLoaded()) << "every refused request leaves the window loaded";
    EXPECT_TRUE(windowOf(form)->isVisible());

    form.refuse = false;
    form.Unload();
    EXPECT_EQ(form.unloadModes.back(), kFormCode);
    EXPECT_FALSE(form.isLoaded());
}

// SIGHUP is reported with the same mode as SIGTERM, and without a refusal a single query is enough
// to unload the form.
TEST_F(ToolkitTest, AnOutsideRequestThatIsNotRefusedUnloads) {
    std::raise(SIGHUP);
    QTest::qWait(50);
    EXPECT_FALSE(form.isLoaded());
    EXPECT_EQ(form.unloadModes, (std::vector<std::int16_t>{kAppTaskManager}));
}

TEST_F(ToolkitTest, FocusStartsOnTheFirstTabStopAndTabFollowsTheTabIndex) {
    EXPECT_EQ(QApplication::focusWidget(), textBoxOf(form, {"txtFirst"}));
    std::vector<QWidget*> visited;
    // Four presses make a full round: three buttons by rising tabIndex, then back to the text box.
    // The label's index 0 gives it no turn.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(visited, (std::vector<QWidget*>{
                           buttonOf(form, {"cmdSecond"}), buttonOf(form, {"cmdDefault"}),
                           buttonOf(form, {"cmdEscape"}), textBoxOf(form, {"txtFirst"})}));
    EXPECT_EQ(form.focused.front(), "txtFirst");
}

TEST_F(ToolkitTest, KeyPreviewSeesKeysWithTheirShiftStateAndTheKeyGoesOn) {
    QLineEdit* box = textBoxOf(form, {"txtFirst"});
    // The box starts with the text "first"; emptied, it can show that the plain key A alone has
    // typed something.
    box->clear();
    QTest::keyClick(box, Qt::Key_F1, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    QTest::keyClick(box, Qt::Key_A);
    // The shift state is a bit mask: 1 for Shift alone and 7 for all three modifiers together. F1
    // has the code 112, and the letter key gives 65 for "A" even though the text it types is a
    // small "a".
    EXPECT_EQ(form.keys,
              (std::vector<std::pair<std::int16_t, std::int16_t>>{{112, 1}, {112, 7}, {65, 0}}));
    EXPECT_EQ(box->text(), "a") << "the previewed key still reaches the focused control";
}

// Click in the probe only records, so the Cancel button does not unload the form and the same form
// can take all three keys.
TEST_F(ToolkitTest, EscapePressesTheCancelButtonAndEnterTheDefaultOne) {
    QTest::keyClick(textBoxOf(form, {"txtFirst"}), Qt::Key_Escape);
    QTest::keyClick(textBoxOf(form, {"txtFirst"}), Qt::Key_Return);
    // A focused button takes Enter itself.
    buttonOf(form, {"cmdSecond"})->setFocus();
    QTest::keyClick(buttonOf(form, {"cmdSecond"}), Qt::Key_Return);
    EXPECT_EQ(form.clicks, (std::vector<std::string>{"cmdEscape", "cmdDefault", "cmdSecond"}));
}

TEST_F(ToolkitTest, EnterPressesTheDefaultButtonFromABoxWhereverTheFocusHasBeen) {
    // Tab onto the buttons and back: a focused button carries the default
    // frame for the while, then the default button has it again.
    QWidget* box = textBoxOf(form, {"txtFirst"});
    // From the text box, two tabs pass cmdSecond and stop on cmdDefault; the third, below, reaches
    // cmdEscape. Three steps back then return to the box.
    for (int i = 0; i < 2; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), buttonOf(form, {"cmdDefault"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(buttonOf(form, {"cmdEscape"})->isDefault());
    EXPECT_FALSE(buttonOf(form, {"cmdDefault"})->isDefault());
    for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), box);
    EXPECT_TRUE(buttonOf(form, {"cmdDefault"})->isDefault());
    EXPECT_FALSE(buttonOf(form, {"cmdEscape"})->isDefault());
    // The main Enter key and the one on the keypad have different key codes in Qt, and both have
    // to reach the default button.
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(form.clicks, (std::vector<std::string>{"cmdDefault", "cmdDefault"}));
}

TEST_F(ToolkitTest, GotFocusComesWithAFocusMoveNotWithTheWindowsReactivation) {
    // The one entry comes from the form's first activation in SetUp; it is the baseline for the
    // counts that follow.
    ASSERT_EQ(form.focused, (std::vector<std::string>{"txtFirst"}));
    // A second top-level window takes the activation away from the form without changing which of
    // the form's controls holds the focus.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    windowOf(form)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(windowOf(form)));
    EXPECT_EQ(QApplication::focusWidget(), textBoxOf(form, {"txtFirst"}));
    EXPECT_EQ(form.focused.size(), 1u) << "the focus came back; it did not move";

    // The program's move into a window that is not active lands with the
    // activation and counts.
    buttonOf(form, {"cmdSecond"})->setFocus();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    SetFocus(form.controlHandle({"txtFirst"}));
    ASSERT_TRUE(QTest::qWaitForWindowActive(windowOf(form)));
    EXPECT_EQ(form.focused.size(), 2u);
}

TEST_F(ToolkitTest, TheApplicationIsNamedAfterItsDesktopEntry) {
    // Wayland's app id; docks find the entry, icon and name by it.
    EXPECT_EQ(QGuiApplication::desktopFileName(), "ru.kestov.Vestrel");
}

// The calls report by their result whether they did anything: a button has no text to select, an
// unknown icon name sets nothing, and a handle that stands for no window is turned down.
TEST_F(ToolkitTest, WindowChoresAnswerForLiveHandlesOnly) {
    Handle box = form.controlHandle({"txtFirst"});
    textBoxOf(form, {"txtFirst"})->setText("select me");
    EXPECT_TRUE(selectAllText(box));
    EXPECT_EQ(textBoxOf(form, {"txtFirst"})->selectedText(), "select me");
    EXPECT_FALSE(selectAllText(form.controlHandle({"cmdSecond"})));
    EXPECT_TRUE(centerWindow(form.hWnd()));
    QRect screen = windowOf(form)->screen()->availableGeometry();
    // Halving odd widths rounds, so the two centres may lie a pixel apart.
    EXPECT_LE(std::abs(windowOf(form)->frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_TRUE(setWindowIconGroup(form.hWnd(), "A_MAIN"));
    EXPECT_FALSE(windowOf(form)->windowIcon().isNull());
    EXPECT_FALSE(setWindowIconGroup(form.hWnd(), "NO_SUCH_ICON"));
    EXPECT_FALSE(centerWindow(0x7FFFFFFF));
}

namespace {

// A form whose second button opens a sub-window and records how it returned.
class SubWindowForm : public ProbeForm {
  public:
    // Takes the sub-window as a function, so one form class serves every case in the table below.
    explicit SubWindowForm(std::function<std::string()> openSubWindow)
        : openSubWindow_(std::move(openSubWindow)) {}
    std::string answer;
    void Click(const ControlRef& control) override {
        ProbeForm::Click(control);
        // The call blocks inside the click until the sub-window closes, so answer stays empty for
        // as long as it is open.
        if (control.name == "cmdSecond") answer = openSubWindow_();
    }

  private:
    std::function<std::string()> openSubWindow_;
};

struct SubWindowCase {
    const char* name;
    std::function<std::string()> open;
    // What open returns when the sub-window is dismissed. The About box has no result, so its case
    // only proves that the call came back.
    const char* cancelAnswer;
};

}  // namespace

// Runs the toolkit's own sub-windows, since no recording prompts are installed here. Every round
// builds its own form because the signal unloads it.
TEST(ToolkitSubWindows, AnOutsideRequestClosesTheSubWindowAsCancelThenUnloadsTheForm) {
    const SubWindowCase cases[] = {
        {"message box",
         [] {
             int button = messageBox("question?", kStyleQuestionOkCancel);
             return std::string(button == kButtonOk ? "ok" : "cancel");
         },
         "cancel"},
        {"folder picker",
         [] {
             auto chosen = prompts().pickFolder(0, "pick", "/");
             return chosen ? *chosen : std::string("cancel");
         },
         "cancel"},
        {"About box",
         [] {
             prompts().about(0, "About", "text");
             return std::string("returned");
         },
         "returned"},
    };
    for (const auto& subWindow : cases) {
        SCOPED_TRACE(subWindow.name);
        for (int signalNumber : {SIGTERM, SIGHUP}) {
            SubWindowForm form(subWindow.open);
            // Both actions are queued before Show, which blocks. The click opens the sub-window,
            // and the signal timer fires 300 ms later from inside that window's own event loop.
            testing_support::whenEventsRun([&] { buttonOf(form, {"cmdSecond"})->click(); });
            testing_support::whenEventsRun([&] { std::raise(signalNumber); }, 300);
            form.Show(ShowMode::Modal);  // returns once the form has gone
            EXPECT_EQ(form.answer, subWindow.cancelAnswer);
            EXPECT_FALSE(form.isLoaded());
            // One entry only: the same signal closes the sub-window and unloads the form, and the
            // form is asked once.
            EXPECT_EQ(form.unloadModes, (std::vector<std::int16_t>{kAppTaskManager}));
            QTest::qWait(20);
            EXPECT_EQ(testing_support::visibleTopLevelWindows(), 0) << "a window is left";
        }
    }
}

// The threadsafe style set in the test main starts the program anew for each death test, so the
// child has no form even if earlier tests showed some. Should a signal be swallowed, the child
// goes on to _Exit(0), and a normal exit does not satisfy KilledBySignal.
TEST(ToolkitSignalsDeathTest, ASignalBeforeTheFirstWindowEndsTheProgramAtOnce) {
    // This test's process has shown no form: the start-up is still going on.
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_EXIT(
            {
                std::raise(signalNumber);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(signalNumber), "")
            << strsignal(signalNumber);
}

namespace {

// A shown widget that counts its paints, and an object that counts the
// posted events it gets, as the accessibility bus's calls arrive.
class PaintCounter : public QWidget {
  public:
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

class PostedCounter : public QObject {
  public:
    int received = 0;

  protected:
    bool event(QEvent* event) override {
        // Only the User events the tests post are counted; everything else goes to QObject, which
        // needs its own events.
        if (event->type() != QEvent::User) return QObject::event(event);
        ++received;
        return true;
    }
};

}  // namespace

// Queues three things before one pause: a repaint, a posted event and a signal. The pause must
// deal with the first two and still last its full time, while the signal's close request stays
// pending until DoEvents.
TEST_F(ToolkitTest, ThePauseRepaintsAndAnswersPostedCallsButASignalWaitsForTheYield) {
    PaintCounter window;
    window.resize(50, 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    PostedCounter bus;
    // The refusal also keeps the form loaded after the yield, so the recorded mode is all that the
    // request leaves behind.
    form.refuse = true;  // as the progress window refuses outside requests

    // Taken after the first paints have been handled, so that a later increase can only come from
    // the update below.
    const int paintsBefore = window.paints;
    window.update();
    // The event queue owns the posted event and deletes it after delivery, so it must come from
    // new.
    QCoreApplication::postEvent(&bus, new QEvent(QEvent::User));
    std::raise(SIGTERM);  // a task manager's request, at the pause's start
    QElapsedTimer clock;
    clock.start();
    platform::Sleep(100);
    EXPECT_GE(clock.elapsed(), 100) << "the pause stays 100 ms";
    EXPECT_GT(window.paints, paintsBefore) << "a repaint waits for no yield";
    EXPECT_EQ(bus.received, 1) << "a posted call, as the accessibility bus's, waits for no yield";
    EXPECT_TRUE(form.unloadModes.empty()) << "the request is taken in at the yield only";
    platform::DoEvents();
    EXPECT_EQ(form.unloadModes, std::vector<std::int16_t>{kAppTaskManager});
}

namespace {

// What the window system hands the program during the run's pause, and what
// the form must see of it at the next yield and not before.
struct PauseInput {
    const char* name;
    void (*queue)(QWindow* window);
    std::vector<std::pair<std::int16_t, std::int16_t>> keys;
    std::vector<std::int16_t> unloadModes;
};

const PauseInput kPauseInputs[] = {
    {"a key",
     [](QWindow* window) {
         QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
             window, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
     },
     {{65, 0}},
     {}},
    {"the window manager's close",
     [](QWindow* window) {
         QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(
             window);
     },
     {},
     {kFormControlMenu}},
};

}  // namespace

// The pause takes in no user input, a window manager's close among it: what
// the window system queued meanwhile reaches the form at the next yield.
TEST_F(ToolkitTest, ThePauseTakesNoUserInputWhichTheNextYieldTakesIn) {
    form.refuse = true;  // as the progress window refuses outside requests
    QWindow* window = windowOf(form)->windowHandle();
    ASSERT_TRUE(window);
    for (const PauseInput& input : kPauseInputs) {
        SCOPED_TRACE(input.name);
        form.keys.clear();
        form.unloadModes.clear();
        input.queue(window);
        platform::Sleep(100);
        EXPECT_TRUE(form.keys.empty()) << "a key was taken in the pause";
        EXPECT_TRUE(form.unloadModes.empty()) << "a close was taken in the pause";
        platform::DoEvents(Repaints::inThePause);
        EXPECT_EQ(form.keys, input.keys);
        EXPECT_EQ(form.unloadModes, input.unloadModes);
    }
}

// The run's yield takes in every pending event but the repaints, which the
// pause right after it makes; every other yield makes them itself.
TEST_F(ToolkitTest, AYieldMakesItsRepaintsItselfOrLeavesThemToThePause) {
    PaintCounter window;
    window.resize(50, 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    // Counts are compared with the start of each round. For "any yield" the difference is 1 after
    // the yield and still 1 after the pause; for "the run's yield" it is 0 and then 1. A repaint
    // made twice would fail either case.
    for (const testing_support::YieldRepaintCase& c : testing_support::kYieldRepaintCases) {
        SCOPED_TRACE(c.name);
        // A new counter for each round starts at zero, so the expected count is 1 both times.
        PostedCounter bus;
        window.update();
        QCoreApplication::postEvent(&bus, new QEvent(QEvent::User));
        const int before = window.paints;
        platform::DoEvents(c.repaints);
        EXPECT_EQ(bus.received, 1) << "the other events are taken in at the yield";
        EXPECT_EQ(window.paints - before, c.paintsInTheYield);
        // The run's own pause, not a wait: the repaint is pending before it
        // starts, so it makes the repaint however slow this machine is.
        platform::Sleep(100);
        EXPECT_EQ(window.paints - before, c.paintsInTheYield + c.paintsInThePause);
    }
}
