/*
 * Builds and parses the line messages that pass between the two programs. The builders encode
 * texts and end each message with a line feed; take cuts received bytes at line feeds and hands
 * each line to parsed. The caller keeps both the buffer and the discarding flag between calls,
 * since a line may arrive in several pieces.
 */
#include "dialogs/QuickBrowserProtocol.h"

#include <optional>

#include <QList>

namespace korvale::dialogs {

namespace {

QByteArray encoded(const QString& text)
{
    // Base64 contains neither spaces nor line feeds, so no text can break the framing.
    return text.toUtf8().toBase64();
}

bool decoded(const QByteArray& field, QString& text)
{
    auto result = QByteArray::fromBase64Encoding(field, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    text = QString::fromUtf8(*result);
    return true;
}

std::optional<QuickBrowserProtocol::Message> parsed(const QByteArray& line)
{
    // The split keeps empty words, so a navigate line with empty PostHeaders still has three.
    const QList<QByteArray> words = line.split(' ');
    QuickBrowserProtocol::Message message;
    if (words.size() == 3 && words[0] == "navigate") {
        message.kind = QuickBrowserProtocol::Kind::Navigate;
        if (decoded(words[1], message.url) && decoded(words[2], message.postHeaders))
            return message;
    } else if (words.size() == 2 && words[0] == "location") {
        message.kind = QuickBrowserProtocol::Kind::Location;
        if (decoded(words[1], message.url))
            return message;
    } else if (words.size() == 2 && words[0] == "complete" && (words[1] == "0" || words[1] == "1")) {
        message.kind = QuickBrowserProtocol::Kind::Complete;
        message.ok = words[1] == "1";
        return message;
    }
    return std::nullopt;
}

} // namespace

QByteArray QuickBrowserProtocol::navigate(const QString& url, const QString& postHeaders)
{
    return "navigate " + encoded(url) + ' ' + encoded(postHeaders) + '\n';
}

QByteArray QuickBrowserProtocol::location(const QString& url)
{
    return "location " + encoded(url) + '\n';
}

QByteArray QuickBrowserProtocol::complete(bool ok)
{
    return ok ? QByteArrayLiteral("complete 1\n") : QByteArrayLiteral("complete 0\n");
}

std::vector<QuickBrowserProtocol::Message> QuickBrowserProtocol::take(QByteArray& buffer, bool& discarding)
{
    std::vector<Message> messages;
    qsizetype start = 0;
    for (qsizetype end; (end = buffer.indexOf('\n', start)) >= 0; start = end + 1) {
        // This line feed ends the over-long line whose start was thrown away, so the remainder is
        // skipped and normal reading resumes.
        if (discarding) {
            discarding = false;
            continue;
        }
        if (auto message = parsed(buffer.sliced(start, end - start)))
            messages.push_back(std::move(*message));
    }
    buffer.remove(0, start);
    // What is left has no line feed. Beyond the limit it is cleared, which bounds the memory a
    // line without an end can take.
    if (buffer.size() > MaxLineBytes) {
        buffer.clear();
        discarding = true;
    }
    return messages;
}

} // namespace korvale::dialogs
