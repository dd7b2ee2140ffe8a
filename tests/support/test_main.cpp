// The main of every test program: a private mount namespace (when root), the
// offscreen Qt platform, scratch settings and state folders, then the tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/qt/application_internal.h"
#include "tests/support/scratch_volume.h"

int main(int argc, char** argv) {
    testing_support::enterPrivateMountNamespace();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static testing_support::TempFolder home;  // settings and state of this test run only
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").c_str(), 1);
    setenv("XDG_STATE_HOME", (home.path() + "/state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.path().c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QApplication application(argc, argv);
    platform::qt::prepareToolkit();
    return RUN_ALL_TESTS();
}
