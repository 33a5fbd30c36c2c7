#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QString>

class QWidget;

namespace korvale::platform {
struct SpawnOptions;
} // namespace korvale::platform

namespace korvale::dialogs {

/// Hands documents, addresses and log files to the desktop's programs without waiting for them.
/// What a started program writes goes to the debug trace, never to the terminal; when it cannot be
/// started, or ends with a failure (the desktop's opener found nothing for the file), a message
/// names the file and the kind of program that opens it. Ends are noticed when the program's
/// children were reaped (childrenEnded), so the window never blocks on an opener.
class DesktopOpener final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopOpener)

public:
    /// The kind of program a file needs, named in the failure message.
    enum class Kind { HelpViewer, DocumentViewer, WebBrowser, MailProgram, TextEditor };

    /// Failure messages are owned by owner.
    explicit DesktopOpener(QWidget* owner);
    ~DesktopOpener() override;

    /// The shell's "open" verb on target: a Windows path of a document or a web address.
    void open(const std::string& target, Kind kind);
    /// Starts a Windows system program (such as notepad.exe) on one file, a Windows path.
    void openWith(std::string_view windowsProgram, const std::string& file, Kind kind);

    /// Looks whether watched programs have ended and reports those that failed; called whenever
    /// children of the program were reaped.
    void childrenEnded();

    /// How many started programs are still watched (running, or their output still open).
    int watchedCount() const { return static_cast<int>(m_openings.size()); }

    /// The message shown when file (a host path or an address) could not be opened.
    static QString failureText(const QString& file, Kind kind);

private:
    struct Opening;

    // Starts a program with its output into a pipe of ours, then watches it.
    void startWatched(const std::string& target, Kind kind,
                      const std::function<int(const platform::SpawnOptions&)>& start);
    void watch(int processId, int outputDescriptor, const std::string& target, Kind kind);
    void readOutput(Opening& opening);
    void forgetFinished();
    void reportFailure(const QString& file, Kind kind);

    QWidget* m_owner = nullptr;
    std::vector<std::unique_ptr<Opening>> m_openings;
};

} // namespace korvale::dialogs
