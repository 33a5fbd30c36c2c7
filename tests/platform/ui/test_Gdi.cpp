/*
 * Draws with the GDI-style calls on tiny in-memory bitmaps and compares single pixels with the
 * expected colours. A test fills or builds a bitmap, puts a DeviceContext on it where the call
 * needs one, and reads the result back from the bitmap itself. The last test does without bitmaps
 * and checks how colour numbers turn into palette or plain colours. Colour numbers hold red in the
 * lowest byte, then green, then blue.
 */
#include <gtest/gtest.h>

#include "platform/ui/DeviceContext.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/SystemColors.h"
#include "tests/support/UiTestSupport.h"

using namespace korvale;

using platform::ui::DeviceContext;
using platform::ui::Gdi;
using platform::ui::SystemColors;
using namespace uitest;

namespace {

QImage filled(int w, int h, const QColor& colour)
{
    QImage image = DeviceContext::createBitmap(w, h);
    image.fill(colour);
    return image;
}

} // namespace

TEST(Gdi, drawEdgeGivesTheShadowSidesTheOppositeCorners)
{
    QImage image = filled(10, 6, colours::face);
    DeviceContext dc(&image);
    // In the 10 by 6 rectangle the last column is 9 and the last row 5. The light lines end one
    // pixel short, at (8,0) and (0,4), because the dark right and bottom lines take the corners
    // they share.
    Gdi::drawEdge(dc, QRect(0, 0, 10, 6), Gdi::RaisedInner, Gdi::AllSides);

    EXPECT_EQ(pixelAt(image, 0, 0), colours::light);
    EXPECT_EQ(pixelAt(image, 8, 0), colours::light);
    EXPECT_EQ(pixelAt(image, 0, 4), colours::light);
    EXPECT_EQ(pixelAt(image, 9, 0), colours::dark); // top-right corner
    EXPECT_EQ(pixelAt(image, 0, 5), colours::dark); // bottom-left corner
    EXPECT_EQ(pixelAt(image, 9, 5), colours::dark);
    EXPECT_EQ(pixelAt(image, 1, 1), colours::face);
}

TEST(Gdi, drawEdgeRaisedDrawsOuterThenInnerLineOnTheChosenSidesOnly)
{
    QImage image = filled(10, 6, colours::face);
    DeviceContext dc(&image);
    // The outer line lies on column 9 and row 5, the inner one a pixel further in, on column 8 and
    // row 4. Sides left out of the flags keep the face colour.
    Gdi::drawEdge(dc, QRect(0, 0, 10, 6), Gdi::EdgeRaised, Gdi::Right | Gdi::Bottom);

    EXPECT_EQ(pixelAt(image, 9, 2), colours::shadow);
    EXPECT_EQ(pixelAt(image, 4, 5), colours::shadow);
    EXPECT_EQ(pixelAt(image, 8, 2), colours::dark);
    EXPECT_EQ(pixelAt(image, 4, 4), colours::dark);
    EXPECT_EQ(pixelAt(image, 0, 0), colours::face);
    EXPECT_EQ(pixelAt(image, 4, 0), colours::face);
}

TEST(Gdi, sunkenEdgesPutTheShadowTopLeft)
{
    QImage image = filled(6, 6, colours::face);
    DeviceContext dc(&image);
    // Read down column 2, the edge gives dark, shadow, two untouched rows, midlight and light: the
    // outer lines are rows 0 and 5, the inner ones rows 1 and 4.
    Gdi::drawEdge(dc, QRect(0, 0, 6, 6), Gdi::EdgeSunken, Gdi::AllSides);

    EXPECT_EQ(pixelAt(image, 2, 0), colours::dark);
    EXPECT_EQ(pixelAt(image, 2, 5), colours::light);
    EXPECT_EQ(pixelAt(image, 2, 1), colours::shadow);
    EXPECT_EQ(pixelAt(image, 2, 4), colours::midlight);
}

TEST(Gdi, focusRectangleInvertsEveryOtherFramePixelAndUndoesItself)
{
    QImage image = filled(8, 8, QColor(0xF0, 0xF0, 0xF0));
    // The copy shares its pixels with image until the first drawing detaches them, so it keeps the
    // state from before.
    const QImage before = image;
    DeviceContext dc(&image);
    // Inverting 0xF0 gives 0xFF - 0xF0 = 0x0F. The frame starts at (1,1), so columns 1 and 3 of
    // its top row change and column 2 does not; inverting the same pixels again restores them.
    Gdi::drawFocusRect(dc, QRect(1, 1, 6, 6));

    EXPECT_EQ(pixelAt(image, 1, 1), QColor(0x0F, 0x0F, 0x0F));
    EXPECT_EQ(pixelAt(image, 2, 1), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(pixelAt(image, 3, 1), QColor(0x0F, 0x0F, 0x0F));
    EXPECT_EQ(pixelAt(image, 3, 3), QColor(0xF0, 0xF0, 0xF0)); // inside stays
    Gdi::drawFocusRect(dc, QRect(1, 1, 6, 6));
    EXPECT_EQ(image, before);
}

TEST(Gdi, stretchRepeatsColumnsWhenEnlargingAndAndsThemWhenShrinking)
{
    QImage source = DeviceContext::createBitmap(4, 1);
    source.setPixelColor(0, 0, QColor(0xFF, 0x0F, 0xFF));
    source.setPixelColor(1, 0, QColor(0x0F, 0xFF, 0xFF));
    source.setPixelColor(2, 0, Qt::white);
    source.setPixelColor(3, 0, Qt::black);

    // The checked columns agree with x * 4 / 5 rounded down: 0 and 1 both read source column 0, 2
    // reads column 1 and 4 reads column 3.
    const QImage wide = Gdi::stretch(source, QRect(0, 0, 4, 1), QSize(5, 1));
    EXPECT_EQ(pixelAt(wide, 0, 0), QColor(0xFF, 0x0F, 0xFF));
    EXPECT_EQ(pixelAt(wide, 1, 0), QColor(0xFF, 0x0F, 0xFF));
    EXPECT_EQ(pixelAt(wide, 2, 0), QColor(0x0F, 0xFF, 0xFF));
    EXPECT_EQ(pixelAt(wide, 4, 0), QColor(Qt::black));

    // Two source columns fall on each target column and are combined bit by bit: FF & 0F = 0F, 0F
    // & FF = 0F and FF & FF = FF for the first, white & black = black for the second.
    const QImage narrow = Gdi::stretch(source, QRect(0, 0, 4, 1), QSize(2, 1));
    EXPECT_EQ(pixelAt(narrow, 0, 0), QColor(0x0F, 0x0F, 0xFF));
    EXPECT_EQ(pixelAt(narrow, 1, 0), QColor(Qt::black));
}

TEST(Gdi, transparentBltSkipsTheKeyColourAndAKeyWithAHighByteMatchesNothing)
{
    QImage source = DeviceContext::createBitmap(2, 1);
    source.setPixelColor(0, 0, QColor(255, 0, 255));
    source.setPixelColor(1, 0, QColor(0, 128, 0));

    QImage image = filled(2, 1, Qt::white);
    DeviceContext dc(&image);
    Gdi::transparentBlt(dc, QRect(0, 0, 2, 1), source, QRect(0, 0, 2, 1), 0x00FF00FFu);
    EXPECT_EQ(pixelAt(image, 0, 0), QColor(Qt::white));
    EXPECT_EQ(pixelAt(image, 1, 0), QColor(0, 128, 0));

    // The low three bytes still equal the first pixel's colour, but the set high byte stops the
    // match, so that pixel is now copied too.
    Gdi::transparentBlt(dc, QRect(0, 0, 2, 1), source, QRect(0, 0, 2, 1), 0x80FF00FFu);
    EXPECT_EQ(pixelAt(image, 0, 0), QColor(255, 0, 255));
}

TEST(Gdi, alphaBlendMixesByTheConstantAlpha)
{
    QImage image = filled(2, 1, QColor(0, 0, 0));
    DeviceContext dc(&image);
    const QImage white = filled(2, 1, QColor(255, 255, 255));
    Gdi::alphaBlend(dc, QRect(0, 0, 1, 1), white, QRect(0, 0, 1, 1), 128);
    // Full alpha replaces the target, while 128 over black gives 255 * 128 / 255 = 128. The two
    // calls write different pixels, so neither result feeds the other.
    Gdi::alphaBlend(dc, QRect(1, 0, 1, 1), white, QRect(0, 0, 1, 1), 255);
    EXPECT_EQ(pixelAt(image, 0, 0), QColor(128, 128, 128));
    EXPECT_EQ(pixelAt(image, 1, 0), QColor(255, 255, 255));
}

TEST(Gdi, patternFillAlignsTheTileToTheBrushOrigin)
{
    QImage tile = DeviceContext::createBitmap(2, 1);
    tile.setPixelColor(0, 0, Qt::red);
    tile.setPixelColor(1, 0, Qt::blue);
    QImage image = filled(4, 1, Qt::white);
    DeviceContext dc(&image);
    // Tile column 0 (red) now falls on x = 1. The tiling also runs backwards from there, so x = 0
    // gets the tile's last column, blue.
    dc.setBrushOrigin(QPoint(1, 0));
    Gdi::fillRectPattern(dc, QRect(0, 0, 4, 1), tile);
    EXPECT_EQ(pixelAt(image, 0, 0), QColor(Qt::blue));
    EXPECT_EQ(pixelAt(image, 1, 0), QColor(Qt::red));
    EXPECT_EQ(pixelAt(image, 2, 0), QColor(Qt::blue));
}

TEST(Gdi, linesLeaveOutTheirEndPoint)
{
    QImage image = filled(3, 5, Qt::white);
    DeviceContext dc(&image);
    Gdi::drawLine(dc, QPoint(1, 0), QPoint(1, 4), 0x000000FFu);
    EXPECT_EQ(pixelAt(image, 1, 0), QColor(Qt::red));
    EXPECT_EQ(pixelAt(image, 1, 3), QColor(Qt::red));
    EXPECT_EQ(pixelAt(image, 1, 4), QColor(Qt::white));
}

TEST(Gdi, disabledBitmapsAreEmbossedInTheThreeDColours)
{
    QImage bitmap = filled(3, 3, Qt::white);
    bitmap.setPixelColor(1, 1, Qt::red);
    QImage image = filled(5, 5, colours::face);
    DeviceContext dc(&image);
    // The red centre (1,1) of the bitmap lands on (2,2) and is drawn dark, with its light copy one
    // pixel right and down at (3,3). The white pixels leave the face colour as it was.
    Gdi::drawStateBitmap(dc, bitmap, QPoint(1, 1), QSize(3, 3), true);
    EXPECT_EQ(pixelAt(image, 2, 2), colours::dark);
    EXPECT_EQ(pixelAt(image, 3, 3), colours::light);
    EXPECT_EQ(pixelAt(image, 1, 1), colours::face);
}

TEST(SystemColors, resolveSystemColoursThroughThePaletteAndKeepPlainColours)
{
    EXPECT_EQ(SystemColors::toQColor(SystemColors::resolve(0x8000000Fu)), colours::face);
    EXPECT_EQ(SystemColors::toQColor(SystemColors::resolve(0x80000012u)), colours::text);
    EXPECT_EQ(SystemColors::resolve(0x000586FFu), 0x000586FFu);
    EXPECT_EQ(SystemColors::toQColor(0x000586FFu), QColor(0xFF, 0x86, 0x05));
    EXPECT_EQ(SystemColors::toQColor(0x8000000Fu), colours::face);
    // A high byte of 01 does not mark a system colour here: the low three bytes are used as they
    // are.
    EXPECT_EQ(SystemColors::toQColor(0x010586FFu), QColor(0xFF, 0x86, 0x05));
    // A system colour number outside the palette resolves to 0, which is black.
    EXPECT_EQ(SystemColors::resolve(0x800000FFu), 0u);
}
