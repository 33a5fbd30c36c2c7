#include "platform/ProfileDocument.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/AnsiCodec.h"
#include "platform/CaseFold.h"
#include "platform/TextScan.h"
#include "platform/Utf16.h"
#include "platform/Utf8.h"

namespace korvale::platform {

namespace {

// Text a Linux editor saved: valid UTF-8 with at least one character beyond ASCII.
bool isUtf8Text(std::string_view text)
{
    // Settings files are mostly ASCII: only what follows the first byte beyond it needs decoding.
    std::size_t pos = 0;
    for (std::uint64_t chunk = 0; pos + sizeof chunk <= text.size(); pos += sizeof chunk) {
        std::memcpy(&chunk, text.data() + pos, sizeof chunk);
        if (chunk & 0x8080808080808080ULL)
            break;
    }
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80)
        ++pos;
    if (pos == text.size())
        return false;
    while (pos < text.size()) {
        char32_t c = 0;
        if (!Utf8::decode(text, pos, c))
            return false;
    }
    return true;
}

// Where the line that starts at `pos` ends: at the next CR or LF, or at the end of the text.
std::size_t lineEnd(std::string_view text, std::size_t pos)
{
    const std::size_t lineFeed = std::min(text.find('\n', pos), text.size());
    // A lone CR ends a line too, but is rare: look for one only within the line.
    const std::size_t carriageReturn = text.substr(pos, lineFeed - pos).find('\r');
    return carriageReturn == std::string_view::npos ? lineFeed : pos + carriageReturn;
}

// The line break starting at `pos`: CR LF, LF or a lone CR; empty at the end of the text.
std::string_view lineBreakAt(std::string_view text, std::size_t pos)
{
    if (pos >= text.size())
        return {};
    return text.substr(pos, text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1);
}

// UTF-8 text with each byte that starts no valid sequence replaced by '?', so a UTF-8 file stays valid.
std::string validUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        char32_t c = 0;
        if (Utf8::decode(text, pos, c))
            out.append(text.substr(start, pos - start));
        else
            out += '?';
    }
    return out;
}

bool endsWithLineBreak(std::string_view text)
{
    return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

} // namespace

ProfileDocument::ProfileDocument(std::string text)
    : m_text(std::move(text))
{
    if (std::optional<Utf16::MarkedText> marked = Utf16::decodeMarked(m_text)) {
        m_utf16 = marked->bigEndian ? Encoding::BigEndian : Encoding::LittleEndian;
        m_oddByte = std::move(marked->oddByte);
        m_text = std::move(marked->utf8);
    }
    m_bom = m_text.starts_with(TextScan::Bom);
    m_utf8 = m_bom || m_utf16 != Encoding::No || isUtf8Text(m_text);
    // Lines we add follow the file's first line end; a new file gets CRLF, as Windows writes it.
    const std::size_t firstBreak = lineEnd(m_text, 0);
    if (firstBreak < m_text.size())
        m_lineBreak = lineBreakAt(m_text, firstBreak);
    analyse();
}

std::string ProfileDocument::text() const
{
    if (m_utf16 == Encoding::No)
        return m_text;
    return Utf16::encodeMarked(m_text, m_utf16 == Encoding::BigEndian, m_oddByte);
}

void ProfileDocument::analyse()
{
    m_lines.clear();
    const std::string_view text = m_text;
    std::size_t pos = m_bom ? TextScan::Bom.size() : 0;
    while (pos < text.size()) {
        Line line;
        line.begin = pos;
        line.end = lineEnd(text, pos);
        line.next = line.end + lineBreakAt(text, line.end).size();
        pos = line.next;

        const std::string_view content = text.substr(line.begin, line.end - line.begin);
        const std::string_view trimmed = TextScan::trim(content);
        if (trimmed.empty()) {
            line.kind = Kind::Blank;
        } else if (trimmed.front() == ';') {
            line.kind = Kind::Comment;
        } else if (trimmed.front() == '[') {
            line.kind = Kind::Section;
            const std::size_t close = trimmed.rfind(']');
            line.name = TextScan::trim(
                trimmed.substr(1, close == 0 || close == std::string_view::npos ? std::string_view::npos : close - 1));
        } else if (const std::size_t equals = content.find('='); equals != std::string_view::npos) {
            line.kind = Kind::Key;
            line.name = TextScan::trim(content.substr(0, equals));
            const std::size_t valueOffset = content.find_first_not_of(" \t", equals + 1);
            line.valueStart = line.begin + (valueOffset == std::string_view::npos ? content.size() : valueOffset);
        }
        m_lines.push_back(line);
    }
}

std::string ProfileDocument::decode(std::string_view bytes) const
{
    return m_utf8 ? std::string(bytes) : AnsiCodec::fromAnsi(bytes);
}

std::string ProfileDocument::encode(std::string_view utf8) const
{
    return m_utf8 ? validUtf8(utf8) : AnsiCodec::toAnsi(utf8);
}

bool ProfileDocument::sameName(std::string_view fileName, std::string_view wanted) const
{
    const bool ascii =
        std::all_of(fileName.begin(), fileName.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? CaseFold::equal(fileName, wanted) : CaseFold::equal(decode(fileName), wanted);
}

std::optional<std::size_t> ProfileDocument::findSection(std::string_view section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section && sameName(m_lines[i].name, section))
            return i;
    }
    return std::nullopt;
}

std::size_t ProfileDocument::sectionEnd(std::size_t header) const
{
    std::size_t i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::Section)
        ++i;
    return i;
}

std::optional<std::string> ProfileDocument::value(std::string_view section, std::string_view key) const
{
    section = TextScan::trim(section);
    key = TextScan::trim(key);
    const std::optional<std::size_t> header = findSection(section);
    if (!header)
        return std::nullopt;
    for (std::size_t i = *header + 1, end = sectionEnd(*header); i < end; ++i) {
        const Line& line = m_lines[i];
        if (line.kind != Kind::Key || !sameName(line.name, key))
            continue;
        std::string_view raw =
            TextScan::trim(std::string_view(m_text).substr(line.valueStart, line.end - line.valueStart));
        if (raw.size() >= 2 && raw.front() == raw.back() && (raw.front() == '"' || raw.front() == '\''))
            raw = raw.substr(1, raw.size() - 2);
        return decode(raw);
    }
    return std::nullopt;
}

void ProfileDocument::replaceBytes(std::size_t begin, std::size_t end, std::string_view bytes)
{
    m_text.replace(begin, end - begin, bytes);
    analyse();
}

bool ProfileDocument::setValue(std::string_view section, std::string_view key, std::optional<std::string_view> value)
{
    if (!change(section, key, value))
        return false;
    // An edit can leave ANSI text that would read as UTF-8 next time: convert it, so every line reads the same.
    if (!m_utf8 && isUtf8Text(m_text)) {
        m_text = AnsiCodec::fromAnsi(m_text);
        m_utf8 = true;
        analyse();
    }
    return true;
}

bool ProfileDocument::change(std::string_view section, std::string_view key, std::optional<std::string_view> value)
{
    section = TextScan::trim(section);
    key = TextScan::trim(key);
    const std::optional<std::size_t> header = findSection(section);

    if (!header) {
        if (!value)
            return false;
        std::string addition;
        // The new section follows the last line directly, as Windows appends it.
        if (!m_text.empty() && !endsWithLineBreak(m_text) && !(m_bom && m_text.size() == TextScan::Bom.size()))
            addition += m_lineBreak;
        addition += "[" + encode(section) + "]" + m_lineBreak + encode(key) + "=" + encode(*value) + m_lineBreak;
        replaceBytes(m_text.size(), m_text.size(), addition);
        return true;
    }

    const std::size_t end = sectionEnd(*header);
    if (!value) {
        // Every copy goes: a duplicate left behind would answer the next read instead of the default.
        bool removed = false;
        for (std::size_t i = end; i-- > *header + 1;) {
            const Line& line = m_lines[i];
            if (line.kind == Kind::Key && sameName(line.name, key)) {
                m_text.erase(line.begin, line.next - line.begin);
                removed = true;
            }
        }
        if (removed)
            analyse();
        return removed;
    }

    const std::string encoded = encode(*value);
    for (std::size_t i = *header + 1; i < end; ++i) {
        const Line& line = m_lines[i];
        if (line.kind != Kind::Key || !sameName(line.name, key))
            continue;
        if (std::string_view(m_text).substr(line.valueStart, line.end - line.valueStart) == encoded)
            return false;
        replaceBytes(line.valueStart, line.end, encoded);
        return true;
    }

    // A new key goes after the section's last non-blank line, so blank lines before the next section stay there.
    std::size_t last = *header;
    for (std::size_t i = *header + 1; i < end; ++i) {
        if (m_lines[i].kind != Kind::Blank)
            last = i;
    }
    const Line& anchor = m_lines[last];
    std::string addition;
    if (!endsWithLineBreak(std::string_view(m_text).substr(0, anchor.next)))
        addition += m_lineBreak;
    addition += encode(key) + "=" + encoded + m_lineBreak;
    replaceBytes(anchor.next, anchor.next, addition);
    return true;
}

} // namespace korvale::platform
