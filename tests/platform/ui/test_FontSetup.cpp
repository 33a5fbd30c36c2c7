/*
 * Checks that adding the Wine fonts makes Tahoma known to Qt, with a bold face clearly heavier
 * than the regular one. The tests that need the font first look for tahoma.ttf in the font folder
 * and skip without it. Weight is measured by drawing a line of text and summing its darkness, and
 * one test brings font preloads to their end before it adds the fonts.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "platform/ui/FontConfigPreload.h"
#include "platform/ui/FontSetup.h"

using namespace korvale;

using platform::ui::FontConfigPreload;
using platform::ui::FontSetup;

TEST(FontSetup, addsTahomaFromTheWineFontFolderWhenItIsThere)
{
    if (!QFileInfo::exists(QDir(FontSetup::wineFontFolder()).filePath(QStringLiteral("tahoma.ttf"))))
        GTEST_SKIP() << "fonts-wine is not installed";
    const QStringList families = FontSetup::addWineFonts();
    EXPECT_TRUE(families.contains(QStringLiteral("Tahoma")));
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Tahoma")));
}

// How much black a line of text puts on white, in whole pixels.
int inkOf(const QFont& font)
{
    QImage image(400, 40, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(2, 30, QStringLiteral("Primary Sequence Running"));
    painter.end();
    long ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        // White (255) adds 0, black (0) adds 255 and a grey of 155 adds 100, so the antialiased
        // edges of the letters count in part.
        for (int x = 0; x < image.width(); ++x)
            ink += 255 - line[x];
    }
    return static_cast<int>(ink / 255);
}

TEST(FontSetup, boldTahomaIsDrawnHeavierThanRegular)
{
    if (!QFileInfo::exists(QDir(FontSetup::wineFontFolder()).filePath(QStringLiteral("tahoma.ttf"))))
        GTEST_SKIP() << "fonts-wine is not installed";
    FontSetup::addWineFonts();
    QFont regular(QStringLiteral("Tahoma"), 9);
    // Drawn as the programs draw it, not with the suite's whole-pixel test font.
    regular.setStyleStrategy(QFont::PreferAntialias);
    QFont bold = regular;
    bold.setBold(true);
    // The product is taken before the division, so the quarter survives whole numbers: 200 for
    // regular asks for more than 250 from bold.
    EXPECT_GT(inkOf(bold), inkOf(regular) * 5 / 4);
}

TEST(FontSetup, fontsAreAddedAfterPreloadsWaitedForOrLeftToTheirEnd)
{
    auto waited = std::make_unique<FontConfigPreload>();
    {
        // Left to its destructor while the other still runs: it must wait, not end the program.
        FontConfigPreload unwaited;
    }
    waited->wait();
    // A second wait, and the destruction after it, must do no harm.
    waited->wait();
    waited.reset();
    if (!QFileInfo::exists(QDir(FontSetup::wineFontFolder()).filePath(QStringLiteral("tahoma.ttf"))))
        GTEST_SKIP() << "fonts-wine is not installed";
    EXPECT_TRUE(FontSetup::addWineFonts().contains(QStringLiteral("Tahoma")));
}

TEST(FontSetup, addsNothingFromAFolderWithoutTheFonts)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    EXPECT_TRUE(FontSetup::addWineFonts(empty.path()).isEmpty());
}
