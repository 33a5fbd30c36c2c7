// Fuzzes the agent's command-line reader: any argument text must read without crashing, the Data
// it finds is part of that text, and a Data value written the way Korvale composes its command
// line, and as it reaches the agent's arguments, reads back unchanged.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/AgentCommandLine.h"
#include "platform/CommandLine.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace korvale;

using fuzzsupport::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const foundation::AgentCommandLine::Parameters read = foundation::AgentCommandLine::read(text);
    check(read.Data.empty() || (" " + std::string(text)).find(read.Data) != std::string::npos);
    const std::string trimmed = foundation::AgentCommandLine::GetParameter(text, "Data", "=", true, " ", true);
    check(trimmed.empty() || read.Data.find(trimmed) != std::string::npos);

    // The composer drops quotes from a value, since the reader would end the value at one.
    if (text.find('"') == std::string_view::npos) {
        const foundation::AgentCommandLine::Parameters written{8925, foundation::modKorvale::TestKind::WaveInDevice,
                                                               false, std::string(text)};
        const foundation::AgentCommandLine::Parameters back =
            foundation::AgentCommandLine::read(foundation::AgentCommandLine::compose(written));
        check(back.ReplyPort == written.ReplyPort);
        check(back.TestType == written.TestType);
        check(back.Primary == written.Primary);
        check(back.Data == written.Data);
    }

    // Quotes inside a value and a backslash before the closing quote are outside what the
    // Windows command line that carries it can pass through unchanged.
    if (text.find('"') == std::string_view::npos && !text.ends_with('\\')) {
        const std::string line =
            platform::CommandLine::join({"ReplyPort=8925", "TestType=2", "Primary=1", "Data=" + std::string(text)});
        const foundation::AgentCommandLine::Parameters back = foundation::AgentCommandLine::read(line);
        check(back.ReplyPort == 8925);
        check(back.TestType == foundation::modKorvale::TestKind::DriveLetter);
        check(back.Primary);
        check(back.Data == text);
    }
    return 0;
}
