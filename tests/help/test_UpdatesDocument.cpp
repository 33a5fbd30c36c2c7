// The update-information document as the build leaves it beside the programs, where Version
// Information opens it.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempPrefix.h"
#include "tests/support/TestFiles.h"

using namespace korvale;

namespace {

TEST(UpdatesDocument, liesBesideTheProgramAsTheRtfOfItsSource)
{
    const std::string shipped = testsupport::readFile(testsupport::binDir() / "UPDATES.RTF");
    ASSERT_TRUE(shipped.starts_with("{\\rtf1")) << "missing or not RTF";
    EXPECT_EQ(shipped, testsupport::readFile(testsupport::sourceDir() / "help" / "UPDATES.RTF"));
    EXPECT_NE(shipped.find("Settings.ini"), std::string::npos);
    EXPECT_NE(shipped.find("Logs"), std::string::npos);
}

} // namespace
