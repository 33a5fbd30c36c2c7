/*
 * Builds a button on a form from a property bag, puts it in a pointer state with synthetic mouse
 * events, and checks the image the control drew. The classic look is checked by sampling a few
 * defining pixels, while the themed look is compared whole with a reference image. The last two
 * groups count paint events and full paints, because there the number of frames matters as much as
 * their content. The usual order is to fill the bag, make the form, set up the button, apply the
 * pointer state, and only then read windowImage. Expected coordinates are worked out by hand for a
 * 100 by 25 button, so a change to the default size or border moves nearly every number.
 */
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include "hoverbutton/HoverCommand.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/VisualStyles.h"
#include "tests/hoverbutton/HoverTestSupport.h"

using namespace korvale;

using hoverbutton::HoverCommand;
using platform::ui::DeviceContext;
using platform::ui::Picture;
using platform::ui::VisualStyles;
using namespace hovertest;

namespace {

// The states build on each other: Down is reached by way of Hover, as with a real mouse.
enum class Pointer { Normal, Hover, Down };

// Puts a freshly made button into a pointer state by sending events straight to it, so neither the
// real cursor nor a visible window is needed. No release event is sent, so after Down the button
// stays pressed for the rest of the test.
void point(HoverCommand& button, Pointer pointer)
{
    // Normal only asks for a new frame and sends no leave or release. It does not undo an earlier
    // Hover or Down, so use it on a button that has not been pointed at yet.
    if (pointer == Pointer::Normal) {
        button.Refresh();
        return;
    }
    // The move has to come before the press, so that the button is already hovered when it goes
    // down. The point (5, 5) lies near the left edge, well away from the drop zone on the right.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(&button, &move);
    if (pointer == Pointer::Down) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&button, &press);
    }
}

// A constant-alpha blend at 128, as the flat fill uses it.
QColor halfBlend(const QColor& source, const QColor& target)
{
    // Weights 128 and 127 add up to 255, and the extra 127 rounds the division to nearest. A
    // source of 255 over a target of 0 gives (32640 + 127) / 255 = 128, and 0 over 255 gives 127.
    auto mix = [](int s, int d) { return (s * 128 + d * 127 + 127) / 255; };
    return QColor(mix(source.red(), target.red()), mix(source.green(), target.green()),
                  mix(source.blue(), target.blue()));
}

// Allows a difference of one per channel, which covers a blend that rounds differently from
// halfBlend. Alpha is not compared.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1
           && std::abs(a.blue() - b.blue()) <= 1;
}

// A position in the button's own image, with (0, 0) at its top left, and the colour expected
// there.
struct PixelCheck {
    int x;
    int y;
    QColor colour;
};

// One row of the classic look table: properties laid over the defaults, the pointer state, and the
// pixels that tell this look from the others. Pixels not listed are not checked.
struct LookCase {
    const char* name;
    std::vector<std::pair<QString, QVariant>> bag;
    Pointer pointer;
    std::vector<PixelCheck> pixels;
};

// GoogleTest finds this overload by argument type and prints the case name in failure messages in
// place of the raw bytes of the struct.
void PrintTo(const LookCase& c, std::ostream* os)
{
    *os << c.name;
}

const QColor red(255, 0, 0);
const QColor orange(0xFF, 0x86, 0x05);

// Makes a form whose button has an empty caption, so that no text covers the sampled pixels. The
// extra properties are written afterwards, which lets a test pass its own Caption.
ButtonForm formWith(const std::vector<std::pair<QString, QVariant>>& extra, QSize size = QSize(100, 25))
{
    platform::ui::PropertyBag bag = bagFor(size, {{QStringLiteral("Caption"), QString()}});
    for (const auto& [name, value] : extra)
        bag.writeProperty(name, value);
    return ButtonForm(bag, size);
}

class ClassicLook : public testing::TestWithParam<LookCase> {};

} // namespace

// Uses EXPECT and not ASSERT for the pixels, so one run reports every wrong pixel of a case with
// its actual colour. That makes a shifted border easy to tell from a missing one.
TEST_P(ClassicLook, drawsThePixelsThatDefineIt)
{
    const LookCase& c = GetParam();
    ButtonForm form = formWith(c.bag);
    point(form.button(), c.pointer);
    const QImage image = form.button().windowImage();
    for (const PixelCheck& p : c.pixels)
        EXPECT_TRUE(near(pixelAt(image, p.x, p.y), p.colour))
            << "(" << p.x << "," << p.y << ") is " << pixelAt(image, p.x, p.y).name().toStdString() << ", expected "
            << p.colour.name().toStdString();
}

// An empty bag stands for the default look, a popup button whose border appears only on hover or
// press. In the raised case the corners (99, 0) and (0, 24) are dark, so the right and bottom
// edges win where they meet the light ones. For the flat style, transparency 255 alone gives a
// solid fill; 0 and 254 both expect the same half blend, so the value is not a sliding scale.
INSTANTIATE_TEST_SUITE_P(
    HoverCommand, ClassicLook,
    testing::Values(
        LookCase{"popupNormalHasNoBorder",
                 {},
                 Pointer::Normal,
                 {{0, 0, colours::face}, {50, 0, colours::face}, {99, 24, colours::face}, {0, 12, colours::face}}},
        LookCase{"popupHoverIsRaised",
                 {},
                 Pointer::Hover,
                 {{50, 0, colours::light},
                  {0, 12, colours::light},
                  {50, 24, colours::dark},
                  {99, 12, colours::dark},
                  {99, 0, colours::dark},
                  {0, 24, colours::dark},
                  {1, 1, colours::face}}},
        LookCase{"popupDownIsSunken",
                 {},
                 Pointer::Down,
                 {{50, 0, colours::dark}, {0, 12, colours::dark}, {50, 24, colours::light}, {99, 12, colours::light}}},
        LookCase{"permanentBorderIsRaisedWhenNormal",
                 {{"Popup", false}},
                 Pointer::Normal,
                 {{50, 0, colours::light}, {50, 24, colours::dark}}},
        LookCase{"thickBorderHoverHasTwoShadowLines",
                 {{"BorderStyle", 2}},
                 Pointer::Hover,
                 {{99, 12, colours::shadow},
                  {50, 24, colours::shadow},
                  {98, 12, colours::dark},
                  {50, 23, colours::dark},
                  {0, 12, colours::light},
                  {50, 0, colours::light},
                  {1, 12, colours::face}}},
        LookCase{"thickBorderDownIsThinSunken",
                 {{"BorderStyle", 2}},
                 Pointer::Down,
                 {{50, 0, colours::dark}, {50, 24, colours::light}, {1, 12, colours::face}, {98, 12, colours::face}}},
        LookCase{"flatHoverBlendsRedFillInsideARedOutline",
                 {{"BorderStyle", 3}},
                 Pointer::Hover,
                 {{50, 12, halfBlend(red, colours::face)}, {0, 12, red}, {99, 12, red}, {50, 24, red}, {50, 0, red}}},
        LookCase{"flatOpaqueFillIsPureRed",
                 {{"BorderStyle", 3}, {"BorderFillTransparency", 255}},
                 Pointer::Hover,
                 {{50, 12, red}}},
        LookCase{"flatTransparencyZeroBlendsAtHalf",
                 {{"BorderStyle", 3}, {"BorderFillTransparency", 0}},
                 Pointer::Hover,
                 {{50, 12, halfBlend(red, colours::face)}}},
        LookCase{"flatTransparency254BlendsAtHalf",
                 {{"BorderStyle", 3}, {"BorderFillTransparency", 254}},
                 Pointer::Hover,
                 {{50, 12, halfBlend(red, colours::face)}}},
        LookCase{"flatDownBlendsOrange",
                 {{"BorderStyle", 3}},
                 Pointer::Down,
                 {{50, 12, halfBlend(orange, colours::face)}, {0, 12, red}}},
        LookCase{"flatPopupNormalShowsNothing",
                 {{"BorderStyle", 3}},
                 Pointer::Normal,
                 {{50, 12, colours::face}, {0, 12, colours::face}}},
        LookCase{"disabledKeepsItsEdges",
                 {{"Popup", false}, {"Enabled", false}},
                 Pointer::Normal,
                 {{50, 0, colours::light}, {50, 24, colours::dark}}},
        LookCase{"hiddenBordersDrawNothing",
                 {{"Popup", false}, {"ShowBorders", false}},
                 Pointer::Normal,
                 {{50, 0, colours::face}, {50, 24, colours::face}}},
        LookCase{"noBorderStyleDrawsNothing",
                 {{"Popup", false}, {"BorderStyle", 0}},
                 Pointer::Hover,
                 {{50, 0, colours::face}, {50, 24, colours::face}}}),
    [](const testing::TestParamInfo<LookCase>& caseInfo) { return std::string(caseInfo.param.name); });

// Being the default button is enough to show the rectangle here; the form is not shown and the
// button is not given the focus.
TEST(HoverCommandPaint, defaultButtonShowsTheFocusRectangleOnlyWithShowFocusRect)
{
    ButtonForm form = formWith({});
    HoverCommand& button = form.button();
    button.setDefault(true);
    button.Refresh();
    // The focus rectangle inverts what lies under it, so its pixels are 0xFF minus each channel of
    // the face colour.
    const QColor inverted(0xFF - colours::face.red(), 0xFF - colours::face.green(), 0xFF - colours::face.blue());
    QImage image = button.windowImage();
    // The rectangle is dotted, and the samples fit a pattern that inverts where x + y is even: (2,
    // 2) and (96, 2) are inverted, while (3, 2) and (97, 2) keep the face colour.
    EXPECT_EQ(pixelAt(image, 2, 2), inverted);
    EXPECT_EQ(pixelAt(image, 3, 2), colours::face);
    EXPECT_EQ(pixelAt(image, 97, 2), colours::face);
    EXPECT_EQ(pixelAt(image, 96, 2), inverted);
    EXPECT_EQ(pixelAt(image, 2, 22), inverted);

    // There is no Refresh after this setter, so the new value must show in the next image without
    // one.
    button.setShowFocusRect(false);
    image = button.windowImage();
    EXPECT_EQ(pixelAt(image, 2, 2), colours::face);
}

TEST(HoverCommandPaint, classicDropZoneHasItsSeparatorAtTheArrowWidthAndATenByEightArrow)
{
    ButtonForm form = formWith({});
    HoverCommand& button = form.button();
    button.setDropMenu(new hoverbutton::cHovBtnDropMenu);
    point(button, Pointer::Hover);
    const QImage image = button.windowImage();

    // Separator: a sunken strip two pixels wide at x = 100 - 12, from y 3 to 21.
    EXPECT_EQ(pixelAt(image, 88, 3), colours::dark);
    EXPECT_EQ(pixelAt(image, 88, 20), colours::dark);
    EXPECT_EQ(pixelAt(image, 89, 12), colours::light);
    // The rows just above and below the strip must stay plain, which pins its height as well as
    // its position.
    EXPECT_EQ(pixelAt(image, 88, 2), colours::face);
    EXPECT_EQ(pixelAt(image, 88, 22), colours::face);

    // Arrow: 10 x 8 at (89, 8); the glyph's triangle rows 3 to 6 stretched from 8 to 10 columns.
    QRect black;
    // Gathers the bounding box of all pure black pixels. With an empty caption the arrow is the
    // only black thing expected, so the box is the arrow's extent; joining to the initially null
    // rectangle simply yields the first pixel found.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (pixelAt(image, x, y) == QColor(Qt::black))
                black |= QRect(x, y, 1, 1);
    EXPECT_EQ(black, QRect(QPoint(91, 11), QPoint(98, 14)));
    // Stretching 8 columns to 10 doubles some of them. Destination columns 5 and 6 both map to
    // source column 4 (5 * 8 / 10 and 6 * 8 / 10, rounded down), so the tip is two pixels wide at
    // x 94 and 95, while column 4 maps to 3 and stays clear.
    EXPECT_EQ(pixelAt(image, 94, 14), QColor(Qt::black));
    EXPECT_EQ(pixelAt(image, 95, 14), QColor(Qt::black));
    EXPECT_EQ(pixelAt(image, 93, 14), colours::face);
}

// Compare with the hover test: the dark line goes from x 88 to 89, but the light one goes from 89
// to 91, so the strip is now three pixels wide.
TEST(HoverCommandPaint, pressedDropZoneMovesSeparatorAndArrowAndWidensTheStrip)
{
    ButtonForm form = formWith({});
    HoverCommand& button = form.button();
    button.setDropMenu(new hoverbutton::cHovBtnDropMenu);
    point(button, Pointer::Down);
    const QImage image = button.windowImage();
    EXPECT_EQ(pixelAt(image, 89, 4), colours::dark);
    EXPECT_EQ(pixelAt(image, 91, 12), colours::light);
    // Moved one pixel right and down, the arrow's top left black pixel goes from (91, 11) to (92,
    // 12).
    EXPECT_EQ(pixelAt(image, 92, 12), QColor(Qt::black));
}

TEST(HoverCommandPaint, normalDropZoneHidesTheSeparatorUnlessAskedButKeepsTheArrow)
{
    ButtonForm form = formWith({{"Popup", false}});
    HoverCommand& button = form.button();
    auto* menu = new hoverbutton::cHovBtnDropMenu;
    // A width of 20 puts the separator at x = 100 - 20 = 80, which is the column sampled below.
    menu->DropArrowWidth = 20;
    button.setDropMenu(menu);
    button.Refresh();
    QImage image = button.windowImage();
    EXPECT_EQ(pixelAt(image, 80, 12), colours::face);
    EXPECT_EQ(pixelAt(image, 86, 11), QColor(Qt::black)); // inside the 18-pixel-wide arrow at x 81

    // This writes a plain field of the menu, not a property of the button, so the Refresh that
    // follows is what asks for a frame with the line in it.
    menu->DrawSepLine = true;
    button.Refresh();
    image = button.windowImage();
    EXPECT_EQ(pixelAt(image, 80, 12), colours::dark);
}

TEST(HoverCommandPaint, maskColourMakesOnlyMatchingBitmapPixelsTransparent)
{
    // A magenta field with a 2 by 2 green block in the middle: the corner shows whether the mask
    // works, and the block shows that other colours survive it.
    QImage bitmap(8, 8, QImage::Format_RGB32);
    bitmap.fill(QColor(255, 0, 255));
    for (int y = 3; y < 5; ++y)
        for (int x = 3; x < 5; ++x)
            bitmap.setPixelColor(x, y, Qt::darkGreen);
    ButtonForm form = formWith({{"UseMaskColour", true}, {"MaskColour", 0x00FF00FFu}});
    HoverCommand& button = form.button();
    button.setPicture(Picture::fromBitmap(bitmap));
    // The picture sits at (border 1 + margin 5, (25 - 8) / 2).
    QImage image = button.windowImage();
    EXPECT_EQ(pixelAt(image, 6, 8), colours::face);
    // With the picture at (6, 8), this is bitmap pixel (3, 3), the first green one.
    EXPECT_EQ(pixelAt(image, 9, 11), QColor(Qt::darkGreen));

    button.setUseMaskColour(false);
    image = button.windowImage();
    EXPECT_EQ(pixelAt(image, 6, 8), QColor(255, 0, 255));
}

// The bitmap has the very colour that the mask value refers to, and the background is white. If
// the reference were resolved, the pixel would turn transparent and show white; it stays in the
// face colour because the mask is compared unresolved.
TEST(HoverCommandPaint, maskColourGivenAsSystemColourIsNotResolved)
{
    QImage bitmap(8, 8, QImage::Format_RGB32);
    bitmap.fill(colours::face);
    ButtonForm form = formWith({{"UseMaskColour", true}, {"MaskColour", 0x8000000Fu}, {"BackColour", 0x00FFFFFFu}});
    form.button().setPicture(Picture::fromBitmap(bitmap));
    EXPECT_EQ(pixelAt(form.button().windowImage(), 6, 8), colours::face);
}

TEST(HoverCommandPaint, disabledButtonEmbossesItsBitmapAndGreysItsCaption)
{
    QImage bitmap(8, 8, QImage::Format_RGB32);
    bitmap.fill(Qt::red);
    // Colour properties hold red in the lowest byte, so 0x000000FF is pure red. An enabled button
    // would draw both its bitmap and its caption in red, which lets one search rule out both.
    ButtonForm form = formWith({{"Enabled", false}, {"ForeColour", 0x000000FFu}});
    HoverCommand& button = form.button();
    button.setPicture(Picture::fromBitmap(bitmap));
    button.setCaption(QStringLiteral("WWW"));
    const QImage image = button.windowImage();
    // The embossed picture is a dark copy at (6, 8) and a light copy one pixel right and down. The
    // 8 by 8 dark copy ends at (13, 15), so only the light one reaches (14, 16).
    EXPECT_EQ(pixelAt(image, 6, 8), colours::dark);
    EXPECT_EQ(pixelAt(image, 14, 16), colours::light);
    bool anyRed = false;
    bool anyShadow = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            anyRed = anyRed || pixelAt(image, x, y) == red;
            // Columns up to 20 are left out because the embossed picture is dark as well. A popup
            // button in its normal state has no border, so dark pixels further right can come only
            // from the caption.
            anyShadow = anyShadow || (x > 20 && pixelAt(image, x, y) == colours::dark);
        }
    EXPECT_FALSE(anyRed);
    EXPECT_TRUE(anyShadow) << "the caption is drawn in the button-shadow colour";
}

TEST(HoverCommandPaint, checkedThickCheckBoxIsSunkenButKeepsItsForeColourUntilPressed)
{
    // Red for the normal text and green for the pressed text share no channel, so finding either
    // one shows which property was used.
    ButtonForm form =
        formWith({{"Style", 1}, {"BorderStyle", 2}, {"ForeColour", 0x000000FFu}, {"DownTextColour", 0x0000FF00u}});
    HoverCommand& button = form.button();
    button.setCaption(QStringLiteral("WWW"));
    button.setValue(true);
    // Looks for an exact match anywhere, so a single pixel at the full text colour is enough and
    // the place of the caption does not matter.
    auto hasColour = [](const QImage& image, const QColor& colour) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (pixelAt(image, x, y) == colour)
                    return true;
        return false;
    };
    QImage image = button.windowImage();
    EXPECT_EQ(pixelAt(image, 50, 0), colours::dark);
    EXPECT_TRUE(hasColour(image, red));
    EXPECT_FALSE(hasColour(image, QColor(0, 255, 0)));

    // A checked box already looks sunken, so only a real press tells the two text colours apart.
    point(button, Pointer::Down);
    image = button.windowImage();
    EXPECT_TRUE(hasColour(image, QColor(0, 255, 0)));
}

TEST(HoverCommandPaint, zeroAlphaTransparencyShowsTheFormUnderBackgroundAndBorderButNotUnderTheCaption)
{
    // At 0 the background and border vanish completely, so their samples must equal the form's
    // window colour and not the button face.
    ButtonForm form = formWith({{"TransparentCtl", 0}, {"Popup", false}});
    HoverCommand& button = form.button();
    button.setCaption(QStringLiteral("WWW"));
    const QImage image = button.windowImage();
    EXPECT_EQ(pixelAt(image, 50, 0), colours::window);
    EXPECT_EQ(pixelAt(image, 90, 12), colours::window);
    int caption = 0;
    // Row 12 crosses the middle of the text. With background and border gone, a pixel there that
    // differs from the window colour belongs to the caption.
    for (int x = 0; x < image.width(); ++x)
        caption += pixelAt(image, x, 12) != colours::window ? 1 : 0;
    EXPECT_GT(caption, 0);
}

TEST(HoverCommandPaint, tiledBackgroundFollowsTheHostsOriginAndMovesWhenPressed)
{
    QImage tile(2, 1, QImage::Format_RGB32);
    tile.setPixelColor(0, 0, Qt::red);
    tile.setPixelColor(1, 0, Qt::blue);
    ButtonForm form = formWith({});
    HoverCommand& button = form.button();
    // The handler shifts the tile origin by one through its reference argument and leaves y alone.
    // It is connected before the picture is set, so that the first tiled frame already asks for
    // it.
    QObject::connect(&button, &HoverCommand::GetPictureOrg, &button, [](qint32& x, qint32&) { x = 1; });
    button.setBGPicture(Picture::fromBitmap(tile));
    QImage image = button.windowImage();
    // With origin 1, x = 10 falls on tile column (10 - 1) % 2 = 1, which is blue; with origin 0 it
    // would be red.
    EXPECT_EQ(pixelAt(image, 10, 12), QColor(Qt::blue));
    EXPECT_EQ(pixelAt(image, 11, 12), QColor(Qt::red));

    point(button, Pointer::Down);
    image = button.windowImage();
    // Pressing moves the tiles one pixel right, so the same column becomes (10 - 2) % 2 = 0, which
    // is red.
    EXPECT_EQ(pixelAt(image, 10, 12), QColor(Qt::red));
}

TEST(HoverCommandPaint, visualStyleLookUsesThePushButtonStateOfEachLook)
{
    // state is the push button state number handed to the theme when the reference image is drawn;
    // focused asks for real keyboard focus, which needs a shown, active window.
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QVariant>> bag;
        Pointer pointer;
        bool isDefault;
        int state;
        bool focused = false;
    };
    const Case cases[] = {
        {"popupNormal", {{"ShowFocusRect", false}}, Pointer::Normal, false, 1},
        {"popupHover", {}, Pointer::Hover, false, 2},
        {"down", {}, Pointer::Down, false, 3},
        {"disabled", {{"Enabled", false}}, Pointer::Normal, false, 4},
        {"defaultButton", {}, Pointer::Normal, true, 5},
        {"permanentHover", {{"Popup", false}, {"ShowFocusRect", false}}, Pointer::Hover, false, 1},
        // Without its focus rectangle, the focus shows by the emphasised look alone.
        {"focusedWithoutFocusRect", {{"ShowFocusRect", false}}, Pointer::Normal, false, 5, true},
    };
    const VisualStyles::Handle theme = VisualStyles::openThemeData(nullptr, QStringLiteral("Button"));
    for (const Case& c : cases) {
        // The table is const, so the bag is copied before the theme switch is added to it.
        auto bag = c.bag;
        bag.emplace_back(QStringLiteral("XPThemed"), true);
        ButtonForm form = formWith(bag);
        HoverCommand& button = form.button();
        // Checked first, because an unthemed button would fail the comparison below for a reason
        // that has nothing to do with its state.
        ASSERT_TRUE(internals(button).IsThemed());
        button.setDefault(c.isDefault);
        if (c.focused) {
            // A widget gains the keyboard focus only in the active window, so the form must be
            // shown and active before setFocus can take effect.
            form.form().show();
            form.form().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form.form()));
            button.setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(button.hasFocus());
        }
        point(button, c.pointer);

        QImage expected = DeviceContext::createBitmap(100, 25);
        // The face colour goes in first because the theme background need not cover every pixel,
        // such as those outside rounded corners.
        expected.fill(colours::face);
        DeviceContext dc(&expected);
        const QRect whole(0, 0, 100, 25);
        VisualStyles::drawThemeBackground(theme, dc, VisualStyles::ButtonPushButton, c.state, whole, &whole);
        // The whole image must match exactly, so stray content such as a focus rectangle or a
        // classic border fails the case too.
        EXPECT_EQ(button.windowImage(), expected) << c.name;
    }
    VisualStyles::closeThemeData(theme);
}

TEST(HoverCommandPaint, checkedCheckBoxDrawsItsDownPictureWhereTheDownPictureIsPlaced)
{
    ButtonForm form = formWith({{"Style", 1}, {"Margin", 0}, {"BorderStyle", 0}, {"AlignPicH", 2}});
    HoverCommand& button = form.button();
    // The two pictures differ in size on purpose. Placed by the normal picture's 16 by 16, the
    // down picture would start from (84, 4) and not from (76, 2).
    QImage normal(16, 16, QImage::Format_RGB32);
    normal.fill(Qt::red);
    QImage down(24, 20, QImage::Format_RGB32);
    down.fill(Qt::darkGreen);
    button.setPicture(Picture::fromBitmap(normal));
    button.setDownPicture(Picture::fromBitmap(down));
    button.setValue(true);
    // Right aligned in 100 x 25: (100 - 24, (25 - 20) / 2), moved by the down offset of a checked box.
    const QImage image = button.windowImage();
    // Shifted by one, the picture covers y 3 to 22 and starts at x 77; its last column, 100, falls
    // outside the button. The two samples after these lie just left of and just above it.
    EXPECT_EQ(pixelAt(image, 77, 3), QColor(Qt::darkGreen));
    EXPECT_EQ(pixelAt(image, 99, 22), QColor(Qt::darkGreen));
    EXPECT_NE(pixelAt(image, 76, 3), QColor(Qt::darkGreen));
    EXPECT_NE(pixelAt(image, 77, 2), QColor(Qt::darkGreen));
    // ASSERT ends the test at the first red pixel, which avoids hundreds of identical failures.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_NE(pixelAt(image, x, y), red) << "the normal picture shows at " << x << "," << y;
}

TEST(HoverCommandPaint, aDropMenuMovesTheCentredCaptionTenPixelsLeftWhateverItsArrowWidth)
{
    ButtonForm form = formWith({{"Caption", QStringLiteral("Go")}, {"AlignTextH", 3}});
    HoverCommand& button = form.button();
    // Walks column by column from the left, so the first hit is the leftmost text pixel, found
    // before the drop zone on the right is reached. Returns -1 when no pixel has the text colour.
    auto leftmostCaptionColumn = [&button] {
        button.Refresh();
        const QImage image = button.windowImage();
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (pixelAt(image, x, y) == colours::text)
                    return x;
        return -1;
    };
    const int plain = leftmostCaptionColumn();
    ASSERT_GE(plain, 0);
    // The second width is far larger than the first, so a shift that followed the arrow width
    // could not pass both rounds. One pixel of tolerance allows for rounding in the centring.
    for (const int arrowWidth : {12, 30}) {
        auto* menu = new hoverbutton::cHovBtnDropMenu;
        menu->DropArrowWidth = arrowWidth;
        button.setDropMenu(menu);
        EXPECT_NEAR(leftmostCaptionColumn(), plain - 10, 1) << arrowWidth;
    }
}

namespace {

// Counts what reaches a button: paint events, and full paints (each one raises GetPictureOrg).
class PaintCounter final : public QObject {
public:
    // Attach it after any painting that should not count. It must not outlive its use of the
    // button, and as a later local than the form it is destroyed first.
    explicit PaintCounter(HoverCommand& button)
    {
        button.installEventFilter(this);
        connect(&button, &HoverCommand::GetPictureOrg, this, [this](qint32&, qint32&) { ++fullPaints; });
    }

    // Sees events before the button does; returning false passes them on, so counting does not
    // change how the button paints.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paintEvents;
        return false;
    }

    // The two counts can differ: a paint event may just show a frame already drawn, and a full
    // paint can happen without any paint event.
    int paintEvents = 0;
    int fullPaints = 0;
};

// Runs the event loop until a paint event came, then a little longer so that a second one would show.
bool runUntilPainted(const PaintCounter& counter)
{
    // Gives up after five seconds and returns false, so a button that does not repaint fails the
    // test and does not hang it.
    const QDeadlineTimer deadline(5000);
    while (counter.paintEvents == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(30);
    return counter.paintEvents > 0;
}

// A change to apply to a hovered button, and the number of full paints it may cost.
struct CycleCase {
    const char* name;
    std::function<void(HoverCommand&)> change;
    int fullPaints;
};

void PrintTo(const CycleCase& c, std::ostream* os)
{
    *os << c.name;
}

// Moves to (6, 5), one pixel from where point() left the pointer, so the button stays hovered and
// sees a new position.
void hoverMove(HoverCommand& button)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(6, 5), QPointF(6, 5), Qt::NoButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(&button, &move);
}

class PaintCycle : public testing::TestWithParam<CycleCase> {};

} // namespace

// One change of a shown, hovered button through the event loop: how often the whole button is
// painted, and that the screen then shows what the control drew.
TEST_P(PaintCycle, paintsTheButtonOncePerChangeAndShowsTheLastFrame)
{
    const CycleCase& c = GetParam();
    ButtonForm form = formWith({{"Caption", QStringLiteral("Go")}});
    HoverCommand& button = form.button();
    form.form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form.form()));
    point(button, Pointer::Hover);
    // Lets paints still pending from showing and hovering finish, so that the counter added next
    // sees only those caused by the change.
    QTest::qWait(30);

    PaintCounter counter(button);
    // Frames were already drawn while showing and hovering, so only the difference from this value
    // is checked.
    const quint64 frames = button.frameCount();
    c.change(button);
    ASSERT_TRUE(runUntilPainted(counter));

    // A single paint event is expected even where the button draws itself twice.
    EXPECT_EQ(counter.paintEvents, 1);
    EXPECT_EQ(counter.fullPaints, c.fullPaints);
    EXPECT_EQ(button.frameCount() - frames, quint64(c.fullPaints));
    // Takes the pixels from the screen and not from the control, so a frame that was drawn but not
    // brought to the window is noticed.
    const QImage screen = form.form().screen()->grabWindow(form.form().winId()).toImage();
    // Both images are brought to the same format, because images in different formats do not
    // compare equal even when they look alike.
    const QImage shown = screen.copy(QRect(button.pos(), button.size())).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, button.windowImage().convertToFormat(QImage::Format_RGB32));
    // Column 50 is still on the top edge after the resize to 90, so this check holds for each
    // case.
    EXPECT_EQ(pixelAt(shown, 50, 0), colours::light) << "the hovered button shows its raised border";
}

INSTANTIATE_TEST_SUITE_P(HoverCommand, PaintCycle,
                         testing::Values(
                             // The move's own paint is the frame the paint event shows.
                             CycleCase{"hoverMove", hoverMove, 1},
                             CycleCase{"propertyChange", [](HoverCommand& b) { b.setBorderColour(0x00FF0000u); }, 1},
                             // A paint request without a change of state paints anew, as every paint request does.
                             CycleCase{"hostUpdate", [](HoverCommand& b) { b.update(); }, 1},
                             // A resize after the move's paint makes that frame stale: the paint event draws again.
                             CycleCase{"hoverMoveThenResize",
                                       [](HoverCommand& b) {
                                           hoverMove(b);
                                           b.resize(90, 25);
                                       },
                                       2}),
                         [](const testing::TestParamInfo<CycleCase>& caseInfo) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique within the suite.
                             return std::string(caseInfo.param.name);
                         });

namespace {

struct FirstFrameCase {
    const char* name;
    bool shown; // the first frame comes with the form's first paint, else when the image is asked for
};

void PrintTo(const FirstFrameCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirstFrame : public testing::TestWithParam<FirstFrameCase> {};

} // namespace

// A button set up before its form opens draws nothing until its frame is needed, then draws the
// state it ended with, once; after that each change draws at once.
TEST_P(FirstFrame, aButtonSetUpHiddenDrawsItsLastStateOnceWhenItsFrameIsNeeded)
{
    const FirstFrameCase& c = GetParam();
    ButtonForm form = formWith({{"Caption", QStringLiteral("Go")}});
    HoverCommand& button = form.button();
    // Attached before the first setter, so that a draw during the hidden set-up would be counted.
    PaintCounter counter(button);
    button.setCaption(QStringLiteral("Stop"));
    button.setBackColour(0x0000FFu);
    EXPECT_EQ(counter.fullPaints, 0) << "nothing is drawn while the button is set up hidden";

    // A second button receives the final state directly from its bag. Matching it shows that the
    // setters lead to the same picture as loading the properties.
    ButtonForm direct = formWith({{"Caption", QStringLiteral("Stop")}, {"BackColour", 0x0000FFu}});
    const QImage expected = direct.button().windowImage().convertToFormat(QImage::Format_RGB32);
    if (c.shown) {
        button.setFocusPolicy(Qt::NoFocus); // the look of the focused button is another test's
        form.form().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form.form()));
        // The wait for exposure may already have delivered the paint event; the counter keeps it,
        // so this returns after the short extra wait.
        ASSERT_TRUE(runUntilPainted(counter));
        const QImage screen = form.form().screen()->grabWindow(form.form().winId()).toImage();
        EXPECT_EQ(screen.copy(QRect(button.pos(), button.size())).convertToFormat(QImage::Format_RGB32), expected);
    }
    // In the shown case this must reuse the frame already on screen, and in the other it is what
    // triggers the drawing. The count of one below holds for both.
    EXPECT_EQ(button.windowImage().convertToFormat(QImage::Format_RGB32), expected);
    EXPECT_EQ(counter.fullPaints, 1);
    EXPECT_EQ(button.frameCount(), 1u);

    // Drawn once, the button draws each change right away, shown or not.
    const quint64 frames = button.frameCount();
    button.setCaption(QStringLiteral("Go"));
    // The event loop does not run between the setter and this check, so the second paint must have
    // happened inside the setter.
    EXPECT_EQ(counter.fullPaints, 2);
    EXPECT_EQ(button.frameCount(), frames + 1);
    ButtonForm back = formWith({{"Caption", QStringLiteral("Go")}, {"BackColour", 0x0000FFu}});
    EXPECT_EQ(button.windowImage().convertToFormat(QImage::Format_RGB32),
              back.button().windowImage().convertToFormat(QImage::Format_RGB32));
}

INSTANTIATE_TEST_SUITE_P(HoverCommand, FirstFrame,
                         testing::Values(FirstFrameCase{"askedFor", false}, FirstFrameCase{"shown", true}),
                         [](const testing::TestParamInfo<FirstFrameCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });
