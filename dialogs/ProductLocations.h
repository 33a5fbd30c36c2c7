#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korvale::dialogs {

/// The program-files folders a product-location template may name, as Windows paths without a
/// trailing backslash (empty when unknown).
struct ProgramFolders {
    std::string programFiles86;
    std::string programFiles64;
    std::string common86;
    std::string common64;
};

/// One product of the product-location file: its display name and resolved program path.
struct ProductLocation {
    std::string name;
    std::string path;
};

/// The entries of a product-location file's text (UTF-8): comma- or line-separated, optionally in
/// double quotes, each "name#template[#ignored]"; templates have their placeholders replaced.
std::vector<ProductLocation> parseProductLocations(std::string_view text, const ProgramFolders& folders);

/// The products of the file at path (ANSI text) whose program file exists and is not empty, in file
/// order; none when the file is missing or unreadable.
std::vector<ProductLocation> listedProducts(const std::filesystem::path& file, const ProgramFolders& folders);

} // namespace korvale::dialogs
