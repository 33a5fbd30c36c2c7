#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/UiTestSupport.h"

// Widget tests need a QApplication, also at test discovery, which runs without the suite's
// environment; pixel checks need the test font and palette.
int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    uitest::setUpApplication();
    return RUN_ALL_TESTS();
}
