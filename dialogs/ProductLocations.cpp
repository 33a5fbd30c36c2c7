/*
 * Turns a product list into the products whose program files are present. listedProducts limits
 * the file's size, reads its bytes and converts them from ANSI; parseProductLocations splits the
 * text into entries, cuts each at its hash signs and fills in the folder placeholders. The
 * resulting paths are then checked through FolderHelper, and those without a positive length are
 * left out. Order and duplicates are kept as the file has them.
 */
#include "dialogs/ProductLocations.h"

#include <fstream>
#include <iterator>

#include <QString>

#include "foundation/utillib/FolderHelper.h"
#include "platform/AnsiCodec.h"

namespace korvale::dialogs {

namespace {

// A product list is a few lines; anything larger is not one.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The entries as a sequential "Input #" read gives them: blanks before an entry skipped, a quoted
// entry up to the next quote (commas included), an unquoted one up to a comma or the line end.
std::vector<std::string> entries(std::string_view text)
{
    // For example, the text "A, B#x",C#y gives the two entries A, B#x and C#y, because the comma
    // inside the quotes does not separate.
    std::vector<std::string> result;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        while (i < n && isBlank(text[i]))
            ++i;
        std::string entry;
        if (i < n && text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            // Without a closing quote the entry takes the rest of the text, line breaks included.
            const std::size_t end = close == std::string_view::npos ? n : close;
            entry = text.substr(i + 1, end - i - 1);
            i = end == n ? n : end + 1;
            // Whatever follows the closing quote up to the separator belongs to no entry.
            while (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
                ++i;
        } else {
            const std::size_t start = i;
            while (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
                ++i;
            entry = text.substr(start, i - start);
            // Trailing blanks are trimmed from unquoted entries only; a quoted one keeps its own.
            while (!entry.empty() && isBlank(entry.back()))
                entry.pop_back();
        }
        if (i < n && text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')
            ++i;
        if (i < n)
            ++i; // the separator
        // Empty entries are dropped, so blank lines, doubled commas and an empty pair of quotes
        // yield no product.
        if (!entry.empty())
            result.push_back(std::move(entry));
    }
    return result;
}

} // namespace

std::vector<ProductLocation> parseProductLocations(std::string_view text, const ProgramFolders& folders)
{
    // The closing bracket is part of each placeholder, so <PROGRAMFILES> cannot match the start of
    // <PROGRAMFILES86>. A folder that is empty simply removes its placeholder from the path.
    const std::array<std::pair<QString, QString>, 6> placeholders = {{
        {QStringLiteral("<PROGRAMFILES>"), QString::fromStdString(folders.programFiles86)},
        {QStringLiteral("<PROGRAMFILES86>"), QString::fromStdString(folders.programFiles86)},
        {QStringLiteral("<PROGRAMFILES64>"), QString::fromStdString(folders.programFiles64)},
        {QStringLiteral("<PROGRAMFILESCOMMON>"), QString::fromStdString(folders.common86)},
        {QStringLiteral("<PROGRAMFILESCOMMON86>"), QString::fromStdString(folders.common86)},
        {QStringLiteral("<PROGRAMFILESCOMMON64>"), QString::fromStdString(folders.common64)},
    }};
    std::vector<ProductLocation> products;
    for (const std::string& entry : entries(text)) {
        const std::size_t hash = entry.find('#');
        if (hash == std::string::npos)
            continue;
        const std::size_t second = entry.find('#', hash + 1);
        // For Name#path#rest the signs are at 4 and 9, so four characters from position 5 are
        // taken: path. With no second sign the template runs to the end of the entry.
        QString path = QString::fromStdString(
            entry.substr(hash + 1, second == std::string::npos ? std::string::npos : second - hash - 1));
        for (const auto& [placeholder, folder] : placeholders)
            path.replace(placeholder, folder, Qt::CaseInsensitive);
        products.push_back({entry.substr(0, hash), path.toStdString()});
    }
    return products;
}

std::vector<ProductLocation> listedProducts(const std::filesystem::path& file, const ProgramFolders& folders)
{
    std::error_code ec;
    // The error_code overload reports a missing file through ec instead of throwing.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxFileSize)
        return {};
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    const std::string ansi((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return {};
    std::vector<ProductLocation> listed;
    const foundation::bkUtilLib::FolderHelper folderHelper;
    // The parsed list is a temporary whose products own their strings, so they can be moved into
    // the result.
    for (ProductLocation& product : parseProductLocations(platform::AnsiCodec::fromAnsi(ansi), folders))
        if (folderHelper.FileLength(product.path) > 0)
            listed.push_back(std::move(product));
    return listed;
}

} // namespace korvale::dialogs
