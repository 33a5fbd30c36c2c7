// Fuzzes the agent's command-line reader: any argument text must read without crashing, the Data
// it finds is part of that text, and a Data value written the way Korvale's command line is built
// reads back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "agent/frmMain.h"
#include "platform/CommandLine.h"

namespace {

using korvale::agent::frmMain;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const frmMain::Parameters read = frmMain::ReadParameters(text);
    check(read.Data.empty() || (" " + std::string(text)).find(read.Data) != std::string::npos);
    const std::string trimmed = frmMain::GetParameter(text, "Data", "=", true, " ", true);
    check(trimmed.empty() || read.Data.find(trimmed) != std::string::npos);

    // Quotes inside a value and a backslash before the closing quote are outside what the
    // composer and the reader agree on.
    if (text.find('"') == std::string_view::npos && !text.ends_with('\\')) {
        const std::string line =
            platform::CommandLine::join({"ReplyPort=8925", "TestType=2", "Primary=1", "Data=" + std::string(text)});
        const frmMain::Parameters back = frmMain::ReadParameters(line);
        check(back.ReplyPort == 8925);
        check(back.TestType == 2);
        check(back.Primary);
        check(back.Data == text);
    }
    return 0;
}
