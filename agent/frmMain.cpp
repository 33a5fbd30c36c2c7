#include "agent/frmMain.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <thread>

#include "agent/AgentModule.h"
#include "foundation/CSettings.h"
#include "foundation/modKorvale.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/CaseFold.h"
#include "platform/MessageBox.h"

namespace korvale::agent {

namespace {

// The leading decimal number of a text: an optional sign, digits and an optional fraction.
struct LeadingNumber {
    bool present = false;
    bool negative = false;
    std::string_view integerDigits;
    std::string_view fractionDigits;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

LeadingNumber leadingNumber(std::string_view text)
{
    LeadingNumber number;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        number.negative = text[i] == '-';
        ++i;
    }
    const std::size_t integerStart = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    number.integerDigits = text.substr(integerStart, i - integerStart);
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionStart = ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        number.fractionDigits = text.substr(fractionStart, i - fractionStart);
    }
    number.present = !number.integerDigits.empty() || !number.fractionDigits.empty();
    return number;
}

// The leading number rounded to a whole number, a half going to the even neighbour; worked on the
// digits so that no binary fraction decides a tie. Beyond the 32-bit range it reads as 0.
std::int32_t wholeNumber(std::string_view text)
{
    const LeadingNumber number = leadingNumber(text);
    if (!number.present)
        return 0;
    std::string_view digits = number.integerDigits;
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    if (digits.size() > 10)
        return 0;
    std::int64_t value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    const std::string_view fraction = number.fractionDigits;
    if (!fraction.empty()) {
        const bool beyondHalf = fraction.substr(1).find_first_not_of('0') != std::string_view::npos;
        if (fraction.front() > '5' || (fraction.front() == '5' && beyondHalf))
            ++value;
        else if (fraction.front() == '5' && value % 2 == 1)
            ++value;
    }
    if (number.negative)
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(value);
}

double decimalNumber(std::string_view text)
{
    const LeadingNumber number = leadingNumber(text);
    if (!number.present)
        return 0.0;
    std::string normal = number.negative ? "-" : "";
    normal += number.integerDigits.empty() ? std::string_view("0") : number.integerDigits;
    normal += '.';
    normal += number.fractionDigits.empty() ? std::string_view("0") : number.fractionDigits;
    double value = 0.0;
    std::from_chars(normal.data(), normal.data() + normal.size(), value);
    return value;
}

// 1-based position of the first match of what in text without regard to case; 0 when none.
std::int32_t findIgnoringCase(std::string_view text, std::string_view what)
{
    const std::size_t at = platform::CaseFold::find(text, what);
    return at == std::string_view::npos ? 0 : static_cast<std::int32_t>(at + 1);
}

std::string_view trimmedBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The wave device module's entry points; no module reads as no devices.
std::int32_t waveDeviceCount(bool output)
{
    using Count = int (*)(int output);
    const auto count =
        reinterpret_cast<Count>(AgentModule::entryPoint(AgentModule::WaveDevices, "bkKorvaleTesterWaveDeviceCount"));
    return count ? count(output ? 1 : 0) : 0;
}

std::string waveDeviceName(bool output, std::int32_t deviceNumber)
{
    using Name = int (*)(int output, int deviceNumber, char* buffer, int size);
    const auto name =
        reinterpret_cast<Name>(AgentModule::entryPoint(AgentModule::WaveDevices, "bkKorvaleTesterWaveDeviceName"));
    if (!name)
        return {};
    std::string text(64, '\0');
    int length = name(output ? 1 : 0, deviceNumber, text.data(), static_cast<int>(text.size()));
    if (length >= static_cast<int>(text.size())) {
        text.assign(static_cast<std::size_t>(length) + 1, '\0');
        length = name(output ? 1 : 0, deviceNumber, text.data(), static_cast<int>(text.size()));
    }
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
    const Parameters parameters = ReadParameters(m_commandLine);
    ReplyPort = parameters.ReplyPort;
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

std::string frmMain::GetParameter(std::string_view Source, std::string_view Key, std::string_view Separator,
    bool TrimValue, std::string_view Prefix, bool AddPrefix)
{
    std::string source(Source);
    std::string key(Key);
    if (AddPrefix && !Prefix.empty()) {
        if (!platform::CaseFold::startsWith(source, Prefix))
            source = std::string(Prefix) + source;
        if (!platform::CaseFold::startsWith(key, Prefix))
            key = std::string(Prefix) + key;
    }
    const std::int32_t position = findIgnoringCase(source, key + std::string(Separator));
    if (position == 0)
        return {};

    const auto& tools = bkUtilLib::tools();
    std::int32_t foundAt = 0;
    tools.ExtractUntil(source, position, Separator, foundAt, true, true);
    if (foundAt == 0)
        return {};
    const std::int32_t valueStart = foundAt + static_cast<std::int32_t>(Separator.size());
    std::string value;
    if (static_cast<std::size_t>(valueStart) <= source.size()
        && source[static_cast<std::size_t>(valueStart - 1)] == '"')
        value = tools.ExtractUntil(source, valueStart + 1, "\"", foundAt, false, false);
    else
        value = tools.ExtractUntil(source, valueStart, Prefix, foundAt, true, true);
    if (TrimValue)
        value = std::string(trimmedBlanks(value));
    return value;
}

frmMain::Parameters frmMain::ReadParameters(std::string_view commandLine)
{
    const auto read = [commandLine](std::string_view key) {
        return GetParameter(commandLine, key, "=", false, " ", true);
    };
    Parameters parameters;
    parameters.ReplyPort = wholeNumber(read("ReplyPort"));
    parameters.TestType = wholeNumber(read("TestType"));
    parameters.Primary = decimalNumber(read("Primary")) == 1.0;
    parameters.Data = read("Data");
    return parameters;
}

std::string frmMain::ReportMessage(std::int32_t TestType, bool Primary)
{
    std::string message = "SUCCESS";
    message += ReplySeparator;
    message += std::to_string(TestType);
    message += ReplySeparator;
    message += Primary ? "1" : "0";
    return message;
}

bool frmMain::CheckSqlServerInstance(bool Primary)
{
    // A new connection object per attempt, with the settings stored for the sequence.
    using TestConnection = int (*)(const char* keyPath, int timeoutSeconds);
    const auto testConnection = reinterpret_cast<TestConnection>(
        AgentModule::entryPoint(AgentModule::SqlServer, "bkKorvaleTesterTestSqlServerConnection"));
    if (!testConnection)
        return false;
    const std::string keyPath = std::string(CSettings::KeyPath) + (Primary ? "\\Primary" : "\\Secondary");
    return testConnection(keyPath.c_str(), SqlServerLoginTimeout) != 0;
}

void frmMain::RunTest()
{
    switch (TestType) {
    case 0:
        while (modPing::Ping(Data, m_echo, true) != 0) {
            RecordFailure(" Ping: ");
            std::this_thread::sleep_for(AttemptPause);
        }
        break;
    case 1:
    case 2:
        while (!m_folderProbe.FolderExists(Data)) {
            RecordFailure(" Folder Check: ");
            std::this_thread::sleep_for(AttemptPause);
        }
        break;
    case 3: {
        const double target = presentSeconds() + decimalNumber(Data);
        while (!(std::floor(presentSeconds()) > target))
            std::this_thread::sleep_for(AttemptPause);
        break;
    }
    case 4:
    case 5:
        while (!WaveDevicePresent(TestType == 4, Data))
            std::this_thread::sleep_for(AttemptPause);
        break;
    case 6:
        while (!CheckSqlServerInstance(Primary))
            std::this_thread::sleep_for(SqlServerAttemptPause);
        break;
    default:
        break;
    }
}

void frmMain::RecordFailure(std::string_view what)
{
    if (m_failedAttempts % 60 == 0) {
        modKorvale::WriteToLogFile(std::string("Test Failure (") + (Primary ? "Primary" : "Alternate")
            + std::string(what) + Data + " is not available");
    }
    ++m_failedAttempts;
}

bool frmMain::WaveDevicePresent(bool output, std::string_view name)
{
    const std::int32_t count = waveDeviceCount(output);
    const std::string wanted = platform::CaseFold::fold(name);
    bool found = false;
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
    if (!sckReply.SendData(ReportMessage(TestType, Primary), SendLimit)) {
        sckReply.Close();
        return;
    }
    if (sckReply.waitForSendComplete(SendLimit))
        sckReply_SendComplete();
    if (!SendCompleted) {
        sckReply.Close();
        return;
    }
    // Korvale checks which process holds this socket when it accepts; a closed socket names none.
    sckReply.waitForPeerClose(LingerLimit);
    sckReply.Close();
}

} // namespace korvale::agent
