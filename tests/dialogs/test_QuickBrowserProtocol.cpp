// The lines between Korvale and the quick browser's program: texts of any kind arrive as sent,
// lines arrive in pieces, and what is not a message (or is too long) is dropped without losing the
// messages after it.
#include <gtest/gtest.h>

#include "dialogs/QuickBrowserProtocol.h"

namespace {

using korvale::dialogs::QuickBrowserProtocol;
using Kind = QuickBrowserProtocol::Kind;

TEST(QuickBrowserProtocol, messagesArriveAsSentWhateverTheirTexts)
{
    // Each row is sent as a navigate line and then a location line. The texts hold what could
    // break a line-based format: spaces, a plus sign, line breaks, characters outside ASCII, an
    // empty address and a lone space.
    struct Case {
        QString url;
        QString post;
    };
    const Case cases[] = {
        {QStringLiteral("about:blank"), QString()},
        {QStringLiteral("http://127.0.0.1:8080/form?a=1 b"), QStringLiteral("name=Korvale+Test&raw=a b")},
        {QStringLiteral("http://127.0.0.1/caf\u00e9"), QStringLiteral("line one\r\nline two\nnote=caf\u00e9 \u20ac")},
        {QString(), QStringLiteral(" ")},
    };
    QByteArray stream;
    for (const Case& c : cases)
        stream += QuickBrowserProtocol::navigate(c.url, c.post) + QuickBrowserProtocol::location(c.url);
    stream += QuickBrowserProtocol::complete(true) + QuickBrowserProtocol::complete(false);

    // Fed a byte at a time, as a pipe may deliver it.
    std::vector<QuickBrowserProtocol::Message> messages;
    // Both variables live outside the loop because take() keeps its state in them between calls:
    // the unfinished line in the buffer, and whether the rest of a too long line is still to be
    // dropped.
    QByteArray buffer;
    bool discarding = false;
    for (char byte : stream) {
        buffer.append(byte);
        for (auto& message : QuickBrowserProtocol::take(buffer, discarding))
            messages.push_back(message);
    }
    EXPECT_TRUE(buffer.isEmpty());
    // Four rows give 4 * 2 + 2 = 10 messages. The count must hold before the indexing below.
    ASSERT_EQ(messages.size(), std::size(cases) * 2 + 2);
    // Row i owns messages 2 * i and 2 * i + 1, so row 3 is at 6 and 7, and the two complete
    // messages are at 8 and 9.
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(messages[2 * i].kind, Kind::Navigate);
        EXPECT_EQ(messages[2 * i].url, cases[i].url);
        EXPECT_EQ(messages[2 * i].postHeaders, cases[i].post);
        EXPECT_EQ(messages[2 * i + 1].kind, Kind::Location);
        EXPECT_EQ(messages[2 * i + 1].url, cases[i].url);
    }
    EXPECT_EQ(messages[messages.size() - 2].kind, Kind::Complete);
    EXPECT_TRUE(messages[messages.size() - 2].ok);
    EXPECT_FALSE(messages.back().ok);
}

TEST(QuickBrowserProtocol, linesThatAreNoMessageAreSkippedAndTheNextOneIsRead)
{
    const QByteArray good = QuickBrowserProtocol::location(QStringLiteral("http://127.0.0.1/"));
    // The empty entry adds nothing, so the good line stands alone there. The last entry needs its
    // length, 17 characters plus the zero byte and the line break, or the text would end at the
    // zero byte and run into the good line.
    const QByteArray bad[] = {
        "",
        "location\n",
        "location aHR0cA== extra\n",
        "location not*base64\n",
        "navigate aHR0cA==\n",
        "complete yes\n",
        "LOCATION aHR0cA==\n",
        "close\n",
        QByteArray("location aHR0cA==\0\n", 19),
    };
    for (const QByteArray& line : bad) {
        QByteArray buffer = line + good;
        bool discarding = false;
        const auto messages = QuickBrowserProtocol::take(buffer, discarding);
        ASSERT_EQ(messages.size(), 1u) << line.toStdString();
        EXPECT_EQ(messages.front().url, QStringLiteral("http://127.0.0.1/"));
    }
}

TEST(QuickBrowserProtocol, aLineLongerThanTheLimitIsDroppedWhole)
{
    // No line break yet: the line is already over the limit while its end is still to come.
    QByteArray buffer = "location " + QByteArray(QuickBrowserProtocol::MaxLineBytes, 'A');
    bool discarding = false;
    EXPECT_TRUE(QuickBrowserProtocol::take(buffer, discarding).empty());
    EXPECT_TRUE(buffer.isEmpty());
    // Its end, and the message after it.
    buffer = "QUFB\n" + QuickBrowserProtocol::complete(true);
    const auto messages = QuickBrowserProtocol::take(buffer, discarding);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front().kind, Kind::Complete);
    // The line break after the tail ends the dropping; were the flag still set, the next message
    // would be lost too.
    EXPECT_FALSE(discarding);
}

} // namespace
