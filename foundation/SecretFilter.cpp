#include "foundation/SecretFilter.h"

#include <array>
#include <cctype>

namespace korvale::foundation {

namespace {

constexpr std::array<std::string_view, 5> SecretKeys = {"password", "passwd", "pwd", "secret", "/p"};
// Long options whose value is a secret, also as the last part of a longer name (--db-password).
constexpr std::array<std::string_view, 6> SecretOptions = {"password", "passwd", "passphrase", "pass", "pwd", "secret"};

bool matchesAt(std::string_view text, std::size_t at, std::string_view key)
{
    if (at + key.size() > text.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != key[i])
            return false;
    return true;
}

bool isWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Where a command-line argument may begin: after a blank, a bracket or a quote.
bool startsArgument(std::string_view text, std::size_t at)
{
    return at == 0 || isBlank(text[at - 1]) || text[at - 1] == '(' || text[at - 1] == '"' || text[at - 1] == '\'';
}

std::size_t skipBlanks(std::string_view text, std::size_t at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}

// The value runs to the next blank, or to the closing quote when it is quoted.
std::size_t valueEnd(std::string_view text, std::size_t at)
{
    if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
        const std::size_t close = text.find(text[at], at + 1);
        return close == std::string_view::npos ? text.size() : close + 1;
    }
    while (at < text.size() && !isBlank(text[at]) && text[at] != ';')
        ++at;
    return at;
}

bool isSecretOption(std::string_view name)
{
    std::string lower;
    for (const char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string_view option : SecretOptions) {
        if (lower == option)
            return true;
        if (lower.size() > option.size() && lower.ends_with(option)) {
            const char before = lower[lower.size() - option.size() - 1];
            if (before == '-' || before == '_')
                return true;
        }
    }
    return false;
}

// Where the secret after a "key=" or "key:" at `at` starts, or npos when there is none.
std::size_t afterSecretKey(std::string_view text, std::size_t at)
{
    for (const auto key : SecretKeys) {
        if (!matchesAt(text, at, key) || (at > 0 && isWordChar(text[at - 1]) && key.front() != '/'))
            continue;
        const std::size_t separator = skipBlanks(text, at + key.size());
        if (separator < text.size() && (text[separator] == '=' || text[separator] == ':'))
            return skipBlanks(text, separator + 1);
    }
    return std::string_view::npos;
}

// An argument that follows an option and does not start another one.
std::size_t separateValue(std::string_view text, std::size_t at)
{
    const std::size_t value = skipBlanks(text, at);
    if (value == at || value == text.size() || text[value] == '-')
        return std::string_view::npos;
    return value;
}

constexpr std::string_view Mask = "****";

// A value masked before (a field masked before its line was put together) ends with its mask,
// so masking a masked line keeps what follows the mask, such as the line's closing bracket.
bool isMasked(std::string_view text, std::size_t at)
{
    if (!text.substr(at).starts_with(Mask))
        return false;
    const std::size_t after = at + Mask.size();
    return after == text.size() || isBlank(text[after])
           || std::string_view(")],;\"'").find(text[after]) != std::string_view::npos;
}

} // namespace

std::string SecretFilter::mask(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // A command line with long options uses -p for the password, as database clients do.
    bool longOptions = false;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t value = afterSecretKey(text, i);
        if (startsArgument(text, i) && text.substr(i).starts_with("--") && i + 2 < text.size()
            && isWordChar(text[i + 2])) {
            longOptions = true;
            std::size_t nameEnd = i + 2;
            while (nameEnd < text.size() && (isWordChar(text[nameEnd]) || text[nameEnd] == '-'))
                ++nameEnd;
            if (isSecretOption(text.substr(i + 2, nameEnd - i - 2)))
                value = nameEnd < text.size() && text[nameEnd] == '=' ? nameEnd + 1 : separateValue(text, nameEnd);
        } else if (longOptions && startsArgument(text, i) && text.substr(i).starts_with("-p")) {
            value = separateValue(text, i + 2);
        }
        if (value == std::string_view::npos) {
            out += text[i++];
            continue;
        }
        out.append(text.substr(i, value - i));
        const std::size_t end = isMasked(text, value) ? value + Mask.size() : valueEnd(text, value);
        if (end > value)
            out += Mask;
        i = end;
    }
    return out;
}

} // namespace korvale::foundation
