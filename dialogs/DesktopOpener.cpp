/*
 * Starts a program on a document or address with its output going into a pipe, and keeps an
 * Opening for it in m_openings. open and openWith differ only in how the process is started;
 * startWatched and watch do the rest. From then on two separate events move an opening along: its
 * notifier copies output to the trace, and childrenEnded picks up the exit code and reports
 * failures. An opening stays in the list until both the exit and the end of output were seen, in
 * either order.
 */
#include "dialogs/DesktopOpener.h"

#include <cerrno>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QWidget>

#include "foundation/modDebug.h"
#include "platform/FileDescriptor.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/Shell.h"
#include "platform/WinPath.h"
#include "platform/ui/MessageBoxQt.h"

namespace korvale::dialogs {

namespace {

// A chatty program (a browser writing to its error output for days) cannot flood the trace.
constexpr int kMaxTracedLines = 100;
constexpr qsizetype kMaxLineLength = 500;
constexpr int kTraceLevel = 5;

bool isAddress(std::string_view target)
{
    return target.find("://") != std::string_view::npos || target.starts_with("mailto:");
}

// What the user finds on this machine: the host path of a file, an address as it is.
QString shownName(const std::string& target)
{
    if (isAddress(target))
        return QString::fromStdString(target);
    return QString::fromStdString(platform::WinPath::hostPath(target).string());
}

} // namespace

// Held by unique_ptr so that its address stays the same while m_openings grows or shrinks; the
// notifier's handler keeps a plain pointer to it.
struct DesktopOpener::Opening {
    int processId = 0;
    bool ended = false;
    QString file;
    Kind kind = Kind::DocumentViewer;
    // The read end of the pipe. It is valid until the end of output was read, so its validity also
    // tells whether output may still come.
    platform::FileDescriptor output;
    QSocketNotifier* notifier = nullptr;
    QByteArray partialLine;
    int tracedLines = 0;
};

DesktopOpener::DesktopOpener(QWidget* owner)
    : QObject(owner),
      m_owner(owner)
{
}

// QObject's destructor would delete the notifiers as children only after m_openings is gone, hence
// the explicit delete. An opening whose output has ended holds nullptr here, which delete ignores.
DesktopOpener::~DesktopOpener()
{
    // The notifiers go before the descriptors they watch are closed.
    for (const auto& opening : m_openings)
        delete opening->notifier;
}

QString DesktopOpener::failureText(const QString& file, Kind kind)
{
    QString needed;
    switch (kind) {
    case Kind::HelpViewer:
        needed = QStringLiteral("a help viewer for CHM files, such as xCHM");
        break;
    case Kind::DocumentViewer:
        needed = QStringLiteral("a document viewer or word processor for RTF files, such as LibreOffice Writer");
        break;
    case Kind::WebBrowser:
        needed = QStringLiteral("a web browser");
        break;
    case Kind::MailProgram:
        needed = QStringLiteral("a mail program, such as Thunderbird or Evolution");
        break;
    case Kind::TextEditor:
        needed = QStringLiteral("a text editor, such as gedit, Kate or Mousepad");
        break;
    }
    // One arg call fills in both texts at once. With two chained calls, an address containing
    // "%1A" would have its "%1" replaced by the second text.
    return QStringLiteral("Korvale could not open %1\n\nOpening it needs %2. Install one, or choose one for "
                          "this type of file in the desktop's settings, and try again.")
        .arg(file, needed);
}

void DesktopOpener::open(const std::string& target, Kind kind)
{
    // Capturing target by reference is enough because startWatched calls start before it returns.
    startWatched(target, kind,
                 [&target](const platform::SpawnOptions& options) { return platform::Shell::start(target, options); });
}

void DesktopOpener::openWith(std::string_view windowsProgram, const std::string& file, Kind kind)
{
    // Quoted, so that a folder with blanks reaches the program as one file.
    startWatched(file, kind, [&](const platform::SpawnOptions& options) {
        return platform::Process::launch(windowsProgram, "\"" + file + "\"", options);
    });
}

void DesktopOpener::startWatched(const std::string& target, Kind kind,
                                 const std::function<int(const platform::SpawnOptions&)>& start)
{
    // Close-on-exec keeps these descriptors out of other programs started later; a stray copy of
    // the write end there would hold back the end of output.
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        reportFailure(shownName(target), kind);
        return;
    }
    platform::SpawnOptions options;
    options.outputDescriptor = pipe[1];
    // Our own write end is closed right after the start, whether or not it succeeded. Left open,
    // it would keep read from ever returning 0, and the opening would never be forgotten. The read
    // end passes to watch.
    const int processId = start(options);
    ::close(pipe[1]);
    watch(processId, pipe[0], target, kind);
}

void DesktopOpener::watch(int processId, int outputDescriptor, const std::string& target, Kind kind)
{
    auto opening = std::make_unique<Opening>();
    // Taken over first, so that the early return below closes the descriptor too.
    opening->output.reset(outputDescriptor);
    opening->file = shownName(target);
    opening->kind = kind;
    if (processId <= 0) {
        foundation::modDebug::DebugLog("Nothing could be started to open " + opening->file.toStdString(), kTraceLevel,
                                       foundation::modDebug::KeepIndent);
        reportFailure(opening->file, kind);
        return;
    }
    opening->processId = processId;
    foundation::modDebug::DebugLog("Opening " + opening->file.toStdString() + " (process " + std::to_string(processId)
                                       + ")",
                                   kTraceLevel, foundation::modDebug::KeepIndent);
    ::fcntl(outputDescriptor, F_SETFL, ::fcntl(outputDescriptor, F_GETFL) | O_NONBLOCK);
    Opening* watched = opening.get();
    watched->notifier = new QSocketNotifier(outputDescriptor, QSocketNotifier::Read, this);
    // forgetFinished may destroy the opening that watched points to, so it comes last and nothing
    // may use watched after it.
    connect(watched->notifier, &QSocketNotifier::activated, this, [this, watched] {
        readOutput(*watched);
        forgetFinished();
    });
    m_openings.push_back(std::move(opening));
}

void DesktopOpener::readOutput(Opening& opening)
{
    // childrenEnded also calls this for openings whose output has already ended.
    if (!opening.output.isValid())
        return;
    const auto trace = [&opening](QByteArray line) {
        if (opening.tracedLines > kMaxTracedLines)
            return;
        ++opening.tracedLines;
        if (opening.tracedLines > kMaxTracedLines) {
            foundation::modDebug::DebugLog("(further output of process " + std::to_string(opening.processId)
                                               + " not traced)",
                                           kTraceLevel, foundation::modDebug::KeepIndent);
            return;
        }
        if (line.endsWith('\r'))
            line.chop(1);
        foundation::modDebug::DebugLog("Process " + std::to_string(opening.processId) + ": "
                                           + line.left(kMaxLineLength).toStdString(),
                                       kTraceLevel, foundation::modDebug::KeepIndent);
    };
    char buffer[4096];
    // Reads until the pipe is empty. The loop can end while the program still runs because watch
    // made the descriptor non-blocking; otherwise read would wait and freeze the window.
    for (;;) {
        const ssize_t size = ::read(opening.output.get(), buffer, sizeof buffer);
        if (size < 0 && errno == EINTR)
            continue;
        if (size < 0)
            return; // nothing more for now (EAGAIN)
        if (size == 0) {
            if (!opening.partialLine.isEmpty())
                trace(std::exchange(opening.partialLine, {}));
            // Every writer has closed it: the program and whatever it started.
            opening.notifier->setEnabled(false);
            // This may be running inside the notifier's own activated signal, so it is not deleted
            // on the spot. It is disabled and deleted before the event loop can use the closed
            // descriptor.
            opening.notifier->deleteLater();
            opening.notifier = nullptr;
            opening.output.reset();
            return;
        }
        // A read can stop in the middle of a line: "ab\ncd" traces "ab" and keeps "cd" for the
        // next read. If 4096 bytes arrive with no line end, the first 500 are traced and the rest
        // is dropped.
        opening.partialLine.append(buffer, size);
        for (qsizetype end = opening.partialLine.indexOf('\n'); end >= 0; end = opening.partialLine.indexOf('\n')) {
            trace(opening.partialLine.left(end));
            opening.partialLine.remove(0, end + 1);
        }
        // A line without an end is cut rather than kept growing.
        if (opening.partialLine.size() > kMaxLineLength)
            trace(std::exchange(opening.partialLine, {}));
    }
}

void DesktopOpener::childrenEnded()
{
    // Holds copies, since forgetFinished may destroy the openings before their messages are shown.
    std::vector<std::pair<QString, Kind>> failures;
    for (const auto& opening : m_openings) {
        if (opening->ended)
            continue;
        const std::optional<int> code = platform::Process::exitCodeIfEnded(opening->processId);
        if (!code)
            continue;
        // Keeps later calls from reporting this process again while something it started still
        // holds the pipe open.
        opening->ended = true;
        // What it wrote before its end belongs before the report.
        readOutput(*opening);
        foundation::modDebug::DebugLog("Process " + std::to_string(opening->processId) + " opening "
                                           + opening->file.toStdString() + " ended with exit code "
                                           + std::to_string(*code),
                                       kTraceLevel, foundation::modDebug::KeepIndent);
        // Ended by a signal, the program was closed, not unable to open the file.
        if (*code > 0)
            failures.emplace_back(opening->file, opening->kind);
    }
    // Erasing waits until the loop over m_openings is done, as it would invalidate the loop's
    // iterators.
    forgetFinished();
    // Shown last: a message box runs the event loop, which may call here again.
    for (const auto& [file, kind] : failures)
        reportFailure(file, kind);
}

void DesktopOpener::forgetFinished()
{
    std::erase_if(m_openings,
                  [](const std::unique_ptr<Opening>& opening) { return opening->ended && !opening->output.isValid(); });
}

void DesktopOpener::reportFailure(const QString& file, Kind kind)
{
    platform::ui::MessageBoxQt::show(m_owner, failureText(file, kind), platform::MessageBox::Exclamation,
                                     QStringLiteral("Brenmark Korvale"));
}

} // namespace korvale::dialogs
