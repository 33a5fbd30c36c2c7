/*
 * Implements the properties, persistence and lifetime of a hover button control. Most values sit
 * in the private object behind d, while colours for text and background, font, enabled state and
 * drop mode are kept by the UserControl base. onInitProperties fills in starting values,
 * onReadProperties restores them from a property bag, and onWriteProperties stores them under the
 * same keys. Setters store a value and, depending on the property, repaint, announce the change,
 * or both. The destructor gives back what the control took along the way: menu reference,
 * subclassing, theme handles and its place in the server's object count.
 */
#include "hoverbutton/HoverCommand.h"

#include <QVariant>

#include "hoverbutton/HoverBtnServer.h"
#include "hoverbutton/HoverCommandAccessible.h"
#include "hoverbutton/HoverCommandPrivate.h"
#include "hoverbutton/XPThemes.h"
#include "platform/ui/AccessibleFactory.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/PropertyBag.h"
#include "platform/ui/VisualStyles.h"

namespace korvale::hoverbutton {

using platform::ui::PropertyBag;
using platform::ui::VisualStyles;

namespace {

// These defaults serve twice, as the fallback when a bag lacks the entry and as the default handed
// over when writing. Changing one also changes how a stored control without that entry loads.
constexpr quint32 defaultBackColour = 0x8000000Fu;
constexpr quint32 defaultForeColour = 0x80000012u;
constexpr quint32 defaultHighlightTextColour = 0x8000000Du;
constexpr quint32 defaultBorderFillColour = 0x000000FFu;
constexpr quint32 defaultBorderDownFillColour = 0x000586FFu;
constexpr quint8 defaultBorderFillTransparency = 128;
constexpr quint32 defaultBorderColour = 0x000000FFu;
constexpr quint32 defaultDownTextColour = 0x80000012u;

// Wraps the value and its default in the same QVariant type, so that the two can be compared like
// for like when a property is written.
QVariant colourValue(quint32 colour)
{
    return QVariant::fromValue<quint32>(colour);
}

// Keeps the byte as an unsigned char variant, the counterpart of readByte on loading, instead of
// letting it widen to an int.
QVariant byteValue(quint8 value)
{
    return QVariant::fromValue<uchar>(value);
}

} // namespace

// Counting the object in makes HoverBtnServer::canUnloadNow answer hrFalse for as long as this
// control lives; the destructor counts it out.
HoverCommand::HoverCommand(QWidget* parent)
    : UserControl(parent),
      d(std::make_unique<HoverCommandPrivate>(this))
{
    HoverBtnServer::objectCreated();
    platform::ui::installAccessibleFactory<HoverCommand, HoverCommandAccessible>();
}

// Undoes the control's outside ties while the private object still exists. The menu reference
// released here is the one setDropMenu took, and the server count drops last, after the cleanup
// above it has run.
HoverCommand::~HoverCommand()
{
    if (d->m_DropMenu)
        d->m_DropMenu->Release();
    d->Unsubclass();
    // A handle of 0 means no theme is open, so a control that never opened its themes closes
    // nothing.
    if (d->m_ButtonTheme)
        VisualStyles::closeThemeData(d->m_ButtonTheme);
    if (d->m_ToolbarTheme)
        VisualStyles::closeThemeData(d->m_ToolbarTheme);
    d->m_ButtonTheme = 0;
    d->m_ToolbarTheme = 0;
    HoverBtnServer::objectDestroyed();
}

// ---- Persistence -------------------------------------------------------------------------------

void HoverCommand::onInitProperties()
{
    // Values go straight into the fields, not through the setters, so the repaints and change
    // notifications of the setters do not happen while a new control is being set up.
    d->m_Caption = baseName();
    d->m_BorderStyle = hcsThinBorder;
    d->m_BorderPopup = true;
    d->m_ShowBorders = true;
    // A new button starts with false, whereas a bag without this entry loads as true. Writing uses
    // true as its default too, so false is the value that differs from the default.
    d->m_ShowFocusRect = false;
    d->m_HighlightText = false;
    // Must come after the border style is set, because the width is worked out from it.
    d->UpdateBorderWidth();
    d->m_AlignPictureH = hcaLeft;
    d->m_AlignPictureV = hcaMiddle;
    d->m_AlignTextH = hcaLeft;
    d->m_AlignTextV = hcaMiddle;
    d->m_Orientation = hcoHorizontal;
    d->m_Margin = 5;
    d->m_TextSpacing = 3;
    d->m_Style = hcButton;
    d->m_MoveContentsOnDown = true;
    d->m_AlphaTransparency = 255;
    d->m_UseMaskColour = false;
    d->m_MaskColour = 0;
    d->m_Picture = {};
    d->m_HovPicture = {};
    d->m_DownPicture = {};
    d->m_BGPicture = {};
    d->m_BorderFillColour = defaultBorderFillColour;
    d->m_BorderDownFillColour = defaultBorderDownFillColour;
    d->m_BorderFillTransparency = defaultBorderFillTransparency;
    d->m_BorderColour = defaultBorderColour;
    d->m_DownTextColour = defaultDownTextColour;
    // The caption font is built separately from the control's own font, so it has to be prepared
    // here as well as in setFontProperty.
    d->BuildCaptionFont();
}

void HoverCommand::onReadProperties(const PropertyBag& bag)
{
    // The flag stays up while the setters below run, many of which call onPaint. It comes down
    // just before the closing onPaint, so that last paint sees the finished state.
    d->m_ReadingProperties = true;

    setCaption(bag.readText(QStringLiteral("Caption"), baseName()));
    // A stored style outside 0 to 3 stays stored and draws no border; loading goes on.
    setBorderStyle(static_cast<hcBorderStyle>(bag.readLong(QStringLiteral("BorderStyle"), hcsThinBorder)));
    // Stored directly, which skips the repaint in setShowBorders; the closing onPaint covers it.
    d->m_ShowBorders = bag.readBoolean(QStringLiteral("ShowBorders"), true);
    setBorderPopup(bag.readBoolean(QStringLiteral("Popup"), true));
    d->m_ShowFocusRect = bag.readBoolean(QStringLiteral("ShowFocusRect"), true);
    setHighlightText(bag.readBoolean(QStringLiteral("HighlightText"), false));
    // setBorderStyle returns early when the stored style equals the current one and then leaves
    // the width alone. This call makes sure the width is worked out in that case too.
    d->UpdateBorderWidth();

    setAlignPictureH(static_cast<hcHAlign>(bag.readLong(QStringLiteral("AlignPicH"), hcaLeft)));
    setAlignTextH(static_cast<hcHAlign>(bag.readLong(QStringLiteral("AlignTextH"), hcaLeft)));
    setAlignPictureV(static_cast<hcVAlign>(bag.readLong(QStringLiteral("AlignPicV"), hcaMiddle)));
    setAlignTextV(static_cast<hcVAlign>(bag.readLong(QStringLiteral("AlignTextV"), hcaMiddle)));
    setOrientation(static_cast<hcOrientation>(bag.readLong(QStringLiteral("Orientation"), hcoHorizontal)));
    setMargin(bag.readLong(QStringLiteral("Margin"), 5));
    setTextSpacing(bag.readLong(QStringLiteral("TextSpacing"), 3));

    d->m_UseMaskColour = bag.readBoolean(QStringLiteral("UseMaskColour"), false);
    d->m_MaskColour = bag.readColour(QStringLiteral("MaskColour"), 0);

    // The pictures bypass setPicture and its siblings, so loading them raises no change
    // notification and no repaint for each one. They have no fallback value to pass.
    d->m_HovPicture = bag.readPicture(QStringLiteral("HovPicture"));
    d->m_Picture = bag.readPicture(QStringLiteral("Picture"));
    d->m_DownPicture = bag.readPicture(QStringLiteral("DownPicture"));
    d->m_BGPicture = bag.readPicture(QStringLiteral("BGPicture"));

    setBackColour(bag.readColour(QStringLiteral("BackColour"), defaultBackColour));
    setForeColour(bag.readColour(QStringLiteral("ForeColour"), defaultForeColour));
    setHighlightTextColour(bag.readColour(QStringLiteral("HighlightTextColour"), defaultHighlightTextColour));
    setEnabledProperty(bag.readBoolean(QStringLiteral("Enabled"), true));
    setOLEDropMode(static_cast<OLEDropModeConstants>(bag.readLong(QStringLiteral("OleDropMode"), odmNone)));
    // Without a stored font the control's present font is used. Going through the setter also
    // rebuilds the caption font from whichever font was chosen.
    setFontProperty(bag.readFont(QStringLiteral("Font"), Font()));

    setStyleProperty(static_cast<hcStyle>(bag.readLong(QStringLiteral("Style"), hcButton)));
    setMoveContentsOnDown(bag.readBoolean(QStringLiteral("MoveContentsOnDown"), true));
    setXPThemed(bag.readBoolean(QStringLiteral("XPThemed"), false));
    // The property is called AlphaTransparency but its stored key is TransparentCtl; renaming the
    // key would make existing stored controls fall back to 255.
    setAlphaTransparency(bag.readByte(QStringLiteral("TransparentCtl"), 255));
    setBorderFillColour(bag.readColour(QStringLiteral("BorderFillColour"), defaultBorderFillColour));
    setBorderDownFillColour(bag.readColour(QStringLiteral("BorderDownFillColour"), defaultBorderDownFillColour));
    setBorderFillTransparency(bag.readByte(QStringLiteral("BorderFillTransparency"), defaultBorderFillTransparency));
    setBorderColour(bag.readColour(QStringLiteral("BorderColour"), defaultBorderColour));
    setDownTextColour(bag.readColour(QStringLiteral("DownTextColour"), defaultDownTextColour));

    // Subclassing happens only when the host reports user mode, that is when the control is
    // running and not being designed. The destructor calls Unsubclass in either case.
    if (ambientUserMode())
        d->Subclass();
    XPThemes::FillVersionRecord();
    // The handles open whatever XPThemed says; XPThemed only decides whether they are used.
    if (XPThemes::ThemesSupported())
        d->OpenThemes();

    // Cleared before onPaint, not after, so the paint that shows the loaded control does not run
    // as part of the loading.
    d->m_ReadingProperties = false;
    onPaint();
}

void HoverCommand::onWriteProperties(PropertyBag& bag)
{
    // Keys and defaults here must match those in onReadProperties, or a value comes back as
    // something else. Several keys differ from the property names: Popup holds BorderPopup,
    // AlignPicH holds AlignPictureH, and AlignPicV holds AlignPictureV.
    bag.writeProperty(QStringLiteral("Caption"), d->m_Caption, baseName());
    // Enum values are written as qint32 because onReadProperties fetches them with readLong and
    // casts them back.
    bag.writeProperty(QStringLiteral("BorderStyle"), qint32(d->m_BorderStyle), qint32(hcsThinBorder));
    bag.writeProperty(QStringLiteral("Popup"), d->m_BorderPopup, true);
    bag.writeProperty(QStringLiteral("ShowBorders"), d->m_ShowBorders, true);
    bag.writeProperty(QStringLiteral("ShowFocusRect"), d->m_ShowFocusRect, true);
    bag.writeProperty(QStringLiteral("HighlightText"), d->m_HighlightText, false);
    bag.writeProperty(QStringLiteral("AlignPicH"), qint32(d->m_AlignPictureH), qint32(hcaLeft));
    bag.writeProperty(QStringLiteral("AlignTextH"), qint32(d->m_AlignTextH), qint32(hcaLeft));
    bag.writeProperty(QStringLiteral("AlignPicV"), qint32(d->m_AlignPictureV), qint32(hcaMiddle));
    bag.writeProperty(QStringLiteral("AlignTextV"), qint32(d->m_AlignTextV), qint32(hcaMiddle));
    bag.writeProperty(QStringLiteral("Orientation"), qint32(d->m_Orientation), qint32(hcoHorizontal));
    bag.writeProperty(QStringLiteral("Margin"), d->m_Margin, qint32(5));
    bag.writeProperty(QStringLiteral("TextSpacing"), d->m_TextSpacing, qint32(3));
    bag.writeProperty(QStringLiteral("UseMaskColour"), d->m_UseMaskColour, false);
    bag.writeProperty(QStringLiteral("MaskColour"), colourValue(d->m_MaskColour), colourValue(0));
    // Pictures are handed over without a default to compare with, as is the font further down.
    bag.writeProperty(QStringLiteral("Picture"), QVariant::fromValue(d->m_Picture));
    bag.writeProperty(QStringLiteral("HovPicture"), QVariant::fromValue(d->m_HovPicture));
    bag.writeProperty(QStringLiteral("DownPicture"), QVariant::fromValue(d->m_DownPicture));
    bag.writeProperty(QStringLiteral("BGPicture"), QVariant::fromValue(d->m_BGPicture));
    // Read from the base class, which owns these colours; there is no copy in the private object
    // to fall out of step.
    bag.writeProperty(QStringLiteral("BackColour"), colourValue(backColor()), colourValue(defaultBackColour));
    bag.writeProperty(QStringLiteral("ForeColour"), colourValue(foreColor()), colourValue(defaultForeColour));
    bag.writeProperty(QStringLiteral("HighlightTextColour"), colourValue(d->m_HighlightTextColour),
                      colourValue(defaultHighlightTextColour));
    bag.writeProperty(QStringLiteral("Enabled"), isControlEnabled(), true);
    bag.writeProperty(QStringLiteral("OleDropMode"), qint32(oleDropMode()), qint32(odmNone));
    bag.writeProperty(QStringLiteral("Font"), font());
    bag.writeProperty(QStringLiteral("Style"), qint32(d->m_Style), qint32(hcButton));
    bag.writeProperty(QStringLiteral("MoveContentsOnDown"), d->m_MoveContentsOnDown, true);
    bag.writeProperty(QStringLiteral("XPThemed"), d->m_XPThemed, false);
    bag.writeProperty(QStringLiteral("TransparentCtl"), byteValue(d->m_AlphaTransparency), byteValue(255));
    bag.writeProperty(QStringLiteral("BorderFillColour"), colourValue(d->m_BorderFillColour),
                      colourValue(defaultBorderFillColour));
    bag.writeProperty(QStringLiteral("BorderDownFillColour"), colourValue(d->m_BorderDownFillColour),
                      colourValue(defaultBorderDownFillColour));
    bag.writeProperty(QStringLiteral("BorderFillTransparency"), byteValue(d->m_BorderFillTransparency),
                      byteValue(defaultBorderFillTransparency));
    bag.writeProperty(QStringLiteral("BorderColour"), colourValue(d->m_BorderColour), colourValue(defaultBorderColour));
    bag.writeProperty(QStringLiteral("DownTextColour"), colourValue(d->m_DownTextColour),
                      colourValue(defaultDownTextColour));
}

// ---- Property procedures ---------------------------------------------------------------------

HoverCommand::hcHAlign HoverCommand::AlignTextH() const
{
    return d->m_AlignTextH;
}

// Repaints on every call, even with an unchanged value, and announces nothing. The other alignment
// setters and those for orientation, margin and text spacing follow the same pattern.
void HoverCommand::setAlignTextH(hcHAlign value)
{
    d->m_AlignTextH = value;
    onPaint();
}

HoverCommand::hcVAlign HoverCommand::AlignTextV() const
{
    return d->m_AlignTextV;
}

void HoverCommand::setAlignTextV(hcVAlign value)
{
    d->m_AlignTextV = value;
    onPaint();
}

HoverCommand::hcHAlign HoverCommand::AlignPictureH() const
{
    return d->m_AlignPictureH;
}

void HoverCommand::setAlignPictureH(hcHAlign value)
{
    d->m_AlignPictureH = value;
    onPaint();
}

HoverCommand::hcOrientation HoverCommand::Orientation() const
{
    return d->m_Orientation;
}

void HoverCommand::setOrientation(hcOrientation value)
{
    d->m_Orientation = value;
    onPaint();
}

HoverCommand::hcVAlign HoverCommand::AlignPictureV() const
{
    return d->m_AlignPictureV;
}

void HoverCommand::setAlignPictureV(hcVAlign value)
{
    d->m_AlignPictureV = value;
    onPaint();
}

quint32 HoverCommand::BorderFillColour() const
{
    return d->m_BorderFillColour;
}

// The field is set before the notification goes out, so a listener that reads the property back
// already gets the new colour. The remaining border fill and border colour setters work alike.
void HoverCommand::setBorderFillColour(quint32 value)
{
    d->m_BorderFillColour = value;
    onPaint();
    notifyPropertyChanged(QStringLiteral("BorderFillColour"));
}

quint32 HoverCommand::BorderDownFillColour() const
{
    return d->m_BorderDownFillColour;
}

void HoverCommand::setBorderDownFillColour(quint32 value)
{
    d->m_BorderDownFillColour = value;
    onPaint();
    notifyPropertyChanged(QStringLiteral("BorderDownFillColour"));
}

quint8 HoverCommand::BorderFillTransparency() const
{
    return d->m_BorderFillTransparency;
}

// The quint8 type itself limits the value to 0 to 255, so no range check is needed.
void HoverCommand::setBorderFillTransparency(quint8 value)
{
    d->m_BorderFillTransparency = value;
    onPaint();
    notifyPropertyChanged(QStringLiteral("BorderFillTransparency"));
}

quint32 HoverCommand::BorderColour() const
{
    return d->m_BorderColour;
}

void HoverCommand::setBorderColour(quint32 value)
{
    d->m_BorderColour = value;
    onPaint();
    notifyPropertyChanged(QStringLiteral("BorderColour"));
}

QFont HoverCommand::Font() const
{
    return font();
}

// The order matters: the caption font is rebuilt after the control has its new font and before the
// repaint, which would otherwise draw the caption with the old one.
void HoverCommand::setFontProperty(const QFont& value)
{
    setFont(value);
    d->BuildCaptionFont();
    onPaint();
}

qint32 HoverCommand::Margin() const
{
    return d->m_Margin;
}

// The number is stored as given, with no lower or upper limit applied.
void HoverCommand::setMargin(qint32 value)
{
    d->m_Margin = value;
    onPaint();
}

bool HoverCommand::MoveContentsOnDown() const
{
    return d->m_MoveContentsOnDown;
}

// Stores the flag without a repaint or a notification, unlike most setters here.
void HoverCommand::setMoveContentsOnDown(bool value)
{
    d->m_MoveContentsOnDown = value;
}

// The value is dropped: nothing is stored, painted or announced. The setter for Y behaves the same
// way.
void HoverCommand::setTransparentColourPixelX(qint32 /*value*/) {}

void HoverCommand::setTransparentColourPixelY(qint32 /*value*/) {}

bool HoverCommand::UseMaskColour() const
{
    return d->m_UseMaskColour;
}

void HoverCommand::setUseMaskColour(bool value)
{
    // The private helper takes the field, the new value and the name to announce. The mask colour,
    // highlight text colour, all four pictures and the alpha value go the same way, so a change to
    // the helper reaches all of them.
    d->storeNotifyRepaint(d->m_UseMaskColour, value, QStringLiteral("UseMaskColour"));
}

quint32 HoverCommand::MaskColour() const
{
    return d->m_MaskColour;
}

void HoverCommand::setMaskColour(quint32 value)
{
    d->storeNotifyRepaint(d->m_MaskColour, value, QStringLiteral("MaskColour"));
}

quint32 HoverCommand::ForeColour() const
{
    return foreColor();
}

// The colour lives in the base class. The change is announced first and painted afterwards, so
// anything a listener adjusts in response is included in the paint.
void HoverCommand::setForeColour(quint32 value)
{
    setForeColor(value);
    notifyPropertyChanged(QStringLiteral("ForeColour"));
    onPaint();
}

qint32 HoverCommand::TextSpacing() const
{
    return d->m_TextSpacing;
}

void HoverCommand::setTextSpacing(qint32 value)
{
    d->m_TextSpacing = value;
    onPaint();
}

HoverCommand::hcBorderStyle HoverCommand::BorderStyle() const
{
    return d->m_BorderStyle;
}

// Returns true when the style was taken over or was already set, and false when it is not a valid
// one.
bool HoverCommand::setBorderStyle(hcBorderStyle value)
{
    if (value == d->m_BorderStyle)
        return true;
    d->m_BorderStyle = value;
    // The width calculation doubles as the validity check. Setting 7, for example, stores 7, fails
    // here, raises the error and returns false; the notification and the repaint are skipped, and
    // the field keeps 7.
    if (!d->UpdateBorderWidth()) {
        platform::ui::Dispatch::raiseError(QStringLiteral("Invalid property value"));
        return false;
    }
    notifyPropertyChanged(QStringLiteral("BorderStyle"));
    onPaint();
    return true;
}

bool HoverCommand::BorderPopup() const
{
    return d->m_BorderPopup;
}

void HoverCommand::setBorderPopup(bool value)
{
    d->m_BorderPopup = value;
    onPaint();
}

bool HoverCommand::ShowBorders() const
{
    return d->m_ShowBorders;
}

void HoverCommand::setShowBorders(bool value)
{
    d->m_ShowBorders = value;
    onPaint();
}

bool HoverCommand::ShowFocusRect() const
{
    return d->m_ShowFocusRect;
}

void HoverCommand::setShowFocusRect(bool value)
{
    d->m_ShowFocusRect = value;
    onPaint();
}

bool HoverCommand::HighlightText() const
{
    return d->m_HighlightText;
}

// Stores only; a caller that wants the change drawn at once has to repaint, for instance through
// Refresh.
void HoverCommand::setHighlightText(bool value)
{
    d->m_HighlightText = value;
}

quint32 HoverCommand::HighlightTextColour() const
{
    return d->m_HighlightTextColour;
}

void HoverCommand::setHighlightTextColour(quint32 value)
{
    d->storeNotifyRepaint(d->m_HighlightTextColour, value, QStringLiteral("HighlightTextColour"));
}

platform::ui::Picture HoverCommand::Picture() const
{
    return d->m_Picture;
}

void HoverCommand::setPicture(const platform::ui::Picture& value)
{
    d->storeNotifyRepaint(d->m_Picture, value, QStringLiteral("Picture"));
}

platform::ui::Picture HoverCommand::HovPicture() const
{
    return d->m_HovPicture;
}

void HoverCommand::setHovPicture(const platform::ui::Picture& value)
{
    d->storeNotifyRepaint(d->m_HovPicture, value, QStringLiteral("HovPicture"));
}

platform::ui::Picture HoverCommand::DownPicture() const
{
    return d->m_DownPicture;
}

void HoverCommand::setDownPicture(const platform::ui::Picture& value)
{
    d->storeNotifyRepaint(d->m_DownPicture, value, QStringLiteral("DownPicture"));
}

platform::ui::Picture HoverCommand::BGPicture() const
{
    return d->m_BGPicture;
}

void HoverCommand::setBGPicture(const platform::ui::Picture& value)
{
    d->storeNotifyRepaint(d->m_BGPicture, value, QStringLiteral("BGPicture"));
}

QString HoverCommand::Caption() const
{
    return d->m_Caption;
}

void HoverCommand::setCaption(const QString& value)
{
    // An unchanged caption stops here, which spares the notification, the event processing and the
    // repaint below.
    if (value == d->m_Caption)
        return;
    d->m_Caption = value;
    // The character after the first ampersand becomes the access key, in lower case. In "Save &As"
    // the ampersand is at index 5, so the character at index 6 gives "a". With no ampersand, or
    // with one as the last character, any earlier access key is cleared.
    const qsizetype ampersand = value.indexOf(QLatin1Char('&'));
    if (ampersand >= 0 && ampersand + 1 < value.size())
        setAccessKeys(value.mid(ampersand + 1, 1).toLower());
    else
        setAccessKeys(QString());
    notifyPropertyChanged(QStringLiteral("Caption"));
    // Pending events run here, so other code may act on the control before this call returns.
    // Caption and access key are both in place by then, and the paint comes afterwards.
    doEvents();
    onPaint();
}

bool HoverCommand::XPThemed() const
{
    return d->m_XPThemed;
}

void HoverCommand::setXPThemed(bool value)
{
    d->m_XPThemed = value;
    // Opens the themes only when there is no button theme handle yet, so switching on repeatedly
    // does not open them again. Switching off leaves the handles open; the destructor closes them.
    if (value && !d->m_ButtonTheme && XPThemes::ThemesSupported())
        d->OpenThemes();
    notifyPropertyChanged(QStringLiteral("XPThemed"));
    onPaint();
}

quint8 HoverCommand::AlphaTransparency() const
{
    return d->m_AlphaTransparency;
}

void HoverCommand::setAlphaTransparency(quint8 value)
{
    // Announces the stored key, TransparentCtl, and not the name of the property, so listeners
    // must watch for that name.
    d->storeNotifyRepaint(d->m_AlphaTransparency, value, QStringLiteral("TransparentCtl"));
}

quint32 HoverCommand::DownTextColour() const
{
    return d->m_DownTextColour;
}

// Announces the change but does not repaint, so the new colour appears whenever the button is next
// drawn.
void HoverCommand::setDownTextColour(quint32 value)
{
    d->m_DownTextColour = value;
    notifyPropertyChanged(QStringLiteral("DownTextColour"));
}

bool HoverCommand::Enabled() const
{
    return isControlEnabled();
}

// The enabled state belongs to the base class; the repaint is asked for here so that the button's
// look follows it.
void HoverCommand::setEnabledProperty(bool value)
{
    setControlEnabled(value);
    onPaint();
}

quint32 HoverCommand::BackColour() const
{
    return backColor();
}

void HoverCommand::setBackColour(quint32 value)
{
    setBackColor(value);
    onPaint();
}

HoverCommand::hcStyle HoverCommand::Style() const
{
    return d->m_Style;
}

// Neither repaints nor announces. During loading, the closing onPaint of onReadProperties shows
// the style.
void HoverCommand::setStyleProperty(hcStyle value)
{
    d->m_Style = value;
}

bool HoverCommand::Value() const
{
    return d->m_Value;
}

// Repaints without a change notification, so a host learns of a new value only by reading it.
void HoverCommand::setValue(bool value)
{
    d->m_Value = value;
    onPaint();
}

// Hands out the pointer without taking a reference for the caller; code that keeps it beyond the
// button's use must call AddRef itself.
cHovBtnDropMenu* HoverCommand::DropMenu() const
{
    return d->m_DropMenu.data();
}

// Holds one reference per button on the menu it shows. Two buttons sharing a menu hold two, and
// each gives up its own when its menu is replaced or the button is destroyed. Passing null just
// lets go of the current menu.
void HoverCommand::setDropMenu(cHovBtnDropMenu* value)
{
    if (value == d->m_DropMenu)
        return;
    if (value) {
        // The new menu is secured before the old one is released. Its parent is cleared only if
        // that parent is a HoverCommand; a menu with another kind of parent stays with it.
        value->AddRef();
        // A menu made as a button's child would die with that button: the buttons that show it own it now.
        if (qobject_cast<HoverCommand*>(value->parent()))
            value->setParent(nullptr);
    }
    // Gives back the reference taken when the old menu was set. The old menu may be gone after
    // this, so it must not be used again.
    if (d->m_DropMenu)
        d->m_DropMenu->Release();
    d->m_DropMenu = value;
}

HoverCommand::OLEDropModeConstants HoverCommand::OLEDropMode() const
{
    return static_cast<OLEDropModeConstants>(oleDropMode());
}

void HoverCommand::setOLEDropMode(OLEDropModeConstants value)
{
    // The base class keeps the mode as a short, so the enum is cast on the way in and back again
    // in OLEDropMode.
    setOleDropMode(static_cast<short>(value));
}

void HoverCommand::Refresh()
{
    // Focus is looked up afresh before painting, so Refresh also corrects an active state that no
    // longer matches the real focus.
    d->m_ButtonActive = d->ButtonHasFocus();
    onPaint();
}

// ---- Option groups -----------------------------------------------------------------------------

bool HoverCommand::IsSameControl(QObject* Ctl) const
{
    // Type, name and index are compared in turn, and the first difference settles it. Members of
    // one control array share type and name, so only the index separates them: 1 against 2 gives
    // false, 2 against 2 gives true.
    if (typeName(Ctl) != typeName(this))
        return false;
    // The cast gives null for an object that is not a UserControl, which then counts as different
    // and is not asked for a name.
    const auto* other = qobject_cast<const UserControl*>(Ctl);
    if (!other || other->extenderName() != extenderName())
        return false;
    const std::optional<int> otherIndex = other->extenderIndex();
    const std::optional<int> ownIndex = extenderIndex();
    // A control outside a control array has no Index to tell it apart.
    if (!otherIndex || !ownIndex)
        return true;
    return *otherIndex == *ownIndex;
}

} // namespace korvale::hoverbutton
