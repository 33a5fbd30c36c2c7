#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "foundation/CSettings.h"
#include "sequencer/frmAlternateActive.h"
#include "sequencer/frmMain.h"
#include "tests/support/TempPrefix.h"

class QLabel;
class QObject;
class QPixmap;

namespace korvale::seqtest {

using korvale::sequencer::frmMain;

/// A Korvale installation of one test's own: a fresh prefix, a program folder in it with a copy
/// of the real agent (so ending "every agent of the program folder" reaches this test's agents
/// only), the hover button library registered, and action scripts that record when they run.
class Installation final {
public:
    struct Options {
        bool withAgent = true; ///< copy bkKorvaleTester and its modules into the program folder
        bool withClip = false; ///< copy Find.avi into the program folder
    };

    Installation();
    explicit Installation(Options options);
    /// Waits for the actions still running, so none writes into the prefix while it is removed.
    ~Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    /// The program folder (host path) and its Windows form.
    const std::filesystem::path& programFolder() const { return m_programFolder; }
    std::string programFolderWindows() const;
    /// The settings store of the prefix.
    foundation::CSettings& settings() { return *m_settings; }

    /// Enables a test of a sequence with its data.
    void addTest(bool primary, int testType, const std::string& data);
    /// Appends an action running the recording script as `name seconds` (or another program).
    void addAction(bool primary, const std::string& name, double sleepSeconds = 0, bool waitFor = false);
    /// Appends an action with its own program and command line.
    void addRawAction(bool primary, const std::string& name, const std::string& program, const std::string& commandLine,
                      bool waitFor = false);

    /// What the action scripts recorded, one "<name> start" / "<name> end" per line.
    std::vector<std::string> records() const;
    /// Today's daily log: the text of every line after its stamp ("" for an empty line).
    std::vector<std::string> logLines() const;
    /// Today's debug trace of Korvale: every line without its time stamp and memory columns, trimmed.
    std::vector<std::string> traceLines() const;

    /// A window on this installation; notificationArea answers whether the desktop has one.
    std::unique_ptr<frmMain> makeWindow(
        std::function<bool()> notificationArea = [] { return false; }, const std::string& commandLine = {});

private:
    testsupport::TempPrefix m_prefix;
    std::filesystem::path m_programFolder;
    std::filesystem::path m_script;
    std::filesystem::path m_recordFile;
    std::unique_ptr<foundation::CSettings> m_settings;
};

/// Processes events until condition holds or the limit passes; true when it held.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20));

/// Index of the first element of lines equal to text at or after from; -1 when none.
int indexOf(const std::vector<std::string>& lines, const std::string& text, int from = 0);
/// True when lines hold a line containing text.
bool containsLine(const std::vector<std::string>& lines, const std::string& text);

/// A connection to the report listener on 127.0.0.1 at port, as an agent makes it; the descriptor.
int connectToListener(int port);
/// True once the listener has closed its end of the connection fd.
bool closedByListener(int fd);

/// True when the label shows the image list's picture under key ("GREENTICK", ...).
bool showsPicture(const QLabel* label, const char* key);
/// True when the label shows no picture.
bool showsNoPicture(const QLabel* label);
/// What assistive technology reads as the control's name ("" for no interface).
QString spokenName(QObject* control);

/// The arguments of a process we started, read once it runs the agent (right after the spawn
/// /proc still shows the parent's command line).
std::vector<std::string> agentArgumentsOf(int pid);

} // namespace korvale::seqtest

namespace korvale::sequencer {

/// Reaches the window's private procedures for tests.
class frmMainProbe final {
public:
    static void LoadConfiguration(frmMain& window) { window.LoadConfiguration(); }
    static void RefreshStatus(frmMain& window) { window.RefreshStatus(); }
    static void TerminateTests(frmMain& window) { window.TerminateTests(); }
    static void ViewLogFile(frmMain& window, std::int32_t day) { window.ViewLogFile(day); }
    /// Lets the process with that id report as one of the run's agents does.
    static void acceptReportsFrom(frmMain& window, std::int32_t processId);
    static bool CheckSettingsPassword(frmMain& window) { return window.CheckSettingsPassword(); }

    // The run's state, as the window holds it.

    /// The test entries: the primary ones, then the alternate ones, each at its test type.
    static const auto& tests(const frmMain& window) { return window.m_run.tests(); }
    /// The actions: element 0 carries none, then the primary and the alternate ones in order.
    static const auto& actions(const frmMain& window) { return window.m_run.actions(); }
    static bool primaryTestsComplete(const frmMain& window) { return window.m_run.primaryTestsComplete(); }
    static bool alternateTestsComplete(const frmMain& window) { return window.m_run.alternateTestsComplete(); }
    static QDateTime alternateStartTime(const frmMain& window) { return window.m_run.alternateStartTime(); }
    static bool isActionSequenceRunning(const frmMain& window) { return window.m_actionSequenceRunning; }
    /// Whether pending tests are shown with the animation.
    static bool animationsAvailable(const frmMain& window) { return window.AnimationsAvailable; }
    static bool settingsDialogOpen(const frmMain& window) { return window.SettingsDialogOpen; }
    static void setSettingsDialogOpen(frmMain& window, bool open) { window.SettingsDialogOpen = open; }
    /// The alternate notice while it is loaded, else nullptr.
    static frmAlternateActive* alternateNotice(const frmMain& window) { return window.m_alternateNotice.get(); }
    static const platform::ui::NotificationIcon& notificationIcon(const frmMain& window) { return *window.TrayIcon; }

    // The report listener.

    static std::int32_t replyPort(const frmMain& window) { return window.ReplyPort; }
    /// Report connections accepted since the window was made, open now, and elements made (closed
    /// ones are reused before a new one is made).
    static int replyConnectionCount(const frmMain& window);
    static int openReplyConnectionCount(const frmMain& window);
    static int replyElementCount(const frmMain& window);
};

} // namespace korvale::sequencer

namespace korvale::sequencer {

/// Watches the alternate notice's timer for tests.
class frmAlternateActiveProbe final {
public:
    /// How often the notice puts itself on top again, in milliseconds.
    static int topmostInterval(const frmAlternateActive& notice) { return notice.tmrTopmost.interval(); }
    /// How many times the notice has put itself on top again.
    static int topmostCount(const frmAlternateActive& notice) { return notice.m_topmostCount; }
};

} // namespace korvale::sequencer

namespace korvale::seqtest {
using korvale::sequencer::frmAlternateActiveProbe;
using korvale::sequencer::frmMainProbe;
} // namespace korvale::seqtest
