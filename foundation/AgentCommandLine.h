#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/modKorvale.h"

namespace korvale::foundation {

/// The agent's command line, written here for Korvale and read here for the agent: ReplyPort,
/// TestType, Primary and Data, each as key=value, separated by one blank; a value holding a blank
/// is double-quoted.
class AgentCommandLine final {
public:
    AgentCommandLine() = delete;

    /// The test as the command line gives it.
    struct Parameters {
        std::int32_t ReplyPort = 0;
        modKorvale::TestKind TestType = modKorvale::TestKind::NetworkAddress;
        bool Primary = false;
        std::string Data;
    };

    /// The command line Korvale starts an agent with.
    static std::string compose(const Parameters& parameters);
    /// ReplyPort, TestType, Primary and Data read from an argument text as the agent reads them.
    static Parameters read(std::string_view commandLine);

    /// The value of Key in Source: Key must follow Prefix (with AddPrefix, a blank: at the start or
    /// after a blank), matched without regard to case; a double-quoted value runs to the next quote.
    static std::string GetParameter(std::string_view Source, std::string_view Key, std::string_view Separator,
                                    bool TrimValue, std::string_view Prefix, bool AddPrefix);
};

} // namespace korvale::foundation
