/*
 * Turns a test's parameters into one command-line text and back. compose appends one pair after
 * another, and read looks each key up on its own with GetParameter, so the order of the keys does
 * not matter when reading. Both directions share the key names, the separator and the delimiter
 * below; changing one changes what is written and what is understood together.
 */
#include "foundation/AgentCommandLine.h"

#include "foundation/LeadingNumber.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/CaseFold.h"
#include "platform/TextScan.h"

namespace korvale::foundation {

namespace {

constexpr std::string_view ReplyPortKey = "ReplyPort";
constexpr std::string_view TestTypeKey = "TestType";
constexpr std::string_view PrimaryKey = "Primary";
constexpr std::string_view DataKey = "Data";
constexpr std::string_view ValueSeparator = "=";
constexpr std::string_view PairDelimiter = " ";

} // namespace

std::string AgentCommandLine::compose(const Parameters& parameters)
{
    const auto& tools = bkUtilLib::tools();
    // Returns the extended line instead of changing its argument, so each result has to be passed
    // on to the next call.
    const auto add = [&tools](const std::string& line, std::string_view key, std::string_view value) {
        return tools.AddParameter(line, key, value, ValueSeparator, false, PairDelimiter);
    };
    std::string line = add({}, ReplyPortKey, std::to_string(parameters.ReplyPort));
    line = add(line, TestTypeKey, std::to_string(static_cast<std::int32_t>(parameters.TestType)));
    line = add(line, PrimaryKey, parameters.Primary ? "1" : "0");
    return add(line, DataKey, parameters.Data);
}

AgentCommandLine::Parameters AgentCommandLine::read(std::string_view commandLine)
{
    // A missing key gives an empty text, which LeadingNumber turns into 0: no port, and not the
    // primary sequence.
    const auto value = [commandLine](std::string_view key) {
        return GetParameter(commandLine, key, ValueSeparator, false, PairDelimiter, true);
    };
    Parameters parameters;
    parameters.ReplyPort = LeadingNumber::wholeNumber(value(ReplyPortKey));
    parameters.TestType = static_cast<modKorvale::TestKind>(LeadingNumber::wholeNumber(value(TestTypeKey)));
    // Compared as a number, so "1" and "1.0" both mean the primary sequence, while "0", "2" or a
    // missing value do not.
    parameters.Primary = LeadingNumber::value(value(PrimaryKey)) == 1.0;
    parameters.Data = value(DataKey);
    return parameters;
}

std::string AgentCommandLine::GetParameter(std::string_view Source, std::string_view Key, std::string_view Separator,
                                           bool TrimValue, std::string_view Prefix, bool AddPrefix)
{
    std::string source(Source);
    std::string key(Key);
    // Source and key both get the prefix, so a key at the very start is found like one further on:
    // "Data=x" is searched as " Data=x" for " Data=". A longer name such as "MyData=" does not
    // match, because no blank stands before "Data".
    if (AddPrefix && !Prefix.empty()) {
        if (!platform::CaseFold::startsWith(source, Prefix))
            source = std::string(Prefix) + source;
        if (!platform::CaseFold::startsWith(key, Prefix))
            key = std::string(Prefix) + key;
    }
    const std::size_t found = platform::CaseFold::find(source, key + std::string(Separator));
    if (found == std::string::npos)
        return {};

    const auto& tools = bkUtilLib::tools();
    std::int32_t foundAt = 0;
    // Called only for the position it leaves in foundAt; the extracted text, the key itself, is
    // dropped. Positions count from 1 here, hence found + 1, and 0 means not found.
    tools.ExtractUntil(source, static_cast<std::int32_t>(found + 1), Separator, foundAt, true, true);
    if (foundAt == 0)
        return {};
    // For " Data=abc" the separator is at position 6, so the value starts at position 7, which is
    // index 6 in the string.
    const std::int32_t valueStart = foundAt + static_cast<std::int32_t>(Separator.size());
    std::string value;
    // The size check comes first because an empty value at the end of the line puts valueStart one
    // past the last character.
    if (static_cast<std::size_t>(valueStart) <= source.size()
        && source[static_cast<std::size_t>(valueStart - 1)] == '"')
        value = tools.ExtractUntil(source, valueStart + 1, "\"", foundAt, false, false);
    else
        value = tools.ExtractUntil(source, valueStart, Prefix, foundAt, true, true);
    if (TrimValue)
        value = std::string(platform::TextScan::trim(value, platform::TextScan::Spaces));
    return value;
}

} // namespace korvale::foundation
