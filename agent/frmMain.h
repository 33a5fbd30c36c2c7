#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "agent/FolderProbe.h"
#include "agent/ReplySocket.h"
#include "agent/modPing.h"
#include "foundation/modKorvale.h"

namespace korvale::agent {

/// The test agent's one window, never shown: its Load performs the agent's whole run (read the test
/// from the command line, pause, repeat the test until it passes, report the success to Korvale).
class frmMain final {
public:
    /// Pause before the first attempt, and after a failed attempt of most tests.
    static constexpr std::chrono::milliseconds StartPause{1000};
    static constexpr std::chrono::milliseconds AttemptPause{1000};
    /// Pause after a failed SQL Server attempt.
    static constexpr std::chrono::milliseconds SqlServerAttemptPause{3000};
    /// Login time-out of one SQL Server attempt, in seconds.
    static constexpr std::int32_t SqlServerLoginTimeout = 15;
    /// Longest waits for the report's connection and for the peer to take the report.
    static constexpr std::chrono::milliseconds ConnectLimit{5000};
    static constexpr std::chrono::milliseconds SendLimit{5000};
    /// How long at most the agent keeps its end open after the report, so Korvale can still see who
    /// sent it; Korvale closes its end once it has read the report, which ends the wait at once.
    static constexpr std::chrono::milliseconds LingerLimit{2000};

    /// The window for a command line (the program's arguments without its path).
    explicit frmMain(std::string commandLine);

    /// The run; returns when the agent is to end.
    void Form_Load();

    /// One attempt of the SQL Server test with the connection settings stored for the sequence.
    static bool CheckSqlServerInstance(bool Primary);

private:
    void RunTest();
    void RecordFailure(std::string_view what);
    static bool WaveDevicePresent(bool output, std::string_view name);
    void SendReport();
    void sckReply_SendComplete() { SendCompleted = true; }

    std::string m_commandLine;
    std::int32_t ReplyPort = 0;
    foundation::modKorvale::TestKind TestType = foundation::modKorvale::TestKind::NetworkAddress;
    bool Primary = false;
    std::string Data;
    std::int32_t m_failedAttempts = 0;
    modPing::ICMP_ECHO_REPLY m_echo{};
    bool SendCompleted = false;
    ReplySocket sckReply;
    FolderProbe m_folderProbe;
};

} // namespace korvale::agent
