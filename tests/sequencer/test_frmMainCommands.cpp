// The main window's commands: the panel's labels, the two hover buttons and the hidden menus.
// A recording xdg-open and text editor stand first on PATH, so documents and web addresses are
// only handed to them: nothing is opened and nothing leaves the machine.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "dialogs/frmAbout.h"
#include "dialogs/frmDatePicker.h"
#include "dialogs/frmTestsAndActions.h"
#include "foundation/modKorvale.h"
#include "platform/MessageBox.h"
#include "platform/WinPath.h"
#include "platform/ui/MessageBoxQt.h"
#include "platform/ui/Picture.h"
#include "platform/ui/TwipsGeometry.h"
#include "sequencer/LifecycleEvents.h"
#include "sequencer/MainWindowPictures.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/platform/RecordingProgram.h"
#include "tests/sequencer/SequencerTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UiTestSupport.h"
#include "tests/support/WhenShown.h"

using namespace korvale;
using uitest::child;
using uitest::WhenShown;

using namespace seqtest;
using platform::ui::MessageBoxQt;
using platform::ui::TwipsGeometry;
using testsupport::RecordingProgram;

namespace {

namespace fs = std::filesystem;

// Handed to addTest as a test's second argument; the Run Tests case also uses kFolderTest as the
// index at which it finds that test in the window's list.
constexpr int kFolderTest = 1;
constexpr int kTimeTest = 3;
const std::string kMissingFolder = "/nonexistent/korvale-test-folder";

// The desktop's opener and a text editor, standing first on PATH for the life of the object.
class Desktop final {
public:
    // The two recording programs are made first, then the old PATH is read, and only then is the
    // folder put in front of it. With the folder /tmp/x/desktop and a PATH of /usr/bin the result
    // is /tmp/x/desktop:/usr/bin, so a search from left to right meets the recorders before the
    // machine's own programs.
    explicit Desktop(const fs::path& folder)
        : opener(folder / "xdg-open"),
          editor(folder / "gedit"),
          m_oldPath(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        setenv("PATH", (folder.string() + ":" + m_oldPath).c_str(), 1);
    }
    // PATH belongs to the whole process, so two of these objects must be nested: the inner one has
    // to put its PATH back before the outer one does.
    ~Desktop() { setenv("PATH", m_oldPath.c_str(), 1); }
    // A copy would write the old PATH back a second time, perhaps while the first object still
    // needs its own.
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    const RecordingProgram opener;
    const RecordingProgram editor;

private:
    std::string m_oldPath;
};

// A left click on a widget of a shown window, through the window as the user's click comes.
void click(QWidget* target)
{
    // The click is sent to the native window at the target's centre, so Qt itself finds the widget
    // under that point. A widget covered by another or moved out of place would therefore miss its
    // click. The window must have been shown before, since it has no window handle until then.
    QWidget* window = target->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, target->mapTo(window, target->rect().center()));
}

// Runs a control of the window: a menu item is triggered, a label or button clicked.
void activate(frmMain& window, const char* control)
{
    QObject* target = child<QObject>(window, control);
    // Menu items are actions and not widgets, so they are tried first. Triggering needs no open
    // menu, which lets the tables run items that are never shown, such as mnuHelpContents.
    if (auto* item = qobject_cast<QAction*>(target)) {
        item->trigger();
        return;
    }
    auto* widget = qobject_cast<QWidget*>(target);
    // A failed assertion leaves only this helper; the calling test goes on and fails at its own
    // checks.
    ASSERT_NE(widget, nullptr) << control;
    click(widget);
}

// Every entry of a menu: "-" for a separator, "[hidden] " before what is never shown.
QStringList entriesOf(const QMenu* menu)
{
    // A hidden separator gets both marks and reads "[hidden] -", so the expected lists also fix
    // which separators are out of sight.
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        const QString entry = action->isSeparator() ? QStringLiteral("-") : action->text();
        entries << (action->isVisible() ? entry : QStringLiteral("[hidden] ") + entry);
    }
    return entries;
}

int countOf(const std::vector<std::string>& lines, const std::string& text)
{
    // Only lines equal to the text as a whole count; a line that merely contains it does not.
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

bool running(int pid)
{
    // Signal 0 delivers nothing and only asks whether the process exists. Zero and negative
    // numbers would address process groups, so they are ruled out first. An ended process still
    // exists until its parent has collected it, so false means that it has ended and been
    // collected.
    return pid > 0 && ::kill(pid, 0) == 0;
}

std::string hostPath(const std::string& windowsPath)
{
    // The program keeps its paths in Windows form, while the recorders note what they were given
    // in the host's form; expected paths pass through here before they are compared.
    return platform::WinPath::hostPath(windowsPath).string();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Each control runs its command

enum class Effect {
    EditorOpensTodaysLog, // the text editor gets today's daily log
    ShellOpens,           // the opener gets a file of the program folder (detail)
    ShellOpensAddress,    // the opener gets the home page address followed by detail
    TriggersItem,         // the menu item named detail is run (its command comes with a later version)
    RestoresWindow,       // the window, minimised beforehand, is shown in its normal state
    Unloads,              // the window unloads
};

// One row of the table. A row without a detail has the empty string, which for ShellOpensAddress
// means the home page address with nothing after it.
struct CommandCase {
    const char* control;
    Effect effect;
    const char* detail = "";
};

// Found by GoogleTest through the parameter's type, so that a failing case is reported by its
// control and not as the raw bytes of the struct.
void PrintTo(const CommandCase& row, std::ostream* out)
{
    *out << row.control;
}

class frmMainCommands : public testing::TestWithParam<CommandCase> {};

// One body serves all the controls: it prepares what the row's effect needs, runs the control,
// then checks that effect. Comparing the whole list of recorded calls, and not just looking for
// one, is what proves the "once".
TEST_P(frmMainCommands, eachControlRunsItsCommandOnce)
{
    const CommandCase& row = GetParam();
    Installation installation({.withAgent = false});
    // Stands before the window is made, so PATH already leads to the recorders when the window
    // starts, and is destroyed after the window, so it still does while the window goes away.
    Desktop desktop(installation.programFolder().parent_path() / "desktop");
    auto window = installation.makeWindow([] { return true; });
    ASSERT_TRUE(window->Load());
    // Written after the start, which would open a new UPDATES.RTF by itself.
    std::ofstream(installation.programFolder() / "UPDATES.RTF") << "{\\rtf1 What is new}";
    // The stream is a temporary that closes at the end of the statement, so the whole file is on
    // disk before any command asks for it.
    std::ofstream(installation.programFolder() / "korvale.chm") << "ITSF";

    // The counter is connected beside whatever the window itself has connected to the item, so the
    // item's own command still runs.
    int triggered = 0;
    if (row.effect == Effect::TriggersItem) {
        auto* item = child<QAction>(*window, row.detail);
        ASSERT_NE(item, nullptr) << row.detail;
        QObject::connect(item, &QAction::triggered, item, [&triggered] { ++triggered; });
    }
    if (row.effect == Effect::RestoresWindow) {
        window->showMinimized();
        // Minimising takes the window off the screen altogether, so the start state is reached
        // once it is no longer visible; the command must not run before that.
        ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }, std::chrono::seconds(5)));
    }

    // A command that opens a window of its own waits for it: close it as the user's close box would.
    WhenShown<QDialog> closer([](QDialog& opened) { opened.close(); });
    activate(*window, row.control);

    // Waiting for the first call says nothing about a second one. These 200 ms give a surplus
    // start time to be recorded before the lists are compared.
    const auto settled = [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); };
    switch (row.effect) {
    case Effect::EditorOpensTodaysLog:
        ASSERT_TRUE(desktop.editor.waitForCalls(1));
        settled();
        // The outer list holds the calls and the inner one the arguments of a call: one start with
        // one argument, the log's path.
        EXPECT_EQ(desktop.editor.calls(),
                  (std::vector<std::vector<std::string>>{{hostPath(foundation::modKorvale::TodaysLogFile())}}));
        EXPECT_TRUE(desktop.opener.calls().empty());
        break;
    case Effect::ShellOpens:
        ASSERT_TRUE(desktop.opener.waitForCalls(1));
        settled();
        EXPECT_EQ(desktop.opener.calls(),
                  (std::vector<std::vector<std::string>>{{(installation.programFolder() / row.detail).string()}}));
        break;
    case Effect::ShellOpensAddress:
        ASSERT_TRUE(desktop.opener.waitForCalls(1));
        settled();
        // For mnuForum the expected argument is the home page address with "/forum" added; for
        // hovLogo, whose detail is empty, it is the address alone.
        EXPECT_EQ(desktop.opener.calls(),
                  (std::vector<std::vector<std::string>>{{std::string(frmMain::HomePageAddress) + row.detail}}));
        break;
    case Effect::TriggersItem:
        // Checked with no wait: the click must have run the item by the time activate returns.
        EXPECT_EQ(triggered, 1);
        settled();
        // The items in these rows work inside the program, so neither outside program may have
        // been started, even after the pause.
        EXPECT_TRUE(desktop.opener.calls().empty());
        EXPECT_TRUE(desktop.editor.calls().empty());
        break;
    case Effect::RestoresWindow:
        // Both checks are needed, since a window can be visible to Qt and still be minimised.
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMinimized());
        break;
    case Effect::Unloads:
        EXPECT_TRUE(window->isUnloaded());
        // The shutdown message is followed by an empty line, which ends the log.
        EXPECT_EQ(installation.logLines().back(), "");
        EXPECT_TRUE(containsLine(installation.logLines(), "Korvale is shutting down"));
        break;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, frmMainCommands,
    testing::Values(
        CommandCase{"lblViewTodaysLog", Effect::EditorOpensTodaysLog},
        CommandCase{"mnuLogToday", Effect::EditorOpensTodaysLog},
        CommandCase{"lblHelp", Effect::ShellOpens, "korvale.chm"},
        CommandCase{"mnuHelpContents", Effect::ShellOpens, "korvale.chm"},
        CommandCase{"mnuHelpSearch", Effect::ShellOpens, "korvale.chm"},
        CommandCase{"lblUpdateInfo", Effect::ShellOpens, "UPDATES.RTF"},
        CommandCase{"mnuUpdateInfo", Effect::ShellOpens, "UPDATES.RTF"},
        CommandCase{"mnuForum", Effect::ShellOpensAddress, "/forum"},
        CommandCase{"mnuBrenmarkSupportWebsite", Effect::ShellOpensAddress, "/support/"},
        CommandCase{"mnuBrenmarkWebsite", Effect::ShellOpensAddress},
        CommandCase{"hovLogo", Effect::ShellOpensAddress},
        CommandCase{"hovGo", Effect::TriggersItem, "mnuRunTests"},
        CommandCase{"lblAddTest", Effect::TriggersItem, "mnuOptionsTestsActions"},
        CommandCase{"lblOptions", Effect::TriggersItem, "mnuProgramSettings"},
        CommandCase{"lblViewOtherLogFile", Effect::TriggersItem, "mnuLogOther"},
        CommandCase{"lblAbout", Effect::TriggersItem, "mnuHelpAbout"},
        CommandCase{"lblAboutVale", Effect::TriggersItem, "mnuHelpAbout"},
        CommandCase{"mnuRestore", Effect::RestoresWindow},
        CommandCase{"mnuExit", Effect::Unloads}),
    [](const testing::TestParamInfo<CommandCase>& caseInfo) { return std::string(caseInfo.param.control); });
// clang-format on

// ---------------------------------------------------------------------------------------------
// A program that cannot open its file

enum class Failing {
    Opener,  // the desktop's opener runs and finds nothing for the file
    Editor,  // the text editor runs and fails
    Nothing, // no opener is installed at all
};

struct FailureCase {
    const char* control;
    Failing failing;
    // An empty string stands for the home page itself, as in the hovLogo row.
    const char* file;   // a file of the program folder, "today's log", or a path after the home page
    const char* needed; // the kind of program the message names
};

void PrintTo(const FailureCase& row, std::ostream* out)
{
    *out << row.control;
}

// The standard output and error of this process go to a file while the object lives.
class CapturedTerminal final {
public:
    // Works on the file descriptors and not on the C++ streams, because the output of started
    // programs has to be caught too, and they inherit descriptors 1 and 2.
    explicit CapturedTerminal(const fs::path& file)
        : m_file(file)
    {
        // Text still in the buffers was written before the capture and belongs to the real
        // terminal, so it is flushed before the descriptors change.
        std::fflush(stdout);
        std::fflush(stderr);
        // These duplicates keep the real terminal reachable while descriptors 1 and 2 point to the
        // file.
        m_out = ::dup(STDOUT_FILENO);
        m_err = ::dup(STDERR_FILENO);
        // Close-on-exec holds for this descriptor only. The copies made by dup2 do not carry it,
        // so started programs write to the file as well. Both copies share one file position, so
        // output and errors follow each other and do not overwrite one another.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    // After text() there is nothing left to give back and restore() returns at once; without that
    // call, the terminal is given back here.
    ~CapturedTerminal() { restore(); }
    CapturedTerminal(const CapturedTerminal&) = delete;
    CapturedTerminal& operator=(const CapturedTerminal&) = delete;

    /// What was written to the terminal; the terminal is given back first.
    std::string text()
    {
        // Restoring flushes the buffers into the file first, so the text read next is complete.
        // Output written after this goes to the real terminal and is no longer captured.
        restore();
        return testsupport::readFile(m_file);
    }

private:
    void restore()
    {
        // A negative m_out marks the terminal as already given back, so that a second call does
        // not close descriptor numbers which may by then belong to something else.
        if (m_out < 0)
            return;
        // Flushed while descriptors 1 and 2 still lead to the file, so buffered text lands in the
        // capture and not on the terminal.
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(m_out, STDOUT_FILENO);
        ::dup2(m_err, STDERR_FILENO);
        ::close(m_out);
        ::close(m_err);
        m_out = m_err = -1;
    }

    fs::path m_file;
    int m_out = -1;
    int m_err = -1;
};

// A program that says on both its outputs that it found nothing for its file, then fails.
void writeFailingProgram(const fs::path& path, int exitCode)
{
    fs::create_directories(path.parent_path());
    // For the path desktop/xdg-open and exit code 3 the script prints "xdg-open says: looking for
    // a program for" and its first argument, prints a similar line to its error output and exits
    // with 3. The stream closes at the end of the statement; Linux does not run a file that is
    // still open for writing.
    std::ofstream(path) << "#!/bin/sh\n"
                        << "echo \"" << path.filename().string() << " says: looking for a program for $1\"\n"
                        << "echo \"" << path.filename().string() << " says: no method available for $1\" >&2\n"
                        << "exit " << exitCode << "\n";
    // Replaces the mode the file was created with; without the execute bit the script could not be
    // started.
    fs::permissions(path, fs::perms::owner_all);
}

class frmMainOpenFailures : public testing::TestWithParam<FailureCase> {};

// The failing program stands in for the real one, the command is run, and the message, the
// terminal and the trace are then compared. The message may come only after the program has ended,
// so the test waits for it while the terminal is captured.
TEST_P(frmMainOpenFailures, theMessageNamesTheFileAndTheProgramItNeedsAndTheOutputGoesToTheTrace)
{
    const FailureCase& row = GetParam();
    Installation installation({.withAgent = false});
    const fs::path desktop = installation.programFolder().parent_path() / "desktop";
    fs::create_directories(desktop);
    // Only the program that the row is about is planted. For Failing::Nothing the folder stays
    // empty and becomes the whole PATH.
    if (row.failing == Failing::Opener)
        writeFailingProgram(desktop / "xdg-open", 3);
    if (row.failing == Failing::Editor)
        writeFailingProgram(desktop / "gedit", 1);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Without an opener nothing else on the machine may stand in for it.
    const std::string path = row.failing == Failing::Nothing ? desktop.string() : desktop.string() + ":" + oldPath;
    // Set before the window is made, so that it never sees another PATH.
    setenv("PATH", path.c_str(), 1);

    auto window = installation.makeWindow({}, "/DEBUG");
    sequencer::LifecycleEvents events;
    // The window learns from this signal that programs it started have ended. The test makes the
    // connection itself, and does so before Load, so that no end is missed.
    QObject::connect(&events, &sequencer::LifecycleEvents::childrenReaped, window.get(), &frmMain::childrenEnded);
    ASSERT_TRUE(window->Load());
    std::ofstream(installation.programFolder() / "UPDATES.RTF") << "{\\rtf1 What is new}";
    std::ofstream(installation.programFolder() / "korvale.chm") << "ITSF";
    // Without a log for today the command would answer that no log file exists and would not start
    // the editor at all.
    foundation::modKorvale::WriteToLogFile("Today's log exists");

    // Starts as a file of the program folder and is then replaced for the other two kinds of row:
    // "today's log" becomes the log's host path, while a leading slash or an empty string becomes
    // the home page address with that text after it.
    std::string file = (installation.programFolder() / row.file).string();
    if (std::string_view(row.file) == "today's log")
        file = hostPath(foundation::modKorvale::TodaysLogFile());
    else if (std::string_view(row.file).starts_with('/') || !*row.file)
        file = std::string(frmMain::HomePageAddress) + row.file;

    // Drops the prompt an earlier test may have left, since the wait below ends as soon as there
    // is one, and sets the answer that the coming message box gets.
    MessageBoxQt::reset();
    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    CapturedTerminal terminal(installation.programFolder().parent_path() / "terminal.txt");
    activate(*window, row.control);
    // The result is only stored here; it is asserted once the terminal and PATH are back, so that
    // a timeout leaves neither of them changed for the next test.
    const bool reported = waitFor([] { return MessageBoxQt::lastPrompt().has_value(); }, std::chrono::seconds(10));
    // Taken before the checks, so that their failure texts reach the real terminal and not the
    // file.
    const std::string terminalText = terminal.text();
    setenv("PATH", oldPath.c_str(), 1);

    ASSERT_TRUE(reported);
    const auto prompt = *MessageBoxQt::lastPrompt();
    // The line break after the path is part of the comparison, so a longer path that merely begins
    // with the expected one does not pass.
    EXPECT_TRUE(prompt.text.startsWith(QStringLiteral("Korvale could not open ") + QString::fromStdString(file) + '\n'))
        << prompt.text.toStdString();
    EXPECT_TRUE(prompt.text.contains(QString::fromLatin1(row.needed))) << prompt.text.toStdString();
    EXPECT_EQ(prompt.flags, platform::MessageBox::Exclamation);
    EXPECT_EQ(prompt.title, QStringLiteral("Brenmark Korvale"));
    // Each line that the failing script prints contains " says: ", so finding it here would mean
    // that a program's output had reached the terminal.
    EXPECT_EQ(terminalText.find(" says: "), std::string::npos) << terminalText;
    // In the row without an opener no program ran, so there is no output to look for. In the
    // others one line comes from the standard output and one from the error output, which shows
    // that both are passed on to the trace.
    if (row.failing != Failing::Nothing) {
        const auto trace = installation.traceLines();
        EXPECT_TRUE(containsLine(trace, "says: looking for a program for " + file));
        EXPECT_TRUE(containsLine(trace, "says: no method available for " + file));
    }
    MessageBoxQt::reset();
}

// The last column is looked for inside the message, so "a help viewer" also matches the longer
// wording of the first row. The control names the case, and GoogleTest wants those names unique,
// so a control can stand in the table only once.
INSTANTIATE_TEST_SUITE_P(
    Table, frmMainOpenFailures,
    testing::Values(FailureCase{"lblHelp", Failing::Opener, "korvale.chm", "a help viewer for CHM files"},
                    FailureCase{"lblUpdateInfo", Failing::Opener, "UPDATES.RTF", "a document viewer"},
                    FailureCase{"mnuForum", Failing::Opener, "/forum", "a web browser"},
                    FailureCase{"hovLogo", Failing::Opener, "", "a web browser"},
                    FailureCase{"lblViewTodaysLog", Failing::Editor, "today's log", "a text editor"},
                    FailureCase{"mnuHelpContents", Failing::Nothing, "korvale.chm", "a help viewer"}),
    [](const testing::TestParamInfo<FailureCase>& caseInfo) { return std::string(caseInfo.param.control); });

// ---------------------------------------------------------------------------------------------
// The menus

TEST(frmMainMenus, everyMenuHoldsItsItemsWithTheirCaptionsAndOnlyTheShownOnesShow)
{
    Installation installation({.withAgent = false});
    // The window is not loaded here: menus, captions and hidden items must be complete as soon as
    // it has been made.
    auto window = installation.makeWindow();
    // The captions are compared exactly, with their "&" for the access key and with the blank that
    // ends "Online Technical &Support ".
    const std::vector<std::pair<const char*, QStringList>> menus = {
        {"mnuFile", {"&Restore", "[hidden] Run Tests", "-", "E&xit"}},
        {"mnulog", {"Open Today's Log", "Open Another Log"}},
        {"mnuOptions", {"Tests and Actions", "Program Settings"}},
        {"mnuHelp",
         {"[hidden] &Contents", "[hidden] &Search For Help On...", "[hidden] -", "[hidden] &Tutorials", "[hidden] -",
          "[hidden] T&ip of the Day", "[hidden] -", "[hidden] Create &Brenmark Support File", "[hidden] -",
          "&Update Information", "-", "Brenmark On the Web", "[hidden] -", "[hidden] &About Korvale..."}},
        {"mnuBrenmark", {"Brenmark &Forum", "Online Technical &Support ", "-", "Brenmark &Home Page"}},
    };
    for (const auto& [name, entries] : menus) {
        const auto* menu = child<QMenu>(*window, name);
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_EQ(entriesOf(menu), entries) << name;
        // Pop-up menus are windows of their own, in the windows' font all the same.
        EXPECT_EQ(menu->font().family(), QStringLiteral("Tahoma")) << name;
        EXPECT_DOUBLE_EQ(menu->font().pointSizeF(), 8.25) << name;
    }
    EXPECT_EQ(child<QMenu>(*window, "mnulog")->title(), QStringLiteral("&Log"));
    EXPECT_EQ(child<QMenu>(*window, "mnuOptions")->title(), QStringLiteral("&Options"));
    EXPECT_EQ(child<QMenu>(*window, "mnuHelp")->title(), QStringLiteral("&Help"));
}

// The expected corner adds the panel's top to the label's top within the panel: 1170 + 3000 = 4170
// twips, which is 278 pixels at 15 twips to the pixel. The left edge of 180 twips is 12 pixels.
TEST(frmMainMenus, theWebLinkPopUpOpensAtTheLabelsCornerWithThreeLinks)
{
    Installation installation({.withAgent = false});
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());
    auto* menu = child<QMenu>(*window, "mnuBrenmark");
    // The click has to return while the menu is open, because the checks and the closing of the
    // menu come after it.
    click(child<QWidget>(*window, "lblBRKWebsite"));
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }, std::chrono::seconds(5)));
    // The label's left, and its top within the panel plus the panel's top, in window twips.
    EXPECT_EQ(menu->pos(),
              window->mapToGlobal(QPoint(TwipsGeometry::toPixels(180), TwipsGeometry::toPixels(3000 + 1170))));
    // Only visible entries are gathered; the separator is one of them, so the three links make
    // four entries.
    QStringList shown;
    for (const QAction* action : menu->actions())
        if (action->isVisible())
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Brenmark &Forum"), QStringLiteral("Online Technical &Support "),
                                  QStringLiteral("-"), QStringLiteral("Brenmark &Home Page")}));
    menu->close();
}

// ---------------------------------------------------------------------------------------------
// The day's log

struct LogCase {
    const char* name;
    // Days count from 30 December 1899 as day 0, so 45351 falls on 29 February 2024.
    std::int32_t day; // the day number to view; 0: today, through the label
    bool fileExists;
};

void PrintTo(const LogCase& row, std::ostream* out)
{
    *out << row.name;
}

// The day as the C library writes the locale's short date (29 February 2024 is 02/29/24 in C.UTF-8).
QString cLibraryShortDate(const QDate& date)
{
    // Cleared first, so the fields not set below are zero. The C library counts years from 1900
    // and months from 0: 29 February 2024 becomes 124, 1 and 29.
    std::tm day{};
    day.tm_year = date.year() - 1900;
    day.tm_mon = date.month() - 1;
    day.tm_mday = date.day();
    char text[64];
    // strftime returns the length without the closing zero, which is just what the conversion
    // needs. A text that did not fit the buffer would give length 0 and so an empty string.
    return QString::fromLocal8Bit(text, static_cast<qsizetype>(std::strftime(text, sizeof text, "%x", &day)));
}

class frmMainLogs : public testing::TestWithParam<LogCase> {};

// Today is reached through the label and any other day through the window's ViewLogFile, so both
// ways in share the same checks.
TEST_P(frmMainLogs, aDaysLogOpensInTheEditorOrTheMessageNamesTheDay)
{
    const LogCase& row = GetParam();
    Installation installation({.withAgent = false});
    Desktop desktop(installation.programFolder().parent_path() / "desktop");
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());
    // A log folder with a blank in its name, empty: nothing was logged there yet.
    const std::string folder = installation.settings().LogLocation() + "\\other logs";
    fs::create_directories(hostPath(folder));
    // Changed only after Load, so the lines logged during the start are in the old folder and
    // today has no log in the new one.
    installation.settings().SetLogLocation(folder);

    // Turns the row's day number into a date; 45351 gives 2024-02-29, and the file name made from
    // it is 20240229.log.
    const QDate date = row.day == 0 ? QDate::currentDate() : QDate(1899, 12, 30).addDays(row.day);
    const std::string file = folder + "\\" + date.toString(QStringLiteral("yyyyMMdd")).toStdString() + ".log";
    if (row.fileExists)
        std::ofstream(hostPath(file)) << "12:00:00\tKorvale is starting up\n";

    MessageBoxQt::reset();
    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    if (row.day == 0)
        click(child<QWidget>(*window, "lblViewTodaysLog"));
    else
        frmMainProbe::ViewLogFile(*window, row.day);

    if (row.fileExists) {
        ASSERT_TRUE(desktop.editor.waitForCalls(1));
        // The path is a single argument although the folder's name contains a blank: a command
        // line split at blanks would show up here as two arguments.
        EXPECT_EQ(desktop.editor.calls(), (std::vector<std::vector<std::string>>{{hostPath(file)}}));
        EXPECT_FALSE(MessageBoxQt::lastPrompt().has_value());
    } else {
        // No wait is needed, as the message must have been given before the command returns.
        ASSERT_TRUE(MessageBoxQt::lastPrompt().has_value());
        EXPECT_EQ(MessageBoxQt::lastPrompt()->text,
                  QStringLiteral("No log file exists for ") + cLibraryShortDate(date));
        EXPECT_EQ(MessageBoxQt::lastPrompt()->flags, platform::MessageBox::Information);
        EXPECT_EQ(MessageBoxQt::lastPrompt()->title, QStringLiteral("Brenmark Korvale"));
        // A missing log must not reach the editor, which might otherwise show an empty or new
        // document.
        EXPECT_TRUE(desktop.editor.calls().empty());
    }
    MessageBoxQt::reset();
}

// 45351 is 29 February 2024 in the platform's day numbers.
INSTANTIATE_TEST_SUITE_P(Table, frmMainLogs,
                         testing::Values(LogCase{"todayWithoutALog", 0, false},
                                         LogCase{"leapDayWithItsLog", 45351, true},
                                         LogCase{"leapDayWithoutALog", 45351, false}),
                         [](const testing::TestParamInfo<LogCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

// Open Another Log: the day chosen in the picker opens in the editor; a cancelled picker does nothing.
struct OtherLogCase {
    const char* name;
    bool cancelled;
};

void PrintTo(const OtherLogCase& row, std::ostream* out)
{
    *out << row.name;
}

class frmMainOtherLog : public testing::TestWithParam<OtherLogCase> {};

// The picker waits in its own loop inside the command, so the user's part is set up beforehand and
// runs when the picker appears. Back from the command, the test looks at what the editor received.
TEST_P(frmMainOtherLog, theChosenDaysLogOpensAndACancelledPickerDoesNothing)
{
    const OtherLogCase& row = GetParam();
    Installation installation({.withAgent = false});
    Desktop desktop(installation.programFolder().parent_path() / "desktop");
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());
    constexpr std::int32_t leapDay = 45351;
    // The name has to agree with leapDay: the picker hands over a date, and the window must find
    // this file from it.
    const std::string file = installation.settings().LogLocation() + "\\20240229.log";
    std::ofstream(hostPath(file)) << "12:00:00\tKorvale is starting up\n";

    MessageBoxQt::reset();
    WhenShown<dialogs::frmDatePicker> user([&](dialogs::frmDatePicker& picker) {
        // Today is where it opens; the user moves to the leap day.
        auto* calendar = child<QCalendarWidget>(picker, "MonthView1");
        // A failure in here is recorded for the running test, but does not end it.
        EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
        EXPECT_TRUE(window->isEnabled()); // shown without blocking the main window
        calendar->setSelectedDate(QDate(1899, 12, 30).addDays(leapDay));
        // Selecting a date chooses nothing yet. QCalendarWidget emits "activated" on a double
        // click or the Enter key, and calling the signal by name emits it in the same way. The
        // cancelled case selects the leap day too, so only the way of closing differs.
        if (row.cancelled)
            picker.close();
        else
            QMetaObject::invokeMethod(calendar, "activated", Q_ARG(QDate, calendar->selectedDate()));
    });
    activate(*window, "lblViewOtherLogFile");
    // The picker must have come up exactly once and been dealt with before activate returned.
    ASSERT_EQ(user.answered(), 1);

    if (row.cancelled) {
        // There is nothing to wait for when nothing should happen, so the editor gets time to
        // start wrongly before its list is checked.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(desktop.editor.calls().empty());
    } else {
        ASSERT_TRUE(desktop.editor.waitForCalls(1));
        EXPECT_EQ(desktop.editor.calls(), (std::vector<std::vector<std::string>>{{hostPath(file)}}));
    }
    // Holds for both rows: the chosen day has its log, and a cancelled picker is no error to
    // report.
    EXPECT_FALSE(MessageBoxQt::lastPrompt().has_value());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, frmMainOtherLog,
    testing::Values(
        OtherLogCase{"dayChosen", false},
        OtherLogCase{"cancelled", true}),
    [](const testing::TestParamInfo<OtherLogCase>& caseInfo) { return std::string(caseInfo.param.name); });
// clang-format on

// ---------------------------------------------------------------------------------------------
// Run Tests

struct RunCase {
    // The same command reached in two ways: by the button in a window that is shown, and by the
    // menu item while the window is minimised.
    const char* control;
    bool startMinimised;
};

void PrintTo(const RunCase& row, std::ostream* out)
{
    *out << row.control;
}

class frmMainRunTests : public testing::TestWithParam<RunCase> {};

// Load starts a first agent, whose process number is kept. The command must then replace it, which
// is seen in the process numbers, in the log and in the state of the window.
TEST_P(frmMainRunTests, endsTheRunningAgentsReloadsAndStartsNewOnes)
{
    Installation installation;
    installation.addTest(true, kFolderTest, kMissingFolder);
    // Unlike most tests here, this one keeps the installation's agent, because it needs real
    // processes to compare.
    auto window = installation.makeWindow([] { return true; });
    ASSERT_TRUE(window->Load());
    const int before = frmMainProbe::tests(*window)[kFolderTest].ProcessId;
    // Also rules out a process number of 0, with which the later comparison would prove nothing.
    ASSERT_TRUE(running(before));
    if (GetParam().startMinimised) {
        window->showMinimized();
        ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }, std::chrono::seconds(5)));
    }

    activate(*window, GetParam().control);

    // Read straight after the command: the new agent must already be running when the command
    // returns.
    const int after = frmMainProbe::tests(*window)[kFolderTest].ProcessId;
    EXPECT_TRUE(running(after));
    EXPECT_NE(after, before);
    // An ended process that its parent had not collected would still count as running, so this
    // also checks that the window collects its old agents.
    EXPECT_FALSE(running(before));
    // In the minimised row this shows that running the tests also brings the window back; in the
    // other row it must simply stay as it was.
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
    const auto log = installation.logLines();
    // One configuration load and one start come from Load, the second of each from the command. A
    // third would mean that the command ran twice.
    EXPECT_EQ(countOf(log, "Load Test/Action Configuration"), 2);
    EXPECT_EQ(countOf(log, "Start Tests"), 2);
    EXPECT_EQ(child<QLabel>(*window, "lblStatus")->text(), QStringLiteral("Checking Primary tests"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, frmMainRunTests,
    testing::Values(
        RunCase{"hovGo", false},
        RunCase{"mnuRunTests", true}),
    [](const testing::TestParamInfo<RunCase>& caseInfo) { return std::string(caseInfo.param.control); });
// clang-format on

TEST(frmMainRunTestsDuringActions, startsNothingWhileTheActionsOfARunStart)
{
    // The test and the action are added before the window is made, so the first Load finds both
    // and leads to a run of the action sequence.
    Installation installation;
    installation.addTest(true, kTimeTest, "0");
    installation.addAction(true, "Waited", 1.0, true);
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());

    // The window answers while the waited action runs: ask for the tests then.
    bool askedDuringTheRun = false;
    // A timer can act while the window is busy with its actions, as long as events are still being
    // handled. It looks every 10 ms, because the moment at which the action starts is not known
    // beforehand.
    QTimer asker;
    asker.setInterval(10);
    QObject::connect(&asker, &QTimer::timeout, [&] {
        // Does nothing until the action has recorded its start, and nothing more once the tests
        // have been asked for during a run.
        if (askedDuringTheRun || !containsLine(installation.records(), "Waited start"))
            return;
        // Read before the click and the menu item, so the flag tells whether the sequence was
        // running at the moment the tests were asked for.
        askedDuringTheRun = frmMainProbe::isActionSequenceRunning(*window);
        click(child<QWidget>(*window, "hovGo"));
        child<QAction>(*window, "mnuRunTests")->trigger();
    });
    asker.start();
    // The timer does its work during this wait, which ends when the log reports the sequence as
    // finished.
    ASSERT_TRUE(waitFor([&] { return containsLine(installation.logLines(), "Primary action sequence finished"); }));
    // Without this check the counts below would also pass if the tests had never been asked for in
    // time.
    EXPECT_TRUE(askedDuringTheRun);
    // The one load and the one start are those of the first Load, so neither the button nor the
    // menu item added another.
    EXPECT_EQ(countOf(installation.logLines(), "Load Test/Action Configuration"), 1);
    EXPECT_EQ(countOf(installation.logLines(), "Start Tests"), 1);
}

// ---------------------------------------------------------------------------------------------
// The panel and the banner

struct PanelLabel {
    const char* name;
    const char* caption;
    // In twips within the panel; a negative value means that the left edge is not compared.
    int left;
    int top;
    // Decides the whole look: a heading is bold, with no underline, no blue and no hand, and a
    // command is the reverse in each of these.
    bool heading;
};

TEST(frmMainPanel, labelsStandInPlaceAndTheClickableOnesAreBlueUnderlinedWithTheHand)
{
    Installation installation({.withAgent = false});
    auto window = installation.makeWindow();
    const auto* panel = child<QWidget>(*window, "picLeft");
    // Positions are compared in twips, the unit in which the window's layout is given.
    EXPECT_EQ(TwipsGeometry::rect(panel).topLeft(), QPoint(0, 1170));
    EXPECT_EQ(TwipsGeometry::rect(panel).width(), 2775);
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0xE0, 0xE0, 0xFF));

    static constexpr PanelLabel labels[] = {
        {"lblSettingsDesc", "Settings:", 120, 120, true},
        {"lblAddTest", "Add Test/Action Sequence", 180, 420, false},
        {"lblOptions", "Options", 180, 720, false},
        {"lblLogsDesc", "Log Files:", 120, 1080, true},
        {"lblViewTodaysLog", "View todays log file", 180, 1380, false},
        {"lblViewOtherLogFile", "View other log file", 180, 1680, false},
        {"lblHelpDesc", "Help", 120, 2100, true},
        {"lblHelp", "Display Help", 180, 2400, false},
        {"lblUpdateInfo", "Version Information", 180, 2700, false},
        {"lblBRKWebsite", "Visit Brenmark Website", 180, 3000, false},
        {"lblAbout", "About Kor", 180, 3300, false},
        {"lblAboutVale", "Vale", -1, 3300, false}, // follows "About Kor" without a gap
    };
    for (const PanelLabel& row : labels) {
        const auto* label = child<QLabel>(*window, row.name);
        ASSERT_NE(label, nullptr) << row.name;
        EXPECT_EQ(label->parentWidget(), panel) << row.name;
        EXPECT_EQ(label->text(), QString::fromLatin1(row.caption)) << row.name;
        // Only "Vale" has no fixed left edge: its place depends on the width of the text before it
        // and is checked after the loop.
        if (row.left >= 0) {
            EXPECT_EQ(TwipsGeometry::rect(label).left(), row.left) << row.name;
        }
        EXPECT_EQ(TwipsGeometry::rect(label).top(), row.top) << row.name;
        EXPECT_EQ(label->font().family(), QStringLiteral("Tahoma")) << row.name;
        EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 8.25) << row.name;
        EXPECT_EQ(label->font().bold(), row.heading) << row.name;
        EXPECT_EQ(label->font().underline(), !row.heading) << row.name;
        EXPECT_EQ(label->font().italic(), std::string_view(row.name) == "lblAboutVale") << row.name;
        // Compares two truths, so it fails both for a command that is not blue and for a heading
        // that is.
        EXPECT_EQ(label->palette().color(QPalette::WindowText) == QColor(0, 0, 0xFF), !row.heading) << row.name;
        // The hand is a picture of the program's own, so Qt reports a bitmap cursor and not one of
        // its standard shapes.
        EXPECT_EQ(label->cursor().shape() == Qt::BitmapCursor, !row.heading) << row.name;
    }
    // The two labels read as one word, "About Korvale".
    const auto* about = child<QLabel>(*window, "lblAbout");
    // Compares where the texts begin and not where the labels do: "Vale" must start at the start
    // of "About Kor" plus the width of that text in its own font.
    const auto* vale = child<QLabel>(*window, "lblAboutVale");
    EXPECT_EQ(vale->x() + vale->contentsRect().left(),
              about->x() + about->contentsRect().left() + about->fontMetrics().horizontalAdvance(about->text()));
}

// The About window's sound is named after the program file, whatever it is called.
TEST(frmMainPanel, aboutPlaysTheSoundNamedAfterTheProgramFile)
{
    Installation installation({.withAgent = false});
    auto window = installation.makeWindow();
    // The trigger returns while the About window is still open, so it can be found below the main
    // window and examined.
    child<QAction>(*window, "mnuHelpAbout")->trigger();
    auto* about = window->findChild<dialogs::frmAbout*>();
    ASSERT_NE(about, nullptr);
    // The C library gives the running program's name without its folder. Under the tests that is
    // the test program, so the expected name is made from it and not written out.
    EXPECT_EQ(dialogs::frmAboutProbe::soundFile(*about),
              installation.programFolderWindows() + "\\" + program_invocation_short_name + ".abt");
    about->close();
}

TEST(frmMainPanel, thePoweredByButtonIsLoadedFromItsPropertySet)
{
    Installation installation({.withAgent = false});
    auto window = installation.makeWindow();
    const auto* logo = child<QWidget>(*window, "hovLogo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->parentWidget(), child<QWidget>(*window, "picLeft"));
    EXPECT_EQ(TwipsGeometry::rect(logo), QRect(180, 5400, 2415, 915));
    // The button is read through its named Qt properties, so no knowledge of its class is needed
    // here.
    EXPECT_EQ(logo->property("Caption").toString(), QStringLiteral("Powered By Brenmark"));
    const QFont font = logo->property("Font").value<QFont>();
    EXPECT_EQ(font.family(), QStringLiteral("Tahoma"));
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 9.75);
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(logo->property("TextSpacing").toInt(), 10);
    EXPECT_FALSE(logo->property("ShowFocusRect").toBool());
    EXPECT_TRUE(logo->property("XPThemed").toBool());
    EXPECT_FALSE(logo->property("Picture").value<platform::ui::Picture>().isNone());
}

// The logo's left edge is the banner's width less the logo's 1875 twips plus 120. For the four
// widths tried, 10395, 6615, 8000 and 7500, that makes 8640, 4860, 6245 and 5745.
TEST(frmMainPanel, theBannerKeepsItsLogo120TwipsBeyondItsRightEdge)
{
    Installation installation({.withAgent = false});
    // With the alternate sequence in use the window takes its wide form of 10395 twips; without
    // it, 6615.
    installation.settings().SetUseAlternateSequence(true);
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());
    auto* banner = child<QLabel>(*window, "picSweep");
    const auto* logo = child<QLabel>(*window, "imgLogo");
    EXPECT_EQ(TwipsGeometry::rect(banner).height(), 1095);
    EXPECT_EQ(banner->palette().color(QPalette::Window), QColor(0x41, 0x69, 0xE1));
    EXPECT_EQ(TwipsGeometry::rect(logo).width(), 1875);
    EXPECT_EQ(TwipsGeometry::rect(child<QWidget>(*window, "picSweepUnder")), QRect(0, 1095, 10395, 75));

    // Remembered so that the end of the test can show that only the left edge moved.
    const int top = TwipsGeometry::rect(logo).top();
    EXPECT_EQ(TwipsGeometry::rect(logo).left(), 10395 - 1875 + 120);
    // Narrowed with the window, then resized on its own in twips and in pixels.
    installation.settings().SetUseAlternateSequence(false);
    // The changed setting takes effect when the configuration is loaded again, and the window then
    // narrows.
    frmMainProbe::LoadConfiguration(*window);
    EXPECT_EQ(TwipsGeometry::rect(logo).left(), 6615 - 1875 + 120);
    TwipsGeometry::setWidth(banner, 8000);
    EXPECT_EQ(TwipsGeometry::rect(logo).left(), 8000 - 1875 + 120);
    // A plain Qt resize does not go through the twips functions, so the logo has to follow the
    // banner's own change of size. 500 pixels are 7500 twips.
    banner->resize(500, banner->height());
    EXPECT_EQ(TwipsGeometry::rect(logo).left(), 500 * 15 - 1875 + 120);
    EXPECT_EQ(TwipsGeometry::rect(logo).top(), top);
}

// The banner's pictures are drawn for its first paint, or for the About window when it opens
// before the main window was ever painted (the window may start minimised to its icon).
TEST(frmMainPanel, theBannerPicturesAreDrawnForTheFirstPaintOrForTheAboutWindow)
{
    // Each order gets a fresh installation and window, since pictures drawn in the first round
    // would hide a failure in the second.
    for (const bool aboutFirst : {false, true}) {
        SCOPED_TRACE(aboutFirst ? "About first" : "painted first");
        Installation installation({.withAgent = false});
        auto window = installation.makeWindow();
        auto* banner = child<QLabel>(*window, "picSweep");
        auto* logo = child<QLabel>(*window, "imgLogo");
        // The expected pictures are drawn at the labels' own sizes. They are compared as images,
        // because QImage compares by content and QPixmap offers no such comparison.
        const QImage sweep = sequencer::MainWindowPictures::banner(banner->height()).toImage();
        const QImage maker = sequencer::MainWindowPictures::makerLogo(logo->width(), logo->height()).toImage();
        if (aboutFirst) {
            // The main window has not been painted at this point, so the About window can only
            // have its pictures if opening it has them drawn.
            child<QAction>(*window, "mnuHelpAbout")->trigger();
            auto* about = window->findChild<dialogs::frmAbout*>();
            ASSERT_NE(about, nullptr);
            EXPECT_EQ(child<QLabel>(*about, "imgSweepNormal")->pixmap().toImage(), sweep);
            EXPECT_EQ(child<QLabel>(*about, "imgLogo")->pixmap().toImage(), maker);
            about->close();
        } else {
            // Paints the window into a picture without showing it, which is enough to count as its
            // first paint.
            window->grab();
        }
        EXPECT_EQ(banner->pixmap().toImage(), sweep);
        EXPECT_EQ(logo->pixmap().toImage(), maker);
    }
}

// ---------------------------------------------------------------------------------------------
// Assistive technology

struct PressCase {
    const char* label;
    const char* caption;
    const char* item;
    const char* window; // the modal window the command opens
};

void PrintTo(const PressCase& row, std::ostream* out)
{
    *out << row.label;
}

class frmMainAccessiblePress : public testing::TestWithParam<PressCase> {};

// A screen reader's Press gets its answer before the command opens its modal window, which would
// otherwise keep the caller waiting until the window closes.
TEST_P(frmMainAccessiblePress, aCommandLabelIsALinkWhosePressAnswersAtOnceThenRunsItsItem)
{
    const PressCase& row = GetParam();
    Installation installation({.withAgent = false});
    auto window = installation.makeWindow();
    auto* label = child<QLabel>(*window, row.label);
    ASSERT_NE(label, nullptr);
    int triggered = 0;
    auto* item = child<QAction>(*window, row.item);
    ASSERT_NE(item, nullptr);
    QObject::connect(item, &QAction::triggered, item, [&triggered] { ++triggered; });

    // Qt keeps and owns the interface, so the test does not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Link);
    EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromLatin1(row.caption));
    ASSERT_NE(accessible->actionInterface(), nullptr);
    // The window the item opens is closed as the user would, from inside its own wait.
    const auto opened = [&row]() -> QWidget* {
        // Finds the window by its object name, so one lambda serves windows of different classes.
        for (QWidget* shown : QApplication::topLevelWidgets())
            if (shown->isVisible() && shown->objectName() == QLatin1String(row.window))
                return shown;
        return nullptr;
    };
    bool closed = false;
    QTimer closer;
    // The press leads into the modal window's own event loop, where the lines after it cannot run.
    // The timer still fires there, tries every 20 ms, and closes the window as soon as it is
    // visible.
    QObject::connect(&closer, &QTimer::timeout, &closer, [&closed, &opened] {
        if (QWidget* shown = opened()) {
            closed = true;
            shown->close();
        }
    });
    closer.start(20);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press has returned, yet nothing has run: the command waits as a posted event until
    // events are handled again.
    EXPECT_EQ(triggered, 0);
    EXPECT_EQ(opened(), nullptr);
    // Handling events here delivers the press, opens the window and lets the timer close it. Both
    // conditions are needed, as the item counts as triggered before its window has opened.
    EXPECT_TRUE(QTest::qWaitFor([&] { return triggered == 1 && closed; }, 10000));
    closer.stop();
    // Looked at again after the window has closed, so a second run in the meantime would show.
    EXPECT_EQ(triggered, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, frmMainAccessiblePress,
    testing::Values(PressCase{"lblAddTest", "Add Test/Action Sequence", "mnuOptionsTestsActions", "frmTestsAndActions"},
                    PressCase{"lblOptions", "Options", "mnuProgramSettings", "frmOptions"},
                    PressCase{"lblViewOtherLogFile", "View other log file", "mnuLogOther", "frmDatePicker"}),
    [](const testing::TestParamInfo<PressCase>& caseInfo) { return std::string(caseInfo.param.label); });

// A modal window keeps a screen reader's presses from the windows below it, as it keeps the mouse
// and the keys: while the editor is open, no command of the main window runs.
TEST(frmMainAccessibility, aPressOnTheMainWindowUnderTheOpenEditorRunsNothing)
{
    Installation installation({.withAgent = false});
    auto window = installation.makeWindow();
    window->show();
    auto* label = child<QLabel>(*window, "lblAddTest");
    auto* run = child<QWidget>(*window, "hovGo");
    auto* support = child<QAction>(*window, "mnuBrenmarkSupportWebsite");
    // Each press is only counted: a command that got through opens nothing to wait for.
    QObject::disconnect(label, SIGNAL(Click()), nullptr, nullptr);
    // Without a receiver this removes all the connections of the signal, so it must come before
    // the spies are attached.
    QObject::disconnect(run, SIGNAL(Click()), nullptr, nullptr);
    // Limited to the window as receiver: whatever else listens to the item, such as its menu,
    // keeps its connection.
    QObject::disconnect(support, nullptr, window.get(), nullptr);
    QSignalSpy labelClicks(label, SIGNAL(Click()));
    QSignalSpy runClicks(run, SIGNAL(Click()));
    QSignalSpy supportRuns(support, &QAction::triggered);
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(child<QMenu>(*window, "mnuBrenmark"));
    ASSERT_NE(menu, nullptr);
    // The menu's child 1 is its second entry, the support page, whose action is the one the third
    // spy watches.
    const std::vector<QAccessibleInterface*> presses{QAccessible::queryAccessibleInterface(label),
                                                     QAccessible::queryAccessibleInterface(run), menu->child(1)};
    const auto pressAll = [&presses] {
        for (QAccessibleInterface* accessible : presses)
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Presses are carried out later, as posted calls. Delivering them here makes the counts
        // final; otherwise a count of 0 might only mean that a press was still waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    };

    WhenShown<dialogs::frmTestsAndActions> editor([&](dialogs::frmTestsAndActions& opened) {
        pressAll();
        opened.close();
    });
    // Returns only when the editor has closed, so the presses made inside it are over before the
    // counts are read.
    child<QAction>(*window, "mnuOptionsTestsActions")->trigger();
    ASSERT_EQ(editor.answered(), 1);
    // The presses were delivered while the editor was open, so zeros mean that they were refused,
    // not that they were late.
    EXPECT_EQ(labelClicks.count(), 0);
    EXPECT_EQ(runClicks.count(), 0);
    EXPECT_EQ(supportRuns.count(), 0);

    // Once the editor has closed, the same presses run their commands.
    pressAll();
    EXPECT_EQ(labelClicks.count(), 1);
    EXPECT_EQ(runClicks.count(), 1);
    EXPECT_EQ(supportRuns.count(), 1);
}

// The web-link pop-up is named, and its items by their captions without the blanks around them.
TEST(frmMainAccessibility, theWebLinkMenuAndItsItemsReadByTheirCaptions)
{
    Installation installation({.withAgent = false});
    auto window = installation.makeWindow();
    auto* menu = window->findChild<QMenu*>(QStringLiteral("mnuBrenmark"));
    ASSERT_NE(menu, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Brenmark On the Web"));
    QStringList names;
    // The separator counts as a child too, so positions here agree with those in the menu.
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface* item = accessible->child(i);
        ASSERT_NE(item, nullptr);
        // Going from position to item and back must end at the same place, as a screen reader
        // relies on both directions.
        EXPECT_EQ(accessible->indexOfChild(item), i);
        EXPECT_EQ(item->parent()->object(), menu);
        names << (item->role() == QAccessible::Separator ? QStringLiteral("-") : item->text(QAccessible::Name));
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Brenmark Forum"), QStringLiteral("Online Technical Support"),
                                  QStringLiteral("-"), QStringLiteral("Brenmark Home Page")}));

    // The item's press opens its page, as its click does.
    int triggered = 0;
    auto* support = window->findChild<QAction*>(QStringLiteral("mnuBrenmarkSupportWebsite"));
    QObject::disconnect(support, nullptr, window.get(), nullptr); // nothing is opened
    QObject::connect(support, &QAction::triggered, support, [&triggered] { ++triggered; });
    QAccessibleInterface* item = accessible->child(1);
    EXPECT_EQ(item->role(), QAccessible::MenuItem);
    ASSERT_NE(item->actionInterface(), nullptr);
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // As with the labels, the press answers first and the item runs later.
    EXPECT_EQ(triggered, 0);
    // Delivers only what was posted to this action, so the test also fixes that the waiting press
    // is addressed to the item itself.
    QCoreApplication::sendPostedEvents(support, QEvent::MetaCall);
    EXPECT_EQ(triggered, 1);
}

TEST(frmMainAccessibility, theRunButtonIsAPushButtonWithAPressAction)
{
    Installation installation({.withAgent = false});
    auto window = installation.makeWindow();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(child<QWidget>(*window, "hovGo"));
    ASSERT_NE(accessible, nullptr);
    // A button, whereas the command labels of the panel present themselves as links.
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Run Tests"));
    EXPECT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

// ---------------------------------------------------------------------------------------------
// The keyboard

namespace {

// A loaded window, shown and active, on an installation whose documents the recording desktop opens.
struct ShownWindow {
    // Failures in here are only noted, as a constructor cannot use the assertions that leave a
    // test early. The window must be active, because Qt gives the keyboard focus only within an
    // active window.
    ShownWindow()
        : desktop(installation.programFolder().parent_path() / "desktop"),
          window(installation.makeWindow())
    {
        std::ofstream(installation.programFolder() / "korvale.chm") << "ITSF";
        EXPECT_TRUE(window->Load());
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The order of the members matters: the desktop's folder comes from the installation, and the
    // window needs both. They go in reverse, so the window is gone before PATH is put back and the
    // installation is removed.
    Installation installation{{.withAgent = false}};
    Desktop desktop;
    std::unique_ptr<frmMain> window;
};

} // namespace

TEST(frmMainKeyboard, theWindowOpensOnThePanelsFirstCommandAndTabWalksThePanelInOrder)
{
    ShownWindow shown;
    QStringList visited;
    // The focus is noted before Tab is pressed, so the first entry is where the window opens.
    // There are ten stops, and the eleventh entry shows that Tab returns to the first.
    for (int i = 0; i < 11; ++i) {
        QWidget* focus = shown.window->focusWidget();
        ASSERT_NE(focus, nullptr);
        visited << focus->objectName();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // "About Kor" and "Vale" are one command: one stop, named as the whole.
    EXPECT_EQ(visited.join(QLatin1Char(' ')).toStdString(),
              "lblAddTest lblOptions lblViewTodaysLog lblViewOtherLogFile lblHelp lblUpdateInfo lblBRKWebsite "
              "lblAbout hovLogo hovGo lblAddTest");
    EXPECT_EQ(spokenName(child<QLabel>(*shown.window, "lblAbout")), QStringLiteral("About Korvale"));
    // A screen reader meets it as one link too: the rest of the caption is no second one.
    QAccessibleInterface* vale = QAccessible::queryAccessibleInterface(child<QLabel>(*shown.window, "lblAboutVale"));
    ASSERT_NE(vale, nullptr);
    // The second half of the caption is on the screen but reported as invisible, which keeps a
    // screen reader from meeting it as a link of its own.
    EXPECT_TRUE(vale->state().invisible);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(child<QLabel>(*shown.window, "lblAbout"))->state().invisible);
}

struct HoverKeyCase {
    const char* name;
    const char* button;
    const char* item;
    Qt::Key key;
    // How often the key must run the item: 1 for Enter and Space, 0 for an ordinary letter.
    int runs;
};

void PrintTo(const HoverKeyCase& row, std::ostream* out)
{
    *out << row.name;
}

class frmMainHoverKeys : public testing::TestWithParam<HoverKeyCase> {};

TEST_P(frmMainHoverKeys, aFocusedHoverButtonRunsOnceOnEnterOrSpace)
{
    const HoverKeyCase& row = GetParam();
    ShownWindow shown;
    auto* button = child<QWidget>(*shown.window, row.button);
    ASSERT_NE(button, nullptr);
    int triggered = 0;
    auto* item = child<QAction>(*shown.window, row.item);
    QObject::connect(item, &QAction::triggered, item, [&triggered] { ++triggered; });
    // The focus is given as if by Tab, and checked next, so that a button which refuses the
    // keyboard fails there and not at the count.
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    // Presses and releases the key, so a button that acted on both would run its item twice and
    // fail.
    QTest::keyClick(button, row.key);
    EXPECT_EQ(triggered, row.runs);
}

// Return is the main key and Enter the one on the number pad, which Qt tells apart, so each is
// used once. The logo's rows end at the recording opener, so no browser starts.
INSTANTIATE_TEST_SUITE_P(Table, frmMainHoverKeys,
                         testing::Values(HoverKeyCase{"RunReturn", "hovGo", "mnuRunTests", Qt::Key_Return, 1},
                                         HoverKeyCase{"RunSpace", "hovGo", "mnuRunTests", Qt::Key_Space, 1},
                                         HoverKeyCase{"RunLetter", "hovGo", "mnuRunTests", Qt::Key_R, 0},
                                         HoverKeyCase{"LogoEnter", "hovLogo", "mnuBrenmarkWebsite", Qt::Key_Enter, 1},
                                         HoverKeyCase{"LogoSpace", "hovLogo", "mnuBrenmarkWebsite", Qt::Key_Space, 1}),
                         [](const testing::TestParamInfo<HoverKeyCase>& caseInfo) { return caseInfo.param.name; });

TEST(frmMainKeyboard, f1OpensTheHelpWhereverTheFocusIs)
{
    ShownWindow shown;
    auto* button = child<QWidget>(*shown.window, "hovGo");
    // Moves the focus away from the panel's labels to a button that handles keys itself, to show
    // that F1 still reaches the window's help command.
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_F1);
    ASSERT_TRUE(shown.desktop.opener.waitForCalls(1));
    EXPECT_EQ(shown.desktop.opener.calls(),
              (std::vector<std::vector<std::string>>{{(shown.installation.programFolder() / "korvale.chm").string()}}));
}
