#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

#include <QApplication>

// The main window's tests build real windows: they need a QApplication, also at test discovery,
// which runs without the suite's environment.
int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
