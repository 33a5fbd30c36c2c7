/*
 * Plays the server side of a TDS login, with canned replies built byte by byte. The constructor
 * binds the listener and starts one thread, whose poll loop accepts clients, reads their packets
 * and answers Browser datagrams. A client's bytes are gathered into whole messages, and a login
 * message is decoded, judged by the current mode and credentials, recorded and answered. The
 * test's thread changes or reads that shared state under m_mutex, and writes to the wake
 * descriptor when the loop must look at its sockets or the stop flag again.
 */
#include "tests/support/TdsResponder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvale::testsupport {

namespace {

constexpr std::uint8_t SqlBatchPacket = 0x01;
constexpr std::uint8_t RpcPacket = 0x03;
constexpr std::uint8_t ReplyPacket = 0x04;
constexpr std::uint8_t AttentionPacket = 0x06;
constexpr std::uint8_t Login7Packet = 0x10;
constexpr std::uint8_t PreloginPacket = 0x12;
constexpr std::size_t PacketHeaderSize = 8;
constexpr std::uint8_t EndOfMessage = 0x01;
constexpr std::uint16_t BrowserPort = 1434;

constexpr std::uint16_t DoneFinal = 0x0000;
constexpr std::uint16_t DoneError = 0x0002;
constexpr std::uint16_t DoneAttention = 0x0020;

using Bytes = std::vector<std::uint8_t>;

void putLe16(Bytes& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void putLe32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// No bounds check here: the caller must know that at + 1 lies inside the buffer.
std::uint16_t le16(const Bytes& in, std::size_t at)
{
    return static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8));
}

std::uint32_t le32(const Bytes& in, std::size_t at)
{
    return static_cast<std::uint32_t>(in[at]) | (static_cast<std::uint32_t>(in[at + 1]) << 8)
           | (static_cast<std::uint32_t>(in[at + 2]) << 16) | (static_cast<std::uint32_t>(in[at + 3]) << 24);
}

// Decodes one code point per turn from its lead byte. A lead byte too close to the end for its
// sequence falls through and is taken as a single unit, so nothing is read past the string.
Bytes utf16le(const std::string& utf8)
{
    Bytes out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        std::uint32_t code = c;
        std::size_t length = 1;
        if (c >= 0xF0 && i + 3 < utf8.size()) {
            code = ((c & 0x07u) << 18) | ((utf8[i + 1] & 0x3Fu) << 12) | ((utf8[i + 2] & 0x3Fu) << 6)
                   | (utf8[i + 3] & 0x3Fu);
            length = 4;
        } else if (c >= 0xE0 && i + 2 < utf8.size()) {
            code = ((c & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3Fu);
            length = 3;
        } else if (c >= 0xC0 && i + 1 < utf8.size()) {
            code = ((c & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
            length = 2;
        }
        i += length;
        // Code points above the 16-bit range become a surrogate pair: U+1F600 less 0x10000 is
        // 0xF600, giving 0xD83D and then 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            putLe16(out, static_cast<std::uint16_t>(0xD800 + (code >> 10)));
            putLe16(out, static_cast<std::uint16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            putLe16(out, static_cast<std::uint16_t>(code));
        }
    }
    return out;
}

// Reads units 16-bit units from byte offset at, joining a surrogate pair into one code point. The
// caller must have checked the range, as answerLogin's field does; zero units give an empty string
// without touching the buffer.
std::string utf8FromUtf16le(const Bytes& in, std::size_t at, std::size_t units)
{
    std::string out;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t code = le16(in, at + 2 * i);
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < units) {
            const std::uint32_t low = le16(in, at + 2 * (i + 1));
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// B_VARCHAR: a one-byte count of UTF-16 units, then the text.
void putBVarchar(Bytes& out, const std::string& text)
{
    const Bytes units = utf16le(text);
    out.push_back(static_cast<std::uint8_t>(units.size() / 2));
    out.insert(out.end(), units.begin(), units.end());
}

// US_VARCHAR: a two-byte count of UTF-16 units, then the text.
void putUsVarchar(Bytes& out, const std::string& text)
{
    const Bytes units = utf16le(text);
    putLe16(out, static_cast<std::uint16_t>(units.size() / 2));
    out.insert(out.end(), units.begin(), units.end());
}

// The length counts the body alone, not the token byte or the two length bytes, so the body has to
// be complete before it is written.
void putToken(Bytes& out, std::uint8_t token, const Bytes& body)
{
    out.push_back(token);
    putLe16(out, static_cast<std::uint16_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

// DONE has a fixed size and carries no length field, which is why it does not go through putToken.
// It adds 13 bytes: token, status, command and an 8-byte count.
void putDone(Bytes& out, std::uint16_t status)
{
    out.push_back(0xFD);
    putLe16(out, status);
    putLe16(out, 0);            // current command
    for (int i = 0; i < 8; ++i) // row count (TDS 7.2 and later)
        out.push_back(0);
}

// The new value goes before the old one on the wire.
void putEnvChange(Bytes& out, std::uint8_t type, const std::string& newValue, const std::string& oldValue)
{
    Bytes body{type};
    putBVarchar(body, newValue);
    putBVarchar(body, oldValue);
    putToken(out, 0xE3, body);
}

void putError(Bytes& out, std::uint32_t number, std::uint8_t severity, const std::string& text)
{
    Bytes body;
    putLe32(body, number);
    body.push_back(1); // state
    body.push_back(severity);
    putUsVarchar(body, text);
    putBVarchar(body, "KORVALE-TEST");
    putBVarchar(body, "");
    putLe32(body, 1); // line
    putToken(out, 0xAA, body);
}

Bytes preloginAnswer()
{
    // Options VERSION, ENCRYPTION, INSTOPT, MARS, then the terminator and their data.
    const std::uint8_t version[] = {16, 0, 0x07, 0xD0, 0, 0};
    const std::uint8_t encryptionNotSupported = 0x02;
    Bytes out;
    // Each of the four options takes 5 bytes in the table and the terminator 1, so the data starts
    // at byte 21: version at 21 to 26, then one byte each at 27, 28 and 29. Adding an option moves
    // all of these offsets.
    const std::uint16_t dataStart = 4 * 5 + 1;
    // Offsets and lengths in this table are big-endian, unlike the token fields written by
    // putLe16.
    const auto option = [&out](std::uint8_t token, std::uint16_t offset, std::uint16_t length) {
        out.push_back(token);
        out.push_back(static_cast<std::uint8_t>(offset >> 8));
        out.push_back(static_cast<std::uint8_t>(offset & 0xFF));
        out.push_back(static_cast<std::uint8_t>(length >> 8));
        out.push_back(static_cast<std::uint8_t>(length & 0xFF));
    };
    option(0x00, dataStart, 6);
    option(0x01, dataStart + 6, 1);
    option(0x02, dataStart + 7, 1);
    option(0x04, dataStart + 8, 1);
    out.push_back(0xFF);
    out.insert(out.end(), std::begin(version), std::end(version));
    out.push_back(encryptionNotSupported);
    out.push_back(0x00);
    out.push_back(0x00);
    return out;
}

// Wraps a payload as a single packet that is also the last of its message. The big-endian length
// includes the 8-byte header: a lone DONE of 13 bytes gives 21, sent as 0x00 0x15. The field has
// 16 bits, so the payload must stay below 64 KiB less the header.
Bytes packet(std::uint8_t type, const Bytes& payload)
{
    Bytes out{type, EndOfMessage};
    const auto length = static_cast<std::uint16_t>(payload.size() + PacketHeaderSize);
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length & 0xFF));
    out.insert(out.end(), {0x00, 0x33, 0x01, 0x00}); // server process id 51, packet 1, window 0
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

bool sendAll(int fd, const Bytes& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that
        // has hung up into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is defined only for unsigned char values and EOF, so a negative char has
               // to be cast first.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// State of one connection, used by the server thread alone. received holds raw bytes that do not
// yet make a whole packet; message collects payloads, headers removed, until a packet marked as
// the last one arrives.
struct TdsResponder::Client {
    int fd = -1;
    Bytes received;
    Bytes message;
    std::uint8_t messageType = 0;
};

TdsResponder::TdsResponder(Mode mode, std::string address)
    : m_address(std::move(address)),
      m_mode(mode)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (inet_pton(AF_INET, m_address.c_str(), &local.sin_addr) != 1)
        throw std::runtime_error("TdsResponder: not an IPv4 address: " + m_address);
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t size = sizeof local;
    // The port was left 0, so bind picks a free one and getsockname writes it back into local,
    // where m_port is read from.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0
        || ::listen(m_listener, 16) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        if (m_listener >= 0)
            ::close(m_listener);
        throw std::runtime_error("TdsResponder: cannot listen on " + m_address);
    }
    m_port = ntohs(local.sin_port);
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The thread starts last because run uses the listener and the wake descriptor at once.
    m_thread = std::thread([this] { run(); });
}

TdsResponder::~TdsResponder()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // The flag is set before the wake, so the loop finds it when poll returns. The join comes
    // before the closes, as the thread may still be using these descriptors.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    m_thread.join();
    ::close(m_listener);
    if (m_browser >= 0)
        ::close(m_browser);
    ::close(m_wake);
}

void TdsResponder::setMode(Mode mode)
{
    std::lock_guard lock(m_mutex);
    m_mode = mode;
}

void TdsResponder::requireCredentials(std::string userName, std::string password)
{
    std::lock_guard lock(m_mutex);
    // emplace replaces any earlier pair, so only the latest credentials count.
    m_credentials.emplace(std::move(userName), std::move(password));
}

bool TdsResponder::serveBrowser(std::string instanceName)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(BrowserPort);
    inet_pton(AF_INET, m_address.c_str(), &local.sin_addr);
    // Non-blocking, so that a datagram dropped after poll reported it cannot stall the server
    // thread in recvfrom.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return false;
    }
    {
        // The socket is published only once bound, together with the name it answers for.
        std::lock_guard lock(m_mutex);
        m_instanceName = std::move(instanceName);
        m_browser = fd;
    }
    // The loop may be waiting in a poll that began without this socket; the wake makes it build
    // its list again.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    return true;
}

std::vector<TdsResponder::Login> TdsResponder::logins() const
{
    std::lock_guard lock(m_mutex);
    return m_logins;
}

std::string TdsResponder::privateLoopbackAddress(unsigned salt)
{
    // Mixes the process id with the salt, then maps the bits to 100-199, 0-255 and 2-251, so the
    // result is never 127.0.0.1. A value of 0x12345678 gives 127.118.69.122. Different processes
    // may still get the same address.
    const unsigned value = static_cast<unsigned>(getpid()) * 2654435761u + salt * 40503u;
    return "127." + std::to_string(100 + (value >> 24) % 100) + '.' + std::to_string((value >> 12) & 0xFF) + '.'
           + std::to_string(2 + (value & 0xFF) % 250);
}

void TdsResponder::run()
{
    std::vector<Client> clients;
    for (;;) {
        int browser = -1;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
            browser = m_browser;
        }
        // poll skips a negative descriptor, so the browser's place stays filled even without one.
        // The clients therefore start at index 3.
        std::vector<pollfd> descriptors{{m_wake, POLLIN, 0}, {m_listener, POLLIN, 0}, {browser, POLLIN, 0}};
        for (const Client& client : clients)
            descriptors.push_back({client.fd, POLLIN, 0});
        if (::poll(descriptors.data(), descriptors.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Reading resets the eventfd's counter; otherwise every later poll would return at once.
        if (descriptors[0].revents) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
        }
        if (descriptors[1].revents & POLLIN) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                ++m_connections;
                clients.push_back(Client{fd, {}, {}, 0});
            }
        }
        if (browser >= 0 && (descriptors[2].revents & POLLIN))
            answerBrowser();
        for (std::size_t i = 0; i < clients.size();) {
            // A client accepted in this round has no poll entry yet, so it counts as having no
            // events and is read after the next poll.
            const short events = descriptors.size() > 3 + i ? descriptors[3 + i].revents : 0;
            if (events && !serveClient(clients[i])) {
                ::close(clients[i].fd);
                clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
                // The poll entry is erased along with its client to keep 3 + i pointing at the
                // same connection.
                descriptors.erase(descriptors.begin() + static_cast<std::ptrdiff_t>(3 + i));
                continue;
            }
            ++i;
        }
    }
    for (const Client& client : clients)
        ::close(client.fd);
}

// Takes what has arrived and answers each message that is now complete. Returning false tells run
// to close and drop the connection.
bool TdsResponder::serveClient(Client& client)
{
    std::uint8_t buffer[8192];
    // The accepted socket is a blocking one, so only this read is told not to wait. Having nothing
    // to read yet is no reason to drop the client.
    const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0)
        return errno == EAGAIN || errno == EINTR;
    if (n == 0)
        return false;
    client.received.insert(client.received.end(), buffer, buffer + n);

    // One read may bring several packets or a fraction of one, so whole packets are taken off the
    // front and the rest waits for the next read.
    while (client.received.size() >= PacketHeaderSize) {
        const std::size_t length = (client.received[2] << 8) | client.received[3];
        // The length includes the header. A smaller value is malformed, and 0 would remove nothing
        // and keep this loop running forever.
        if (length < PacketHeaderSize)
            return false;
        if (client.received.size() < length)
            break;
        const std::uint8_t type = client.received[0];
        const bool last = client.received[1] & EndOfMessage;
        client.messageType = type;
        client.message.insert(client.message.end(), client.received.begin() + PacketHeaderSize,
                              client.received.begin() + static_cast<std::ptrdiff_t>(length));
        client.received.erase(client.received.begin(), client.received.begin() + static_cast<std::ptrdiff_t>(length));
        // More packets of the same message follow; its payload stays in client.message until then.
        if (!last)
            continue;

        // The mode is read anew for each message, so setMode also affects connections that are
        // already open.
        Mode mode;
        {
            std::lock_guard lock(m_mutex);
            mode = m_mode;
        }
        // An answer left empty means that nothing is sent and the connection stays open, which is
        // how the silent modes and unknown packet types behave.
        Bytes answer;
        switch (client.messageType) {
        case PreloginPacket:
            if (mode != Mode::Silent)
                answer = packet(ReplyPacket, preloginAnswer());
            break;
        case Login7Packet:
            answer = answerLogin(client.message);
            break;
        case SqlBatchPacket:
        case RpcPacket: {
            Bytes done;
            putDone(done, DoneFinal);
            answer = packet(ReplyPacket, done);
            break;
        }
        case AttentionPacket: {
            Bytes done;
            putDone(done, DoneAttention);
            answer = packet(ReplyPacket, done);
            break;
        }
        default:
            break;
        }
        client.message.clear();
        if (!answer.empty() && !sendAll(client.fd, answer))
            return false;
    }
    return true;
}

// Decodes a LOGIN7 payload, records it and returns the reply packet, or nothing when the client is
// to be left waiting. A message too short for the fixed part is neither recorded nor answered.
Bytes TdsResponder::answerLogin(const Bytes& message)
{
    // This check covers the fixed offsets read below, the highest being the two 16-bit values at
    // 52.
    constexpr std::size_t FixedSize = 94;
    if (message.size() < FixedSize)
        return {};
    Login login;
    login.tdsVersion = le32(message, 4);
    login.integratedSecurity = (message[25] & 0x80) != 0;
    // Reads an offset and length pair, the length in UTF-16 units, so the text takes twice as many
    // bytes. A range reaching past the message becomes an empty field.
    const auto field = [&message](std::size_t at) -> std::pair<std::size_t, std::size_t> {
        const std::size_t offset = le16(message, at);
        const std::size_t units = le16(message, at + 2);
        if (offset + 2 * units > message.size())
            return {0, 0};
        return {offset, units};
    };
    const auto text = [&](std::size_t at) {
        const auto [offset, units] = field(at);
        return utf8FromUtf16le(message, offset, units);
    };
    login.hostName = text(36);
    login.userName = text(40);
    login.applicationName = text(48);
    login.serverName = text(52);
    // The password travels with each byte's halves swapped and XORed with 0xA5.
    Bytes password = message;
    // Decoding works in a full copy of the message, so the field's offset holds for it too. For
    // 'a', 0xB3 XOR 0xA5 gives 0x16, and swapping the halves gives 0x61.
    const auto [passwordOffset, passwordUnits] = field(44);
    for (std::size_t i = passwordOffset; i < passwordOffset + 2 * passwordUnits; ++i) {
        const std::uint8_t b = static_cast<std::uint8_t>(password[i] ^ 0xA5);
        password[i] = static_cast<std::uint8_t>(((b & 0x0F) << 4) | (b >> 4));
    }
    login.password = utf8FromUtf16le(password, passwordOffset, passwordUnits);

    Mode mode;
    std::optional<std::pair<std::string, std::string>> credentials;
    {
        // Mode and credentials are copied under one lock, so the decision rests on a consistent
        // pair.
        std::lock_guard lock(m_mutex);
        mode = m_mode;
        credentials = m_credentials;
    }
    // The login is still recorded, with accepted left false, so a test can see that it arrived.
    if (mode == Mode::Silent || mode == Mode::SilentAfterPrelogin) {
        std::lock_guard lock(m_mutex);
        m_logins.push_back(login);
        return {};
    }
    // Integrated security is refused even when no credentials are required.
    login.accepted =
        mode == Mode::Accept && !login.integratedSecurity
        && (!credentials || (credentials->first == login.userName && credentials->second == login.password));

    Bytes tokens;
    if (login.accepted) {
        putEnvChange(tokens, 1, "master", "");
        putEnvChange(tokens, 2, "us_english", "");
        putEnvChange(tokens, 4, "4096", "4096");
        Bytes ack{0x01, 0x74, 0x00, 0x00, 0x04}; // T-SQL interface, TDS 7.4
        putBVarchar(ack, "Microsoft SQL Server");
        ack.insert(ack.end(), {16, 0, 0x07, 0xD0});
        putToken(tokens, 0xAD, ack);
        putDone(tokens, DoneFinal);
    } else {
        putError(tokens, 18456, 14, "Login failed for user '" + login.userName + "'.");
        putDone(tokens, DoneError);
    }
    {
        // Recorded before the reply is sent, so a client that has its answer can already find the
        // login in logins().
        std::lock_guard lock(m_mutex);
        m_logins.push_back(login);
    }
    return packet(ReplyPacket, tokens);
}

void TdsResponder::answerBrowser()
{
    std::uint8_t request[1024];
    sockaddr_in peer{};
    socklen_t peerSize = sizeof peer;
    const ssize_t n =
        ::recvfrom(m_browser, request, sizeof request - 1, 0, reinterpret_cast<sockaddr*>(&peer), &peerSize);
    // An empty datagram has no request byte to look at, and an error gives nothing to answer.
    if (n < 1)
        return;
    std::string instanceName;
    {
        std::lock_guard lock(m_mutex);
        instanceName = m_instanceName;
    }
    // 0x04 asks for one named instance (the name follows), 0x02 and 0x03 for all of them.
    if (request[0] == 0x04) {
        std::string asked(reinterpret_cast<const char*>(request + 1), static_cast<std::size_t>(n - 1));
        // The name may end with a NUL, which must go before the comparison. A request for another
        // instance gets no reply at all.
        asked = asked.substr(0, asked.find('\0'));
        if (!equalsIgnoringCase(asked, instanceName))
            return;
    } else if (request[0] != 0x02 && request[0] != 0x03) {
        return;
    }
    const std::string data = "ServerName;KORVALE-TEST;InstanceName;" + instanceName
                             + ";IsClustered;No;Version;16.0.2000.5;tcp;" + std::to_string(m_port) + ";;";
    std::string answer;
    answer += static_cast<char>(0x05);
    // The length goes low byte first, unlike the packet header's: 300 bytes of data would be sent
    // as 0x2C 0x01.
    answer += static_cast<char>(data.size() & 0xFF);
    answer += static_cast<char>(data.size() >> 8);
    answer += data;
    if (::sendto(m_browser, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&peer), peerSize) > 0)
        ++m_browserAnswers;
}

} // namespace korvale::testsupport
