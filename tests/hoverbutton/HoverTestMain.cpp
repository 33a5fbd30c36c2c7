#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

#include <QApplication>

#include "tests/hoverbutton/HoverTestSupport.h"

// Widget tests need a QApplication; test discovery runs without the suite's environment.
int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // The program sits beside the control library in the build's bin folder.
    setenv("KORVALE_BIN_DIR", QCoreApplication::applicationDirPath().toLocal8Bit().constData(), 0);
    uitest::setUpApplication();
    return RUN_ALL_TESTS();
}
