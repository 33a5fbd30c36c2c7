#include <csignal>

#include <QApplication>

#include "foundation/bkGeneral.h"
#include "platform/CommandLine.h"
#include "platform/Environment.h"
#include "platform/MessageBox.h"
#include "platform/OpenFileLimit.h"
#include "platform/WinPath.h"
#include "platform/ui/FontSetup.h"
#include "platform/ui/MessageBoxQt.h"
#include "sequencer/frmMain.h"

using korvale::sequencer::frmMain;

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    // Report connections and agents take descriptors: allow as many as the system lets us.
    platform::OpenFileLimit::raiseToHardLimit();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvale"));
    // Minimised to the notification icon the window is hidden, not closed: only Unload ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::MessageBox::setDefaultTitle("Brenmark Korvale");
    platform::ui::MessageBoxQt::install();
    platform::ui::FontSetup::addWineFonts();
    bkGeneral::SetBusyCursorHook([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });

    frmMain::Surroundings surroundings;
    surroundings.programFolder = platform::WinPath::windowsPath(platform::Environment::programFolder());
    surroundings.commandLine = platform::CommandLine::argumentText(argc, argv);
    frmMain window(std::move(surroundings));
    QObject::connect(&window, &frmMain::unloaded, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!window.Load())
        return 0;
    return QApplication::exec();
}
