/*
 * Reads and writes single keys of INI files by loading the whole file into a ProfileDocument for
 * each call. Reads fall back to the caller's default when the file or key is missing. A write
 * first checks its names and value, then either joins the thread's active ProfileBatch or rewrites
 * the file through AtomicFile::update.
 */
#include "platform/PrivateProfile.h"

#include <cctype>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/ProfileBatch.h"
#include "platform/ProfileDocument.h"
#include "platform/TextScan.h"

namespace korvale::platform {

namespace {

// Texts that would break the line structure of the file (and so could plant other keys) are refused.
bool breaksLine(std::string_view text)
{
    // The explicit length 3 keeps the NUL in the search set; a plain literal would end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

constexpr std::string_view kBlanks = " \t\v\f";

bool validName(std::string_view name)
{
    const std::size_t first = name.find_first_not_of(kBlanks);
    return first != std::string_view::npos && !breaksLine(name);
}

bool validKey(std::string_view key)
{
    // A key ends at the first '=', so one inside the name would be read back as a shorter key.
    if (!validName(key) || key.find('=') != std::string_view::npos)
        return false;
    const char first = key[key.find_first_not_of(kBlanks)];
    // Judged after leading blanks, since an indented ';' or '[' could still pass for a comment or
    // a section heading.
    return first != ';' && first != '[';
}

// The Windows text-to-integer read: blanks, a sign, an optional 0x, then digits up to the first
// character that cannot continue the number, wrapping modulo 2^32.
std::int32_t parseInteger(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    int base = 10;
    // The bound on pos + 1 leaves a lone "0" to the decimal read.
    if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    std::uint32_t value = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = TextScan::digitValue(text[pos], base);
        if (digit < 0)
            break;
        // "0x1F" gives 1, then 1 * 16 + 15 = 31. Unsigned arithmetic makes overflow wrap:
        // 4294967297 becomes 1.
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    }
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

} // namespace

std::string PrivateProfile::readString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                       const std::filesystem::path& file)
{
    // Windows hands the default back without its trailing spaces.
    const std::size_t kept = defaultValue.find_last_not_of(' ');
    // "ab  " has its last non-space at 1, so two characters stay; a default of spaces alone
    // becomes empty.
    defaultValue = defaultValue.substr(0, kept == std::string_view::npos ? 0 : kept + 1);
    const std::optional<std::string> content = AtomicFile::read(file);
    if (!content)
        return std::string(defaultValue);
    const std::optional<std::string> value = ProfileDocument(*content).value(section, key);
    // A key that is present but empty returns the empty text here, whereas readInt takes its
    // default.
    return value ? *value : std::string(defaultValue);
}

std::int32_t PrivateProfile::readInt(std::string_view section, std::string_view key, std::int32_t defaultValue,
                                     const std::filesystem::path& file)
{
    const std::optional<std::string> content = AtomicFile::read(file);
    if (!content)
        return defaultValue;
    const std::optional<std::string> value = ProfileDocument(*content).value(section, key);
    if (!value || value->empty())
        return defaultValue;
    return parseInteger(*value);
}

bool PrivateProfile::writeString(std::string_view section, std::string_view key, std::optional<std::string_view> value,
                                 const std::filesystem::path& file)
{
    // Checked ahead of the batch, so a refused write returns false at once and never gets queued.
    if (!validName(section) || !validKey(key) || (value && breaksLine(*value)))
        return false;
    if (ProfileBatch* batch = ProfileBatch::active()) {
        // True here means queued; the file itself is not touched by this call.
        batch->add(section, key, value, file);
        return true;
    }
    std::error_code ec;
    // Deleting from a file that does not exist is already done, and must not create the file.
    if (!value && !std::filesystem::exists(file, ec))
        return true;
    // Settings files hold the settings-password digest: owner-only from the start.
    return AtomicFile::update(file, 0600, [&](const std::optional<std::string>& current) -> std::optional<std::string> {
        // A file without current content starts as an empty document, which is how a first write
        // builds it.
        ProfileDocument document(current.value_or(std::string()));
        if (!document.setValue(section, key, value))
            return std::nullopt;
        return document.text();
    });
}

} // namespace korvale::platform
