/*
 * Converts between a command line held as one text and its list of arguments. join() passes each
 * argument through quote(), whose output split() must read back unchanged. The backslash counting
 * in appendQuoted() mirrors that in split(), so the two have to change together.
 */
#include "platform/CommandLine.h"

namespace korvale::platform {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Backslashes alone need no quotes, as split() keeps them literal when no quote follows. Empty
// text gives false, so quote() tests for it separately.
bool needsQuotes(std::string_view text)
{
    return text.find_first_of(" \t\"") != std::string_view::npos;
}

// Wraps text in quotes, doubling the backslashes that end up before a quote.
void appendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    std::size_t backslashes = 0;
    for (char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Two backslashes and a quote become five backslashes and a quote; split() halves five
            // to two and takes the odd one as escaping the quote.
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    // The closing quote comes next, so a trailing run is doubled; otherwise an odd run would turn
    // that quote into a literal one.
    out.append(backslashes * 2, '\\');
    out += '"';
}

} // namespace

std::vector<std::string> CommandLine::split(std::string_view commandLine)
{
    std::vector<std::string> args;
    std::size_t i = 0;
    const std::size_t n = commandLine.size();
    while (true) {
        while (i < n && isBlank(commandLine[i]))
            ++i;
        if (i >= n)
            break;

        std::string arg;
        bool quoted = false;
        // Quotes do not end an argument, only a blank outside them does: a"b c"d is the single
        // argument ab cd.
        while (i < n && (quoted || !isBlank(commandLine[i]))) {
            std::size_t backslashes = 0;
            while (i < n && commandLine[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < n && commandLine[i] == '"') {
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    arg += '"';
                } else if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
                    arg += '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg.append(backslashes, '\\');
                // Tested again because the backslashes moved i: an unquoted blank here must stay
                // for the outer loop to end the argument.
                if (i < n && (quoted || !isBlank(commandLine[i]))) {
                    arg += commandLine[i];
                    ++i;
                }
            }
        }
        // Added even when empty, which makes "" count as an argument.
        args.push_back(std::move(arg));
    }
    return args;
}

std::string CommandLine::quote(std::string_view arg)
{
    std::string out;
    if (!arg.empty() && !needsQuotes(arg)) {
        out = arg;
        return out;
    }
    // A key=value pair keeps its key bare so that a reader looking for "key=" after a blank finds it.
    const std::size_t equals = arg.find('=');
    if (equals != std::string_view::npos && equals > 0 && !needsQuotes(arg.substr(0, equals))) {
        out.append(arg.substr(0, equals + 1));
        appendQuoted(out, arg.substr(equals + 1));
        return out;
    }
    appendQuoted(out, arg);
    return out;
}

std::string CommandLine::join(const std::vector<std::string>& args)
{
    std::string out;
    bool first = true;
    for (const std::string& arg : args) {
        if (!first)
            out += ' ';
        first = false;
        out += quote(arg);
    }
    return out;
}

std::string CommandLine::argumentText(int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    return join(args);
}

} // namespace korvale::platform
