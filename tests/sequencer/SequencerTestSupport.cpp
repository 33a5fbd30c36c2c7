/*
 * Sets up a throwaway installation for the main window's tests and gives them ways to watch it.
 * Installation fills a program folder inside a prefix, holds the settings and writes a shell
 * script that serves as the action program. Tests add tests and actions to the settings, make a
 * window, then wait with the event loop running. They check the outcome in the script's record,
 * the log and the trace files, while the free functions look at sockets, pictures, accessible
 * names and the agent's process. Destruction waits for started scripts to end.
 */
#include "tests/sequencer/SequencerTestSupport.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QThread>

#include "foundation/modDebug.h"
#include "foundation/modKorvale.h"
#include "platform/WinPath.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/ImageList.h"
#include "sequencer/ReplyServer.h"
#include "sequencer/ReportConnections.h"
#include "sequencer/pictures/greentick.xpm"
#include "sequencer/pictures/redcross.xpm"
#include "sequencer/pictures/yellowquestion.xpm"
#include "tests/support/TestFiles.h"

using namespace korvale;

namespace korvale::seqtest {

namespace {

using testsupport::readLines;

void copyInto(const std::filesystem::path& file, const std::filesystem::path& folder)
{
    std::filesystem::copy_file(file, folder / file.filename(), std::filesystem::copy_options::overwrite_existing);
}

// Built on the first call and kept for the rest of the run. The three keys added here are the ones
// a test can ask showsPicture for.
const platform::ui::ImageList& statusPictures()
{
    static const platform::ui::ImageList list = [] {
        platform::ui::ImageList pictures(QSize(16, 16), 0xC0C0C0);
        pictures.add(QStringLiteral("GREENTICK"), QImage(greentick_xpm));
        pictures.add(QStringLiteral("YELLOWQUESTION"), QImage(yellowquestion_xpm));
        pictures.add(QStringLiteral("REDCROSS"), QImage(redcross_xpm));
        return pictures;
    }();
    return list;
}

} // namespace

Installation::Installation()
    : Installation(Options{})
{
}

Installation::Installation(Options options)
{
    // Trace state is static and would otherwise carry over from the test before.
    foundation::modDebug::ResetTraceState();
    m_programFolder = m_prefix.driveC("Program Files/Brenmark/Korvale");
    std::filesystem::create_directories(m_programFolder);
    const std::filesystem::path bin = testsupport::binDir();
    // The agent needs its shared libraries beside it, so the files named libbkKorvaleTester*.so
    // are copied along with the program.
    if (options.withAgent) {
        copyInto(bin / "bkKorvaleTester", m_programFolder);
        for (const auto& entry : std::filesystem::directory_iterator(bin)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("libbkKorvaleTester") && name.ends_with(".so"))
                copyInto(entry.path(), m_programFolder);
        }
    }
    if (options.withClip)
        copyInto(bin / "Find.avi", m_programFolder);
    platform::ui::ControlFactory::registerLibrary(QString::fromStdString((bin / "libbkHoverBtn.so").string()));

    m_recordFile = m_prefix.path() / "actions.record";
    m_script = m_prefix.path() / "record-action";
    // The script appends "<name> start" to the record, sleeps if it got a second argument, then
    // appends "<name> end". Called with "first 0.5" it writes "first start" and, half a second
    // later, "first end". The temporary stream closes at the end of this statement, so the file is
    // complete before anything runs it.
    std::ofstream(m_script) << "#!/bin/sh\n"
                               "echo \"$1 start\" >> '"
                            << m_recordFile.string()
                            << "'\n"
                               "if [ -n \"$2\" ]; then sleep \"$2\"; fi\n"
                               "echo \"$1 end\" >> '"
                            << m_recordFile.string() << "'\n";
    // A newly written file has no execute permission; owner_all adds it.
    std::filesystem::permissions(m_script, std::filesystem::perms::owner_all);
    m_settings = std::make_unique<foundation::CSettings>();
}

// Waits up to 10 seconds until the record has as many ends as starts. The members are destroyed
// only after this body, so a script still running can write its last line while they exist. With
// no actions recorded, 0 equals 0 and there is no wait.
Installation::~Installation()
{
    const auto allEnded = [this] {
        const auto lines = records();
        const auto count = [&](std::string_view suffix) {
            return std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& line) { return line.ends_with(suffix); });
        };
        return count(" start") == count(" end");
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!allEnded() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::string Installation::programFolderWindows() const
{
    return platform::WinPath::windowsPath(m_programFolder);
}

void Installation::addTest(bool primary, int testType, const std::string& data)
{
    m_settings->SetTestEnabled(primary, testType, true);
    m_settings->SetTestData(primary, testType, data);
}

void Installation::addAction(bool primary, const std::string& name, double sleepSeconds, bool waitFor)
{
    std::ostringstream commandLine;
    // The name becomes the script's first argument and the sleep its second. Without a positive
    // sleep the second is left off, and the script goes straight to its end line.
    commandLine << name;
    if (sleepSeconds > 0)
        commandLine << ' ' << sleepSeconds;
    addRawAction(primary, name, m_script.string(), commandLine.str(), waitFor);
}

void Installation::addRawAction(bool primary, const std::string& name, const std::string& program,
                                const std::string& commandLine, bool waitFor)
{
    // Actions are numbered from 1: with two present the new one is number 3. The count is raised
    // first, then the fields are filled in under that number.
    const std::int32_t number = m_settings->ActionCount(primary) + 1;
    m_settings->SetActionCount(primary, number);
    m_settings->SetActionName(primary, number, name);
    m_settings->SetActionData(primary, number, program);
    m_settings->SetActionCommandLine(primary, number, commandLine);
    m_settings->SetActionWaitFor(primary, number, waitFor);
}

std::vector<std::string> Installation::records() const
{
    return readLines(m_recordFile);
}

std::vector<std::string> Installation::logLines() const
{
    std::vector<std::string> lines;
    for (const std::string& line : readLines(platform::WinPath::hostPath(foundation::modKorvale::TodaysLogFile()))) {
        // Drops what stands before the first tab, and the tab, so tests can compare messages
        // alone. Later tabs stay in the message, and a line without a tab is kept whole.
        const auto tab = line.find('\t');
        lines.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return lines;
}

std::vector<std::string> Installation::traceLines() const
{
    std::vector<std::string> lines;
    const std::filesystem::path folder = m_prefix.driveC("DebugFiles");
    std::error_code error;
    // With the error code a missing folder gives an empty loop instead of an exception, so the
    // result is simply empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.path().filename().string().starts_with("Korvale."))
            continue;
        for (const std::string& line : readLines(entry.path())) {
            // "hh:mm:ss.cc", optionally two memory columns, the indent, then the message.
            std::size_t at = std::min<std::size_t>(11, line.size());
            // For "12:34:56.78 100 200  Started" the search begins at 11, steps over 100 to 15 and
            // over 200 to 19, and the message then starts at the S. A word that does not begin
            // with a digit ends the search for columns early.
            for (int column = 0; column < 2; ++column) {
                const std::size_t start = line.find_first_not_of(' ', at);
                if (start == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[start])))
                    break;
                at = line.find(' ', start);
                if (at == std::string::npos)
                    at = line.size();
            }
            const std::size_t message = line.find_first_not_of(' ', at);
            // A line without a message is kept as an empty string, so the result has one entry for
            // each line read.
            lines.push_back(message == std::string::npos ? std::string() : line.substr(message));
        }
    }
    return lines;
}

std::unique_ptr<frmMain> Installation::makeWindow(std::function<bool()> notificationArea,
                                                  const std::string& commandLine)
{
    frmMain::Surroundings surroundings;
    surroundings.programFolder = programFolderWindows();
    surroundings.commandLine = commandLine;
    surroundings.notificationArea = std::move(notificationArea);
    return std::make_unique<frmMain>(std::move(surroundings));
}

int connectToListener(int port)
{
    // The caller gets the descriptor and has to close it. Close-on-exec keeps programs started
    // meanwhile from inheriting the socket and holding the connection open.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return fd;
}

bool closedByListener(int fd)
{
    pollfd descriptor{fd, POLLIN, 0};
    // The zero timeout makes this a look at the present moment. Nothing to read means that the
    // listener has not closed the connection.
    if (::poll(&descriptor, 1, 0) <= 0)
        return false;
    char byte = 0;
    // A closed connection is readable too, but recv then gives 0, or -1 after a reset. Waiting
    // data gives 1, which means still open, and peeking leaves that byte for a later read.
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // limit of zero.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // The windows live in this thread: without handling events here, their timers and sockets
        // would stand still and the condition might never come true.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

int indexOf(const std::vector<std::string>& lines, const std::string& text, int from)
{
    // A negative start counts as 0, and a start past the end finds nothing. Lines must match whole
    // here, unlike in containsLine, which accepts text anywhere within a line.
    for (std::size_t i = static_cast<std::size_t>(std::max(0, from)); i < lines.size(); ++i)
        if (lines[i] == text)
            return static_cast<int>(i);
    return -1;
}

bool containsLine(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

bool showsPicture(const QLabel* label, const char* key)
{
    const QPixmap shown = label->pixmap();
    // Both sides are brought to one format because QImage compares images of different formats as
    // unequal even when they look the same. A label without a picture answers false.
    return !shown.isNull()
           && shown.toImage().convertToFormat(QImage::Format_ARGB32)
                  == statusPictures()
                         .picture(QString::fromLatin1(key))
                         .toImage()
                         .convertToFormat(QImage::Format_ARGB32);
}

bool showsNoPicture(const QLabel* label)
{
    return label->pixmap().isNull();
}

QString spokenName(QObject* control)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    // A control without an accessible interface gives an empty name, not a crash.
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

std::vector<std::string> agentArgumentsOf(int pid)
{
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    const auto readArguments = [&] {
        std::ifstream in(proc / "cmdline", std::ios::binary);
        std::vector<std::string> arguments;
        // The kernel ends each argument with a zero byte, so "a\0b\0" splits into a and b, and an
        // empty argument in between is kept.
        for (std::string argument; std::getline(in, argument, '\0');)
            arguments.push_back(argument);
        return arguments;
    };
    // The kernel names the new program before it lays out the arguments: wait for both.
    std::vector<std::string> arguments;
    waitFor(
        [&] {
            std::error_code error;
            // Until the new program has replaced the forked process, the link still names the
            // parent's program. A failed read gives an empty path, which does not match either, so
            // the wait goes on.
            if (std::filesystem::read_symlink(proc / "exe", error).filename() != "bkKorvaleTester")
                return false;
            arguments = readArguments();
            return !arguments.empty();
        },
        std::chrono::seconds(5));
    // Empty when the agent did not appear within the 5 seconds.
    return arguments;
}

} // namespace korvale::seqtest

int sequencer::frmMainProbe::replyConnectionCount(const frmMain& window)
{
    return window.sckReply->acceptedCount();
}

int sequencer::frmMainProbe::openReplyConnectionCount(const frmMain& window)
{
    return window.sckReply->openCount();
}

int sequencer::frmMainProbe::replyElementCount(const frmMain& window)
{
    return window.sckReply->elementCount();
}

void sequencer::frmMainProbe::acceptReportsFrom(frmMain& window, std::int32_t processId)
{
    // Starts from the present list, so the processes already accepted stay in the one that is set.
    std::vector<std::int32_t> reporters = window.sckReplyListener->reporters();
    reporters.push_back(processId);
    window.sckReplyListener->setReporters(reporters);
}
