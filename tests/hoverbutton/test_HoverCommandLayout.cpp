/*
 * Checks in pixels how a button's caption is wrapped and measured and where its picture and
 * caption are placed. The tests start from plainButton(), change the settings they are about and
 * ask the layout class for the result with the fixture's memory context. Text widths depend on the
 * font of the machine, so expected places are computed with textWidth() and lineHeight() on the
 * same test font. The alignment table at the end uses an empty caption and can therefore state
 * fixed coordinates.
 */
#include <cmath>

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>

#include "hoverbutton/HoverCommandLayout.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/ScaleUnits.h"
#include "tests/hoverbutton/HoverTestSupport.h"

using namespace korvale;

using hoverbutton::HoverCommand;
using hoverbutton::HoverCommandLayout;
using platform::ui::DeviceContext;
using platform::ui::Picture;
using namespace hovertest;

namespace {

// The size is what the layout tests depend on. The fill merely gives the new image defined pixels.
Picture bitmapOf(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return Picture::fromBitmap(image);
}

// Has to use the font that plainButton() sets as CaptionFont, or the expected heights would not
// match the measured ones.
int lineHeight()
{
    return QFontMetrics(testFont()).height();
}

// Rounds a half to the even neighbour, the default mode of nearbyint: 41 gives 20 (from 20.5) and
// 43 gives 22 (from 21.5). Plain integer division would give 20 and 21.
int roundedHalf(int value)
{
    return static_cast<int>(std::nearbyint(value / 2.0));
}

// A 100 x 25 push button without border or margin, as a loaded button without them lays out.
HoverCommandLayout::Settings plainButton()
{
    // What is not set here, such as the alignments and the orientation, keeps the defaults of
    // Settings. Tests that depend on another value set it themselves.
    HoverCommandLayout::Settings s;
    s.ClientSize = QSize(100, 25);
    s.Caption = QStringLiteral("HoverCommand");
    s.CaptionFont = testFont();
    s.BorderStyle = static_cast<HoverCommand::hcBorderStyle>(0);
    s.BorderWidth = 0;
    s.Margin = 0;
    s.TextSpacing = 3;
    s.MoveContentsOnDown = true;
    return s;
}

// Layouts measure in a memory context, as the paint gives them one; no widget is involved.
class HoverCommandLayoutTest : public testing::Test {
protected:
    HoverCommandLayoutTest()
        : m_image(DeviceContext::createBitmap(200, 60)),
          m_dc(&m_image)
    {
    }

    // Breaks after a blank or a dash. Of the settings, the caption font is what matters here, as
    // the text and the width are passed in.
    QString wrap(const QString& text, int maxWidth)
    {
        return HoverCommandLayout(plainButton()).WrapText(text, maxWidth, &m_dc, QStringLiteral(" -"));
    }
    HoverCommandLayout::Places layout(const HoverCommandLayout::Settings& s)
    {
        return HoverCommandLayout(s).CalcLayout(&m_dc);
    }

    // Declared before the context that is given its address, so it is built first and destroyed
    // last.
    QImage m_image;
    DeviceContext m_dc;
};

using HoverCommandWrap = HoverCommandLayoutTest;

} // namespace

TEST(HoverCommandWrapBreaks, nextBreakFindsTheFirstBreakCharacterButNeverTheLastCharacter)
{
    const QString breaks = QStringLiteral(" -");
    // Positions count from 1 and 0 means no break. In "ab cd-ef" the blank is character 3 and the
    // dash character 6, so a search from 4 finds 6 and one from 7 finds nothing.
    EXPECT_EQ(HoverCommandLayout::NextBreak(1, QStringLiteral("ab cd-ef"), breaks), 3);
    EXPECT_EQ(HoverCommandLayout::NextBreak(4, QStringLiteral("ab cd-ef"), breaks), 6);
    EXPECT_EQ(HoverCommandLayout::NextBreak(7, QStringLiteral("ab cd-ef"), breaks), 0);
    // The blank is character 4 and also the last one. A break there would leave an empty line
    // below, so it is not reported.
    EXPECT_EQ(HoverCommandLayout::NextBreak(1, QStringLiteral("abc "), breaks), 0);
    EXPECT_EQ(HoverCommandLayout::NextBreak(1, QString(), breaks), 0);
    // The start position itself is searched too, so a leading blank is found at 1.
    EXPECT_EQ(HoverCommandLayout::NextBreak(1, QStringLiteral(" abc"), breaks), 1);
}

TEST_F(HoverCommandWrap, wrapsTwoWordsAfterTheBlankThatStaysOnTheUpperLine)
{
    const int width = textWidth(QStringLiteral("Start")) + 2;
    // The line end is inserted after the blank and replaces nothing, so taking out the CR LF pairs
    // gives the original text back.
    EXPECT_EQ(wrap(QStringLiteral("Start tests"), width), QStringLiteral("Start \r\ntests"));
}

TEST_F(HoverCommandWrap, keepsAPieceExactlyAsWideAsTheFreeWidthOnItsLine)
{
    // Tests the limit from both sides: a text exactly as wide as the room stays whole, and one
    // pixel less makes it break.
    EXPECT_EQ(wrap(QStringLiteral("Run all"), textWidth(QStringLiteral("Run all"))), QStringLiteral("Run all"));
    EXPECT_EQ(wrap(QStringLiteral("Run all"), textWidth(QStringLiteral("Run all")) - 1), QStringLiteral("Run \r\nall"));
}

TEST_F(HoverCommandWrap, breaksAfterADash)
{
    const int width = textWidth(QStringLiteral("Auto-")) + 1;
    // The dash belongs to the upper line like a blank does, so the width must have room for
    // "Auto-" with its dash.
    EXPECT_EQ(wrap(QStringLiteral("Auto-logon"), width), QStringLiteral("Auto-\r\nlogon"));
}

TEST_F(HoverCommandWrap, leavesAWordThatCannotBreakOnOneLine)
{
    EXPECT_EQ(wrap(QStringLiteral("Configuration"), 20), QStringLiteral("Configuration"));
    // There is a break after the leading blank, but using it would put a lone blank on the first
    // line, so the text stays as it is. In the next case the blank is the last character and is no
    // break at all.
    EXPECT_EQ(wrap(QStringLiteral(" Configuration"), 20), QStringLiteral(" Configuration"));
    EXPECT_EQ(wrap(QStringLiteral("Configuration "), 20), QStringLiteral("Configuration "));
}

TEST_F(HoverCommandWrap, wrapsEveryWordOntoItsOwnLineInANarrowWidth)
{
    EXPECT_EQ(wrap(QStringLiteral("Run the tests"), textWidth(QStringLiteral("tests"))),
              QStringLiteral("Run \r\nthe \r\ntests"));
}

TEST_F(HoverCommandWrap, returnsTheTextUnchangedWithoutRoomOrContext)
{
    // A width of 0 means there is no room to wrap into, and the text comes back whole instead of
    // being broken at each blank.
    EXPECT_EQ(wrap(QStringLiteral("Run the tests"), 0), QStringLiteral("Run the tests"));
    // Calls the layout directly, because the wrap() helper passes the fixture's context and the
    // case here needs a null one.
    EXPECT_EQ(
        HoverCommandLayout(plainButton()).WrapText(QStringLiteral("Run the tests"), 10, nullptr, QStringLiteral(" -")),
        QStringLiteral("Run the tests"));
}

TEST_F(HoverCommandWrap, measuresTheWidestLineAndTheSumOfLineHeightsAmpersandsIncluded)
{
    const HoverCommandLayout layout(plainButton());
    const QSize size = layout.MeasureText(&m_dc, QStringLiteral("&Go \r\nsomewhere"));
    // An ampersand is measured like any other character and the blank before the line end counts
    // too. The CR LF itself adds no width.
    EXPECT_EQ(size.width(), std::max(textWidth(QStringLiteral("&Go ")), textWidth(QStringLiteral("somewhere"))));
    EXPECT_EQ(size.height(), 2 * lineHeight());
    // An empty text is 0 high, not one line high. The places of empty captions in the tests below
    // rest on that.
    EXPECT_EQ(layout.MeasureText(&m_dc, QString()), QSize(0, 0));
}

TEST_F(HoverCommandLayoutTest, placesPictureAndCaptionAsOneCentredBlock)
{
    HoverCommandLayout::Settings s = plainButton();
    s.Caption = QStringLiteral("Go");
    s.Picture = bitmapOf(16, 16);
    s.AlignPictureH = HoverCommand::hcaCentre;
    s.AlignTextH = HoverCommand::hcaCentre;
    const int cw = textWidth(QStringLiteral("Go"));

    const HoverCommandLayout::Places places = layout(s);
    // Picture, spacing and caption are centred as one block. With a caption 13 pixels wide the
    // block is 16 + 3 + 13 = 32, so the picture starts at 34 and the caption at 34 + 19 = 53.
    const int expectedPictureX = roundedHalf(100 - (16 + 3 + cw));
    EXPECT_EQ(places.PicturePos.x(), expectedPictureX);
    EXPECT_EQ(places.CaptionPos.x(), expectedPictureX + 16 + 3);
    // Across the block the picture is centred by itself with integer division: 9 / 2 gives 4.
    EXPECT_EQ(places.PicturePos.y(), (25 - 16) / 2);
}

TEST_F(HoverCommandLayoutTest, centresAFortyPixelCaptionBesideASixteenPixelPictureAtTwentyAndThirtyNine)
{
    // A caption exactly 40 pixels wide: the block (59) centred in 100 starts at 20.5, rounded to even.
    QString caption = QStringLiteral("i");
    // Adds one letter at a time until the width reaches 40. With a letter 3 pixels wide it goes
    // from 39 to 42, and the test is skipped.
    while (textWidth(caption) < 40)
        caption += QLatin1Char('i');
    if (textWidth(caption) != 40)
        GTEST_SKIP() << "the test font has no run of 'i' exactly 40 pixels wide";
    HoverCommandLayout::Settings s = plainButton();
    s.Caption = caption;
    s.Picture = bitmapOf(16, 16);
    s.AlignPictureH = HoverCommand::hcaCentre;
    s.AlignTextH = HoverCommand::hcaCentre;

    const HoverCommandLayout::Places places = layout(s);
    EXPECT_EQ(places.PicturePos.x(), 20);
    // 20 for the start of the block, plus 16 for the picture and 3 for the spacing.
    EXPECT_EQ(places.CaptionPos.x(), 39);
}

TEST_F(HoverCommandLayoutTest, centresTheCaptionOnTheWholeWidthWhenThePictureIsLeftAligned)
{
    HoverCommandLayout::Settings s = plainButton();
    s.Caption = QStringLiteral("Go");
    s.Picture = bitmapOf(16, 16);
    s.AlignPictureH = HoverCommand::hcaLeft;
    s.AlignTextH = HoverCommand::hcaCentre;
    const HoverCommandLayout::Places places = layout(s);
    EXPECT_EQ(places.PicturePos.x(), 0);
    // The horizontal alignments differ, so there is no common block and the caption ignores the
    // picture: one 20 pixels wide starts at (100 - 20) / 2 = 40.
    EXPECT_EQ(places.CaptionPos.x(), roundedHalf(100 - textWidth(QStringLiteral("Go"))));
}

TEST_F(HoverCommandLayoutTest, stacksPictureAboveCaptionWhenVerticalAlignmentsAgree)
{
    HoverCommandLayout::Settings s = plainButton();
    s.Caption = QStringLiteral("Go");
    s.Picture = bitmapOf(16, 16);
    s.Orientation = HoverCommand::hcoVertical;
    // A taller button than the plain one, so that the picture and a line of text fit above each
    // other.
    s.ClientSize = QSize(100, 60);
    const HoverCommandLayout::Places places = layout(s);
    const int block = 16 + 3 + lineHeight();
    EXPECT_EQ(places.PicturePos.y(), roundedHalf(60 - block));
    EXPECT_EQ(places.CaptionPos.y(), places.PicturePos.y() + 16 + 3);
}

TEST_F(HoverCommandLayoutTest, aDropMenuMovesTheCentredCaptionTenPixelsLeft)
{
    HoverCommandLayout::Settings s = plainButton();
    s.Caption = QStringLiteral("Go");
    s.AlignTextH = HoverCommand::hcaCentre;
    const QPoint plain = layout(s).CaptionPos;
    s.DropMenu = true;
    const QPoint withMenu = layout(s).CaptionPos;
    EXPECT_NEAR(withMenu.x(), plain.x() - 10, 1);
    // The menu takes 20 pixels from the room at the right, so the caption is centred in 80 instead
    // of 100. One 20 pixels wide moves from 40 to 30.
    EXPECT_EQ(withMenu.x(), roundedHalf(80 - textWidth(QStringLiteral("Go"))));
}

TEST_F(HoverCommandLayoutTest, anEmptyCaptionSitsAtHalfTheHeight)
{
    HoverCommandLayout::Settings s = plainButton();
    s.Caption = QString();
    const HoverCommandLayout::Places places = layout(s);
    EXPECT_EQ(places.CaptionPos.y(), 12); // 25 / 2 = 12.5, rounded to even
    EXPECT_TRUE(places.WrappedCaption.isEmpty());
}

TEST_F(HoverCommandLayoutTest, aNegativeMarginStartsOutsideTheBorder)
{
    HoverCommandLayout::Settings s = plainButton();
    s.BorderStyle = HoverCommand::hcsThinBorder;
    s.BorderWidth = 1;
    s.Margin = -2;
    s.Picture = bitmapOf(16, 16);
    s.AlignPictureV = HoverCommand::hcaTop;
    // Contents start at border plus margin, 1 + (-2) = -1 in both directions. The result is not
    // raised to 0.
    EXPECT_EQ(layout(s).PicturePos, QPoint(-1, -1));
}

TEST_F(HoverCommandLayoutTest, wrapsTheCaptionToTheWidthLeftBesideThePicture)
{
    // Free width: 100 - 2 * 5 - (16 + 3) = 71 pixels.
    HoverCommandLayout::Settings s = plainButton();
    s.Margin = 5;
    s.Picture = bitmapOf(16, 16);
    QString words = QStringLiteral("Go");
    // Finds the longest run of words that still fits into 71 pixels. One more word is then sure to
    // go over and must be the one that moves to the second line.
    while (textWidth(words + QStringLiteral(" Go")) <= 71)
        words += QStringLiteral(" Go");
    s.Caption = words + QStringLiteral(" Go");
    EXPECT_EQ(layout(s).WrappedCaption, words + QStringLiteral(" \r\nGo"));
}

TEST_F(HoverCommandLayoutTest, pressedContentsMoveOnePixelUnlessTheBorderIsFlat)
{
    HoverCommandLayout::Settings s = plainButton();
    s.Caption = QStringLiteral("Go");
    s.Picture = bitmapOf(16, 16);
    const HoverCommandLayout::Places normal = layout(s);

    // Needs MoveContentsOnDown, which plainButton() turns on. Picture and caption move by the same
    // (1, 1), so their distance stays.
    s.MouseState = HoverCommand::hcdown;
    HoverCommandLayout::Places down = layout(s);
    EXPECT_EQ(down.PicturePos, normal.PicturePos + QPoint(1, 1));
    EXPECT_EQ(down.CaptionPos, normal.CaptionPos + QPoint(1, 1));

    // The look is still down here. The flat border alone takes the offset away.
    s.BorderStyle = HoverCommand::hcsFlatBorder;
    down = layout(s);
    EXPECT_EQ(down.PicturePos, normal.PicturePos);
}

TEST_F(HoverCommandLayoutTest, aCheckedCheckBoxPlacesItsDownPicture)
{
    HoverCommandLayout::Settings s = plainButton();
    s.Style = HoverCommand::hcCheckbox;
    // MouseState is left alone, so the offset comes from the checked Value and not from a press: x
    // is 100 - 24 + 1 = 77 and y is 2 + 1 = 3.
    s.Value = true;
    s.Picture = bitmapOf(24, 20); // the DownPicture, which the control picks for a checked box
    s.AlignPictureH = HoverCommand::hcaRight;
    const HoverCommandLayout::Places places = layout(s);
    // Right aligned: W - pw - m, moved by the down offset of a checked box.
    EXPECT_EQ(places.PicturePos.x(), 100 - 24 - 0 + 1);
    EXPECT_EQ(places.PicturePos.y(), (25 - 20) / 2 + 1);
}

TEST_F(HoverCommandLayoutTest, visualStyleContentMarginsShrinkTheRoomAndMoveBothPlaces)
{
    HoverCommandLayout::Settings s = plainButton();
    s.Caption = QString();
    s.Picture = bitmapOf(16, 16);
    s.AlignPictureH = HoverCommand::hcaRight;
    s.AlignTextV = HoverCommand::hcaBottom;
    s.Themed = true;
    // The order is left, right, top, bottom: the room is 100 - 3 - 4 = 93 wide and 25 - 2 - 5 = 18
    // high. The picture lands at (80, 3) and the caption at (3, 20).
    s.ContentMargins = {3, 4, 2, 5};
    const HoverCommandLayout::Places places = layout(s);
    // The room is 93 x 18 from (3, 2); the picture sits at its right, the empty caption at its bottom.
    EXPECT_EQ(places.PicturePos, QPoint(3 + 93 - 16, 2 + (18 - 16) / 2));
    EXPECT_EQ(places.CaptionPos, QPoint(3, 2 + 18));

    s.Themed = false;
    EXPECT_EQ(layout(s).PicturePos, QPoint(100 - 16, (25 - 16) / 2)) << "margins count only with the visual style";
}

namespace {

// The alignments are plain ints so that a row can hold numbers outside the enums. 1 is left or
// top, 2 is right or bottom, 3 is centre.
struct AlignmentCase {
    const char* name;
    HoverCommand::hcOrientation orientation;
    int pictureH;
    int pictureV;
    int textH;
    int textV;
    QPoint picture;
    QPoint caption;
};

// GoogleTest finds this by the type's namespace and prints the row name instead of the bytes of
// the struct. It has to stay in the same namespace as the struct.
void PrintTo(const AlignmentCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in testing::Test a second
// time beside the fixture's own.
class HoverCommandAlignment : public HoverCommandLayoutTest, public testing::WithParamInterface<AlignmentCase> {};

} // namespace

// A 16-pixel picture and an empty caption in 103 x 27 with border 1 and margin 2 (m = 3): odd room
// tells the picture's truncated half from the caption's rounded one.
TEST_P(HoverCommandAlignment, placesPictureAndCaptionByTheirAlignments)
{
    const AlignmentCase& c = GetParam();
    HoverCommandLayout::Settings s = plainButton();
    s.ClientSize = QSize(103, 27);
    s.BorderWidth = 1;
    s.Margin = 2;
    s.Caption = QString();
    s.Picture = bitmapOf(16, 16);
    s.Orientation = c.orientation;
    // The casts let numbers without an alignment through, such as 0, 7 and 9. The rows with them
    // expect the coordinate to stay 0 and not to start at m = 3.
    s.AlignPictureH = static_cast<HoverCommand::hcHAlign>(c.pictureH);
    s.AlignPictureV = static_cast<HoverCommand::hcVAlign>(c.pictureV);
    s.AlignTextH = static_cast<HoverCommand::hcHAlign>(c.textH);
    s.AlignTextV = static_cast<HoverCommand::hcVAlign>(c.textV);
    const HoverCommandLayout::Places places = layout(s);
    EXPECT_EQ(places.PicturePos, c.picture);
    EXPECT_EQ(places.CaptionPos, c.caption);
}

// Alone, the picture is at 103 - 16 - 3 = 84 on the right and at 43 in the centre (43.5 cut off),
// the empty caption at 100 and 52 (51.5 rounded). As a block both take 16 + 3 + 0 = 19 pixels: on
// the right it starts at 103 - 19 - 3 = 81 with the caption at 100, in the centre at 42 with the
// caption at 61. In the last row the two unknown alignments are equal, yet the caption stays at 0
// and not at 19, so equal numbers alone do not make a block.
INSTANTIATE_TEST_SUITE_P(
    HoverCommandLayout, HoverCommandAlignment,
    testing::Values(
        // Stacked with different vertical alignments: each keeps its own place across.
        AlignmentCase{"left", HoverCommand::hcoVertical, 1, 1, 1, 2, {3, 3}, {3, 24}},
        AlignmentCase{"right", HoverCommand::hcoVertical, 2, 1, 2, 2, {84, 3}, {100, 24}},
        AlignmentCase{"centreTruncatesPictureRoundsCaption", HoverCommand::hcoVertical, 3, 1, 3, 2, {43, 3}, {52, 24}},
        AlignmentCase{"unknownAcrossLeavesZero", HoverCommand::hcoVertical, 0, 1, 7, 2, {0, 3}, {0, 24}},
        // Side by side with different horizontal alignments: each keeps its own place down.
        AlignmentCase{"top", HoverCommand::hcoHorizontal, 1, 1, 2, 1, {3, 3}, {100, 3}},
        AlignmentCase{"bottom", HoverCommand::hcoHorizontal, 1, 2, 2, 2, {3, 8}, {100, 24}},
        AlignmentCase{
            "middleTruncatesPictureRoundsCaption", HoverCommand::hcoHorizontal, 1, 3, 2, 3, {3, 5}, {100, 14}},
        AlignmentCase{"unknownDownLeavesZero", HoverCommand::hcoHorizontal, 1, 0, 2, 9, {3, 0}, {100, 0}},
        // Agreeing alignments along the orientation make one block, picture first.
        AlignmentCase{"blockLeft", HoverCommand::hcoHorizontal, 1, 1, 1, 2, {3, 3}, {22, 24}},
        AlignmentCase{"blockRight", HoverCommand::hcoHorizontal, 2, 1, 2, 2, {81, 3}, {100, 24}},
        AlignmentCase{"blockCentre", HoverCommand::hcoHorizontal, 3, 1, 3, 2, {42, 3}, {61, 24}},
        AlignmentCase{"blockTop", HoverCommand::hcoVertical, 1, 1, 2, 1, {3, 3}, {100, 22}},
        AlignmentCase{"blockBottom", HoverCommand::hcoVertical, 1, 2, 2, 2, {3, 5}, {100, 24}},
        AlignmentCase{"blockMiddle", HoverCommand::hcoVertical, 1, 3, 2, 3, {3, 4}, {100, 23}},
        AlignmentCase{"unknownAlignmentsMakeNoBlock", HoverCommand::hcoHorizontal, 0, 1, 0, 2, {0, 3}, {0, 24}}),
    [](const testing::TestParamInfo<AlignmentCase>& caseInfo) { return std::string(caseInfo.param.name); });
