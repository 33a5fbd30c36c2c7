#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korvale::testsupport {

/// A small TDS 7.x server for tests, listening on a loopback address (ephemeral port) in a thread
/// of its own: answers PRELOGIN without encryption, reads LOGIN7 and accepts it (LOGINACK), refuses
/// it (error 18456) or never answers. Optionally answers SQL Server Browser requests on UDP 1434 of
/// its address, for named-instance logins.
class TdsResponder final {
public:
    enum class Mode {
        Accept,              ///< logs every login in (or only the required credentials)
        Refuse,              ///< refuses every login with error 18456
        Silent,              ///< accepts the connection and never answers anything
        SilentAfterPrelogin, ///< answers the pre-login, then never answers the login
    };

    /// What a client sent in one LOGIN7 message.
    struct Login {
        std::uint32_t tdsVersion = 0;
        std::string hostName;
        std::string userName;
        std::string password;
        std::string applicationName;
        std::string serverName;
        bool integratedSecurity = false;
        bool accepted = false;
    };

    /// Starts listening on address (a 127.x.y.z text) at an ephemeral port; throws when it cannot.
    explicit TdsResponder(Mode mode = Mode::Accept, std::string address = "127.0.0.1");
    ~TdsResponder();
    TdsResponder(const TdsResponder&) = delete;
    TdsResponder& operator=(const TdsResponder&) = delete;

    /// Changes how later logins are answered.
    void setMode(Mode mode);
    /// Accepts (in Accept mode) only logins with this user name and password.
    void requireCredentials(std::string userName, std::string password);
    /// Answers SQL Server Browser requests for instanceName on UDP port 1434 of the address;
    /// false when that port cannot be bound.
    bool serveBrowser(std::string instanceName);

    /// The listening address.
    const std::string& address() const { return m_address; }
    /// The listening TCP port.
    std::uint16_t port() const { return m_port; }
    /// The logins received so far, in order.
    std::vector<Login> logins() const;
    /// Number of TCP connections accepted so far.
    int connectionCount() const { return m_connections.load(); }
    /// Number of Browser requests answered so far.
    int browserAnswerCount() const { return m_browserAnswers.load(); }

    /// A loopback address of 127.0.0.0/8 other than 127.0.0.1, chosen per process so parallel tests
    /// can each own UDP port 1434 of their own address.
    static std::string privateLoopbackAddress(unsigned salt = 0);

private:
    struct Client;

    void run();
    void acceptClient();
    bool serveClient(Client& client);
    void answerBrowser();
    std::vector<std::uint8_t> answerLogin(const std::vector<std::uint8_t>& message);

    std::string m_address;
    std::uint16_t m_port = 0;
    int m_listener = -1;
    int m_browser = -1;
    int m_wake = -1;
    std::string m_instanceName;

    mutable std::mutex m_mutex;
    bool m_stopping = false;
    Mode m_mode;
    std::optional<std::pair<std::string, std::string>> m_credentials;
    std::vector<Login> m_logins;
    std::atomic<int> m_connections{0};
    std::atomic<int> m_browserAnswers{0};
    std::thread m_thread;
};

} // namespace korvale::testsupport
