/*
 * Pins down how a HoverCommand gets its state: created fresh through initNew, loaded from a
 * PropertyBag, or saved from one button and loaded into another. The defaults of a fresh button
 * and those of a load differ, and save writes a new button's values where they differ from what a
 * load would assume, so the tests of the defaults and of the saved names depend on each other. The
 * remaining tests deal with visual styles: the handles that a load opens for a button, and the
 * version record, kept per thread, that decides whether themes are supported.
 */
#include <thread>

#include <gtest/gtest.h>

#include <QSet>
#include <QWidget>

#include "hoverbutton/HoverCommand.h"
#include "hoverbutton/XPThemes.h"
#include "platform/ui/PropertyBag.h"
#include "platform/ui/ScaleUnits.h"
#include "tests/hoverbutton/HoverTestSupport.h"

using namespace korvale;

using hoverbutton::HoverCommand;
using hoverbutton::XPThemes;
using platform::ui::Picture;
using platform::ui::PropertyBag;
using namespace hovertest;

namespace {

// One name and value for expectProperties. The name goes to QObject::property, so it must match
// the declared property exactly, case included. The type of the value picks the comparison: one
// built from true or false is compared as a boolean, anything else as a number.
struct Expected {
    const char* property;
    QVariant value;
};

// Reads every listed property through the dispatch interface and compares.
void expectProperties(const HoverCommand& button, const std::vector<Expected>& expected)
{
    for (const Expected& e : expected) {
        // An unknown name gives an invalid QVariant, which would convert to false or 0 and could
        // pass against such an expectation. The assertion below leaves only this helper, so the
        // rest of the list is skipped while the calling test goes on.
        const QVariant actual = button.property(e.property);
        ASSERT_TRUE(actual.isValid()) << e.property;
        // Numbers are compared in 64 bits so that colours with the top bit set keep their unsigned
        // value: 0x80000012u is 2147483666 here, where a signed 32-bit reading would be negative
        // and fail.
        if (e.value.typeId() == QMetaType::Bool)
            EXPECT_EQ(actual.toBool(), e.value.toBool()) << e.property;
        else
            EXPECT_EQ(actual.toLongLong(), e.value.toLongLong()) << e.property;
    }
}

// One flat colour per image is enough to tell pictures apart, so a load that swapped two of them
// would fail the comparison.
QImage solid(int w, int h, const QColor& colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

// These are not the values a load falls back on. Here ShowFocusRect is false and
// HighlightTextColour is 0, while a load without those entries gives true and 0x8000000D.
TEST(HoverCommandPersistence, newInstanceHasTheDesignerDefaults)
{
    QWidget form;
    HoverCommand button(&form);
    button.initNew();

    EXPECT_EQ(button.Caption(), QStringLiteral("HoverCommand"));
    // The default caption has no ampersand, so it yields no access key.
    EXPECT_TRUE(button.accessKeys().isEmpty());
    EXPECT_EQ(internals(button).m_BorderWidth, 1);
    EXPECT_TRUE(button.Picture().isNone());
    EXPECT_TRUE(button.BGPicture().isNone());
    EXPECT_EQ(button.DropMenu(), nullptr);
    expectProperties(button, {
                                 {"BorderStyle", 1},
                                 {"BorderPopup", true},
                                 {"ShowBorders", true},
                                 {"ShowFocusRect", false},
                                 {"HighlightText", false},
                                 {"AlignPictureH", 1},
                                 {"AlignPictureV", 3},
                                 {"AlignTextH", 1},
                                 {"AlignTextV", 3},
                                 {"Orientation", 0},
                                 {"Margin", 5},
                                 {"TextSpacing", 3},
                                 {"Style", 0},
                                 {"MoveContentsOnDown", true},
                                 {"AlphaTransparency", 255},
                                 {"UseMaskColour", false},
                                 {"MaskColour", 0},
                                 {"BorderFillColour", 0xFF},
                                 {"BorderDownFillColour", 0x000586FF},
                                 {"BorderFillTransparency", 128},
                                 {"BorderColour", 0xFF},
                                 {"DownTextColour", 0x80000012u},
                                 {"HighlightTextColour", 0},
                                 {"XPThemed", false},
                                 {"Value", false},
                                 {"BackColour", 0x8000000Fu},
                                 {"ForeColour", 0x80000012u},
                                 {"Enabled", true},
                                 {"OLEDropMode", 0},
                             });
}

TEST(HoverCommandPersistence, loadingABagWithOnlyExtentsAndFontTakesTheLoadDefaults)
{
    QWidget form;
    HoverCommand button(&form);
    QFont font(testFont());
    // Bold makes the font from the bag distinguishable from the plain test font.
    font.setBold(true);
    // Window definitions store the names in lower case.
    button.load(PropertyBag{
        {QStringLiteral("_extentx"), 2143}, {QStringLiteral("_extenty"), 661}, {QStringLiteral("font"), font}});

    // The extents are in HIMETRIC units, 2540 to the inch. At 96 pixels per inch 2143 * 96 / 2540
    // = 80.99 and 661 * 96 / 2540 = 24.98, which round to 81 by 25.
    EXPECT_EQ(button.size(), QSize(81, 25));
    EXPECT_EQ(button.Caption(), QStringLiteral("HoverCommand"));
    EXPECT_EQ(button.Font(), font);
    EXPECT_TRUE(button.ambientUserMode());
    expectProperties(button, {
                                 {"ShowFocusRect", true},
                                 {"HighlightTextColour", 0x8000000Du},
                                 {"BorderStyle", 1},
                                 {"BorderPopup", true},
                                 {"ShowBorders", true},
                                 {"Margin", 5},
                                 {"TextSpacing", 3},
                                 {"AlignTextV", 3},
                                 {"MoveContentsOnDown", true},
                                 {"AlphaTransparency", 255},
                                 {"BorderDownFillColour", 0x000586FF},
                                 {"BackColour", 0x8000000Fu},
                                 {"ForeColour", 0x80000012u},
                                 {"DownTextColour", 0x80000012u},
                                 {"Enabled", true},
                             });
}

TEST(HoverCommandPersistence, savingANewButtonWritesOnlyWhatDiffersPlusPicturesAndFont)
{
    QWidget form;
    HoverCommand button(&form);
    button.resize(81, 25);
    button.initNew();
    PropertyBag bag;
    button.save(bag);

    // ShowFocusRect and HighlightTextColour appear although nobody changed them, because the
    // values from initNew differ from the load defaults. Leaving them out would turn false into
    // true and 0 into 0x8000000D on the next load. The comparison covers the order of the names as
    // well.
    EXPECT_EQ(bag.names(), (QStringList{"_ExtentX", "_ExtentY", "ShowFocusRect", "Picture", "HovPicture", "DownPicture",
                                        "BGPicture", "HighlightTextColour", "Font"}));
    // The fallbacks given to these two reads differ from the expected values, so a missing entry
    // cannot pass as a stored one.
    EXPECT_FALSE(bag.readBoolean(QStringLiteral("ShowFocusRect"), true));
    EXPECT_EQ(bag.readColour(QStringLiteral("HighlightTextColour"), 1), 0u);

    button.setCaption(QStringLiteral("&Go"));
    PropertyBag changed;
    button.save(changed);
    // Index 2 is the place straight after the two extents, so a changed caption goes in ahead of
    // ShowFocusRect and is not appended at the end.
    EXPECT_EQ(changed.names().at(2), QStringLiteral("Caption"));
    EXPECT_FALSE(changed.contains(QStringLiteral("Value")));
    EXPECT_FALSE(changed.contains(QStringLiteral("TransparentColourPixelX")));
}

// Moves the button away from its defaults before saving, so that an entry lost on the way shows up
// in the copy as a default value.
TEST(HoverCommandPersistence, everyPersistedPropertySurvivesASaveAndLoad)
{
    QWidget form;
    HoverCommand original(&form);
    original.initNew();
    QFont font(testFont());
    font.setItalic(true);
    const Picture picture = Picture::fromBitmap(solid(16, 16, Qt::red));
    const Picture hover = Picture::fromBitmap(solid(16, 16, Qt::green));
    // This one is an icon while the others are bitmaps, so the type check further down shows that
    // the kind of picture is kept and not just its pixels.
    const Picture down = Picture::fromIcon(solid(16, 16, Qt::blue));
    const Picture background = Picture::fromBitmap(solid(4, 4, Qt::yellow));

    original.setCaption(QStringLiteral("&Apply now"));
    original.setBorderStyle(HoverCommand::hcsFlatBorder);
    original.setBorderPopup(false);
    original.setShowBorders(false);
    // True is what a load assumes when the entry is absent, whereas initNew started this button
    // with false.
    original.setShowFocusRect(true);
    original.setHighlightText(true);
    original.setAlignPictureH(HoverCommand::hcaRight);
    original.setAlignTextH(HoverCommand::hcaCentre);
    original.setAlignPictureV(HoverCommand::hcaTop);
    original.setAlignTextV(HoverCommand::hcaBottom);
    original.setOrientation(HoverCommand::hcoVertical);
    // A negative margin has to come back with its sign.
    original.setMargin(-2);
    original.setTextSpacing(7);
    original.setUseMaskColour(true);
    original.setMaskColour(0x00FF00FF);
    original.setPicture(picture);
    original.setHovPicture(hover);
    original.setDownPicture(down);
    original.setBGPicture(background);
    original.setBackColour(0x00112233);
    // The top bit is set here, unlike in the plain colours around it, so the round trip has to
    // carry the full 32 bits.
    original.setForeColour(0x80000008);
    original.setHighlightTextColour(0x00445566);
    original.setEnabledProperty(false);
    original.setOLEDropMode(HoverCommand::odmManual);
    original.setFontProperty(font);
    original.setStyleProperty(HoverCommand::hcOption);
    original.setMoveContentsOnDown(false);
    original.setXPThemed(true);
    original.setAlphaTransparency(100);
    original.setBorderFillColour(0x00010203);
    original.setBorderDownFillColour(0x00040506);
    original.setBorderFillTransparency(255);
    original.setBorderColour(0x00070809);
    original.setDownTextColour(0x000A0B0C);
    // Set to true so that the false expected from the copy can only mean that the state was not
    // carried over.
    original.setValue(true);

    PropertyBag bag;
    original.save(bag);
    HoverCommand copy(&form);
    copy.load(bag);

    EXPECT_EQ(copy.Caption(), original.Caption());
    // Nothing sets the key on the copy directly. It follows from the loaded caption, where the A
    // after the ampersand becomes a lower case a.
    EXPECT_EQ(copy.accessKeys(), QStringLiteral("a"));
    EXPECT_EQ(copy.Picture(), picture);
    EXPECT_EQ(copy.HovPicture(), hover);
    EXPECT_EQ(copy.DownPicture(), down);
    EXPECT_EQ(copy.DownPicture().type(), Picture::Icon);
    EXPECT_EQ(copy.BGPicture(), background);
    EXPECT_EQ(copy.Font(), font);
    EXPECT_FALSE(copy.Value()) << "Value is not persisted";
    // Enumerations, booleans, bytes and colours convert to a 64-bit integer, so one comparison
    // serves the whole list. The caption, font and pictures have no such number and are compared
    // above.
    for (const char* name : {"BorderStyle",
                             "BorderPopup",
                             "ShowBorders",
                             "ShowFocusRect",
                             "HighlightText",
                             "AlignPictureH",
                             "AlignTextH",
                             "AlignPictureV",
                             "AlignTextV",
                             "Orientation",
                             "Margin",
                             "TextSpacing",
                             "UseMaskColour",
                             "MaskColour",
                             "BackColour",
                             "ForeColour",
                             "HighlightTextColour",
                             "Enabled",
                             "OLEDropMode",
                             "Style",
                             "MoveContentsOnDown",
                             "XPThemed",
                             "AlphaTransparency",
                             "BorderFillColour",
                             "BorderDownFillColour",
                             "BorderFillTransparency",
                             "BorderColour",
                             "DownTextColour"})
        EXPECT_EQ(copy.property(name).toLongLong(), original.property(name).toLongLong()) << name;
}

TEST(HoverCommandPersistence, loadingOpensEachVisualStyleHandleOncePerButton)
{
    ButtonForm first(bagFor(QSize(80, 24), {{QStringLiteral("XPThemed"), true}}));
    HoverCommand* second =
        first.addButton(&first.form(), QStringLiteral("hovSecond"),
                        bagFor(QSize(80, 24), {{QStringLiteral("XPThemed"), true}}), QRect(10, 40, 80, 24));
    HoverCommand& button = first.button();

    // A set drops duplicates, so a size of four proves that no handle is shared, neither between
    // the two buttons nor between the two themes of one button. Zero would be a handle that was
    // not opened.
    const QSet<platform::ui::VisualStyles::Handle> handles{
        internals(button).m_ButtonTheme, internals(button).m_ToolbarTheme, internals(*second).m_ButtonTheme,
        internals(*second).m_ToolbarTheme};
    EXPECT_EQ(handles.size(), 4);
    EXPECT_FALSE(handles.contains(0));
    EXPECT_TRUE(internals(button).IsThemed());

    // The same value after switching off and on again shows that the button goes on using the
    // handle opened by the load.
    const auto buttonTheme = internals(button).m_ButtonTheme;
    button.setXPThemed(false);
    button.setXPThemed(true);
    EXPECT_EQ(internals(button).m_ButtonTheme, buttonTheme);
    EXPECT_TRUE(internals(button).IsThemed());
}

// An open handle does not make a button themed. IsThemed stays false here with both handles open,
// so code that needs to know must ask it and not test the handles.
TEST(HoverCommandPersistence, loadingOpensVisualStyleHandlesEvenWhenNotThemed)
{
    ButtonForm form;
    EXPECT_NE(internals(form.button()).m_ButtonTheme, 0u);
    EXPECT_NE(internals(form.button()).m_ToolbarTheme, 0u);
    EXPECT_FALSE(internals(form.button()).IsThemed());
}

// The version counts as a pair with the major number first: 6.0 and 10.0 pass although their minor
// number is below 1, while 5.0 fails on its minor number. The rows with platform 1 and 0 carry
// versions that pass on platform 2, so there the platform alone decides.
TEST(HoverCommandPersistence, themeSupportNeedsTheNtFamilyAtVersionFivePointOneOrLater)
{
    struct Case {
        std::uint32_t platformId, major, minor;
        bool supported;
    };
    // clang-format off
    const Case cases[] = {
        {2, 5, 0, false},
        {2, 5, 1, true},
        {2, 6, 0, true},
        {2, 10, 0, true},
        {1, 10, 0, false},
        {0, 6, 0, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The record is filled by hand and passed in, which keeps the result independent of the
        // machine running the tests.
        platform::ui::OsVersionInfo record;
        record.platformId = c.platformId;
        record.majorVersion = c.major;
        record.minorVersion = c.minor;
        EXPECT_EQ(XPThemes::ThemesSupported(record), c.supported) << c.platformId << " " << c.major << "." << c.minor;
    }
}

TEST(HoverCommandPersistence, theVersionRecordIsPerThreadAndEmptyUntilALoadFillsIt)
{
    // Starts as true, so a false result must have been written by the thread. A new thread is
    // needed because other tests in the process may already have filled the record of this one.
    // Joining before the check ensures that the write is finished when the variable is read.
    bool supportedOnFreshThread = true;
    std::thread([&] { supportedOnFreshThread = XPThemes::ThemesSupported(); }).join();
    EXPECT_FALSE(supportedOnFreshThread);

    // Fills the record of the calling thread, the one that ThemesSupported reads when it gets no
    // argument. Platform 2 with major version 10 then satisfies the rule tested above.
    XPThemes::FillVersionRecord();
    EXPECT_EQ(XPThemes::VersionRecord().size, 148u);
    EXPECT_EQ(XPThemes::VersionRecord().platformId, 2u);
    EXPECT_EQ(XPThemes::VersionRecord().majorVersion, 10u);
    EXPECT_TRUE(XPThemes::ThemesSupported());
}
