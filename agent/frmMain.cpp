/*
 * Runs one test until it passes, then reports that to the port given on the command line.
 * Form_Load fills the fields that RunTest and SendReport read, and they must run in that order:
 * RunTest returns only on success, so reaching SendReport is itself the verdict and a failing test
 * sends nothing. Wave device and SQL Server checks go through entry points from AgentModule, and a
 * module that cannot be loaded reads as a failed attempt. The report is tried once; if it cannot
 * be delivered, the run ends quietly.
 */
#include "agent/frmMain.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "agent/AgentModule.h"
#include "foundation/AgentCommandLine.h"
#include "foundation/AgentReport.h"
#include "foundation/CSettings.h"
#include "foundation/LeadingNumber.h"
#include "platform/CaseFold.h"
#include "platform/MessageBox.h"

namespace korvale::agent {

namespace {

// The wave device module's entry points; no module reads as no devices.
std::int32_t waveDeviceCount(bool output)
{
    const auto count = AgentModule::entryPoint(ModuleEntryPoints::WaveDeviceCount);
    return count ? count(output ? 1 : 0) : 0;
}

std::string waveDeviceName(bool output, std::int32_t deviceNumber)
{
    const auto name = AgentModule::entryPoint(ModuleEntryPoints::WaveDeviceName);
    if (!name)
        return {};
    std::string text(64, '\0');
    int length = name(output ? 1 : 0, deviceNumber, text.data(), static_cast<int>(text.size()));
    // The returned length is that of the full name without its NUL. 64 bytes hold 63 characters,
    // so a 70-character name is cut and fetched again with 71.
    if (length >= static_cast<int>(text.size())) {
        text.assign(static_cast<std::size_t>(length) + 1, '\0');
        length = name(output ? 1 : 0, deviceNumber, text.data(), static_cast<int>(text.size()));
    }
    // The second call may report another length than the first, so the result is clamped to what
    // the buffer can hold, less the NUL.
    text.resize(static_cast<std::size_t>(std::max(0, std::min(length, static_cast<int>(text.size()) - 1))));
    return text;
}

double presentSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

} // namespace

frmMain::frmMain(std::string commandLine)
    : m_commandLine(std::move(commandLine))
{
}

void frmMain::Form_Load()
{
    const foundation::AgentCommandLine::Parameters parameters = foundation::AgentCommandLine::read(m_commandLine);
    ReplyPort = parameters.ReplyPort;
    // Without a port no result could be delivered, so the test is not started at all.
    if (ReplyPort == 0) {
        platform::MessageBox::show("No TCP Reply Port Specified!", platform::MessageBox::Exclamation);
        return;
    }
    TestType = parameters.TestType;
    Primary = parameters.Primary;
    Data = parameters.Data;

    std::this_thread::sleep_for(StartPause);
    RunTest();
    SendReport();
}

bool frmMain::CheckSqlServerInstance(bool Primary)
{
    // A new connection object per attempt, with the settings stored for the sequence.
    const auto testConnection = AgentModule::entryPoint(ModuleEntryPoints::TestSqlServerConnection);
    if (!testConnection)
        return false;
    const std::string keyPath = foundation::CSettings::SqlServerKeyPath(Primary);
    return testConnection(keyPath.c_str(), SqlServerLoginTimeout) != 0;
}

void frmMain::RunTest()
{
    using foundation::modKorvale::TestKind;
    switch (TestType) {
    case TestKind::NetworkAddress:
        // Any non-zero result is a failure, including the -1 for a request that was never sent.
        while (modPing::Ping(Data, m_echo, true) != 0) {
            RecordFailure(" Ping: ");
            std::this_thread::sleep_for(AttemptPause);
        }
        break;
    case TestKind::NetworkLocation:
    case TestKind::DriveLetter:
        // A check that timed out is still pending in m_folderProbe, so the next round waits for it
        // again.
        while (!m_folderProbe.FolderExists(Data)) {
            RecordFailure(" Folder Check: ");
            std::this_thread::sleep_for(AttemptPause);
        }
        break;
    case TestKind::WaitForTime: {
        // The clock is cut to whole seconds but the target is not: starting at 100.4 with a value
        // of 5 gives 105.4, which is first passed at 106.
        const double target = presentSeconds() + foundation::LeadingNumber::value(Data);
        while (!(std::floor(presentSeconds()) > target))
            std::this_thread::sleep_for(AttemptPause);
        break;
    }
    case TestKind::WaveOutDevice:
    case TestKind::WaveInDevice:
        // Unlike the ping and folder loops, this one and the SQL Server loop write no failures to
        // the log.
        while (!WaveDevicePresent(TestType == TestKind::WaveOutDevice, Data))
            std::this_thread::sleep_for(AttemptPause);
        break;
    case TestKind::SqlServerInstance:
        while (!CheckSqlServerInstance(Primary))
            std::this_thread::sleep_for(SqlServerAttemptPause);
        break;
    }
    // Any other test type names no test: it passes at once.
}

void frmMain::RecordFailure(std::string_view what)
{
    // Logs the 1st, 61st, 121st failure and so on, which keeps a long outage from filling the log
    // with a line per second.
    if (m_failedAttempts % 60 == 0) {
        foundation::modKorvale::WriteToLogFile(std::string("Test Failure (") + (Primary ? "Primary" : "Alternate")
                                               + std::string(what) + Data + " is not available");
    }
    ++m_failedAttempts;
}

bool frmMain::WaveDevicePresent(bool output, std::string_view name)
{
    const std::int32_t count = waveDeviceCount(output);
    // Both names are case-folded, so the match ignores case but must cover the whole name.
    const std::string wanted = platform::CaseFold::fold(name);
    bool found = false;
    // Device numbers start at 1, as the module's name entry point expects.
    for (std::int32_t device = 1; device <= count; ++device) {
        if (platform::CaseFold::fold(waveDeviceName(output, device)) == wanted)
            found = true;
    }
    return found;
}

void frmMain::SendReport()
{
    while (sckReply.state() != ReplySocket::sckClosed)
        sckReply.Close();
    if (!sckReply.Connect("127.0.0.1", ReplyPort))
        return;
    if (!sckReply.waitForConnected(ConnectLimit)) {
        sckReply.Close();
        return;
    }
    if (!sckReply.SendData(foundation::AgentReport::ReportMessage(TestType, Primary), SendLimit)) {
        sckReply.Close();
        return;
    }
    if (sckReply.waitForSendComplete(SendLimit))
        sckReply_SendComplete();
    // The flag is set only after the peer has acknowledged the whole report; otherwise there is
    // nothing to linger for.
    if (!SendCompleted) {
        sckReply.Close();
        return;
    }
    // Korvale checks which process holds this socket when it accepts; a closed socket names none.
    sckReply.waitForPeerClose(LingerLimit);
    sckReply.Close();
}

} // namespace korvale::agent
