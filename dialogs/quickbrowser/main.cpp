// The quick browser as a program of its own, started by Korvale when the window opens: the web
// engine and the graphics context it needs live and end with this process. Navigations come on
// standard input; Esc, the close box or the end of standard input end the program.
#include <csignal>

#include <unistd.h>

#include <QApplication>

#include "dialogs/quickbrowser/QuickBrowserChannel.h"
#include "dialogs/quickbrowser/frmQuickBrowser.h"
#include "platform/ParentLink.h"
#include "platform/ui/FontSetup.h"

int main(int argc, char** argv)
{
    // Started by Korvale: ends with it.
    if (!korvale::platform::ParentLink::follow())
        return 0;
    std::signal(SIGPIPE, SIG_IGN);
    // The web engine needs shared graphics contexts set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvale"));
    korvale::platform::ui::FontSetup::addWineFonts();

    auto* window = new korvale::dialogs::frmQuickBrowser;
    korvale::dialogs::QuickBrowserChannel channel(window, STDIN_FILENO, STDOUT_FILENO);
    window->show();
    return QApplication::exec();
}
