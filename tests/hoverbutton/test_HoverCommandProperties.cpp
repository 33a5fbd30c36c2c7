/*
 * Checks what writing a HoverCommand property does besides storing the value: whether the host is
 * notified, under which name, whether the button repaints, and which of the two comes first. A
 * table drives one parameterised test, which reads the button's frame counter before the write,
 * inside the notification and afterwards to work out the order. Separate tests cover setters with
 * rules of their own, such as unchanged or out-of-range values and access keys. The last test
 * fixes the names and order of the declared properties and events, so a new or moved declaration
 * means changing its lists.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QTimer>

#include "hoverbutton/HoverCommand.h"
#include "tests/hoverbutton/HoverTestSupport.h"

using namespace korvale;

using hoverbutton::HoverCommand;
using platform::ui::Picture;
using namespace hovertest;

namespace {

// Says where the notification falls relative to the repaint. None means that no order is checked,
// either because nothing is notified or because there is no repaint to compare with, as for
// DownTextColour.
enum class Notify { None, BeforeRepaint, AfterRepaint };

// One row of the table: a value to write and the side effects expected from it. The notified name
// is kept apart from the property name because they can differ: writing AlphaTransparency notifies
// "TransparentCtl".
struct PropertyCase {
    const char* property;
    QVariant value;
    const char* notifiedName; // nullptr: no notification
    bool repaints;
    Notify order;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of PropertyCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PropertyCase& c, std::ostream* os)
{
    *os << c.property;
}

Picture redBitmap()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    return Picture::fromBitmap(image);
}

// Starts from the common test font and changes only the weight, so the case rests on a single
// difference.
QFont boldFont()
{
    QFont font = testFont();
    font.setBold(true);
    return font;
}

// GoogleTest builds a new fixture for each case, so every row starts from a freshly loaded button
// and a property written by one row cannot affect the next.
class PropertyProcedure : public testing::TestWithParam<PropertyCase> {
protected:
    ButtonForm m_form;
};

} // namespace

// Each put through the dispatch interface: what it stores, whether it notifies (and with which
// name, before or after its repaint) and whether it repaints.
TEST_P(PropertyProcedure, storesNotifiesAndRepaintsInItsOrder)
{
    const PropertyCase& c = GetParam();
    HoverCommand& button = m_form.button();
    // Painting done before this point, such as while the form was set up, is taken out by
    // comparing against this count.
    const quint64 framesBefore = button.frameCount();
    QStringList notified;
    quint64 framesAtNotify = 0;
    // The counter is read inside the handler because the order can only be seen at that moment.
    // Each call overwrites framesAtNotify, which is sound because the test later insists on
    // exactly one notification.
    QObject::connect(&button, &platform::ui::UserControl::propertyChanged, &button, [&](const QString& name) {
        notified.append(name);
        framesAtNotify = button.frameCount();
    });

    // For a name that is not declared, setProperty creates a dynamic property and returns false.
    // The assertion therefore stops a misspelt row, which would otherwise read its own value back
    // and seem to be stored.
    ASSERT_TRUE(button.setProperty(c.property, c.value)) << c.property;

    const QVariant stored = button.property(c.property);
    // Pictures, fonts and strings are compared as their own types. The last branch takes booleans,
    // enumerations, bytes and colours as integers, so true compares as 1 and 0x00123456u as
    // 1193046.
    if (c.value.metaType() == QMetaType::fromType<Picture>()) {
        EXPECT_EQ(stored.value<Picture>(), c.value.value<Picture>());
    } else if (c.value.typeId() == QMetaType::QFont) {
        EXPECT_EQ(stored.value<QFont>(), c.value.value<QFont>());
    } else if (c.value.typeId() == QMetaType::QString) {
        EXPECT_EQ(stored.toString(), c.value.toString());
    } else {
        EXPECT_EQ(stored.toLongLong(), c.value.toLongLong());
    }

    // The repaint has to happen within the setter, since no event loop runs between the write and
    // this check. The difference must be exactly one, so a setter that paints twice fails too.
    EXPECT_EQ(button.frameCount() - framesBefore, c.repaints ? 1u : 0u);
    if (!c.notifiedName) {
        EXPECT_TRUE(notified.isEmpty()) << notified.join(',').toStdString();
        return;
    }
    // Comparing whole lists checks the name and the number of notifications together: a second
    // one, even with the same name, fails.
    ASSERT_EQ(notified, QStringList{QString::fromLatin1(c.notifiedName)});
    // If the counter stood at 5 before the write, a notification sent first sees 5 and one sent
    // after the repaint sees 6.
    if (c.order == Notify::BeforeRepaint) {
        EXPECT_EQ(framesAtNotify, framesBefore);
    } else if (c.order == Notify::AfterRepaint) {
        EXPECT_EQ(framesAtNotify, framesBefore + 1);
    }
}

// The rows fall into groups: a repaint without a notification, as for Margin; both, in either
// order; a notification alone for DownTextColour; and neither, as for Style. The lambda at the end
// names each case after its property, and test names must be unique, so a property can have only
// one row here. A second value for the same property needs a different naming scheme or a test of
// its own.
INSTANTIATE_TEST_SUITE_P(
    HoverCommand, PropertyProcedure,
    testing::Values(
        PropertyCase{"AlignTextH", 2, nullptr, true, Notify::None},
        PropertyCase{"AlignTextV", 1, nullptr, true, Notify::None},
        PropertyCase{"AlignPictureH", 3, nullptr, true, Notify::None},
        PropertyCase{"Orientation", 1, nullptr, true, Notify::None},
        PropertyCase{"AlignPictureV", 2, nullptr, true, Notify::None},
        PropertyCase{"Margin", -2, nullptr, true, Notify::None},
        PropertyCase{"TextSpacing", 8, nullptr, true, Notify::None},
        PropertyCase{"BorderPopup", false, nullptr, true, Notify::None},
        PropertyCase{"ShowBorders", false, nullptr, true, Notify::None},
        PropertyCase{"ShowFocusRect", false, nullptr, true, Notify::None},
        PropertyCase{"BorderFillColour", 0x00123456u, "BorderFillColour", true, Notify::AfterRepaint},
        PropertyCase{"BorderDownFillColour", 0x00654321u, "BorderDownFillColour", true, Notify::AfterRepaint},
        PropertyCase{"BorderFillTransparency", QVariant::fromValue<uchar>(255), "BorderFillTransparency", true,
                     Notify::AfterRepaint},
        PropertyCase{"BorderColour", 0x00FF0000u, "BorderColour", true, Notify::AfterRepaint},
        PropertyCase{"UseMaskColour", true, "UseMaskColour", true, Notify::BeforeRepaint},
        PropertyCase{"MaskColour", 0x00FF00FFu, "MaskColour", true, Notify::BeforeRepaint},
        PropertyCase{"HighlightTextColour", 0x000000FFu, "HighlightTextColour", true, Notify::BeforeRepaint},
        PropertyCase{"Picture", QVariant::fromValue(redBitmap()), "Picture", true, Notify::BeforeRepaint},
        PropertyCase{"HovPicture", QVariant::fromValue(redBitmap()), "HovPicture", true, Notify::BeforeRepaint},
        PropertyCase{"DownPicture", QVariant::fromValue(redBitmap()), "DownPicture", true, Notify::BeforeRepaint},
        PropertyCase{"BGPicture", QVariant::fromValue(redBitmap()), "BGPicture", true, Notify::BeforeRepaint},
        PropertyCase{"ForeColour", 0x000000FFu, "ForeColour", true, Notify::BeforeRepaint},
        PropertyCase{"AlphaTransparency", QVariant::fromValue<uchar>(100), "TransparentCtl", true,
                     Notify::BeforeRepaint},
        PropertyCase{"DownTextColour", 0x0000FF00u, "DownTextColour", false, Notify::None},
        PropertyCase{"MoveContentsOnDown", false, nullptr, false, Notify::None},
        PropertyCase{"HighlightText", true, nullptr, false, Notify::None},
        PropertyCase{"Style", 1, nullptr, false, Notify::None},
        PropertyCase{"BorderStyle", 2, "BorderStyle", true, Notify::BeforeRepaint},
        PropertyCase{"Caption", QStringLiteral("&Open"), "Caption", true, Notify::BeforeRepaint},
        PropertyCase{"XPThemed", true, "XPThemed", true, Notify::BeforeRepaint},
        PropertyCase{"Font", boldFont(), nullptr, true, Notify::None},
        PropertyCase{"Enabled", false, nullptr, true, Notify::None},
        PropertyCase{"BackColour", 0x00FFFFFFu, nullptr, true, Notify::None},
        PropertyCase{"Value", true, nullptr, true, Notify::None},
        PropertyCase{"OLEDropMode", 1, nullptr, false, Notify::None}),
    [](const testing::TestParamInfo<PropertyCase>& caseInfo) { return std::string(caseInfo.param.property); });

// The thin style is the one a loaded button already has, and the caption is written back as read.
// Both setters must notice this and return before notifying or painting.
TEST(HoverCommandProperties, unchangedBorderStyleOrCaptionDoesNothing)
{
    ButtonForm form;
    HoverCommand& button = form.button();
    int notifications = 0;
    QObject::connect(&button, &platform::ui::UserControl::propertyChanged, &button, [&] { ++notifications; });
    const quint64 frames = button.frameCount();

    button.setBorderStyle(HoverCommand::hcsThinBorder);
    button.setCaption(button.Caption());

    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(button.frameCount(), frames);
}

// The rows are ordered so that each one changes the style, going 1, 2, 3, 0, 1, because writing
// the current style again does nothing. Style 3 is the flat border, which has a width of 0 just
// like style 0.
TEST(HoverCommandProperties, borderStyleSetsTheBorderWidth)
{
    ButtonForm form;
    HoverCommand& button = form.button();
    // clang-format off
    const std::pair<int, int> widths[] = {
        {2, 2},
        {3, 0},
        {0, 0},
        {1, 1},
    };
    // clang-format on
    for (const auto& [style, width] : widths) {
        EXPECT_TRUE(button.setBorderStyle(static_cast<HoverCommand::hcBorderStyle>(style)));
        EXPECT_EQ(internals(button).m_BorderWidth, width) << style;
    }
}

TEST(HoverCommandProperties, borderStyleOutsideTheRangeIsStoredAndReportedButNeitherNotifiedNorPainted)
{
    ButtonForm form;
    HoverCommand& button = form.button();
    // The thick style gives a width of 2, which differs from the width of 1 after loading. The
    // check below can then tell a width that was kept from one that was reset. The listener is
    // connected only afterwards, so this change is not counted.
    button.setBorderStyle(HoverCommand::hcsThickBorder);
    int notifications = 0;
    QObject::connect(&button, &platform::ui::UserControl::propertyChanged, &button, [&] { ++notifications; });
    const quint64 frames = button.frameCount();

    // For an unknown style the setter returns false but still stores the number. BorderStyle then
    // reads 7 while the width stays at 2, so the two no longer match and code must not derive one
    // from the other.
    EXPECT_FALSE(button.setBorderStyle(static_cast<HoverCommand::hcBorderStyle>(7)));

    EXPECT_EQ(int(button.BorderStyle()), 7);
    EXPECT_EQ(internals(button).m_BorderWidth, 2);
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(button.frameCount(), frames);
}

// The key is the character right after the first ampersand, in lower case. A doubled ampersand is
// not skipped: "Tom && &Jerry" gives "&" and not "j". With no ampersand, or nothing after it, the
// key is empty. One button takes the captions in turn, so "Cancel" also shows that the "o" from
// "&Open" is cleared.
TEST(HoverCommandProperties, captionAmpersandSetsTheLowerCaseAccessKey)
{
    ButtonForm form;
    HoverCommand& button = form.button();
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"&Open", "o"},
        {"Cancel", ""},
        {"Save &As", "a"},
        {"Tom && &Jerry", "&"},
        {"Last&", ""},
        {"&&x", "&"},
    };
    // clang-format on
    for (const auto& [caption, key] : cases) {
        button.setCaption(QString::fromLatin1(caption));
        EXPECT_EQ(button.accessKeys(), QString::fromLatin1(key)) << caption;
    }
}

// Setting a caption handles waiting events before it paints, so other code of the host can run
// inside the call. A caller must not rely on its state being untouched when setCaption returns.
TEST(HoverCommandProperties, captionLetsPendingMessagesRunBeforeItRepaints)
{
    ButtonForm form;
    HoverCommand& button = form.button();
    quint64 framesWhenPendingRan = 0;
    bool pendingRan = false;
    // A timer of zero only runs once events are processed. The test never does so itself, so if
    // the handler runs at all it runs within setCaption.
    QTimer::singleShot(0, &button, [&] {
        pendingRan = true;
        framesWhenPendingRan = button.frameCount();
    });
    const quint64 frames = button.frameCount();

    button.setCaption(QStringLiteral("Changed"));

    EXPECT_TRUE(pendingRan);
    // The pending handler still sees the old count, and the single repaint comes after it.
    EXPECT_EQ(framesWhenPendingRan, frames);
    EXPECT_EQ(button.frameCount(), frames + 1);
}

// Both properties accept a write and drop it. They still have to exist, because the property list
// checked in the last test includes them.
TEST(HoverCommandProperties, transparentColourPixelsReadZeroWhateverIsWritten)
{
    ButtonForm form;
    form.button().setProperty("TransparentColourPixelX", 7);
    form.button().setProperty("TransparentColourPixelY", 9);
    EXPECT_EQ(form.button().property("TransparentColourPixelX").toInt(), 0);
    EXPECT_EQ(form.button().property("TransparentColourPixelY").toInt(), 0);
}

// Both buttons are option buttons on the same form. Setting the value from code does not clear the
// other one, so a host that wants a single choice has to reset the rest itself.
TEST(HoverCommandProperties, valueOnAnOptionButtonFromTheHostLeavesTheOtherOptionsAlone)
{
    ButtonForm form(bagFor(QSize(80, 24), {{QStringLiteral("Style"), 2}}));
    HoverCommand* other = form.addButton(&form.form(), QStringLiteral("optOther"),
                                         bagFor(QSize(80, 24), {{QStringLiteral("Style"), 2}}), QRect(10, 40, 80, 24));
    other->setValue(true);
    form.button().setValue(true);
    EXPECT_TRUE(other->Value());
}

TEST(HoverCommandProperties, theDispatchInterfaceListsPropertiesEventsAndClassInformationInOrder)
{
    const QMetaObject& meta = HoverCommand::staticMetaObject;
    QStringList properties;
    // Starting at the offset leaves out what the base classes declare. The index follows the order
    // of the Q_PROPERTY lines in the class, so sorting or regrouping those lines fails the test.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        properties.append(QString::fromLatin1(meta.property(i).name()));
    EXPECT_EQ(properties, (QStringList{"AlignTextH",
                                       "AlignTextV",
                                       "AlignPictureH",
                                       "Orientation",
                                       "AlignPictureV",
                                       "BorderFillColour",
                                       "BorderDownFillColour",
                                       "BorderFillTransparency",
                                       "BorderColour",
                                       "Font",
                                       "Margin",
                                       "MoveContentsOnDown",
                                       "TransparentColourPixelX",
                                       "TransparentColourPixelY",
                                       "UseMaskColour",
                                       "MaskColour",
                                       "ForeColour",
                                       "TextSpacing",
                                       "BorderStyle",
                                       "BorderPopup",
                                       "ShowBorders",
                                       "ShowFocusRect",
                                       "HighlightText",
                                       "HighlightTextColour",
                                       "Picture",
                                       "HovPicture",
                                       "DownPicture",
                                       "BGPicture",
                                       "Caption",
                                       "XPThemed",
                                       "AlphaTransparency",
                                       "DownTextColour",
                                       "Enabled",
                                       "BackColour",
                                       "Style",
                                       "Value",
                                       "DropMenu",
                                       "OLEDropMode"}));

    QStringList events;
    // Signals are picked out by method type because slots and invokable methods share this index
    // range. A signal with default arguments would be listed more than once, since the meta-object
    // compiler adds an entry for each shorter form.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            events.append(QString::fromLatin1(meta.method(i).name()));
    }
    EXPECT_EQ(events, (QStringList{"Click", "MouseLeave", "MouseMove", "MouseDown", "MouseUp", "GetPictureOrg",
                                   "DropMenuClick", "DropMenuMouseLeave", "DropMenuMouseMove", "DropMenuMouseDown",
                                   "DropMenuMouseUp", "OLEDragDrop", "OLEDragOver", "KeyDown", "KeyPress", "KeyUp"}));
    // The lookup needs the normalised signature, and it succeeds only if Refresh is a signal, slot
    // or invokable method. An ordinary member function gives -1.
    EXPECT_GE(meta.indexOfMethod("Refresh()"), 0);

    // Enumeration keys are looked up by exact spelling, and an unknown key gives -1. Renaming an
    // enumerator therefore fails here even if its number stays the same.
    const QMetaEnum borderStyle = meta.enumerator(meta.indexOfEnumerator("hcBorderStyle"));
    EXPECT_EQ(borderStyle.keyToValue("hcsFlatBorder"), 3);
    const QMetaEnum state = meta.enumerator(meta.indexOfEnumerator("hcState"));
    EXPECT_EQ(state.keyToValue("hcdown"), 2);
    EXPECT_STREQ(meta.classInfo(meta.indexOfClassInfo("TypeLibrary")).value(), "Lumbra");
    EXPECT_STREQ(meta.classInfo(meta.indexOfClassInfo("HelpString")).value(), "Brenmark Hover Button");
    EXPECT_STREQ(meta.classInfo(meta.indexOfClassInfo("ProgID")).value(), "Lumbra.HoverCommand");
}
