/*
 * Writes named values into a property bag, or builds one from a list, and reads them back through
 * the typed readers. Writing covers name matching and the omission of values equal to their
 * default. Reading covers conversion from text, numbers and images, and the fallback to the
 * caller's default. The two halves fit together only if a property is written and read with the
 * same default.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>

#include "platform/ui/PropertyBag.h"

using namespace korvale;

using platform::ui::Picture;
using platform::ui::PropertyBag;

TEST(PropertyBag, findsNamesWithoutRegardToCaseAndKeepsTheFirstSpelling)
{
    PropertyBag bag;
    bag.writeProperty(QStringLiteral("HighlightTextColour"), 0u, 0x8000000Du);
    bag.writeProperty(QStringLiteral("caption"), QStringLiteral("&OK"));
    // The name matches the entry written as "caption", so this replaces the value and adds no
    // second name; names() keeps the earlier spelling.
    bag.writeProperty(QStringLiteral("CAPTION"), QStringLiteral("&Cancel"));

    EXPECT_EQ(bag.readText(QStringLiteral("Caption"), QString()), QStringLiteral("&Cancel"));
    // The stored 0 must come back, not the default: a zero colour is a value, not a missing entry.
    EXPECT_EQ(bag.readColour(QStringLiteral("highlighttextcolour"), 0x8000000Du), 0u);
    EXPECT_EQ(bag.names(), (QStringList{QStringLiteral("HighlightTextColour"), QStringLiteral("caption")}));
}

TEST(PropertyBag, leavesOutValuesEqualToTheirDefaultButAlwaysWritesValuesWithoutDefault)
{
    PropertyBag bag;
    // Equal to its default, so no entry is made, while BorderStyle (2 against 1) gets one. Picture
    // and Font pass no default and are stored even when empty.
    bag.writeProperty(QStringLiteral("Margin"), 5, 5);
    bag.writeProperty(QStringLiteral("Popup"), true, true);
    bag.writeProperty(QStringLiteral("BorderStyle"), 2, 1);
    bag.writeProperty(QStringLiteral("Picture"), QVariant::fromValue(Picture()));
    bag.writeProperty(QStringLiteral("Font"), QFont());

    EXPECT_EQ(bag.names(),
              (QStringList{QStringLiteral("BorderStyle"), QStringLiteral("Picture"), QStringLiteral("Font")}));
    // The left-out margin still reads as 5, because the reader is given the default it was
    // compared with.
    EXPECT_EQ(bag.readLong(QStringLiteral("Margin"), 5), 5);
}

TEST(PropertyBag, readsTypedValuesFromTheTextFormsOfWindowDefinitions)
{
    const PropertyBag bag{
        {QStringLiteral("BackColour"), QStringLiteral("&H8000000F&")},
        {QStringLiteral("MaskColour"), QStringLiteral("&H00FF00FF&")},
        {QStringLiteral("Enabled"), QStringLiteral("0")},
        {QStringLiteral("Popup"), QStringLiteral("-1")},
        {QStringLiteral("XPThemed"), QStringLiteral("True")},
        {QStringLiteral("Margin"), QStringLiteral("-2")},
        {QStringLiteral("TransparentCtl"), 300},
        {QStringLiteral("ShowBorders"), 1},
    };
    // The text between &H and the closing & is read as hexadecimal, with the high byte kept.
    EXPECT_EQ(bag.readColour(QStringLiteral("BackColour"), 0), 0x8000000Fu);
    EXPECT_EQ(bag.readColour(QStringLiteral("MaskColour"), 0), 0x00FF00FFu);
    // Zero is false; -1, 1 and the word True are all true. The defaults given are the opposite of
    // the expected answers, so falling back to one would fail.
    EXPECT_FALSE(bag.readBoolean(QStringLiteral("Enabled"), true));
    EXPECT_TRUE(bag.readBoolean(QStringLiteral("Popup"), false));
    EXPECT_TRUE(bag.readBoolean(QStringLiteral("XPThemed"), false));
    EXPECT_TRUE(bag.readBoolean(QStringLiteral("ShowBorders"), false));
    EXPECT_EQ(bag.readLong(QStringLiteral("Margin"), 5), -2);
    // A byte keeps the remainder after 256: 300 - 256 = 44.
    EXPECT_EQ(bag.readByte(QStringLiteral("TransparentCtl"), 255), 300 % 256);
    // The same entry that reads as a true Boolean still gives its own text.
    EXPECT_EQ(bag.readText(QStringLiteral("Popup"), QString()), QStringLiteral("-1"));
}

TEST(PropertyBag, givesTheDefaultForMissingOrUnreadableEntries)
{
    const PropertyBag bag{{QStringLiteral("Margin"), QStringLiteral("wide")}};
    // "wide" is no number, so the entry counts as if it were missing.
    EXPECT_EQ(bag.readLong(QStringLiteral("Margin"), 5), 5);
    EXPECT_EQ(bag.readLong(QStringLiteral("TextSpacing"), 3), 3);
    EXPECT_EQ(bag.readText(QStringLiteral("Caption"), QStringLiteral("HoverCommand")), QStringLiteral("HoverCommand"));
    EXPECT_TRUE(bag.readPicture(QStringLiteral("Picture")).isNone());
    QFont fallback(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(bag.readFont(QStringLiteral("Font"), fallback), fallback);
}

TEST(PropertyBag, readsPicturesStoredAsPicturesOrImages)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    const PropertyBag bag{
        {QStringLiteral("Picture"), QVariant::fromValue(Picture::fromIcon(image))},
        {QStringLiteral("BGPicture"), image},
    };
    const Picture icon = bag.readPicture(QStringLiteral("picture"));
    EXPECT_EQ(icon.type(), Picture::Icon);
    // A bare QImage is accepted as well and comes back as a bitmap picture.
    const Picture bitmap = bag.readPicture(QStringLiteral("BGPicture"));
    EXPECT_EQ(bitmap.type(), Picture::Bitmap);
    // 4 pixels at 96 dpi are 105.83 HIMETRIC units, stored whole.
    EXPECT_EQ(bitmap.width(), 106);
    // 3 pixels are 3 * 2540 / 96 = 79.375 units, so the height rounds down where the width rounded
    // up.
    EXPECT_EQ(bitmap.height(), 79);
}
