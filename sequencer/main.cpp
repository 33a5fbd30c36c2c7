#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <QApplication>
#include <QThreadPool>

#include "dialogs/ChooserBackendQt.h"
#include "foundation/VersionInfo.h"
#include "foundation/bkGeneral.h"
#include "foundation/modKorvale.h"
#include "platform/CommandLine.h"
#include "platform/Environment.h"
#include "platform/HiveFile.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "platform/OpenFileLimit.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"
#include "platform/ui/FontConfigPreload.h"
#include "platform/ui/FontSetup.h"
#include "platform/ui/MessageBoxQt.h"
#include "sequencer/LifecycleEvents.h"
#include "sequencer/frmMain.h"

using namespace korvale;

using sequencer::frmMain;

namespace {

// Another Korvale runs in this prefix: it shows its window, and this start leaves its agents alone.
int handOver(int holder)
{
    if (holder > 0)
        ::kill(holder, sequencer::LifecycleEvents::ShowSignal);
    foundation::modKorvale::WriteToLogFile("Korvale is already running (process " + std::to_string(holder)
                                           + "): showing its window");
    return 0;
}

constexpr const char* kUsage =
    "Usage: Korvale [/DEBUG[=level]]\n"
    "       Korvale --version\n"
    "       Korvale --help\n"
    "\n"
    "Korvale waits until the resources a set of programs needs are there, then starts those\n"
    "programs in order; its window shows every test and action.\n"
    "\n"
    "  /DEBUG[=level]  write a debug trace: /DEBUG or /DEBUG=MAX every step, =NORMAL (or\n"
    "                  =MEDIUM) the main steps, =NONE (or =OFF) nothing\n"
    "  --version       print the version and end\n"
    "  --help          print this text and end\n"
    "\n"
    "KORVALE_PREFIX names the folder Korvale keeps its settings, registry and logs in\n"
    "(unset: ${XDG_DATA_HOME:-~/.local/share}/korvale).\n";

bool isHelp(const char* argument)
{
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

// A long option Korvale does not know, or --help and --version with company, is a mistyped command
// line: it must not start a run the user did not mean.
bool isMistyped(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const bool alone = argc == 2;
        if (std::strcmp(argv[i], "--version") == 0 || isHelp(argv[i])) {
            if (!alone)
                return true;
        } else if (std::strncmp(argv[i], "--", 2) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before anything else: no prefix, no lock, no display needed.
    if (isMistyped(argc, argv)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs(foundation::VersionInfo::program().describe().c_str(), stdout);
        return 0;
    }
    if (argc == 2 && isHelp(argv[1])) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::signal(SIGPIPE, SIG_IGN);
    // Report connections and agents take descriptors: allow as many as the system lets us.
    platform::OpenFileLimit::raiseToHardLimit();
    // Caught before the lock is taken: a second start sends its request as soon as it finds the lock held.
    sequencer::LifecycleEvents::catchSignals();
    // A hive write that fails, also one nobody checks (a hive Korvale cannot read is never replaced), is logged.
    platform::HiveFile::setFailureReporter([](const std::filesystem::path& file, const std::error_code& error) {
        foundation::modKorvale::WriteToLogFile("The registry file " + file.string()
                                               + " was not changed: " + error.message());
    });
    platform::InstanceLock instance(platform::Environment::prefix() / "korvale.lock");
    if (instance.acquire() == platform::InstanceLock::Result::HeldElsewhere)
        return handOver(instance.holder());
    // The font configuration is read while the display connection is made: the window's text needs it.
    platform::ui::FontConfigPreload fontConfiguration;

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvale"));
    // Qt splits large image conversions across its global pool, one thread per processor; Korvale's
    // pictures are small and drawn once, so one helper thread is plenty for a program that runs for days.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // Minimised to the notification icon the window is hidden, not closed: only Unload ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::MessageBox::setDefaultTitle(frmMain::ProgramTitle);
    platform::ui::MessageBoxQt::install();
    fontConfiguration.wait();
    platform::ui::FontSetup::addWineFonts();
    dialogs::ChooserBackendQt::install();
    foundation::bkGeneral::SetBusyCursorHook([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });

    frmMain::Surroundings surroundings;
    surroundings.programFolder = platform::WinPath::windowsPath(platform::Environment::programFolder());
    surroundings.commandLine = platform::CommandLine::argumentText(argc, argv);
    surroundings.version = foundation::VersionInfo::program();
    frmMain window(std::move(surroundings));
    QObject::connect(&window, &frmMain::unloaded, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    // Unloaded, this Korvale no longer ends agents: a start from now on runs a start-up of its own.
    QObject::connect(&window, &frmMain::unloaded, &application, [&instance] { instance.release(); });
    if (!window.Load())
        return 0;
    // As an installed system has it: the system-information program is registered (the host's stands in).
    // Only the About window asks for it, so the first start writes it once the tests are under way.
    constexpr const char* msinfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
    if (!platform::Registry::readString(platform::RootKey::LocalMachine, msinfoKey, "PATH"))
        platform::Registry::writeString(platform::RootKey::LocalMachine, msinfoKey, "PATH",
                                        "C:\\Windows\\System32\\msinfo32.exe");

    // Made once the Load event is through; what came meanwhile waits in the signal pipe for the event loop.
    sequencer::LifecycleEvents events;
    events.watchSessionEnd([&window] { return !window.isUnloaded(); });
    QObject::connect(&events, &sequencer::LifecycleEvents::endRequested, &window, [&window](const QString& by) {
        if (window.isUnloaded())
            return;
        foundation::modKorvale::WriteToLogFile("Shutdown requested by " + by.toStdString());
        // As the Exit command: actions being started finish first.
        window.close();
    });
    QObject::connect(&events, &sequencer::LifecycleEvents::showRequested, &window, &frmMain::bringToFront);
    QObject::connect(&events, &sequencer::LifecycleEvents::childrenReaped, &window, &frmMain::childrenEnded);
    return QApplication::exec();
}
