// The main window on a real installation: the real agent, real sockets on 127.0.0.1, action
// scripts that record when they run, and the daily log and trace the window writes.
#include <atomic>
#include <cstdlib>
#include <fstream>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include "platform/Process.h"
#include "platform/ui/AnimationControl.h"
#include "platform/ui/NotificationIcon.h"
#include "platform/ui/TwipsGeometry.h"
#include "sequencer/ReplyServer.h"
#include "sequencer/ReportConnections.h"
#include "sequencer/frmAlternateActive.h"
#include "tests/sequencer/SequencerTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UiTestSupport.h"

using namespace korvale;
using uitest::child;

using namespace seqtest;
using platform::ui::TwipsGeometry;

namespace {

// The numbers serve three ways: as index of a primary entry in the window's table of 14, as row
// number in the widget names, and as the TestType an agent is given. The alternate entry of the
// same type stands seven further on, so the alternate time test is 7 + 3 = 10.
constexpr int kFolderTest = 1;
constexpr int kDriveTest = 2;
constexpr int kTimeTest = 3;

// A folder that no test machine has: the agent keeps trying until it is ended.
const std::string kMissingFolder = "/nonexistent/korvale-test-folder";

// Joins the fields with the byte 0x17: report({"SUCCESS", "3", "1"}) gives 11 bytes, seven
// letters, two digits and two separators. The first field must not be empty, because a separator
// is only added once some text is there.
std::string report(std::initializer_list<const char*> fields)
{
    std::string text;
    for (const char* field : fields) {
        if (!text.empty())
            text += '\x17';
        text += field;
    }
    return text;
}

// Sends bytes to the listener as an agent does. Like the agent, it keeps its end open afterwards
// (here until the test ends), so the listener can still tell who sent them when it accepts.
bool sendToListener(int port, const std::string& bytes)
{
    static std::vector<int> openConnections;
    // Close-on-exec keeps the agents and action scripts that the window starts later from
    // inheriting the socket and holding the connection open in their turn.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The bytes count as sent only when the whole text went out in a single send. MSG_NOSIGNAL
    // turns a connection the listener has already closed into a failed send; without it SIGPIPE
    // would end the test process.
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                    && ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    openConnections.push_back(fd);
    return ok;
}

// A connection to the listener that the test keeps open (closed at the test's end).
// Who sends a report to the listener.
enum class Sender {
    StandIn, // this test process, accepted as one of the run's agents
    Stray,   // a child process of this user that is no agent of the run
    Nobody,  // a child process of the user nobody
};

// Sends bytes from a child process; the child's exit code tells whether the listener closed the
// connection (0) or kept it open (1). -1 when the child could not be started.
pid_t sendFromChild(int port, const std::string& bytes, bool asNobody)
{
    // The parent gets its answer at once, the child's process id or -1, and has to collect the
    // exit code with waitpid itself. The child goes on below and leaves only through _exit, so it
    // never returns into the test runner it was copied from. Codes 2, 3 and 4 mean that switching
    // user, connecting or sending failed.
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    // The group goes first: once setuid has given up root, setgid would be refused.
    if (asNobody && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        ::_exit(2);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        ::_exit(3);
    if (::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
        ::_exit(4);
    // Stay connected, so the listener sees a live peer socket, until it closes us.
    pollfd descriptor{fd, POLLIN, 0};
    // Ten seconds without anything readable, or a failed poll, count as kept open. A close by the
    // listener makes the socket readable, and recv then returns 0; if the listener closed with
    // bytes still unread, recv can fail with a reset instead, which is why a size of 0 or less
    // counts as closed.
    if (::poll(&descriptor, 1, 10000) <= 0)
        ::_exit(1);
    char buffer[16];
    const ssize_t size = ::recv(fd, buffer, sizeof buffer, 0);
    ::_exit(size <= 0 ? 0 : 1);
}

// Returns the lines from the given one to the end, or none when it is absent, so that a test can
// look at one stage of the log without what came before it.
std::vector<std::string> linesFrom(const std::vector<std::string>& lines, const std::string& first)
{
    const int at = indexOf(lines, first);
    return at < 0 ? std::vector<std::string>{} : std::vector<std::string>(lines.begin() + at, lines.end());
}

bool agentRunning(const sequencer::TestEntry& entry)
{
    // Signal 0 delivers nothing and only asks whether the process exists. The id must be above 0,
    // since kill takes 0 as the caller's own process group and would succeed for an entry that has
    // no agent. A child that has ended but was not yet collected still counts as existing.
    return entry.ProcessId > 0 && ::kill(entry.ProcessId, 0) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// A whole run

TEST(frmMainRun, primaryTestsPassThenActionsStartInOrderAndTheWindowHidesToTheIcon)
{
    Installation installation;
    installation.addTest(true, 0, "127.0.0.1");
    installation.addTest(true, kTimeTest, "2");
    installation.addAction(true, "First", 1.0, true);
    installation.addAction(true, "Second");
    // The callable tells the window whether there is a notification area; with true a minimised
    // window may hide to its icon.
    auto window = installation.makeWindow([] { return true; });
    ASSERT_TRUE(window->Load());
    ASSERT_TRUE(window->isVisible());

    ASSERT_TRUE(waitFor([&] { return containsLine(installation.logLines(), "Primary action sequence finished"); }));
    // Cutting the log at "Start Tests" leaves out the lines of the configuration load. Each index
    // must exceed the one before it, so a line that is absent, with index -1, breaks the chain;
    // the check of ping against 0 anchors its start.
    const auto log = linesFrom(installation.logLines(), "Start Tests");
    const int ping = indexOf(log, "Test Success: Primary Network Address Available");
    const int time = indexOf(log, "Test Success: Primary Wait for Time");
    const int complete = indexOf(log, "All Primary Tests Complete");
    const int starting = indexOf(log, "Starting Primary action sequence");
    EXPECT_GE(ping, 0);
    EXPECT_GT(time, ping);
    EXPECT_GT(complete, time);
    EXPECT_GT(starting, complete);
    EXPECT_EQ(log.back(), "Primary action sequence finished");

    // The finishing line in the log can come before the last script has ended, so the records get
    // a wait of their own. Two scripts with a start and an end line each make four.
    ASSERT_TRUE(waitFor([&] { return installation.records().size() >= 4; }));
    // The first action is waited for: the second starts only once it has ended.
    EXPECT_EQ(installation.records(),
              (std::vector<std::string>{"First start", "First end", "Second start", "Second end"}));

    EXPECT_TRUE(window->isMinimized());
    EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(frmMainProbe::notificationIcon(*window).isShown());
    // Minimised, the window is still a frame known by its caption.
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(window.get());
    EXPECT_EQ(frame->role(), QAccessible::Window);
    EXPECT_EQ(frame->text(QAccessible::Name), QString::fromLatin1(frmMain::ProgramTitle));
    EXPECT_TRUE(showsPicture(child<QLabel>(*window, "imgPrimaryActionSuccess(0)"), "GREENTICK"));
    EXPECT_TRUE(showsPicture(child<QLabel>(*window, "imgPrimaryActionSuccess(1)"), "GREENTICK"));
    EXPECT_TRUE(showsPicture(child<QLabel>(*window, "imgPrimaryTestSuccess(0)"), "GREENTICK"));
    // A screen reader reads each picture by the state it shows; an unused action row is silent.
    EXPECT_EQ(spokenName(child<QLabel>(*window, "imgPrimaryActionSuccess(1)")),
              QStringLiteral("Action Started Successfully"));
    EXPECT_EQ(spokenName(child<QLabel>(*window, "imgPrimaryTestSuccess(0)")),
              QStringLiteral("Test Completed Successfully"));
    EXPECT_EQ(spokenName(child<QLabel>(*window, "imgPrimaryActionSuccess(2)")), QString());
}

TEST(frmMainRun, aMissingActionProgramGetsTheRedCrossAndTheWindowStays)
{
    Installation installation;
    installation.addTest(true, kTimeTest, "0");
    installation.addAction(true, "Before");
    installation.addRawAction(true, "Missing", "/nonexistent/korvale-action", "");
    installation.addAction(true, "After");
    auto window = installation.makeWindow([] { return true; });
    ASSERT_TRUE(window->Load());

    ASSERT_TRUE(waitFor([&] { return containsLine(installation.logLines(), "Primary action sequence finished"); }));
    // The wait above looks for the shorter text, which is part of this line too; only the
    // comparison with the last line tells a run with errors from one without.
    EXPECT_EQ(installation.logLines().back(), "Primary action sequence finished WITH ERRORS");
    ASSERT_TRUE(waitFor([&] { return installation.records().size() >= 4; }));
    EXPECT_TRUE(containsLine(installation.records(), "Before start"));
    EXPECT_TRUE(containsLine(installation.records(), "After start"));

    EXPECT_TRUE(showsPicture(child<QLabel>(*window, "imgPrimaryActionSuccess(0)"), "GREENTICK"));
    EXPECT_TRUE(showsPicture(child<QLabel>(*window, "imgPrimaryActionSuccess(1)"), "REDCROSS"));
    EXPECT_TRUE(showsPicture(child<QLabel>(*window, "imgPrimaryActionSuccess(2)"), "GREENTICK"));
    auto* failed = child<QLabel>(*window, "imgPrimaryActionSuccess(1)");
    EXPECT_EQ(spokenName(failed), QStringLiteral("Action Failed"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(failed)->text(QAccessible::Description),
              QStringLiteral("Action Failed"));
    // Actions are counted from 1 in the window's list and from 0 in the rows, so "Missing", the
    // second action, is actions[2] but row (1). Launched stands beside Failed: it says that the
    // start was tried, not that it worked.
    EXPECT_TRUE(frmMainProbe::actions(*window)[2].Failed);
    EXPECT_TRUE(frmMainProbe::actions(*window)[2].Launched);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
}

TEST(frmMainRun, withoutANotificationAreaTheFinishedWindowStaysInTheTaskBar)
{
    Installation installation;
    installation.addTest(true, kTimeTest, "0");
    auto window = installation.makeWindow([] { return false; });
    ASSERT_TRUE(window->Load());
    ASSERT_TRUE(waitFor([&] { return containsLine(installation.logLines(), "Primary action sequence finished"); }));
    // Qt still calls a minimised window visible, so the two checks together mean that it was
    // minimised but not hidden.
    EXPECT_TRUE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
}

TEST(frmMainRun, alternateActionsStartAfterTheCountdownAndTheNoticeShows)
{
    Installation installation;
    installation.settings().SetUseAlternateSequence(true);
    installation.settings().SetAlternateSequenceDelay(2);
    // The agent keeps looking for this folder, so the primary sequence stays unfinished and cannot
    // step in during the countdown.
    installation.addTest(true, kFolderTest, kMissingFolder);
    installation.addTest(false, kTimeTest, "0");
    installation.addAction(true, "PrimaryAction");
    installation.addAction(false, "AlternateAction");
    auto window = installation.makeWindow([] { return true; });
    ASSERT_TRUE(window->Load());

    ASSERT_TRUE(waitFor([&] {
        return containsLine(installation.logLines(),
                            "All Alternate Tests Complete.  Alternate Sequence Start in 2 seconds");
    }));
    // The countdown tells the user how long is left.
    const auto* status = child<QLabel>(*window, "lblStatus");
    ASSERT_TRUE(waitFor([&] { return status->text().startsWith(QStringLiteral("Alternate Sequence Start in ")); }));
    EXPECT_TRUE(status->text().endsWith(QStringLiteral(" seconds")));
    EXPECT_FALSE(containsLine(installation.records(), "AlternateAction start"));

    ASSERT_TRUE(waitFor([&] { return containsLine(installation.logLines(), "Alternate action sequence finished"); }));
    ASSERT_TRUE(waitFor([&] { return containsLine(installation.records(), "AlternateAction end"); }));
    EXPECT_FALSE(containsLine(installation.records(), "PrimaryAction"));
    EXPECT_EQ(status->text(), QStringLiteral("Alternate Sequence Started"));
    ASSERT_NE(frmMainProbe::alternateNotice(*window), nullptr);
    EXPECT_TRUE(frmMainProbe::alternateNotice(*window)->isVisible());
    // The primary agent was ended before the actions started.
    EXPECT_FALSE(agentRunning(frmMainProbe::tests(*window)[kFolderTest]));
}

TEST(frmMainRun, aPrimaryCompletionDuringTheCountdownWins)
{
    Installation installation;
    installation.settings().SetUseAlternateSequence(true);
    // Thirty seconds leave ample room for the primary time test, with data 2, to complete inside
    // the countdown. The alternate test, with data 0, completes first and starts it.
    installation.settings().SetAlternateSequenceDelay(30);
    installation.addTest(true, kTimeTest, "2");
    installation.addTest(false, kTimeTest, "0");
    installation.addAction(true, "PrimaryAction");
    installation.addAction(false, "AlternateAction");
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());

    // Its report read, the alternate agent ends at once instead of holding its end for two seconds.
    ASSERT_TRUE(waitFor([&] { return containsLine(installation.logLines(), "All Alternate Tests Complete"); }));
    // Entry 7 + 3 = 10 is the alternate time test. The id is copied, because the check after it
    // concerns the process and not what the table says later.
    const int alternateAgent = frmMainProbe::tests(*window)[7 + kTimeTest].ProcessId;
    EXPECT_TRUE(waitFor([&] { return !platform::Process::isRunning(alternateAgent); }, std::chrono::seconds(1)));
    EXPECT_FALSE(containsLine(installation.logLines(), "All Primary Tests Complete"));

    ASSERT_TRUE(waitFor([&] { return containsLine(installation.logLines(), "Primary action sequence finished"); }));
    const auto log = installation.logLines();
    const int countdown = indexOf(log, "All Alternate Tests Complete.  Alternate Sequence Start in 30 seconds");
    EXPECT_GE(countdown, 0);
    EXPECT_GT(indexOf(log, "All Primary Tests Complete"), countdown);
    EXPECT_FALSE(containsLine(log, "Starting Alternate action sequence"));
    ASSERT_TRUE(waitFor([&] { return containsLine(installation.records(), "PrimaryAction end"); }));
    EXPECT_FALSE(containsLine(installation.records(), "AlternateAction"));
    EXPECT_EQ(frmMainProbe::alternateNotice(*window), nullptr);
}

TEST(frmMainRun, anAgentEndedFromOutsideFailsItsTestAtTheNextWatchTick)
{
    Installation installation;
    installation.addTest(true, kFolderTest, kMissingFolder);
    installation.addTest(true, kTimeTest, "3");
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());
    // A reference into the window's own table, so the waits below see the flags change without
    // fetching the entry again.
    const sequencer::TestEntry& folderTest = frmMainProbe::tests(*window)[kFolderTest];
    ASSERT_TRUE(agentRunning(folderTest));

    ::kill(folderTest.ProcessId, SIGKILL);
    ASSERT_TRUE(waitFor([&] { return folderTest.Failed; }, std::chrono::seconds(5)));
    // A failed test is also finished: Finished alone does not mean success.
    EXPECT_TRUE(folderTest.Finished);
    // Marked, but not drawn until the next redraw.
    const auto* picture = child<QLabel>(*window, "imgPrimaryTestSuccess(1)");
    // This depends on the time test, with data 3, not having reported yet, as its report would
    // already have redrawn the rows.
    EXPECT_FALSE(showsPicture(picture, "REDCROSS"));

    // The time test's report redraws the rows.
    ASSERT_TRUE(waitFor([&] { return containsLine(installation.logLines(), "Test Success: Primary Wait for Time"); }));
    EXPECT_TRUE(showsPicture(picture, "REDCROSS"));
    EXPECT_EQ(picture->toolTip(), QStringLiteral("Test Failed"));
    EXPECT_EQ(spokenName(const_cast<QLabel*>(picture)), QStringLiteral("Test Failed"));
    // Both primary tests are finished by now, but one has failed, so the sequence does not
    // complete.
    EXPECT_FALSE(frmMainProbe::primaryTestsComplete(*window));
    EXPECT_FALSE(containsLine(installation.logLines(), "All Primary Tests Complete"));
}

TEST(frmMainRun, aMissingAgentIsLoggedForEachTestAndItsTestsFail)
{
    Installation installation({.withAgent = false});
    installation.addTest(true, kFolderTest, kMissingFolder);
    installation.addTest(false, kTimeTest, "5");
    installation.settings().SetUseAlternateSequence(true);
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());

    const auto log = linesFrom(installation.logLines(), "Start Tests");
    // The whole rest of the log is compared, so the order counts: the primary test before the
    // alternate one, each followed by its own failure line, and one blank line to close. A failed
    // start does not keep the next test from being tried.
    EXPECT_EQ(log,
              (std::vector<std::string>{"Start Tests", "Primary test: Network Location Available " + kMissingFolder,
                                        "KorvaleTester failed to execute", "Alternate test: Wait for Time 5",
                                        "KorvaleTester failed to execute", ""}));
    EXPECT_EQ(child<QLabel>(*window, "lblStatus")->text(), QStringLiteral("Checking Primary and Alternate tests"));
    // The flags need not be set when Load returns; the wait allows them to arrive up to five
    // seconds later. Marking a test does not draw it, hence the explicit RefreshStatus before the
    // pictures are checked.
    ASSERT_TRUE(waitFor(
        [&] {
            return frmMainProbe::tests(*window)[kFolderTest].Failed
                   && frmMainProbe::tests(*window)[7 + kTimeTest].Failed;
        },
        std::chrono::seconds(5)));
    frmMainProbe::RefreshStatus(*window);
    EXPECT_TRUE(showsPicture(child<QLabel>(*window, "imgPrimaryTestSuccess(1)"), "REDCROSS"));
    EXPECT_TRUE(showsPicture(child<QLabel>(*window, "imgAlternateTestSuccess(3)"), "REDCROSS"));
}

TEST(frmMainRun, exitWhileAWaitedActionRunsClosesOnceTheActionsAreStarted)
{
    Installation installation;
    installation.addTest(true, kTimeTest, "0");
    installation.addAction(true, "Waited", 1.0, true);
    installation.addAction(true, "Next");
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());

    // The window answers while the waited action runs: close it then, from its own event loop.
    bool closedDuringTheRun = false;
    // True at first, so the check below fails if the closer never gets to close the window.
    bool unloadedAtOnce = true;
    QTimer closer;
    closer.setInterval(10);
    // waitFor runs the event loop, so this handler fires every 10 ms, also while the window waits
    // for the script. It does nothing until the script has written its start line, and nothing
    // again once it has closed the window during the run. The state right after close() is kept,
    // because the window must still be loaded then: the unload is put off until the sequence has
    // started its remaining action.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (closedDuringTheRun || !containsLine(installation.records(), "Waited start"))
            return;
        closedDuringTheRun = frmMainProbe::isActionSequenceRunning(*window);
        window->close();
        unloadedAtOnce = window->isUnloaded();
    });
    closer.start();
    ASSERT_TRUE(waitFor([&] { return window->isUnloaded(); }));
    EXPECT_TRUE(closedDuringTheRun);
    EXPECT_FALSE(unloadedAtOnce);
    EXPECT_TRUE(containsLine(installation.records(), "Next start"));
    const auto log = installation.logLines();
    EXPECT_LT(indexOf(log, "Primary action sequence finished"), indexOf(log, "Korvale is shutting down"));
}

// ---------------------------------------------------------------------------------------------
// Reports sent to the listener

struct ReportCase {
    const char* name;
    std::string bytes;
    Sender sender = Sender::StandIn;
    int markedEntry = -1;              // the entry the report marks succeeded, -1 for none
    const char* successLine = nullptr; // its daily log line
    bool startsCountdown = false;      // the alternate sequence (no enabled tests) completes
};

// GoogleTest finds this overload through the type's namespace and prints the case's name in a
// failure message, not the bytes of the struct.
void PrintTo(const ReportCase& row, std::ostream* out)
{
    *out << row.name;
}

class frmMainReports : public testing::TestWithParam<ReportCase> {};

TEST_P(frmMainReports, markLogAndCompleteOnlyAsTheirFieldsSay)
{
    const ReportCase& row = GetParam();
    if (row.sender == Sender::Nobody && ::geteuid() != 0)
        GTEST_SKIP() << "connecting as another user needs root";

    Installation installation;
    // The alternate sequence is in use but has no test enabled, so it counts as complete at the
    // first check. A report whose third field is "0" causes that check, and the countdown line in
    // the log gives it away.
    installation.settings().SetUseAlternateSequence(true);
    // None of these three finishes by itself during the test: two paths do not exist and the time
    // test has data 100000. Whatever is marked later was marked by a report that the test sent.
    installation.addTest(true, kFolderTest, kMissingFolder);
    installation.addTest(true, kDriveTest, kMissingFolder + "/drive");
    installation.addTest(true, kTimeTest, "100000");
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());
    const int port = frmMainProbe::replyPort(*window);
    // Without this line the window would treat the test process like a stranger, as in the Stray
    // row, and drop its reports, including the closing one for the time test.
    frmMainProbe::acceptReportsFrom(*window, ::getpid());

    if (row.sender != Sender::StandIn) {
        const pid_t child = sendFromChild(port, row.bytes, row.sender == Sender::Nobody);
        ASSERT_GT(child, 0);
        int status = -1;
        // WNOHANG makes waitpid return at once, so waitFor can run the event loop between tries. A
        // blocking wait would hold up the thread the window lives on while the child waits for the
        // window to close its connection.
        ASSERT_TRUE(waitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the listener did not close the connection";
        EXPECT_EQ(frmMainProbe::replyConnectionCount(*window), 0);
    } else {
        ASSERT_TRUE(sendToListener(port, row.bytes));
        ASSERT_TRUE(waitFor([&] { return frmMainProbe::replyConnectionCount(*window) == 1; }));
    }
    // A report for the time test, sent last, shows that everything before it was handled.
    ASSERT_TRUE(sendToListener(port, report({"SUCCESS", "3", "1"})));
    ASSERT_TRUE(waitFor([&] { return frmMainProbe::tests(*window)[kTimeTest].Finished; }));

    // Entries 0 to 6 are primary, 7 to 13 alternate. The time test is left out because the closing
    // report marked it. Of the others only markedEntry may be finished, and -1 matches none.
    for (int i = 0; i < 14; ++i) {
        if (i == kTimeTest)
            continue;
        EXPECT_EQ(frmMainProbe::tests(*window)[static_cast<std::size_t>(i)].Finished, i == row.markedEntry)
            << "entry " << i;
        EXPECT_FALSE(frmMainProbe::tests(*window)[static_cast<std::size_t>(i)].Failed) << "entry " << i;
    }
    const auto log = installation.logLines();
    const auto successes = std::count_if(log.begin(), log.end(),
                                         [](const std::string& line) { return line.starts_with("Test Success: "); });
    // The closing report for the time test logs one success line itself; a row with its own line
    // makes it two.
    EXPECT_EQ(successes, row.successLine ? 2 : 1);
    if (row.successLine) {
        EXPECT_GE(indexOf(log, row.successLine), 0);
    }
    EXPECT_EQ(indexOf(log, "All Alternate Tests Complete.  Alternate Sequence Start in 30 seconds") >= 0,
              row.startsCountdown);
    // Three primary tests are enabled, and at most two are finished: the time test and one marked
    // by the row.
    EXPECT_FALSE(containsLine(log, "All Primary Tests Complete"));
}

// The third field picks the sequence. "1" with "1" marks primary entry 1, while "6.0" with "0" is
// read as the number 6 and marks entry 7 + 6 = 13. "6.5" and "9" mark nothing, yet the alternate
// sequence they name is checked and, having no tests, starts its countdown. SUCCESS must be in
// capitals, and two fields are too few. The last two rows carry valid bytes and are refused for
// their sender alone. GoogleTest builds test names from the case names, so these must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, frmMainReports,
    testing::Values(ReportCase{"valid", report({"SUCCESS", "1", "1"}), Sender::StandIn, kFolderTest,
                               "Test Success: Primary Network Location Available"},
                    ReportCase{"fieldsAfterTheThirdAreIgnored", report({"SUCCESS", "2", "1", "extra"}), Sender::StandIn,
                               kDriveTest, "Test Success: Primary Drive Letter Ready"},
                    ReportCase{"lowerCaseSuccess", report({"success", "1", "1"})},
                    ReportCase{"tooFewFields", report({"SUCCESS", "1"})},
                    ReportCase{"typeWrittenAsSixPointZero", report({"SUCCESS", "6.0", "0"}), Sender::StandIn, 13,
                               "Test Success: Alternate SQL Server Instance", true},
                    ReportCase{"typeSixPointFiveNamesNoTest", report({"SUCCESS", "6.5", "0"}), Sender::StandIn, -1,
                               nullptr, true},
                    ReportCase{"unknownTypeStillChecksCompletion", report({"SUCCESS", "9", "0"}), Sender::StandIn, -1,
                               nullptr, true},
                    ReportCase{"fromAProcessThatIsNoAgentOfTheRun", report({"SUCCESS", "1", "1"}), Sender::Stray},
                    ReportCase{"fromAnotherUser", report({"SUCCESS", "1", "1"}), Sender::Nobody}),
    [](const testing::TestParamInfo<ReportCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(frmMainReportsConnections, aReportOrAPeerThatLeavesEndsItsConnectionAndIdleOnesEndAfterTheLimit)
{
    Installation installation;
    installation.addTest(true, kFolderTest, kMissingFolder); // keeps the primary sequence from completing
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());
    frmMainProbe::acceptReportsFrom(*window, ::getpid());
    const int port = frmMainProbe::replyPort(*window);

    // Read, a report ends its connection: an agent need not hold its end any longer.
    const int reporter = connectToListener(port);
    // The time test was not added to this installation, yet a report for it still marks its entry.
    const std::string timeTestReport = report({"SUCCESS", "3", "1"});
    ASSERT_EQ(::send(reporter, timeTestReport.data(), timeTestReport.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(timeTestReport.size()));
    EXPECT_TRUE(waitFor([&] { return closedByListener(reporter); }, std::chrono::seconds(1)));
    EXPECT_TRUE(frmMainProbe::tests(*window)[kTimeTest].Finished);

    // A peer that leaves without a report frees its element.
    const int leaver = connectToListener(port);
    // First the connection has to be seen as open; otherwise the wait for 0 below would pass at
    // once, before the listener had accepted it.
    ASSERT_TRUE(waitFor([&] { return frmMainProbe::openReplyConnectionCount(*window) == 1; }));
    ::close(leaver);
    EXPECT_TRUE(waitFor([&] { return frmMainProbe::openReplyConnectionCount(*window) == 0; }, std::chrono::seconds(1)));

    // Anything but a report leaves the connection open until the limit.
    const int talker = connectToListener(port);
    ::send(talker, "noise", 5, MSG_NOSIGNAL);
    ASSERT_TRUE(waitFor([&] { return frmMainProbe::openReplyConnectionCount(*window) == 1; }));
    // waitFor returns false when its time runs out, so this expects the talker to be still
    // connected after half the limit. The next wait allows one more full limit, so the close must
    // come between 0.5 and 1.5 limits after the connection was seen open.
    EXPECT_FALSE(
        waitFor([&] { return closedByListener(talker); }, sequencer::ReportConnections::ReportConnectionLimit / 2));
    EXPECT_TRUE(waitFor([&] { return closedByListener(talker); }, sequencer::ReportConnections::ReportConnectionLimit));
    EXPECT_EQ(frmMainProbe::openReplyConnectionCount(*window), 0);

    // Every connection took the one element that was closed again.
    EXPECT_EQ(frmMainProbe::replyElementCount(*window), 1);
    EXPECT_FALSE(containsLine(installation.logLines(), "Test Success: Primary Network Location Available"));
    ::close(reporter);
    ::close(talker);
}

TEST(frmMainReportsConnections, beyondTheMostOpenConnectionsMoreAreClosedUnread)
{
    Installation installation({.withAgent = false});
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());
    frmMainProbe::acceptReportsFrom(*window, ::getpid());

    constexpr int kExtra = 4;
    std::vector<int> held;
    // With N as the most open connections, the first N stay and the four after them are closed.
    // Connecting works for those four too, since the system completes it before the listener
    // decides; the refusal shows only as a close.
    for (int i = 0; i < sequencer::ReplyServer::MaxOpenConnections + kExtra; ++i)
        held.push_back(connectToListener(frmMainProbe::replyPort(*window)));
    EXPECT_TRUE(waitFor(
        [&] { return std::all_of(held.end() - kExtra, held.end(), [](int fd) { return closedByListener(fd); }); }));
    EXPECT_EQ(frmMainProbe::openReplyConnectionCount(*window), sequencer::ReplyServer::MaxOpenConnections);
    EXPECT_EQ(frmMainProbe::replyElementCount(*window), sequencer::ReplyServer::MaxOpenConnections);
    // Checked after the four closes were seen, so it shows that no older connection lost its place
    // to a newer one.
    EXPECT_TRUE(std::none_of(held.begin(), held.end() - kExtra, [](int fd) { return closedByListener(fd); }));
    for (int fd : held)
        ::close(fd);
}

// ---------------------------------------------------------------------------------------------
// The agents' command line

TEST(frmMainAgents, anAgentGetsThePortTheTypeTheSequenceAndItsDataWholeWithBlanks)
{
    Installation installation;
    installation.settings().SetUseAlternateSequence(true);
    // The data has blanks and backslashes, which must reach the agent as one argument, neither
    // split nor altered. The folder does not exist, so the agent keeps running long enough for its
    // arguments to be read.
    installation.addTest(false, kFolderTest, "C:\\no such folder\\korvale");
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());
    const sequencer::TestEntry& entry = frmMainProbe::tests(*window)[7 + kFolderTest];
    ASSERT_TRUE(agentRunning(entry));
    const auto arguments = agentArgumentsOf(entry.ProcessId);
    // Five arguments: the program itself, left out of the comparison, and four settings. Primary=0
    // names the alternate sequence, which is also why the entry is 7 + 1 = 8.
    ASSERT_EQ(arguments.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(arguments.begin() + 1, arguments.end()),
              (std::vector<std::string>{"ReplyPort=" + std::to_string(frmMainProbe::replyPort(*window)), "TestType=1",
                                        "Primary=0", "Data=C:\\no such folder\\korvale"}));
    EXPECT_EQ(
        indexOf(installation.logLines(), "Alternate test: Network Location Available C:\\no such folder\\korvale"),
        indexOf(installation.logLines(), "Start Tests") + 1);
}

TEST(frmMainAgents, whileTheSettingsDialogIsOpenNoTestStarts)
{
    Installation installation;
    installation.addTest(true, kFolderTest, kMissingFolder);
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());
    // Load has already started the agent. Ending it first clears the status text, so the empty
    // label at the end shows that TriggerTestSequence changed nothing.
    frmMainProbe::TerminateTests(*window);
    const auto before = installation.logLines();
    frmMainProbe::setSettingsDialogOpen(*window, true);
    window->TriggerTestSequence();
    EXPECT_EQ(installation.logLines(), before);
    EXPECT_EQ(child<QLabel>(*window, "lblStatus")->text(), QString());
}

// ---------------------------------------------------------------------------------------------
// Loading the configuration and the status rows

TEST(frmMainConfiguration, nothingConfiguredLogsTheFrameOfTheLoadAndLaysOutThePrimaryFrameOnly)
{
    Installation installation({.withAgent = false});
    auto window = installation.makeWindow({}, "/DEBUG");
    ASSERT_TRUE(window->Load());
    const auto log = installation.logLines();
    const int load = indexOf(log, "Load Test/Action Configuration");
    ASSERT_GE(load, 0);
    EXPECT_EQ(std::vector<std::string>(log.begin() + load, log.begin() + load + 3),
              (std::vector<std::string>{"Load Test/Action Configuration", "Configuration Loaded", ""}));
    // The count follows the text without a blank, so no actions read as "Count0". The alternate
    // count is not traced at all while that sequence is off.
    EXPECT_TRUE(containsLine(installation.traceLines(), "Primary Action Count0"));
    EXPECT_FALSE(containsLine(installation.traceLines(), "Alternate Action Count"));

    frmMainProbe::LoadConfiguration(*window);
    // The window's width is compared in pixels, the other figures in twips read back from the
    // widgets. The label keeps 105 twips on either side inside its frame: 2520 - 2 * 105 = 2310.
    EXPECT_EQ(window->width(), TwipsGeometry::toPixels(6615));
    EXPECT_EQ(TwipsGeometry::rect(child<QWidget>(*window, "hovGo")).left(), 5460);
    EXPECT_EQ(TwipsGeometry::rect(child<QWidget>(*window, "fraStatus")).width(), 2520);
    EXPECT_EQ(TwipsGeometry::rect(child<QWidget>(*window, "lblStatus")), QRect(105, 360, 2310, 540));
    EXPECT_TRUE(child<QWidget>(*window, "fraAlternate")->isHidden());
}

TEST(frmMainConfiguration, theAlternateSequenceWidensTheWindowAndSwitchingItOffNarrowsItAgain)
{
    Installation installation({.withAgent = false});
    installation.settings().SetUseAlternateSequence(true);
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());
    // Loads again and checks the wide layout. Everything grows by the same 3780 twips over the
    // narrow one: 10395 - 6615, 9240 - 5460 and 6300 - 2520. It runs once with the setting
    // unchanged since Load and once after switching off and on, so the layout has to come from
    // fixed figures; adding 3780 on each load would widen the window again and again.
    const auto checkWide = [&] {
        frmMainProbe::LoadConfiguration(*window);
        EXPECT_EQ(window->width(), TwipsGeometry::toPixels(10395));
        EXPECT_EQ(TwipsGeometry::rect(child<QWidget>(*window, "hovGo")).left(), 9240);
        EXPECT_EQ(TwipsGeometry::rect(child<QWidget>(*window, "fraStatus")).width(), 6300);
        EXPECT_EQ(TwipsGeometry::rect(child<QWidget>(*window, "lblStatus")), QRect(105, 480, 6090, 300));
        EXPECT_FALSE(child<QWidget>(*window, "fraAlternate")->isHidden());
    };
    checkWide();
    installation.settings().SetUseAlternateSequence(false);
    frmMainProbe::LoadConfiguration(*window);
    EXPECT_EQ(window->width(), TwipsGeometry::toPixels(6615));
    EXPECT_EQ(TwipsGeometry::rect(child<QWidget>(*window, "hovGo")).left(), 5460);
    EXPECT_TRUE(child<QWidget>(*window, "fraAlternate")->isHidden());
    installation.settings().SetUseAlternateSequence(true);
    checkWide();
}

TEST(frmMainConfiguration, testsAndActionsAreLoggedAsConfigured)
{
    Installation installation({.withAgent = false});
    installation.settings().SetUseAlternateSequence(true);
    installation.addTest(true, 0, "host.example");
    installation.addTest(false, 4, "Speakers (USB)");
    installation.settings().SetTestData(true, 2, "D:\\"); // stored but not ticked: not logged
    // Mail has no parameters, yet its logged line keeps the blank between program and parameters,
    // as "C:\mail.exe )".
    installation.addRawAction(true, "Mail", "C:\\mail.exe", "", true);
    installation.addRawAction(true, "Backup", "C:\\backup.exe", "/quiet", false);
    installation.addRawAction(true, "Third", "C:\\third.exe", "-x");
    for (const char* name : {"One", "Two", "Three"})
        installation.addRawAction(false, name, "C:\\alt.exe", name);
    auto window = installation.makeWindow({}, "/DEBUG");
    ASSERT_TRUE(window->Load());

    const auto log = linesFrom(installation.logLines(), "Load Test/Action Configuration");
    // Exactly twelve lines are compared, so an extra line between them would fail as well. The
    // order is the primary tests and actions, then the alternate ones.
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 12),
              (std::vector<std::string>{
                  "Load Test/Action Configuration",
                  "Primary Test: Network Address Available (host.example)",
                  "Primary Action: Mail (C:\\mail.exe ), Wait for action to complete is ON",
                  "Primary Action: Backup (C:\\backup.exe /quiet), Wait for action to complete is OFF",
                  "Primary Action: Third (C:\\third.exe -x), Wait for action to complete is OFF",
                  "Alternate Test: Wave Out Device (Speakers (USB))",
                  "Alternate Action: One (C:\\alt.exe One), Wait for action to complete is OFF",
                  "Alternate Action: Two (C:\\alt.exe Two), Wait for action to complete is OFF",
                  "Alternate Action: Three (C:\\alt.exe Three), Wait for action to complete is OFF",
                  "Configuration Loaded",
                  "",
                  "Start Tests",
              }));
    const auto trace = installation.traceLines();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "Primary Action Count3"), 1);
    // The two counts are traced differently: three primary actions give one line, three alternate
    // actions give three equal lines.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "Alternate Action Count3"), 3);
    // Element 0 holds no configured action. The primary actions take 1 to 3 and the alternate ones
    // follow from 4 to 6, which makes seven elements.
    EXPECT_EQ(frmMainProbe::actions(*window).size(), 7u);
    EXPECT_TRUE(frmMainProbe::actions(*window)[1].IsPrimary);
    EXPECT_FALSE(frmMainProbe::actions(*window)[4].IsPrimary);
}

TEST(frmMainConfiguration, reloadingAfterARunResetsEveryFlag)
{
    Installation installation;
    installation.addTest(true, kTimeTest, "0");
    installation.addTest(true, kFolderTest, kMissingFolder);
    installation.addAction(true, "Action");
    installation.addRawAction(true, "Missing", "/nonexistent/korvale-action", "");
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());
    ASSERT_TRUE(waitFor([&] { return frmMainProbe::tests(*window)[kTimeTest].Finished; }));
    ::kill(frmMainProbe::tests(*window)[kFolderTest].ProcessId, SIGKILL);
    ASSERT_TRUE(waitFor([&] { return frmMainProbe::tests(*window)[kFolderTest].Failed; }, std::chrono::seconds(5)));
    // Started by hand, because the failed folder test keeps the primary sequence from completing.
    // The flags can be checked right after the call, without a wait.
    window->TriggerActionSequence(true);
    ASSERT_TRUE(frmMainProbe::actions(*window)[1].Launched && frmMainProbe::actions(*window)[2].Failed);

    frmMainProbe::LoadConfiguration(*window);
    for (const sequencer::TestEntry& entry : frmMainProbe::tests(*window)) {
        EXPECT_FALSE(entry.Finished);
        EXPECT_FALSE(entry.Failed);
        EXPECT_EQ(entry.ProcessId, 0);
    }
    for (const foundation::ActionEntry& action : frmMainProbe::actions(*window)) {
        EXPECT_FALSE(action.Launched);
        EXPECT_FALSE(action.Failed);
    }
    frmMainProbe::RefreshStatus(*window);
    EXPECT_TRUE(showsNoPicture(child<QLabel>(*window, "imgPrimaryActionSuccess(0)")));
    EXPECT_TRUE(showsNoPicture(child<QLabel>(*window, "imgPrimaryActionSuccess(1)")));
}

TEST(frmMainConfiguration, sixStoredActionsFillFiveRowsAndAllSixStart)
{
    Installation installation;
    installation.addTest(true, kTimeTest, "0");
    for (int i = 1; i <= 6; ++i)
        installation.addAction(true, "Action" + std::to_string(i));
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());
    // There are five rows, 0 to 4, for six actions: row r shows "Action" and r + 1, so Action5
    // stands in row 4 and Action6 is run without being shown.
    for (int r = 0; r < 5; ++r) {
        const std::string name = "lblPrimaryAction(" + std::to_string(r) + ")";
        EXPECT_EQ(child<QLabel>(*window, name.c_str())->text(),
                  QString::fromStdString("Action" + std::to_string(r + 1)));
    }
    ASSERT_TRUE(waitFor([&] { return containsLine(installation.records(), "Action6 end"); }));
    EXPECT_EQ(installation.logLines().back(), "Primary action sequence finished");
}

TEST(frmMainStatus, testRowsInUseStandOneBelowTheOther)
{
    Installation installation({.withAgent = false});
    installation.addTest(true, 0, "127.0.0.1");
    installation.addTest(true, kTimeTest, "30");
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());
    // Rows keep the number of their test but close up on screen. Test 0 stands at 90 twips, and
    // test 3, the second in use, takes the second place at 90 + 285 = 375, not a fourth. Rows not
    // in use have neither text nor picture.
    for (int k = 0; k < 7; ++k) {
        const std::string label = "lblPrimaryTest(" + std::to_string(k) + ")";
        const std::string picture = "imgPrimaryTestSuccess(" + std::to_string(k) + ")";
        const auto* row = child<QLabel>(*window, label.c_str());
        if (k == 0 || k == kTimeTest) {
            EXPECT_EQ(TwipsGeometry::rect(row).top(), k == 0 ? 90 : 375);
            EXPECT_EQ(TwipsGeometry::rect(child<QLabel>(*window, picture.c_str())).top(), k == 0 ? 90 : 375);
        } else {
            EXPECT_TRUE(row->text().isEmpty()) << label;
            EXPECT_TRUE(showsNoPicture(child<QLabel>(*window, picture.c_str()))) << picture;
        }
    }
    const auto* time = child<QLabel>(*window, "lblPrimaryTest(3)");
    EXPECT_EQ(time->text(), QStringLiteral("Wait for Time"));
    EXPECT_EQ(time->toolTip(), QStringLiteral("30"));
}

struct PendingCase {
    const char* name;
    bool withClip;
};

void PrintTo(const PendingCase& row, std::ostream* out)
{
    *out << row.name;
}

class frmMainPending : public testing::TestWithParam<PendingCase> {};

TEST_P(frmMainPending, aPendingTestShowsTheAnimationOrTheQuestionMark)
{
    Installation installation({.withAgent = false, .withClip = GetParam().withClip});
    installation.settings().SetUseAlternateSequence(true);
    installation.addTest(false, 0, "127.0.0.1");
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());
    // The checks come straight after Load. No agent can start here, but the test still shows as
    // pending until it is marked failed and the rows are redrawn.
    EXPECT_EQ(frmMainProbe::animationsAvailable(*window), GetParam().withClip);
    const auto* label = child<QLabel>(*window, "lblAlternateTest(0)");
    const auto* picture = child<QLabel>(*window, "imgAlternateTestSuccess(0)");
    const auto* animation = child<platform::ui::AnimationControl>(*window, "aniSecondaryTestActive(0)");
    EXPECT_EQ(label->text(), QStringLiteral("Network Address Available"));
    EXPECT_EQ(label->toolTip(), QStringLiteral("127.0.0.1"));
    if (GetParam().withClip) {
        EXPECT_TRUE(animation->isVisible());
        EXPECT_TRUE(animation->isPlaying());
        EXPECT_FALSE(picture->isVisible());
        EXPECT_EQ(spokenName(const_cast<platform::ui::AnimationControl*>(animation)), QStringLiteral("Test Pending"));
        // A change of frame shows that the clip really runs; isPlaying alone would not.
        const int first = animation->currentFrame();
        EXPECT_TRUE(waitFor([&] { return animation->currentFrame() != first; }, std::chrono::seconds(5)));
    } else {
        EXPECT_FALSE(animation->isVisible());
        EXPECT_TRUE(showsPicture(picture, "YELLOWQUESTION"));
        EXPECT_EQ(picture->toolTip(), QStringLiteral("Test Pending"));
        EXPECT_EQ(spokenName(const_cast<QLabel*>(picture)), QStringLiteral("Test Pending"));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, frmMainPending,
    testing::Values(
        PendingCase{"withFindAvi", true},
        PendingCase{"withoutFindAvi", false}),
    [](const testing::TestParamInfo<PendingCase>& caseInfo) { return std::string(caseInfo.param.name); });
// clang-format on

TEST(frmMainStatus, aTestSwitchedOffLeavesNothingBehindInItsRow)
{
    Installation installation({.withAgent = false, .withClip = true});
    installation.addTest(true, kDriveTest, "D:\\");
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());
    const auto* animation = child<platform::ui::AnimationControl>(*window, "aniPrimaryTestActive(2)");
    ASSERT_TRUE(animation->isVisible());
    // Only the tick is removed here, not the data, so the row must empty itself by the tick and
    // drop the tool tip that showed the data.
    installation.settings().SetTestEnabled(true, kDriveTest, false);
    frmMainProbe::LoadConfiguration(*window);
    frmMainProbe::RefreshStatus(*window);
    EXPECT_FALSE(animation->isVisible());
    EXPECT_TRUE(child<QLabel>(*window, "lblPrimaryTest(2)")->text().isEmpty());
    EXPECT_TRUE(child<QLabel>(*window, "lblPrimaryTest(2)")->toolTip().isEmpty());
    EXPECT_TRUE(showsNoPicture(child<QLabel>(*window, "imgPrimaryTestSuccess(2)")));
}

// A screen reader finds each sequence's list by its name, holding the rows in use top to bottom:
// each row's name, then its state as an image; empty rows and hidden pictures are no part of it.
TEST(frmMainStatus, theListsReadAsTheirRowsInUseEachStateAnImage)
{
    Installation installation({.withAgent = false});
    // Added in the order 2, 0, but expected as 0, 2: the list follows the rows, not the order of
    // the settings calls.
    installation.addTest(true, kDriveTest, "D:\\");
    installation.addTest(true, 0, "127.0.0.1");
    installation.addRawAction(true, "Action1", "C:\\a.exe", "");
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());

    struct Read {
        QAccessible::Role role;
        QString name;
        bool operator==(const Read&) const = default;
    };
    const auto listOf = [&window](const char* name, const char* spoken) {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(child<QWidget>(*window, name));
        std::vector<Read> rows;
        if (!list)
            return rows;
        EXPECT_EQ(list->role(), QAccessible::List) << name;
        EXPECT_EQ(list->text(QAccessible::Name), QString::fromLatin1(spoken));
        for (int i = 0; i < list->childCount(); ++i) {
            // child and indexOfChild must agree, since a screen reader can use the second to find
            // its way from a row back to its place in the list.
            EXPECT_EQ(list->indexOfChild(list->child(i)), i);
            rows.push_back({list->child(i)->role(), list->child(i)->text(QAccessible::Name)});
        }
        return rows;
    };
    const auto state = [&window](const char* picture) { return child<QLabel>(*window, picture)->accessibleName(); };
    const std::vector<Read> tests = listOf("picPrimaryTests", "Primary Tests");
    const std::vector<Read> expectedTests{
        {QAccessible::StaticText, child<QLabel>(*window, "lblPrimaryTest(0)")->text()},
        {QAccessible::Graphic, state("imgPrimaryTestSuccess(0)")},
        {QAccessible::StaticText, child<QLabel>(*window, "lblPrimaryTest(2)")->text()},
        {QAccessible::Graphic, state("imgPrimaryTestSuccess(2)")},
    };
    EXPECT_TRUE(tests == expectedTests);
    // The expected names were read from the same widgets, so an empty state name would match
    // itself; this check rules that out.
    EXPECT_FALSE(state("imgPrimaryTestSuccess(0)").isEmpty());
    const std::vector<Read> expectedActions{{QAccessible::StaticText, QStringLiteral("Action1")},
                                            {QAccessible::Graphic, QStringLiteral("Action Waiting")}};
    EXPECT_TRUE(listOf("picPrimaryActions", "Primary Actions") == expectedActions);
    EXPECT_TRUE(listOf("picAlternateTests", "Alternate Tests").empty());
}

TEST(frmMainStatus, reloadingFewerActionsEmptiesTheRowsBeyondThem)
{
    Installation installation({.withAgent = false});
    for (int i = 1; i <= 4; ++i)
        installation.addRawAction(true, "Action" + std::to_string(i), "C:\\a.exe", "");
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());
    EXPECT_EQ(child<QLabel>(*window, "lblPrimaryAction(3)")->text(), QStringLiteral("Action4"));
    // Only the count changes, from 4 to 2. Rows 0 and 1 keep their names, and rows 2 and 3 have to
    // be cleared, as they were filled by the first load.
    installation.settings().SetActionCount(true, 2);
    frmMainProbe::LoadConfiguration(*window);
    frmMainProbe::RefreshStatus(*window);
    EXPECT_EQ(child<QLabel>(*window, "lblPrimaryAction(1)")->text(), QStringLiteral("Action2"));
    EXPECT_TRUE(child<QLabel>(*window, "lblPrimaryAction(2)")->text().isEmpty());
    EXPECT_TRUE(child<QLabel>(*window, "lblPrimaryAction(3)")->text().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Start-up

// Puts a recording xdg-open first on PATH for the life of the object.
class RecordingOpener final {
public:
    // The old PATH is copied before it is changed; a null from getenv becomes an empty text,
    // because a std::string must not be built from null. From then on a program that is looked up
    // by name finds this xdg-open before the system's own, since its folder comes first.
    explicit RecordingOpener(const std::filesystem::path& folder)
        : m_record(folder / "opened.record"),
          m_oldPath(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        std::filesystem::create_directories(folder / "opener");
        const std::filesystem::path script = folder / "opener" / "xdg-open";
        // The script appends its first argument as one line per call, so the number of lines is
        // the number of openings. The stream is a temporary and closes at the end of the
        // statement, before the script is made executable and can be run.
        std::ofstream(script) << "#!/bin/sh\necho \"$1\" >> '" << m_record.string() << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        setenv("PATH", ((folder / "opener").string() + ":" + m_oldPath).c_str(), 1);
    }
    ~RecordingOpener() { setenv("PATH", m_oldPath.c_str(), 1); }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    std::vector<std::string> opened() const { return testsupport::readLines(m_record); }

private:
    std::filesystem::path m_record;
    std::string m_oldPath;
};

TEST(frmMainStartUp, changedUpdateInformationOpensOnceAndAnEmptyDocumentNever)
{
    Installation installation({.withAgent = false});
    RecordingOpener opener(installation.programFolder().parent_path());
    const std::filesystem::path document = installation.programFolder() / "UPDATES.RTF";

    std::ofstream(document) << "{\\rtf1 What is new}";
    // The window is a temporary and is gone at the end of the statement. The opening itself is a
    // separate process, so its record can arrive later and is waited for.
    installation.makeWindow()->Load();
    ASSERT_TRUE(waitFor([&] { return opener.opened().size() == 1; }, std::chrono::seconds(5)));
    EXPECT_TRUE(opener.opened().front().ends_with("UPDATES.RTF"));

    // Its date is stored: the next start does not open it again.
    installation.makeWindow()->Load();
    // The result does not matter: nothing should happen, and the wait merely gives a second
    // opening half a second to show up before the count is checked.
    waitFor([&] { return opener.opened().size() > 1; }, std::chrono::milliseconds(500));
    EXPECT_EQ(opener.opened().size(), 1u);

    // A newer but empty document is not opened.
    std::ofstream(document, std::ios::trunc).flush();
    // Moving the date an hour ahead makes it differ clearly from the stored one, so being empty is
    // the only thing left that can keep the document closed.
    std::filesystem::last_write_time(document, std::filesystem::last_write_time(document) + std::chrono::hours(1));
    installation.makeWindow()->Load();
    waitFor([&] { return opener.opened().size() > 1; }, std::chrono::milliseconds(500));
    EXPECT_EQ(opener.opened().size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// The notification icon, termination and shutdown

TEST(frmMainIcon, minimisingHidesToTheIconAndItsClicksBringTheWindowBack)
{
    Installation installation({.withAgent = false});
    auto window = installation.makeWindow([] { return true; });
    ASSERT_TRUE(window->Load());
    for (int message :
         {platform::ui::NotificationIcon::LeftButtonUp, platform::ui::NotificationIcon::LeftButtonDoubleClick}) {
        // Each click gets a freshly hidden window, so the second message is tested from the same
        // state as the first.
        window->showMinimized();
        ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }, std::chrono::seconds(5)));
        window->IconMouseMessage(message);
        EXPECT_TRUE(window->isVisible()) << message;
        EXPECT_FALSE(window->isMinimized()) << message;
    }
}

TEST(frmMainIcon, aRightClickPopsUpRestoreAndExitOnly)
{
    Installation installation({.withAgent = false});
    auto window = installation.makeWindow([] { return true; });
    ASSERT_TRUE(window->Load());
    window->IconMouseMessage(platform::ui::NotificationIcon::RightButtonUp);
    auto* menu = child<QMenu>(*window, "mnuFile");
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }, std::chrono::seconds(5)));
    // The pop-up is mnuFile itself, which may hold entries that are hidden for the moment. Only
    // the visible ones are gathered, with "-" for a separator.
    QStringList shown;
    for (QAction* action : menu->actions())
        if (action->isVisible())
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("&Restore"), QStringLiteral("-"), QStringLiteral("E&xit")}));
    menu->close();
}

TEST(frmMainIcon, withoutANotificationAreaMinimisingKeepsTheWindowAndTheIconComesWithTheArea)
{
    Installation installation({.withAgent = false});
    // The flag is shared, so the test can change the answer the window gets later; the callable
    // holds its own share and can be asked for as long as the window keeps it.
    auto area = std::make_shared<std::atomic<bool>>(false);
    auto window = installation.makeWindow([area] { return area->load(); });
    ASSERT_TRUE(window->Load());
    window->showMinimized();
    // One round of events lets the window react to being minimised; without it the check could
    // pass before the window had a chance to hide.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(frmMainProbe::notificationIcon(*window).isShown());
    area->store(true);
    // Nothing is called after the flag changes, so the window has to ask again by itself.
    EXPECT_TRUE(waitFor([&] { return frmMainProbe::notificationIcon(*window).isShown(); }, std::chrono::seconds(10)));
}

TEST(frmMainShutdown, closingEndsTheAgentsAndWritesTheClosingLines)
{
    Installation installation;
    installation.addTest(true, kFolderTest, kMissingFolder);
    auto window = installation.makeWindow([] { return true; }, "/DEBUG=NORMAL");
    ASSERT_TRUE(window->Load());
    const int agent = frmMainProbe::tests(*window)[kFolderTest].ProcessId;
    ASSERT_TRUE(agentRunning(frmMainProbe::tests(*window)[kFolderTest]));
    ASSERT_TRUE(frmMainProbe::notificationIcon(*window).isAdded());

    window->close();
    EXPECT_TRUE(window->isUnloaded());
    EXPECT_FALSE(frmMainProbe::notificationIcon(*window).isAdded());
    // Signal 0 still succeeds for a child that has ended but was not collected, so by the time
    // close() returns the agent must have been collected and not just signalled.
    EXPECT_NE(::kill(agent, 0), 0);

    const auto trace = installation.traceLines();
    const int start = indexOf(trace, "Start frmMain.Unload");
    ASSERT_GE(start, 0);
    const std::vector<std::string> expected = {
        "Start frmMain.Unload",      "Start TerminateTests", "Terminate Test Process " + std::to_string(agent),
        "Unload frmAlternateActive", "End TerminateTests",   "Remove Shell Notification Icon",
        "Write Log Entries",         "End frmMain.Unload"};
    // Compared up to the end of the trace, so nothing may be written after "End frmMain.Unload".
    // The agents are ended before the icon goes, and the closing log entries come after both.
    EXPECT_EQ(std::vector<std::string>(trace.begin() + start, trace.end()), expected);
    const auto log = installation.logLines();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"Korvale is shutting down", "*************************", ""}));
}

TEST(frmMainShutdown, terminateTestsWithNoAgentOnlyTracesAndClearsTheStatus)
{
    Installation installation({.withAgent = false});
    auto window = installation.makeWindow({}, "/DEBUG=NORMAL");
    ASSERT_TRUE(window->Load());
    const auto before = installation.traceLines().size();
    frmMainProbe::TerminateTests(*window);
    const auto trace = installation.traceLines();
    // "Unload frmAlternateActive" is traced although the alternate sequence was not switched on
    // here; only the line for a process is absent, as no agent runs.
    EXPECT_EQ(std::vector<std::string>(trace.begin() + static_cast<long>(before), trace.end()),
              (std::vector<std::string>{"Start TerminateTests", "Unload frmAlternateActive", "End TerminateTests"}));
    EXPECT_TRUE(child<QLabel>(*window, "lblStatus")->text().isEmpty());
}
