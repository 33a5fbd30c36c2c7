#include <csignal>
#include <string>

#include <QApplication>

#include "dialogs/ChooserBackendQt.h"
#include "foundation/bkGeneral.h"
#include "foundation/modKorvale.h"
#include "platform/CommandLine.h"
#include "platform/Environment.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "platform/WinPath.h"
#include "platform/ui/FontSetup.h"
#include "platform/ui/MessageBoxQt.h"
#include "sequencer/LifecycleEvents.h"
#include "sequencer/frmMain.h"

using korvale::sequencer::frmMain;

namespace {

// Another Korvale runs in this prefix: it shows its window, and this start leaves its agents alone.
int handOver(int holder)
{
    if (holder > 0)
        ::kill(holder, LifecycleEvents::ShowSignal);
    modKorvale::WriteToLogFile("Korvale is already running (process " + std::to_string(holder)
                               + "): showing its window");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    // Caught before the lock is taken: a second start sends its request as soon as it finds the lock held.
    LifecycleEvents::catchSignals();
    platform::InstanceLock instance(platform::Environment::prefix() / "korvale.lock");
    if (instance.acquire() == platform::InstanceLock::Result::HeldElsewhere)
        return handOver(instance.holder());

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvale"));
    // Minimised to the notification icon the window is hidden, not closed: only Unload ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::MessageBox::setDefaultTitle("Brenmark Korvale");
    platform::ui::MessageBoxQt::install();
    platform::ui::FontSetup::addWineFonts();
    korvale::dialogs::ChooserBackendQt::install();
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
    // Unloaded, this Korvale no longer ends agents: a start from now on runs a start-up of its own.
    QObject::connect(&window, &frmMain::unloaded, &application, [&instance] { instance.release(); });
    if (!window.Load())
        return 0;

    // Made once the Load event is through; what came meanwhile waits in the signal pipe for the event loop.
    LifecycleEvents events;
    events.watchSessionEnd([&window] { return !window.isUnloaded(); });
    QObject::connect(&events, &LifecycleEvents::endRequested, &window, [&window](const QString& by) {
        if (window.isUnloaded())
            return;
        modKorvale::WriteToLogFile("Shutdown requested by " + by.toStdString());
        // As the Exit command: actions being started finish first.
        window.close();
    });
    QObject::connect(&events, &LifecycleEvents::showRequested, &window, &frmMain::bringToFront);
    return QApplication::exec();
}
