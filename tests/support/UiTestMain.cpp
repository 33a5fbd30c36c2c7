#include "tests/support/UiTestMain.h"

#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/UiTestSupport.h"

using namespace korvale;

namespace korvale::uitest {

namespace {

// Set by the programs' MainSetup objects before main runs.
MainOptions& options()
{
    static MainOptions instance;
    return instance;
}

} // namespace

MainSetup::MainSetup(const MainOptions& chosen)
{
    options() = chosen;
}

} // namespace korvale::uitest

// Widget tests need a QApplication, also at test discovery, which runs without the suite's
// environment.
int main(int argc, char** argv)
{
    const uitest::MainOptions& options = uitest::options();
    std::signal(SIGPIPE, SIG_IGN);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (options.webEngine) {
        setenv("QT_QUICK_BACKEND", "software", 0);
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    }
    testing::InitGoogleTest(&argc, argv);
    if (options.webEngine)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (options.testLook)
        uitest::setUpApplication();
    return RUN_ALL_TESTS();
}
