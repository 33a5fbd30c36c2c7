/*
 * Checks that the font setup makes Tahoma known to Qt from the Wine font folder, and that a folder
 * without the fonts adds no family.
 */
#include "platform/ui/FontSetup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTemporaryDir>

using platform::ui::FontSetup;

TEST(FontSetup, addsTahomaFromTheWineFontFolderWhenItIsThere)
{
    if (!QFileInfo::exists(QDir(FontSetup::wineFontFolder()).filePath(QStringLiteral("tahoma.ttf"))))
        GTEST_SKIP() << "fonts-wine is not installed";
    const QStringList families = FontSetup::addWineFonts();
    EXPECT_TRUE(families.contains(QStringLiteral("Tahoma")));
    // The returned list alone would not show that Qt can now find the family.
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Tahoma")));
}

TEST(FontSetup, addsNothingFromAFolderWithoutTheFonts)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    EXPECT_TRUE(FontSetup::addWineFonts(empty.path()).isEmpty());
}
