/*
 * Checks the translation between Windows path texts and host paths, in both directions, and the
 * lookup of program files named with .exe. Each test gets a temporary prefix whose dosdevices
 * folder links D: and E:, and most tests compare a table of inputs with paths built from that
 * prefix. The E: link points into drive C:, so one folder can have two Windows names. The prefix
 * is looked up through Environment, so after a change of KORVALE_PREFIX a test calls
 * Environment::reset.
 */
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/Environment.h"
#include "platform/WinPath.h"
#include "tests/support/TempPrefix.h"

using namespace korvale;

namespace {

namespace fs = std::filesystem;
using platform::Environment;
using platform::WinPath;

// A prefix with some existing folders, a D: drive linked to a folder outside drive_c and an E:
// drive linked into drive C:.
class WinPathTest : public testing::Test {
protected:
    WinPathTest()
    {
        Environment::prefix();
        fs::create_directories(m_prefix.driveC("ProgramData/Brenmark/Korvale v1"));
        fs::create_directories(m_media / "Music");
        fs::create_symlink(m_media, m_prefix.path() / "dosdevices/d:");
        fs::create_symlink("../drive_c/ProgramData", m_prefix.path() / "dosdevices/e:");
    }

    // Has to come first, since the two paths below are built from it.
    testsupport::TempPrefix m_prefix;
    fs::path m_media = m_prefix.path() / "media/usb";
    // Root for paths like \\server\share. The fixture does not create it, so such paths are mapped
    // without the folders being there.
    fs::path m_unc = m_prefix.path() / "dosdevices/unc";
};

TEST_F(WinPathTest, mapsWindowsPathsToHostPaths)
{
    // Parts that exist take their case from the disk, so "programdata/BRENMARK" becomes
    // ProgramData/Brenmark, while unknown parts stay as typed. ".." stops at the root of the
    // drive, or at the unc folder for a server path. A drive without a link, such as Q:, still
    // gives a path below dosdevices, with its letter in lower case. Text starting with a forward
    // slash is a host path already, even with two slashes.
    const std::vector<std::pair<std::string, fs::path>> cases = {
        {"C:\\ProgramData", m_prefix.driveC("ProgramData")},
        {"c:/programdata/BRENMARK/korvale V1\\Settings.ini",
         m_prefix.driveC("ProgramData/Brenmark/Korvale v1/Settings.ini")},
        {"C:\\ProgramData\\brenmark\\New Folder\\sub", m_prefix.driveC("ProgramData/Brenmark/New Folder/sub")},
        {"C:\\\\ProgramData\\\\/Brenmark\\", m_prefix.driveC("ProgramData/Brenmark")},
        {"C:\\", m_prefix.path() / "drive_c"},
        {"C:", m_prefix.path() / "drive_c"},
        {"C:ProgramData", m_prefix.driveC("ProgramData")},
        {"C:\\Windows\\..\\ProgramData\\.\\Brenmark", m_prefix.driveC("ProgramData/Brenmark")},
        {"C:\\..\\..\\Windows", m_prefix.driveC("Windows")},
        {"\\ProgramData", m_prefix.driveC("ProgramData")},
        {"d:\\music\\Track.wav", m_media / "Music/Track.wav"},
        {"D:\\", m_media},
        {"E:\\brenmark", m_prefix.driveC("ProgramData/Brenmark")},
        {"Z:\\usr\\bin", "/usr/bin"},
        {"Q:\\x", m_prefix.path() / "dosdevices/q:/x"},
        {"\\\\server\\share\\dir\\f.txt", m_unc / "server/share/dir/f.txt"},
        {"\\\\server\\share\\..\\..\\..\\x", m_unc / "x"},
        {"/usr\\share//doc/", "/usr/share/doc"},
        {"//server/share", "/server/share"},
        {"", fs::path()},
    };
    for (const auto& [windows, host] : cases)
        EXPECT_EQ(WinPath::hostPath(windows), host) << windows;
}

TEST_F(WinPathTest, hostPathsKeepTheirCase)
{
    // ProgramData exists, but the text is a host path, so the lower-case spelling must survive.
    EXPECT_EQ(WinPath::hostPath(m_prefix.driveC("programdata").string()), m_prefix.driveC("programdata"));
}

TEST_F(WinPathTest, upperCaseDriveLinksAreFound)
{
    // Leaves only the upper-case link, so a lookup that tried "d:" alone would miss the drive.
    fs::remove(m_prefix.path() / "dosdevices/d:");
    fs::create_symlink(m_media, m_prefix.path() / "dosdevices/D:");
    EXPECT_EQ(WinPath::hostPath("d:\\Music"), m_media / "Music");
    EXPECT_EQ(WinPath::windowsPath(m_media / "Music"), "D:\\Music");
}

TEST_F(WinPathTest, relativeTextIsRelativeToTheCurrentFolder)
{
    const fs::path saved = fs::current_path();
    fs::current_path(m_prefix.driveC("ProgramData"));
    // Each folder is matched without regard to case, then ".." removes "KORVALE V1" again, which
    // leaves Brenmark/x.ini.
    const fs::path mapped = WinPath::hostPath("brenmark\\KORVALE V1\\..\\x.ini");
    // Restored before the check, so that a failure cannot leave later tests in the wrong folder.
    fs::current_path(saved);
    EXPECT_EQ(mapped, m_prefix.driveC("ProgramData/Brenmark/x.ini"));
}

TEST_F(WinPathTest, mapsHostPathsToWindowsPaths)
{
    // When several drives contain a path, the one with the deepest root wins: ProgramData lies on
    // both C: and E:, and becomes E:\. Whatever no other drive holds falls to Z:, such as the
    // "media" folder just above the root of D:.
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {m_prefix.driveC(), "C:\\"},
        {m_prefix.driveC("Windows/"), "C:\\Windows"},
        {m_prefix.driveC("Program Files/x/../Brenmark"), "C:\\Program Files\\Brenmark"},
        {m_prefix.driveC("ProgramData/Brenmark/Korvale v1"), "E:\\Brenmark\\Korvale v1"},
        {m_prefix.driveC("ProgramData"), "E:\\"},
        {m_media / "Music/a.wav", "D:\\Music\\a.wav"},
        {m_media, "D:\\"},
        {m_unc / "server/share/x", "\\\\server\\share\\x"},
        {"/usr/bin", "Z:\\usr\\bin"},
        {"/", "Z:\\"},
        {m_prefix.path() / "media", "Z:\\" + (m_prefix.path() / "media").relative_path().string()},
    };
    for (const auto& [host, windows] : cases) {
        std::string expected = windows;
        // The last row is built from a host path and still has forward slashes, which are turned
        // round here.
        if (expected.starts_with("Z:\\"))
            std::replace(expected.begin(), expected.end(), '/', '\\');
        EXPECT_EQ(WinPath::windowsPath(host), expected) << host;
    }
}

TEST_F(WinPathTest, windowsPathRoundTripsThroughHostPath)
{
    for (const std::string windows : {"C:\\ProgramData\\Brenmark\\Korvale v1", "D:\\Music", "C:\\Windows",
                                      "Z:\\usr\\share", "\\\\server\\share\\file"}) {
        // The first path comes back with another drive letter, because E: is the closer root for
        // it; the others return unchanged.
        EXPECT_EQ(WinPath::windowsPath(WinPath::hostPath(windows)),
                  windows == "C:\\ProgramData\\Brenmark\\Korvale v1" ? "E:\\Brenmark\\Korvale v1" : windows);
    }
}

TEST_F(WinPathTest, findsDrivesWhenThePrefixIsReachedThroughALink)
{
    // Sits next to the prefix folder, not inside it, and is therefore removed separately at the
    // end.
    const fs::path link = m_prefix.path().string() + "-link";
    fs::create_directory_symlink(m_prefix.path(), link);
    setenv("KORVALE_PREFIX", link.c_str(), 1);
    // Without this the prefix read earlier could still be in use, and the link would not be
    // tested.
    Environment::reset();
    EXPECT_EQ(WinPath::windowsPath(m_prefix.driveC("Windows")), "C:\\Windows");
    // The real path and the one through the link must give the same Windows name.
    EXPECT_EQ(WinPath::windowsPath(link / "drive_c/Windows"), "C:\\Windows");
    fs::remove(link);
}

TEST_F(WinPathTest, exeNamesMapToHostFilesWithoutSuffix)
{
    const fs::path folder = m_prefix.driveC("Program Files/Brenmark");
    fs::create_directories(folder);
    std::ofstream(folder / "Korvale") << "x";
    std::ofstream(folder / "tool.exe") << "x";
    // A file that exists under the full name is kept, as with tool.exe. Otherwise the suffix is
    // dropped if that leads to a file, in either case of letters. With neither file there, the
    // plain mapping remains, and a bare ".exe" is mapped like any other name.
    const std::vector<std::pair<std::string, fs::path>> cases = {
        {"C:\\Program Files\\Brenmark\\Korvale.exe", folder / "Korvale"},
        {"c:\\program files\\brenmark\\korvale.EXE", folder / "Korvale"},
        {"C:\\Program Files\\Brenmark\\Korvale", folder / "Korvale"},
        {"C:\\Program Files\\Brenmark\\tool.exe", folder / "tool.exe"},
        {"C:\\Program Files\\Brenmark\\missing.exe", folder / "missing.exe"},
        {".exe", WinPath::hostPath(".exe")},
    };
    for (const auto& [windows, host] : cases)
        EXPECT_EQ(WinPath::executableHostPath(windows), host) << windows;
}

} // namespace
