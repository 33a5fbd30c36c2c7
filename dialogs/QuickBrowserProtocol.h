#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

namespace korvale::dialogs {

/// The lines Korvale and the quick browser's program exchange over the program's standard input
/// and output: a word naming the message, then its texts, each as Base64 of its UTF-8, separated
/// by spaces. Korvale sends "navigate <URL> <PostHeaders>"; the program answers
/// "location <URL>" whenever the address it shows changes and "complete 1" (or 0) when a
/// navigation ends.
class QuickBrowserProtocol final {
public:
    QuickBrowserProtocol() = delete;

    enum class Kind { Navigate, Location, Complete };

    struct Message {
        Kind kind = Kind::Navigate;
        QString url;
        QString postHeaders; ///< navigate only
        bool ok = false;     ///< complete only
    };

    /// The longest line either side accepts; a longer one is dropped whole.
    static constexpr qsizetype MaxLineBytes = 4 * 1024 * 1024;

    static QByteArray navigate(const QString& url, const QString& postHeaders);
    static QByteArray location(const QString& url);
    static QByteArray complete(bool ok);

    /// Takes the complete lines at the front of buffer and returns the messages among them;
    /// a line that is not a message is skipped, and an unfinished line longer than MaxLineBytes
    /// is discarded up to its end.
    static std::vector<Message> take(QByteArray& buffer, bool& discarding);
};

} // namespace korvale::dialogs
