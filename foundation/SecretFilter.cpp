#include "foundation/SecretFilter.h"

#include <array>
#include <cctype>

namespace {

constexpr std::array<std::string_view, 5> SecretKeys = {"password", "passwd", "pwd", "secret", "/p"};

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

} // namespace

std::string SecretFilter::mask(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        bool masked = false;
        for (const auto key : SecretKeys) {
            if (!matchesAt(text, i, key) || (i > 0 && isWordChar(text[i - 1]) && key.front() != '/'))
                continue;
            std::size_t j = i + key.size();
            while (j < text.size() && text[j] == ' ')
                ++j;
            if (j >= text.size() || (text[j] != '=' && text[j] != ':'))
                continue;
            ++j;
            out.append(text.substr(i, j - i));
            // The value runs to the next blank, or to the closing quote when it is quoted.
            std::size_t end = j;
            if (end < text.size() && (text[end] == '"' || text[end] == '\'')) {
                const char quote = text[end];
                end = text.find(quote, end + 1);
                end = end == std::string_view::npos ? text.size() : end + 1;
            } else {
                while (end < text.size() && text[end] != ' ' && text[end] != ';' && text[end] != '\t')
                    ++end;
            }
            if (end > j)
                out += "****";
            i = end;
            masked = true;
            break;
        }
        if (!masked)
            out += text[i++];
    }
    return out;
}
