// Other programs' configuration files as the display manager bridge reads them: only small regular
// files, with every link resolved inside the root the files are looked up in.
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/SystemConfigFile.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/TestFiles.h"

using namespace korvale;

namespace {

namespace fs = std::filesystem;

using platform::SystemConfigFile;
using State = SystemConfigFile::Content::State;

TEST(SystemConfigFile, devicesAreRefusedAndALinkToOneIsLookedUpInTheRoot)
{
    testsupport::TempPrefix prefix;
    const fs::path root = prefix.path() / "host-root";
    testsupport::writeFile(root / "etc/lightdm/lightdm.conf", "[Seat:*]\n");
    fs::create_symlink("/dev/zero", root / "etc/lightdm/zero.conf");

    EXPECT_EQ(SystemConfigFile::read("/", "/dev/zero").state, State::Unreadable);
    EXPECT_EQ(SystemConfigFile::read("/", "/dev/null").state, State::Unreadable);
    EXPECT_EQ(SystemConfigFile::read("/", root / "etc/lightdm/zero.conf").state, State::Unreadable);
    // Under the test's root the link names <root>/dev/zero, which is not there.
    EXPECT_EQ(SystemConfigFile::read(root, root / "etc/lightdm/zero.conf").state, State::Missing);
    EXPECT_TRUE(SystemConfigFile::present(root, root / "etc/lightdm/zero.conf"));
    EXPECT_EQ(SystemConfigFile::read(root, root / "etc/lightdm/lightdm.conf").text, "[Seat:*]\n");
    // Nothing outside the root is looked up through it.
    EXPECT_EQ(SystemConfigFile::read(root, prefix.path() / "elsewhere").state, State::Unreadable);
}

} // namespace
