// The update-information document as the build leaves it beside the programs, where Version
// Information opens it.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempPrefix.h"

namespace {

std::string readText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(UpdatesDocument, liesBesideTheProgramAsTheRtfOfItsSource)
{
    const std::string shipped = readText(testsupport::binDir() / "UPDATES.RTF");
    ASSERT_TRUE(shipped.starts_with("{\\rtf1")) << "missing or not RTF";
    EXPECT_EQ(shipped, readText(testsupport::sourceDir() / "help" / "UPDATES.RTF"));
    EXPECT_NE(shipped.find("Settings.ini"), std::string::npos);
    EXPECT_NE(shipped.find("Logs"), std::string::npos);
}

} // namespace
