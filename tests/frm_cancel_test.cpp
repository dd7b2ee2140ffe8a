// The progress window: its layout, focus, and how every request to close it
// becomes a stop request.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <csignal>

#include "engine/run_state.h"
#include "platform/qt/application_internal.h"
#include "platform/qt/line_telling.h"
#include "tests/support/gui.h"
#include "ui/frmCancel.h"

using namespace testing_support;
using platform::ControlRef;

namespace {

// Gives the tests below a freshly made form, shown and active. gbCancel is a global that outlives
// the form, so it is cleared both before and after a test; otherwise a stop request from one test
// would still stand in the next.
class FrmCancelTest : public ::testing::Test {
  protected:
    ui::FrmCancel form;
    void SetUp() override {
        modMain::gbCancel = platform::kFalse;
        form.Show(platform::ShowMode::Modeless);
        // Focus needs an active window: until one is active, QApplication::focusWidget() gives
        // null. A failure here skips the test's body, but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(windowOf(form)));
    }
    void TearDown() override {
        // Unload, not close(): a close request would set gbCancel and leave the window standing.
        form.Unload();
        QApplication::processEvents();
        EXPECT_EQ(visibleTopLevelWindows(), 0) << "a window leaked";
        modMain::gbCancel = platform::kFalse;
    }
    // The index is the control's own, not its place on the window: line(2) stands second from the
    // top and line(1) third.
    QLineEdit* line(int index) { return textBoxOf(form, {"txtDiskInfo", index}); }
};

}  // namespace

TEST_F(FrmCancelTest, LinesStandInTheirPlacesLockedInAFixedPitchFont) {
    QWidget* window = windowOf(form);
    EXPECT_EQ(window->windowTitle(), "Vestrel");
    EXPECT_EQ(window->size(), QSize(185, 173));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "a fixed dialog frame";
    // From the top: index 0, 2, 1, 3.
    const std::pair<int, int> tops[] = {{0, 8}, {2, 40}, {1, 72}, {3, 104}};
    // The tops are 32 apart and a line is 25 high, so 7 rows stay free between two lines: index 0
    // covers rows 8 to 32 and index 2 starts at row 40.
    for (const auto& [index, top] : tops) {
        EXPECT_EQ(line(index)->geometry(), QRect(8, top, 169, 25)) << index;
        EXPECT_TRUE(line(index)->isReadOnly());
        EXPECT_TRUE(line(index)->text().isEmpty());
        EXPECT_EQ(line(index)->font().family(), "Courier New");
        EXPECT_EQ(line(index)->palette().color(QPalette::Base),
                  line(index)->palette().color(QPalette::Button));
    }
    EXPECT_EQ(buttonOf(form, {"cmdCancel"})->geometry(), QRect(40, 136, 109, 29));
    EXPECT_EQ(buttonOf(form, {"cmdCancel"})->text(), "Cancel");
    // The band starts outside the window and runs past its bottom: -16 + 73 leaves columns 0 to 56
    // visible, and -4 + 209 reaches below the window's 173 rows.
    EXPECT_EQ(controlOf(form, {"shpBack"})->geometry(), QRect(-16, -4, 73, 209));
}

TEST_F(FrmCancelTest, FocusStartsOnCancelAndTabVisitsTheLinesTopDown) {
    EXPECT_EQ(QApplication::focusWidget(), buttonOf(form, {"cmdCancel"}));
    std::vector<QWidget*> visited;
    // Four Tabs visit the lines and the fifth must come back to the button, which closes the
    // circle. Each key goes to whichever widget has the focus by then, so a wrong step shows in
    // all that follow it.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(visited, (std::vector<QWidget*>{line(0), line(2), line(1), line(3),
                                              buttonOf(form, {"cmdCancel"})}));
}

TEST_F(FrmCancelTest, TheLinesCanBeSelectedButNotChanged) {
    form.setText({"txtDiskInfo", 0}, " Files:   3");
    QTest::keyClicks(line(0), "xyz");
    EXPECT_EQ(line(0)->text(), " Files:   3");
    line(0)->selectAll();
    EXPECT_EQ(line(0)->selectedText(), " Files:   3");
}

TEST_F(FrmCancelTest, AScreenReaderIsToldTheLinesAreReadOnlyTextItCanRead) {
    form.setText({"txtDiskInfo", 0}, " Files:   3");
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(line(0));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->state().readOnly);
    EXPECT_FALSE(box->state().editable) << "Qt 6.4 alone calls a read-only line editable";
    EXPECT_EQ(box->text(QAccessible::Value), " Files:   3");
    QAccessibleTextInterface* text = box->textInterface();
    ASSERT_TRUE(text);
    // One blank, "Files:", three blanks and the digit: 1 + 6 + 3 + 1 = 11. The end offset of
    // text(1, 6) is exclusive, so it gives characters 1 to 5, without the colon.
    EXPECT_EQ(text->characterCount(), 11);
    EXPECT_EQ(text->text(1, 6), "Files");
    // Characters 1 and 2 are "F" and "i", which a proportional face would give different widths.
    QRect first = text->characterRect(1), next = text->characterRect(2);
    EXPECT_GT(first.width(), 0);
    EXPECT_EQ(next.left() - first.left(), first.width()) << "a fixed pitch, cell after cell";
    // The way back from a point to a character must agree with characterRect, or a reader
    // following the pointer would speak the wrong character.
    EXPECT_EQ(text->offsetAtPoint(next.center()), 2);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(windowOf(form))->state().editable);
}

TEST_F(FrmCancelTest, EveryWayOfAskingToCloseSetsTheStopRequestAndTheWindowStays) {
    // The requests run one after another on the same form, so the window has to survive each of
    // them for the next to mean anything.
    const std::vector<std::pair<const char*, std::function<void()>>> requests = {
        {"Cancel clicked",
         [&] { QTest::mouseClick(buttonOf(form, {"cmdCancel"}), Qt::LeftButton); }},
        {"Escape on a line", [&] { QTest::keyClick(line(1), Qt::Key_Escape); }},
        {"Escape on the button",
         [&] { QTest::keyClick(buttonOf(form, {"cmdCancel"}), Qt::Key_Escape); }},
        {"close command", [&] { windowOf(form)->close(); }},
        {"session end", [] { platform::qt::closeAllForms(2); }},
        {"SIGTERM",
         [] {
             // The handler has run when raise returns; without one, the signal would end the test
             // process. The wait then turns the event loop, so that work the handler left to the
             // loop can be done.
             std::raise(SIGTERM);
             QTest::qWait(20);
         }},
        {"SIGINT",
         [] {
             std::raise(SIGINT);
             QTest::qWait(20);
         }},
    };
    for (const auto& [what, request] : requests) {
        // Cleared for each request, or the first one's kTrue would satisfy the check for all the
        // others.
        modMain::gbCancel = platform::kFalse;
        request();
        QApplication::processEvents();
        EXPECT_EQ(modMain::gbCancel, platform::kTrue) << what;
        EXPECT_TRUE(form.isLoaded()) << what;
        EXPECT_TRUE(windowOf(form)->isVisible()) << what;
        EXPECT_TRUE(buttonOf(form, {"cmdCancel"})->isEnabled()) << what;
    }
}

TEST_F(FrmCancelTest, TheProgramsUnloadClosesItAndLeavesTheStopRequestAsItWas) {
    // Both values are tried, since an Unload that set the flag would go unnoticed with kTrue, and
    // one that cleared it with kFalse.
    for (platform::Bool16 before : {platform::kFalse, platform::kTrue}) {
        // The first round uses the window SetUp showed; its Unload makes the second round show the
        // form again. The last Unload leaves TearDown to unload a form that is already unloaded.
        if (!form.isLoaded()) {
            form.Show(platform::ShowMode::Modeless);
            QApplication::processEvents();
        }
        modMain::gbCancel = before;
        form.Unload();
        EXPECT_FALSE(form.isLoaded());
        EXPECT_EQ(modMain::gbCancel, before);
    }
}

TEST_F(FrmCancelTest, TheDesktopShowsBesideTheBandAndBetweenTheLines) {
    // Offscreen there is no desktop image, so the desktop colour is painted.
    QImage picture = windowOf(form)->grab().toImage();
    const QColor desktop(0x3A, 0x6E, 0xA5);
    const QColor buttonFace = windowOf(form)->palette().color(QPalette::Button);
    // Row 36 lies between the line ending at row 32 and the one starting at row 40, and column 100
    // is right of the band's last column, 56.
    EXPECT_EQ(picture.pixelColor(100, 36), desktop) << "between two lines, right of the band";
    // Right of the lines, which end at column 176, and below the button, which ends at row 164.
    EXPECT_EQ(picture.pixelColor(180, 170), desktop) << "the lower right corner";
    EXPECT_EQ(picture.pixelColor(20, 36), buttonFace) << "the band down the left side";
    EXPECT_EQ(picture.pixelColor(2, 170), buttonFace);
    // A line's rounded corner right of the band shows the desktop, as the
    // line edit's frame leaves it (line 0 stands at 8, 8, 169 wide).
    EXPECT_EQ(picture.pixelColor(8 + 169 - 1, 8), desktop) << "the top right corner of a line";
    // The last pixel of a span is start + length - 1: column 176, row 32.
    EXPECT_EQ(picture.pixelColor(8 + 169 - 1, 8 + 25 - 1), desktop);
}

TEST_F(FrmCancelTest, LoadCentresTheWindowAndGivesItTheProgramsIcon) {
    QWidget* window = windowOf(form);
    QRect screen = window->screen()->availableGeometry();
    // Load centres before the first show, when the frame is not yet known.
    QPoint offCentre = window->frameGeometry().center() - screen.center();
    // Three pixels of play cover the frame's share and the rounding of halved sizes.
    EXPECT_LE(std::abs(offCentre.x()), 3);
    EXPECT_LE(std::abs(offCentre.y()), 3);
    EXPECT_FALSE(window->windowIcon().isNull());
}

namespace {

// A progress line changed three times within a second, with the focus on it
// or elsewhere, and what screen readers were last told of it at once and
// once the second is over.
struct TellingCase {
    const char* what;
    bool focused;
    // An empty text means that nothing has been told.
    const char* toldAtOnce;
    const char* toldAfterTheSecond;
};

}  // namespace

TEST_F(FrmCancelTest, AFocusedLineTellsScreenReadersAtMostOnceASecondAndItsLastChangeAfter) {
    const TellingCase cases[] = {
        {"the focus on the line", true, " Files:   1", " Files:   3"},
        {"the focus elsewhere", false, "", ""},
    };
    int row = 0;
    for (const TellingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // row has moved on after this, so the ControlRef below takes row - 1 to name the same
        // line: index 0 in the first case, 1 in the second.
        QLineEdit* box = line(row++);  // a line of its own, told nothing before
        if (c.focused)
            box->setFocus();
        else
            buttonOf(form, {"cmdCancel"})->setFocus();
        ControlRef ref{"txtDiskInfo", row - 1};
        for (const char* text : {" Files:   1", " Files:   2", " Files:   3"})
            form.setText(ref, text);
        // No events have run since the changes, so the first text must have been told within
        // setText itself, and the second and third held back.
        EXPECT_EQ(platform::qt::toldText(box), c.toldAtOnce);
        // The last change comes once the second is over; an unfocused line
        // tells nothing then either, which only the second's end can show.
        QElapsedTimer clock;
        clock.start();
        // Ends as soon as the expected text is told, and gives up after three seconds. With the
        // focus elsewhere the expected text is empty from the start, so this loop ends at once and
        // the fixed wait below does the work.
        while (platform::qt::toldText(box) != c.toldAfterTheSecond && clock.elapsed() < 3000)
            QTest::qWait(20);
        if (!c.focused) QTest::qWait(1200);
        EXPECT_EQ(platform::qt::toldText(box), c.toldAfterTheSecond);
        EXPECT_EQ(box->text(), " Files:   3") << "asked, the line gives its text as it stands";
    }
}
