// Main: the start-up steps, the setup dialog and the gate on gsPath.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app/modMain.h"
#include "engine/run_state.h"
#include "tests/support/gui.h"
#include "tests/support/recording_prompts.h"
#include "ui/frmCancel.h"
#include "ui/frmSetup.h"

using namespace testing_support;

TEST(MainSequence, LeavingTheSetupDialogEndsTheProgramWithoutARun) {
    RecordingPrompts prompts;
    bool progressWindowSeen = false;
    whenEventsRun([&] {
        ASSERT_TRUE(ui::frmSetup && ui::frmSetup->isLoaded());
        ASSERT_TRUE(QTest::qWaitForWindowActive(windowOf(*ui::frmSetup)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    modMain::Main();
    progressWindowSeen = ui::frmCancel != nullptr;
    EXPECT_FALSE(ui::frmSetup) << "Main empties its reference after the modal show";
    EXPECT_TRUE(modMain::gsPath.empty());
    EXPECT_FALSE(progressWindowSeen);
    EXPECT_TRUE(prompts.boxes.empty());
    QApplication::processEvents();
    EXPECT_EQ(visibleTopLevelWindows(), 0);
}

TEST(MainSequence, TheApplicationWindowGetsTheProgramsIcon) {
    RecordingPrompts prompts;
    whenEventsRun([] { ui::frmSetup->Unload(); });
    modMain::Main();
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}
