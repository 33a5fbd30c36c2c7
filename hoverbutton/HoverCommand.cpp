#include "hoverbutton/HoverCommand.h"

#include "hoverbutton/HoverBtnServer.h"
#include "hoverbutton/Module1.h"
#include "hoverbutton/XPThemes.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/PropertyBag.h"
#include "platform/ui/ScaleUnits.h"
#include "platform/ui/SystemColors.h"

#include <QMetaObject>
#include <QStringList>
#include <QVariant>

namespace Lumbra {

using platform::ui::DeviceContext;
using platform::ui::Gdi;
using platform::ui::PropertyBag;
using platform::ui::ScaleUnits;
using platform::ui::SystemColors;
using platform::ui::VisualStyles;

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString wrapBreaks = QStringLiteral(" -");

constexpr quint32 defaultBackColour = 0x8000000Fu;
constexpr quint32 defaultForeColour = 0x80000012u;
constexpr quint32 defaultHighlightTextColour = 0x8000000Du;
constexpr quint32 defaultBorderFillColour = 0x000000FFu;
constexpr quint32 defaultBorderDownFillColour = 0x000586FFu;
constexpr quint8 defaultBorderFillTransparency = 128;
constexpr quint32 defaultBorderColour = 0x000000FFu;
constexpr quint32 defaultDownTextColour = 0x80000012u;

constexpr int lookRaised = 1;
constexpr int lookSunken = 2;
constexpr int lookFlat = 4;
constexpr int lookDisabled = 8;

// The layout always keeps this much room for a drop zone, whatever its own width.
constexpr int dropReservation = 20;

int pixelsOf(int himetric)
{
    return ScaleUnits::roundHalfEven(ScaleUnits::himetricToPixels(himetric));
}

// The 8 x 8 drop-arrow glyphs: a downward triangle on the classic face colour.
QImage dropArrowGlyph(bool enabled)
{
    QImage glyph = DeviceContext::createBitmap(8, 8);
    glyph.fill(QColor(214, 211, 206));
    const QColor arrow = enabled ? QColor(0, 0, 0) : QColor(128, 128, 128);
    for (int row = 3; row <= 6; ++row)
        for (int column = row - 2; column <= 10 - row; ++column)
            glyph.setPixelColor(column, row, arrow);
    return glyph;
}

QVariant colourValue(quint32 colour)
{
    return QVariant::fromValue<quint32>(colour);
}

QVariant byteValue(quint8 value)
{
    return QVariant::fromValue<uchar>(value);
}

} // namespace

HoverCommand::HoverCommand(QWidget* parent)
    : UserControl(parent)
{
    HoverBtnServer::objectCreated();
}

HoverCommand::~HoverCommand()
{
    Unsubclass();
    if (m_ButtonTheme)
        VisualStyles::closeThemeData(m_ButtonTheme);
    if (m_ToolbarTheme)
        VisualStyles::closeThemeData(m_ToolbarTheme);
    m_ButtonTheme = 0;
    m_ToolbarTheme = 0;
    HoverBtnServer::objectDestroyed();
}

// ---- Persistence -------------------------------------------------------------------------------

void HoverCommand::onInitProperties()
{
    m_Caption = baseName();
    m_BorderStyle = hcsThinBorder;
    m_BorderPopup = true;
    m_ShowBorders = true;
    m_ShowFocusRect = false;
    m_HighlightText = false;
    UpdateBorderWidth();
    m_AlignPictureH = hcaLeft;
    m_AlignPictureV = hcaMiddle;
    m_AlignTextH = hcaLeft;
    m_AlignTextV = hcaMiddle;
    m_Orientation = hcoHorizontal;
    m_Margin = 5;
    m_TextSpacing = 3;
    m_Style = hcButton;
    m_MoveContentsOnDown = true;
    m_AlphaTransparency = 255;
    m_UseMaskColour = false;
    m_MaskColour = 0;
    m_Picture = {};
    m_HovPicture = {};
    m_DownPicture = {};
    m_BGPicture = {};
    m_BorderFillColour = defaultBorderFillColour;
    m_BorderDownFillColour = defaultBorderDownFillColour;
    m_BorderFillTransparency = defaultBorderFillTransparency;
    m_BorderColour = defaultBorderColour;
    m_DownTextColour = defaultDownTextColour;
    BuildCaptionFont();
}

void HoverCommand::onReadProperties(const PropertyBag& bag)
{
    m_ReadingProperties = true;

    setCaption(bag.readText(QStringLiteral("Caption"), baseName()));
    // A stored style outside 0 to 3 stays stored and draws no border; loading goes on.
    setBorderStyle(static_cast<hcBorderStyle>(bag.readLong(QStringLiteral("BorderStyle"), hcsThinBorder)));
    m_ShowBorders = bag.readBoolean(QStringLiteral("ShowBorders"), true);
    setBorderPopup(bag.readBoolean(QStringLiteral("Popup"), true));
    m_ShowFocusRect = bag.readBoolean(QStringLiteral("ShowFocusRect"), true);
    setHighlightText(bag.readBoolean(QStringLiteral("HighlightText"), false));
    UpdateBorderWidth();

    setAlignPictureH(static_cast<hcHAlign>(bag.readLong(QStringLiteral("AlignPicH"), hcaLeft)));
    setAlignTextH(static_cast<hcHAlign>(bag.readLong(QStringLiteral("AlignTextH"), hcaLeft)));
    setAlignPictureV(static_cast<hcVAlign>(bag.readLong(QStringLiteral("AlignPicV"), hcaMiddle)));
    setAlignTextV(static_cast<hcVAlign>(bag.readLong(QStringLiteral("AlignTextV"), hcaMiddle)));
    setOrientation(static_cast<hcOrientation>(bag.readLong(QStringLiteral("Orientation"), hcoHorizontal)));
    setMargin(bag.readLong(QStringLiteral("Margin"), 5));
    setTextSpacing(bag.readLong(QStringLiteral("TextSpacing"), 3));

    m_UseMaskColour = bag.readBoolean(QStringLiteral("UseMaskColour"), false);
    m_MaskColour = bag.readColour(QStringLiteral("MaskColour"), 0);

    m_HovPicture = bag.readPicture(QStringLiteral("HovPicture"));
    m_Picture = bag.readPicture(QStringLiteral("Picture"));
    m_DownPicture = bag.readPicture(QStringLiteral("DownPicture"));
    m_BGPicture = bag.readPicture(QStringLiteral("BGPicture"));

    setBackColour(bag.readColour(QStringLiteral("BackColour"), defaultBackColour));
    setForeColour(bag.readColour(QStringLiteral("ForeColour"), defaultForeColour));
    setHighlightTextColour(bag.readColour(QStringLiteral("HighlightTextColour"), defaultHighlightTextColour));
    setEnabledProperty(bag.readBoolean(QStringLiteral("Enabled"), true));
    setOLEDropMode(static_cast<OLEDropModeConstants>(bag.readLong(QStringLiteral("OleDropMode"), odmNone)));
    setFontProperty(bag.readFont(QStringLiteral("Font"), Font()));

    setStyleProperty(static_cast<hcStyle>(bag.readLong(QStringLiteral("Style"), hcButton)));
    setMoveContentsOnDown(bag.readBoolean(QStringLiteral("MoveContentsOnDown"), true));
    setXPThemed(bag.readBoolean(QStringLiteral("XPThemed"), false));
    setAlphaTransparency(bag.readByte(QStringLiteral("TransparentCtl"), 255));
    setBorderFillColour(bag.readColour(QStringLiteral("BorderFillColour"), defaultBorderFillColour));
    setBorderDownFillColour(bag.readColour(QStringLiteral("BorderDownFillColour"), defaultBorderDownFillColour));
    setBorderFillTransparency(bag.readByte(QStringLiteral("BorderFillTransparency"), defaultBorderFillTransparency));
    setBorderColour(bag.readColour(QStringLiteral("BorderColour"), defaultBorderColour));
    setDownTextColour(bag.readColour(QStringLiteral("DownTextColour"), defaultDownTextColour));

    if (ambientUserMode())
        Subclass();
    XPThemes::FillVersionRecord();
    // The handles open whatever XPThemed says; XPThemed only decides whether they are used.
    if (XPThemes::ThemesSupported())
        OpenThemes();

    m_ReadingProperties = false;
    onPaint();
}

void HoverCommand::onWriteProperties(PropertyBag& bag)
{
    bag.writeProperty(QStringLiteral("Caption"), m_Caption, baseName());
    bag.writeProperty(QStringLiteral("BorderStyle"), qint32(m_BorderStyle), qint32(hcsThinBorder));
    bag.writeProperty(QStringLiteral("Popup"), m_BorderPopup, true);
    bag.writeProperty(QStringLiteral("ShowBorders"), m_ShowBorders, true);
    bag.writeProperty(QStringLiteral("ShowFocusRect"), m_ShowFocusRect, true);
    bag.writeProperty(QStringLiteral("HighlightText"), m_HighlightText, false);
    bag.writeProperty(QStringLiteral("AlignPicH"), qint32(m_AlignPictureH), qint32(hcaLeft));
    bag.writeProperty(QStringLiteral("AlignTextH"), qint32(m_AlignTextH), qint32(hcaLeft));
    bag.writeProperty(QStringLiteral("AlignPicV"), qint32(m_AlignPictureV), qint32(hcaMiddle));
    bag.writeProperty(QStringLiteral("AlignTextV"), qint32(m_AlignTextV), qint32(hcaMiddle));
    bag.writeProperty(QStringLiteral("Orientation"), qint32(m_Orientation), qint32(hcoHorizontal));
    bag.writeProperty(QStringLiteral("Margin"), m_Margin, qint32(5));
    bag.writeProperty(QStringLiteral("TextSpacing"), m_TextSpacing, qint32(3));
    bag.writeProperty(QStringLiteral("UseMaskColour"), m_UseMaskColour, false);
    bag.writeProperty(QStringLiteral("MaskColour"), colourValue(m_MaskColour), colourValue(0));
    bag.writeProperty(QStringLiteral("Picture"), QVariant::fromValue(m_Picture));
    bag.writeProperty(QStringLiteral("HovPicture"), QVariant::fromValue(m_HovPicture));
    bag.writeProperty(QStringLiteral("DownPicture"), QVariant::fromValue(m_DownPicture));
    bag.writeProperty(QStringLiteral("BGPicture"), QVariant::fromValue(m_BGPicture));
    bag.writeProperty(QStringLiteral("BackColour"), colourValue(backColor()), colourValue(defaultBackColour));
    bag.writeProperty(QStringLiteral("ForeColour"), colourValue(foreColor()), colourValue(defaultForeColour));
    bag.writeProperty(QStringLiteral("HighlightTextColour"), colourValue(m_HighlightTextColour),
                      colourValue(defaultHighlightTextColour));
    bag.writeProperty(QStringLiteral("Enabled"), isControlEnabled(), true);
    bag.writeProperty(QStringLiteral("OleDropMode"), qint32(oleDropMode()), qint32(odmNone));
    bag.writeProperty(QStringLiteral("Font"), font());
    bag.writeProperty(QStringLiteral("Style"), qint32(m_Style), qint32(hcButton));
    bag.writeProperty(QStringLiteral("MoveContentsOnDown"), m_MoveContentsOnDown, true);
    bag.writeProperty(QStringLiteral("XPThemed"), m_XPThemed, false);
    bag.writeProperty(QStringLiteral("TransparentCtl"), byteValue(m_AlphaTransparency), byteValue(255));
    bag.writeProperty(QStringLiteral("BorderFillColour"), colourValue(m_BorderFillColour),
                      colourValue(defaultBorderFillColour));
    bag.writeProperty(QStringLiteral("BorderDownFillColour"), colourValue(m_BorderDownFillColour),
                      colourValue(defaultBorderDownFillColour));
    bag.writeProperty(QStringLiteral("BorderFillTransparency"), byteValue(m_BorderFillTransparency),
                      byteValue(defaultBorderFillTransparency));
    bag.writeProperty(QStringLiteral("BorderColour"), colourValue(m_BorderColour), colourValue(defaultBorderColour));
    bag.writeProperty(QStringLiteral("DownTextColour"), colourValue(m_DownTextColour),
                      colourValue(defaultDownTextColour));
}

bool HoverCommand::UpdateBorderWidth()
{
    switch (static_cast<int>(m_BorderStyle)) {
    case 0:
    case hcsFlatBorder:
        m_BorderWidth = 0;
        return true;
    case hcsThinBorder:
        m_BorderWidth = 1;
        return true;
    case hcsThickBorder:
        m_BorderWidth = 2;
        return true;
    default:
        return false;
    }
}

void HoverCommand::BuildCaptionFont()
{
    // The realised font keeps face, cell height, weight and styles; Qt has no character sets.
    m_CaptionFont = Gdi::realizeFont(font());
}

void HoverCommand::OpenThemes()
{
    if (!m_ButtonTheme)
        m_ButtonTheme = VisualStyles::openThemeData(this, QStringLiteral("Button"));
    if (!m_ToolbarTheme)
        m_ToolbarTheme = VisualStyles::openThemeData(this, QStringLiteral("Toolbar"));
}

// ---- Property procedures ---------------------------------------------------------------------

void HoverCommand::setAlignTextH(hcHAlign value)
{
    m_AlignTextH = value;
    onPaint();
}

void HoverCommand::setAlignTextV(hcVAlign value)
{
    m_AlignTextV = value;
    onPaint();
}

void HoverCommand::setAlignPictureH(hcHAlign value)
{
    m_AlignPictureH = value;
    onPaint();
}

void HoverCommand::setOrientation(hcOrientation value)
{
    m_Orientation = value;
    onPaint();
}

void HoverCommand::setAlignPictureV(hcVAlign value)
{
    m_AlignPictureV = value;
    onPaint();
}

void HoverCommand::setBorderFillColour(quint32 value)
{
    m_BorderFillColour = value;
    onPaint();
    notifyPropertyChanged(QStringLiteral("BorderFillColour"));
}

void HoverCommand::setBorderDownFillColour(quint32 value)
{
    m_BorderDownFillColour = value;
    onPaint();
    notifyPropertyChanged(QStringLiteral("BorderDownFillColour"));
}

void HoverCommand::setBorderFillTransparency(quint8 value)
{
    m_BorderFillTransparency = value;
    onPaint();
    notifyPropertyChanged(QStringLiteral("BorderFillTransparency"));
}

void HoverCommand::setBorderColour(quint32 value)
{
    m_BorderColour = value;
    onPaint();
    notifyPropertyChanged(QStringLiteral("BorderColour"));
}

QFont HoverCommand::Font() const
{
    return font();
}

void HoverCommand::setFontProperty(const QFont& value)
{
    setFont(value);
    BuildCaptionFont();
    onPaint();
}

void HoverCommand::setMargin(qint32 value)
{
    m_Margin = value;
    onPaint();
}

void HoverCommand::setMoveContentsOnDown(bool value)
{
    m_MoveContentsOnDown = value;
}

void HoverCommand::setTransparentColourPixelX(qint32 /*value*/)
{
}

void HoverCommand::setTransparentColourPixelY(qint32 /*value*/)
{
}

void HoverCommand::setUseMaskColour(bool value)
{
    storeNotifyRepaint(m_UseMaskColour, value, QStringLiteral("UseMaskColour"));
}

void HoverCommand::setMaskColour(quint32 value)
{
    storeNotifyRepaint(m_MaskColour, value, QStringLiteral("MaskColour"));
}

quint32 HoverCommand::ForeColour() const
{
    return foreColor();
}

void HoverCommand::setForeColour(quint32 value)
{
    setForeColor(value);
    notifyPropertyChanged(QStringLiteral("ForeColour"));
    onPaint();
}

void HoverCommand::setTextSpacing(qint32 value)
{
    m_TextSpacing = value;
    onPaint();
}

bool HoverCommand::setBorderStyle(hcBorderStyle value)
{
    if (value == m_BorderStyle)
        return true;
    m_BorderStyle = value;
    if (!UpdateBorderWidth())
        return false;
    notifyPropertyChanged(QStringLiteral("BorderStyle"));
    onPaint();
    return true;
}

void HoverCommand::setBorderPopup(bool value)
{
    m_BorderPopup = value;
    onPaint();
}

void HoverCommand::setShowBorders(bool value)
{
    m_ShowBorders = value;
    onPaint();
}

void HoverCommand::setShowFocusRect(bool value)
{
    m_ShowFocusRect = value;
    onPaint();
}

void HoverCommand::setHighlightText(bool value)
{
    m_HighlightText = value;
}

void HoverCommand::setHighlightTextColour(quint32 value)
{
    storeNotifyRepaint(m_HighlightTextColour, value, QStringLiteral("HighlightTextColour"));
}

void HoverCommand::setPicture(const platform::ui::Picture& value)
{
    storeNotifyRepaint(m_Picture, value, QStringLiteral("Picture"));
}

void HoverCommand::setHovPicture(const platform::ui::Picture& value)
{
    storeNotifyRepaint(m_HovPicture, value, QStringLiteral("HovPicture"));
}

void HoverCommand::setDownPicture(const platform::ui::Picture& value)
{
    storeNotifyRepaint(m_DownPicture, value, QStringLiteral("DownPicture"));
}

void HoverCommand::setBGPicture(const platform::ui::Picture& value)
{
    storeNotifyRepaint(m_BGPicture, value, QStringLiteral("BGPicture"));
}

void HoverCommand::setCaption(const QString& value)
{
    if (value == m_Caption)
        return;
    m_Caption = value;
    const qsizetype ampersand = value.indexOf(QLatin1Char('&'));
    if (ampersand >= 0 && ampersand + 1 < value.size())
        setAccessKeys(value.mid(ampersand + 1, 1).toLower());
    else
        setAccessKeys(QString());
    notifyPropertyChanged(QStringLiteral("Caption"));
    doEvents();
    onPaint();
}

void HoverCommand::setXPThemed(bool value)
{
    m_XPThemed = value;
    if (value && !m_ButtonTheme && XPThemes::ThemesSupported())
        OpenThemes();
    notifyPropertyChanged(QStringLiteral("XPThemed"));
    onPaint();
}

void HoverCommand::setAlphaTransparency(quint8 value)
{
    storeNotifyRepaint(m_AlphaTransparency, value, QStringLiteral("TransparentCtl"));
}

void HoverCommand::setDownTextColour(quint32 value)
{
    m_DownTextColour = value;
    notifyPropertyChanged(QStringLiteral("DownTextColour"));
}

bool HoverCommand::Enabled() const
{
    return isControlEnabled();
}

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

void HoverCommand::setStyleProperty(hcStyle value)
{
    m_Style = value;
}

void HoverCommand::setValue(bool value)
{
    m_Value = value;
    onPaint();
}

void HoverCommand::setDropMenu(cHovBtnDropMenu* value)
{
    m_DropMenu = value;
    // A description nobody owns lives as long as the control, as a counted reference would.
    if (value && !value->parent())
        value->setParent(this);
}

HoverCommand::OLEDropModeConstants HoverCommand::OLEDropMode() const
{
    return static_cast<OLEDropModeConstants>(oleDropMode());
}

void HoverCommand::setOLEDropMode(OLEDropModeConstants value)
{
    setOleDropMode(static_cast<short>(value));
}

void HoverCommand::Refresh()
{
    m_ButtonActive = ButtonHasFocus();
    onPaint();
}

bool HoverCommand::IsThemed() const
{
    return m_XPThemed && m_ButtonTheme != 0;
}

bool HoverCommand::HasEmphasis() const
{
    return m_ShowFocusRect && (m_HasFocus || (!m_ButtonActive && isDefault()));
}

// ---- Layout and word wrap --------------------------------------------------------------------

void HoverCommand::CalcLayout(DeviceContext* hDC, QPoint& PicturePos, QPoint& CaptionPos)
{
    QPoint& P = PicturePos;
    QPoint& T = CaptionPos;
    P = QPoint(0, 0);
    T = QPoint(0, 0);

    const platform::ui::Picture* picture = StatePicture();
    int W = width();
    int H = height();

    VisualStyles::Margins margins;
    if (IsThemed()) {
        const int state = GetThemeStateId(GetLook(m_MouseState), QStringLiteral("Button"));
        margins = VisualStyles::themeMargins(m_ButtonTheme, VisualStyles::ButtonPushButton, state,
                                             VisualStyles::ContentMargins);
        W -= margins.left + margins.right;
        H -= margins.top + margins.bottom;
    }
    if (m_DropMenu)
        W -= dropReservation;

    int F = W - 2 * (m_BorderWidth + m_Margin);
    if (picture && m_Orientation == hcoHorizontal)
        F = ScaleUnits::roundHalfEven(F - (ScaleUnits::himetricToPixels(picture->width()) + m_TextSpacing));

    const int m = m_BorderWidth + m_Margin;
    int pw = 0;
    int ph = 0;
    if (picture) {
        pw = pixelsOf(picture->width());
        ph = pixelsOf(picture->height());
        switch (m_AlignPictureV) {
        case hcaTop:
            P.setY(m);
            break;
        case hcaBottom:
            P.setY(H - ph - m);
            break;
        case hcaMiddle:
            P.setY((H - ph) / 2);
            break;
        default:
            break;
        }
        switch (m_AlignPictureH) {
        case hcaLeft:
            P.setX(m);
            break;
        case hcaRight:
            P.setX(W - pw - m);
            break;
        case hcaCentre:
            P.setX((W - pw) / 2);
            break;
        default:
            break;
        }
    }

    m_WrappedCaption = WrapText(m_Caption, F, hDC, wrapBreaks);
    const QSize caption = MeasureText(hDC, m_WrappedCaption);
    const int cw = caption.width();
    const int ch = caption.height();

    switch (m_AlignTextV) {
    case hcaTop:
        T.setY(m);
        break;
    case hcaBottom:
        T.setY(H - ch - m);
        break;
    case hcaMiddle:
        T.setY(ScaleUnits::roundHalfEven((H - ch) / 2.0));
        break;
    default:
        break;
    }
    switch (m_AlignTextH) {
    case hcaLeft:
        T.setX(m);
        break;
    case hcaRight:
        T.setX(W - cw - m);
        break;
    case hcaCentre:
        T.setX(ScaleUnits::roundHalfEven((W - cw) / 2.0));
        break;
    default:
        break;
    }

    if (picture) {
        if (m_Orientation == hcoHorizontal && int(m_AlignTextH) == int(m_AlignPictureH)) {
            switch (m_AlignTextH) {
            case hcaLeft:
                T.setX(T.x() + pw + m_TextSpacing);
                break;
            case hcaRight:
                P.setX(P.x() - cw - m_TextSpacing);
                break;
            case hcaCentre:
                P.setX(ScaleUnits::roundHalfEven((W - (pw + m_TextSpacing + cw)) / 2.0));
                T.setX(P.x() + pw + m_TextSpacing);
                break;
            default:
                break;
            }
        } else if (m_Orientation == hcoVertical && int(m_AlignTextV) == int(m_AlignPictureV)) {
            switch (m_AlignTextV) {
            case hcaTop:
                T.setY(T.y() + ph + m_TextSpacing);
                break;
            case hcaBottom:
                P.setY(P.y() - ch - m_TextSpacing);
                break;
            case hcaMiddle:
                P.setY(ScaleUnits::roundHalfEven((H - (ph + m_TextSpacing + ch)) / 2.0));
                T.setY(P.y() + ph + m_TextSpacing);
                break;
            default:
                break;
            }
        }
    }

    if (IsThemed()) {
        P += QPoint(margins.left, margins.top);
        T += QPoint(margins.left, margins.top);
    }
    ApplyDownOffset(P);
    ApplyDownOffset(T);
}

QString HoverCommand::WrapText(const QString& Text, qint32 MaxWidth, DeviceContext* hDC, const QString& BreakChars)
{
    if (!hDC || MaxWidth <= 0)
        return Text;
    const QFont previous = hDC->selectFont(m_CaptionFont);

    // Positions are 1-based character positions in s, as the wrap rules count them.
    QString s = Module1::StripNulls(Text);
    qint32 lineStart = 1;
    qint32 lastBreak = 1;
    qint32 pos = NextBreak(1, s, wrapBreaks);
    while (pos != -1) {
        const QString piece = pos > 0 ? s.mid(lineStart - 1, pos - lineStart) : s.mid(lineStart - 1);
        if (Gdi::textExtent(*hDC, piece).width() > MaxWidth) {
            const qint32 b = NextBreak(lastBreak, s, BreakChars);
            // The first word, or the only word since the last break, is too wide: it ends its line.
            if (b == pos || lastBreak == 1)
                lastBreak = pos;
            if (lastBreak > 0)
                s = s.left(lastBreak) + crlf + s.mid(lastBreak);
            if (pos != 0) {
                pos = lastBreak + 2;
                lineStart = pos + 1;
            }
        }
        if (pos <= 0) {
            pos = -1;
        } else {
            lastBreak = pos;
            pos = NextBreak(pos + 1, s, BreakChars);
        }
    }

    hDC->selectFont(previous);
    return s;
}

qint32 HoverCommand::NextBreak(qint32 Start, const QString& Text, const QString& BreakChars)
{
    if (Text.isEmpty())
        return 0;
    const qint32 length = static_cast<qint32>(Text.size());
    qint32 best = length;
    for (const QChar breakChar : BreakChars) {
        const qsizetype found = Start > length ? -1 : Text.indexOf(breakChar, qMax(Start, 1) - 1);
        const qint32 p = found < 0 ? 0 : static_cast<qint32>(found) + 1;
        if (p > 0 && p < best)
            best = p;
    }
    return best == length ? 0 : best;
}

QSize HoverCommand::MeasureText(DeviceContext* hDC, const QString& Text)
{
    if (!hDC || Text.isEmpty())
        return {0, 0};
    const QFont previous = hDC->selectFont(m_CaptionFont);
    qint32 width = 0;
    qint32 height = 0;
    for (const QString& line : Text.split(crlf)) {
        const QSize extent = Gdi::textExtent(*hDC, line);
        width = Module1::MaxLong(width, extent.width());
        height += extent.height();
    }
    hDC->selectFont(previous);
    return {width, height};
}

void HoverCommand::DrawTextLines(DeviceContext& hDC, const QString& Text, int x, int y)
{
    if (Text.isEmpty())
        return;
    for (const QString& line : Text.split(crlf)) {
        Gdi::drawStatePrefixText(hDC, line, QPoint(x, y));
        y += Gdi::textExtent(hDC, line).height();
    }
}

void HoverCommand::ApplyDownOffset(QPoint& Pos) const
{
    if (m_MoveContentsOnDown && m_BorderStyle != hcsFlatBorder
        && (m_MouseState == hcdown || (m_Style != hcButton && m_Value)))
        Pos += QPoint(1, 1);
}

// ---- Painting ----------------------------------------------------------------------------------

void HoverCommand::onPaint()
{
    if (m_ReadingProperties)
        return;
    int W = width();
    int H = height();
    if (W <= 0 || H <= 0)
        return;

    QImage memory = DeviceContext::createBitmap(W, H);
    DeviceContext memoryDc(&memory);

    qint32 x = 0;
    qint32 y = 0;
    emit GetPictureOrg(x, y);
    if (m_MouseState == hcdown && m_BorderStyle != hcsFlatBorder) {
        ++x;
        ++y;
    }
    const QPoint previousOrigin = memoryDc.setBrushOrigin(QPoint(x, y));
    const QRect whole(0, 0, W, H);
    if (m_BGPicture.isNone())
        Gdi::fillRect(memoryDc, whole, Module1::TranslateColour(BackColour()));
    else
        Gdi::fillRectPattern(memoryDc, whole, m_BGPicture.image());
    memoryDc.setBrushOrigin(previousOrigin);

    if (m_ShowBorders)
        DrawBorders(memoryDc, whole);

    if (m_AlphaTransparency != 255) {
        const QRect r = GetRectInParent();
        const QImage parentPixels = formPixels(r);
        Gdi::alphaBlend(memoryDc, whole, parentPixels, QRect(0, 0, r.width(), r.height()),
                        static_cast<quint8>(255 - m_AlphaTransparency));
    }

    QPoint picturePos;
    QPoint captionPos;
    CalcLayout(&memoryDc, picturePos, captionPos);
    DrawPicture(memoryDc, picturePos);
    DrawCaption(memoryDc, captionPos);
    DrawDropPart(memoryDc);

    // The GetPictureOrg handler may have resized the control.
    W = width();
    H = height();
    blitToWindow(memory, W, H);
}

int HoverCommand::VisualState() const
{
    return (m_Style != hcButton && m_Value) ? hcdown : m_MouseState;
}

int HoverCommand::GetLook(int State) const
{
    int look = 0;
    if (m_BorderPopup && (State == hcNormal || m_LeftDuringEvent))
        look = lookFlat;
    else if ((State == hcNormal && !m_BorderPopup) || State == hcHover)
        look = lookRaised;
    else if (State == hcdown)
        look = lookSunken;
    if (!Enabled())
        look |= lookDisabled;
    return look;
}

int HoverCommand::GetThemeStateId(int Look, const QString& ClassName) const
{
    const bool button = ClassName == QLatin1String("Button");
    if (!button && ClassName != QLatin1String("Toolbar"))
        return 0;
    if (Look & lookDisabled)
        return 4;
    const bool emphasis = HasEmphasis();
    switch (Look) {
    case lookRaised:
        if (m_BorderPopup)
            return 2;
        if (emphasis)
            return button ? 5 : 2;
        return 1;
    case lookSunken:
        return 3;
    case lookFlat:
        if (emphasis)
            return button ? 5 : 2;
        return 1;
    default:
        return 0;
    }
}

const platform::ui::Picture* HoverCommand::StatePicture() const
{
    if (!m_DownPicture.isNone() && (m_MouseState == hcdown || m_Value))
        return &m_DownPicture;
    if (!m_HovPicture.isNone() && m_MouseState == hcHover)
        return &m_HovPicture;
    if (!m_Picture.isNone())
        return &m_Picture;
    return nullptr;
}

void HoverCommand::DrawBorders(DeviceContext& hDC, const QRect& Rect)
{
    if (!hasExtender())
        return;
    const int look = GetLook(VisualState());
    if (IsThemed()) {
        VisualStyles::drawThemeBackground(m_ButtonTheme, hDC, VisualStyles::ButtonPushButton,
                                          GetThemeStateId(look, QStringLiteral("Button")), Rect, &Rect);
        return;
    }
    switch (look & 7) {
    case lookRaised:
        if (m_BorderStyle == hcsThinBorder) {
            Gdi::drawEdge(hDC, Rect, Gdi::RaisedInner, Gdi::AllSides);
        } else if (m_BorderStyle == hcsThickBorder) {
            Gdi::drawEdge(hDC, Rect, Gdi::EdgeRaised, Gdi::Right | Gdi::Bottom);
            Gdi::drawEdge(hDC, Rect.adjusted(0, 0, -1, -1), Gdi::RaisedInner, Gdi::Left | Gdi::Top);
        } else if (m_BorderStyle == hcsFlatBorder) {
            DrawFlatBorder(hDC, Rect, m_BorderFillColour, m_BorderColour);
        }
        break;
    case lookSunken:
        if (m_BorderStyle == hcsThinBorder || m_BorderStyle == hcsThickBorder)
            Gdi::drawEdge(hDC, Rect, Gdi::SunkenOuter, Gdi::AllSides);
        else if (m_BorderStyle == hcsFlatBorder)
            DrawFlatBorder(hDC, Rect, m_BorderDownFillColour, m_BorderColour);
        break;
    default:
        break;
    }
    if (HasEmphasis())
        Gdi::drawFocusRect(hDC, Rect.adjusted(2, 2, -2, -2));
}

void HoverCommand::DrawFlatBorder(DeviceContext& hDC, const QRect& Rect, quint32 FillColour, quint32 OutlineColour)
{
    const int right = Rect.x() + Rect.width();
    const int bottom = Rect.y() + Rect.height();
    if (m_BorderFillTransparency == 255) {
        Gdi::fillRect(hDC, Rect, FillColour);
    } else {
        // Any value below 255 only switches the fill to a half-strength blend.
        QImage fill = DeviceContext::createBitmap(right, bottom);
        DeviceContext fillDc(&fill);
        Gdi::fillRect(fillDc, Rect, FillColour);
        Gdi::alphaBlend(hDC, QRect(0, 0, right, bottom), fill, QRect(0, 0, right, bottom), 128);
    }
    Gdi::polyline(hDC, {QPoint(0, 0), QPoint(right - 1, 0), QPoint(right - 1, bottom - 1), QPoint(0, bottom - 1),
                        QPoint(0, 0)},
                  OutlineColour);
}

void HoverCommand::DrawPicture(DeviceContext& hDC, const QPoint& Pos)
{
    const platform::ui::Picture* picture = StatePicture();
    if (!picture)
        return;
    const int w = pixelsOf(picture->width());
    const int h = pixelsOf(picture->height());
    const bool enabled = Enabled();
    switch (picture->type()) {
    case platform::ui::Picture::Bitmap:
        if (!enabled)
            Gdi::drawStateBitmap(hDC, picture->image(), Pos, QSize(w, h), true);
        else if (m_UseMaskColour)
            Gdi::transparentBlt(hDC, QRect(Pos, QSize(w, h)), picture->image(), QRect(0, 0, w, h), m_MaskColour);
        else
            Gdi::bitBlt(hDC, Pos.x(), Pos.y(), w, h, picture->image());
        break;
    case platform::ui::Picture::Icon:
        Gdi::drawStateIcon(hDC, picture->image(), Pos, QSize(w, h), !enabled);
        break;
    default:
        break;
    }
}

void HoverCommand::DrawCaption(DeviceContext& hDC, const QPoint& Pos)
{
    const QFont previous = hDC.selectFont(m_CaptionFont);
    quint32 colour;
    if (Enabled()) {
        if (m_HighlightText && m_MouseState != hcNormal)
            colour = m_HighlightTextColour;
        else if (m_MouseState == hcdown)
            colour = m_DownTextColour;
        else
            colour = ForeColour();
        colour = Module1::TranslateColour(colour);
    } else {
        colour = SystemColors::sysColor(SystemColors::ButtonShadow);
    }
    hDC.setTextColor(SystemColors::toQColor(colour));
    // Prefix text is drawn glyphs only, which is the transparent background mode.
    DrawTextLines(hDC, m_WrappedCaption, Pos.x(), Pos.y());
    hDC.selectFont(previous);
}

void HoverCommand::DrawDropPart(DeviceContext& hDC)
{
    if (!m_DropMenu)
        return;
    const int look = GetLook(VisualState());
    const double W = width();
    const double H = height();

    if (IsThemed()) {
        const VisualStyles::Margins m = VisualStyles::themeMargins(
            m_ButtonTheme, VisualStyles::ButtonPushButton, GetThemeStateId(look, QStringLiteral("Button")),
            VisualStyles::ContentMargins);
        const int s = GetThemeStateId(look, QStringLiteral("Toolbar"));
        const QSize size = VisualStyles::themePartSize(m_ToolbarTheme, VisualStyles::ToolbarSeparator, s,
                                                       VisualStyles::SizeMinimum);
        const int left = ScaleUnits::roundHalfEven(W - dropReservation - m.right - size.width());
        const int right = left + size.width();
        const int top = m.top + 5;
        const int bottom = ScaleUnits::roundHalfEven(H - m.bottom - 5);
        const QRect separator(left, top, right - left, bottom - top);
        VisualStyles::drawThemeBackground(m_ToolbarTheme, hDC, VisualStyles::ToolbarSeparator, s, separator,
                                          &separator);
        return;
    }

    const int arrowWidth = m_DropMenu->DropArrowWidth;
    const int X = ScaleUnits::roundHalfEven(W - arrowWidth);
    const bool separator = (m_DropMenu->DrawSepLine && m_MouseState == hcNormal)
        || (m_DropMenu->DrawHoverSepLine && m_MouseState == hcHover)
        || (m_DropMenu->DrawDownSepLine && m_MouseState == hcdown);
    if (separator) {
        if (m_BorderStyle == hcsFlatBorder) {
            Gdi::drawLine(hDC, QPoint(X, 0), QPoint(X, ScaleUnits::roundHalfEven(H)), m_BorderColour);
        } else {
            QPoint topLeft(X, m_BorderWidth + 2);
            ApplyDownOffset(topLeft);
            QPoint bottomRight(topLeft.x() + 2, ScaleUnits::roundHalfEven(H - m_BorderWidth - 2));
            ApplyDownOffset(bottomRight);
            Gdi::drawEdge(hDC,
                          QRect(topLeft.x(), topLeft.y(), bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()),
                          Gdi::SunkenOuter, Gdi::AllSides);
        }
    }

    const int glyphWidth = arrowWidth - 2;
    if (glyphWidth <= 0)
        return;
    static const QImage enabledGlyph = dropArrowGlyph(true);
    static const QImage disabledGlyph = dropArrowGlyph(false);
    const QImage stretched = Gdi::stretch(Enabled() ? enabledGlyph : disabledGlyph, QRect(0, 0, 8, 8),
                                          QSize(glyphWidth, 8));
    QPoint pos(X + 1, ScaleUnits::roundHalfEven((H - 8) / 2.0));
    ApplyDownOffset(pos);
    const quint32 transparent = SystemColors::toColorRef(stretched.pixelColor(0, 0));
    Gdi::transparentBlt(hDC, QRect(pos, QSize(glyphWidth, 8)), stretched, QRect(0, 0, glyphWidth, 8), transparent);
}

QRect HoverCommand::GetRectInParent() const
{
    QWidget* form = parentForm();
    const QPoint topLeft = (form && form != this) ? mapTo(form, QPoint(0, 0)) : QPoint(0, 0);
    return QRect(topLeft, QSize(width(), height()));
}

// ---- Input, focus and option groups ----------------------------------------------------------

void HoverCommand::Subclass()
{
    // Qt delivers the mouse leaving directly; the subclass only decides that the control heeds it.
    m_Subclassed = true;
}

void HoverCommand::Unsubclass()
{
    m_Subclassed = false;
}

void HoverCommand::TrackMouseLeave()
{
    trackMouseLeave();
}

bool HoverCommand::InDropZone(float x) const
{
    return m_DropMenu && x >= static_cast<float>(width() - m_DropMenu->DropArrowWidth);
}

void HoverCommand::onMouseDown(short button, short shift, float x, float y)
{
    releaseCapture();
    m_MouseState = hcdown;
    onPaint();
    m_RaisingMouseEvent = true;
    if (InDropZone(x))
        emit DropMenuMouseDown(button, shift, x, y);
    else
        emit MouseDown(button, shift, x, y);
    m_RaisingMouseEvent = false;
    m_MouseState = m_LeftDuringEvent ? hcNormal : hcdown;
    m_LeftDuringEvent = false;
    onPaint();
}

void HoverCommand::onMouseMove(short button, short shift, float x, float y)
{
    TrackMouseLeave();
    if (button == 0 && m_MouseState != hcHover) {
        m_MouseState = hcHover;
        onPaint();
    } else if (button != 0 && m_MouseState != hcdown) {
        m_MouseState = hcdown;
        onPaint();
    }
    m_RaisingMouseEvent = true;
    if (InDropZone(x))
        emit DropMenuMouseMove(button, shift, x, y);
    else
        emit MouseMove(button, shift, x, y);
    m_RaisingMouseEvent = false;
    m_MouseState = m_LeftDuringEvent ? hcNormal : (button != 0 ? hcdown : hcHover);
    m_LeftDuringEvent = false;
    onPaint();
}

void HoverCommand::onMouseUp(short button, short shift, float x, float y)
{
    if (m_Style == hcCheckbox) {
        m_Value = !m_Value;
    } else if (m_Style == hcOption) {
        m_Value = true;
        ClearOtherOptions();
    }
    m_RaisingMouseEvent = true;
    if (InDropZone(x))
        emit DropMenuMouseUp(button, shift, x, y);
    else
        emit MouseUp(button, shift, x, y);
    m_RaisingMouseEvent = false;
    m_MouseState = m_LeftDuringEvent ? hcNormal : hcHover;
    m_LeftDuringEvent = false;
    onPaint();
    if (button == 1) {
        if (InDropZone(x))
            emit DropMenuClick();
        else
            emit Click();
    }
}

void HoverCommand::onMouseLeave()
{
    // Without the subclass (in a designer) the window ignores the notification.
    if (!m_Subclassed)
        return;
    if (m_RaisingMouseEvent) {
        m_LeftDuringEvent = true;
        return;
    }
    m_MouseState = hcNormal;
    onPaint();
    emit MouseLeave();
}

void HoverCommand::onKeyDown(short keyCode, short shift)
{
    emit KeyDown(keyCode, shift);
}

void HoverCommand::onKeyPress(short keyAscii)
{
    emit KeyPress(keyAscii);
}

void HoverCommand::onKeyUp(short keyCode, short shift)
{
    emit KeyUp(keyCode, shift);
}

void HoverCommand::onAccessKeyPress(short /*keyAscii*/)
{
    emit Click();
}

void HoverCommand::onEnterFocus()
{
    FocusChanged(true);
}

void HoverCommand::onExitFocus()
{
    FocusChanged(false);
}

void HoverCommand::FocusChanged(bool hasFocus)
{
    m_HasFocus = hasFocus;
    m_ButtonActive = ButtonHasFocus();
    onPaint();
    // Every button of the form, this one included, so the default button shows or drops its look.
    for (UserControl* control : formControls()) {
        const QString type = typeName(control).toLower();
        if (type != QLatin1String("commandbutton") && type != QLatin1String("hovercommand"))
            continue;
        if (!QMetaObject::invokeMethod(control, "Refresh"))
            break;
    }
}

bool HoverCommand::ButtonHasFocus() const
{
    const QWidget* form = parentForm();
    const QWidget* active = form ? form->focusWidget() : nullptr;
    if (!active)
        return false;
    for (UserControl* control : formControls()) {
        const QString type = typeName(control).toLower();
        if ((type == QLatin1String("commandbutton") || type == QLatin1String("hovercommand")) && control == active)
            return true;
    }
    return false;
}

void HoverCommand::ClearOtherOptions()
{
    const QString ownType = baseName();
    for (UserControl* control : formControls()) {
        if (typeName(control) != ownType || IsSameControl(control))
            continue;
        if (control->property("Style").toInt() == hcOption)
            control->setProperty("Value", false);
    }
}

bool HoverCommand::IsSameControl(QObject* Ctl) const
{
    if (typeName(Ctl) != typeName(this))
        return false;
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

void HoverCommand::onOleDragOver(const QMimeData* data, std::int32_t effect, short button, short shift, float x,
                                 float y, short state)
{
    if (ambientScaleUnits().toLower() == QLatin1String("twip")) {
        x = static_cast<float>(ScaleUnits::pixelsToTwips(x));
        y = static_cast<float>(ScaleUnits::pixelsToTwips(y));
    }
    emit OLEDragOver(data, effect, button, shift, x, y, state);
}

void HoverCommand::onOleDragDrop(const QMimeData* data, std::int32_t effect, short button, short shift, float x,
                                 float y)
{
    if (ambientScaleUnits().toLower() == QLatin1String("twip")) {
        x = static_cast<float>(ScaleUnits::pixelsToTwips(x));
        y = static_cast<float>(ScaleUnits::pixelsToTwips(y));
    }
    emit OLEDragDrop(data, effect, button, shift, x, y);
}

} // namespace Lumbra
