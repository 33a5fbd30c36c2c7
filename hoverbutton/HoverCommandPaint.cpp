// The hover button's painting: the paint routine and its drawing helpers.

#include <QEvent>
#include <QPainter>
#include <QStringList>

#include "hoverbutton/HoverCommand.h"
#include "hoverbutton/HoverCommandPrivate.h"
#include "hoverbutton/Module1.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/ScaleUnits.h"
#include "platform/ui/SystemColors.h"

namespace korvale::hoverbutton {

using platform::ui::DeviceContext;
using platform::ui::Gdi;
using platform::ui::ScaleUnits;
using platform::ui::SystemColors;
using platform::ui::VisualStyles;

namespace {

// Must match the separator that HoverCommandLayout inserts, or wrapped captions would be drawn on
// one line.
const QString crlf = QStringLiteral("\r\n");

// The first three looks exclude one another; lookDisabled is a flag added on top, so a disabled
// flat look is 12. Masking with 7 removes the flag.
constexpr int lookRaised = 1;
constexpr int lookSunken = 2;
constexpr int lookFlat = 4;
constexpr int lookDisabled = 8;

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
    // Row 3 spans columns 1 to 7 and each row below loses one pixel at either end, down to column
    // 4 alone in row 6. The corner at 0, 0 keeps the background colour, which DrawDropPart relies
    // on.
    for (int row = 3; row <= 6; ++row)
        for (int column = row - 2; column <= 10 - row; ++column)
            glyph.setPixelColor(column, row, arrow);
    return glyph;
}

} // namespace

// Builds the whole frame off screen and copies it to the window in one go, which avoids flicker.
// Later layers cover earlier ones: background, borders, blend with the form, picture, caption,
// drop part. The mouse and focus handlers call it directly, so a new state shows without waiting
// for a paint event.
void HoverCommand::onPaint()
{
    if (d->m_ReadingProperties || deferFirstFrame())
        return;
    int W = width();
    int H = height();
    if (W <= 0 || H <= 0)
        return;

    QImage memory = DeviceContext::createBitmap(W, H);
    DeviceContext memoryDc(&memory);

    qint32 x = 0;
    qint32 y = 0;
    // x and y go out by reference, so a connected handler can move the origin of the background
    // pattern.
    emit GetPictureOrg(x, y);
    // The pattern moves one pixel right and down with the press, except with a flat border.
    if (d->m_MouseState == hcdown && d->m_BorderStyle != hcsFlatBorder) {
        ++x;
        ++y;
    }
    const QPoint previousOrigin = memoryDc.setBrushOrigin(QPoint(x, y));
    const QRect whole(0, 0, W, H);
    if (d->m_BGPicture.isNone())
        Gdi::fillRect(memoryDc, whole, Module1::TranslateColour(BackColour()));
    else
        Gdi::fillRectPattern(memoryDc, whole, d->m_BGPicture.image());
    memoryDc.setBrushOrigin(previousOrigin);

    if (d->m_ShowBorders)
        d->DrawBorders(memoryDc, whole);

    // 255 means opaque and skips the blend. At 200 the form's pixels are mixed in with strength
    // 55. Picture, caption and drop part are drawn afterwards and so stay at full strength.
    if (d->m_AlphaTransparency != 255) {
        const QRect r = d->GetRectInParent();
        const QImage parentPixels = formPixels(r);
        Gdi::alphaBlend(memoryDc, whole, parentPixels, QRect(0, 0, r.width(), r.height()),
                        static_cast<quint8>(255 - d->m_AlphaTransparency));
    }

    QPoint picturePos;
    QPoint captionPos;
    // Has to precede DrawCaption, because it also refreshes m_WrappedCaption, the text drawn
    // there.
    d->CalcLayout(memoryDc, picturePos, captionPos);
    d->DrawPicture(memoryDc, picturePos);
    d->DrawCaption(memoryDc, captionPos);
    d->DrawDropPart(memoryDc);

    // The GetPictureOrg handler may have resized the control.
    W = width();
    H = height();
    blitToWindow(memory, W, H);
    // A frame drawn outside a paint event is kept for the next one, which then only shows it.
    d->m_FrameAwaitsPaintEvent = !d->m_InPaintEvent;
}

void HoverCommand::paintEvent(QPaintEvent* event)
{
    if (d->m_FrameAwaitsPaintEvent) {
        // This paint event shows the frame that a change of state has just drawn: no second paint.
        d->m_FrameAwaitsPaintEvent = false;
        QPainter painter(this);
        painter.drawImage(0, 0, windowImage());
        return;
    }
    // While this is set, an onPaint leaves m_FrameAwaitsPaintEvent false, so a frame drawn within
    // this event does not make the next paint event skip its drawing.
    d->m_InPaintEvent = true;
    UserControl::paintEvent(event);
    d->m_InPaintEvent = false;
}

bool HoverCommand::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::EnabledChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // These change what a paint draws, so the last direct frame may be stale: paint anew.
        d->m_FrameAwaitsPaintEvent = false;
        break;
    default:
        break;
    }
    return UserControl::event(event);
}

// A checked option or checkbox looks pressed wherever the pointer is; a plain button follows the
// pointer state.
int HoverCommandPrivate::VisualState() const
{
    return (m_Style != HoverCommand::hcButton && m_Value) ? HoverCommand::hcdown : m_MouseState;
}

int HoverCommandPrivate::GetLook(int State) const
{
    int look = 0;
    // A popup border is flat at rest, raised under the pointer and sunken when pressed. A leave
    // noted during a mouse event makes it flat at once, even though m_MouseState is corrected only
    // after the handler returns.
    if (m_BorderPopup && (State == HoverCommand::hcNormal || m_LeftDuringEvent))
        look = lookFlat;
    else if ((State == HoverCommand::hcNormal && !m_BorderPopup) || State == HoverCommand::hcHover)
        look = lookRaised;
    else if (State == HoverCommand::hcdown)
        look = lookSunken;
    // Added as a flag, so the base look survives for the classic borders, which mask it out.
    if (!q->Enabled())
        look |= lookDisabled;
    return look;
}

int HoverCommandPrivate::GetThemeStateId(int Look, const QString& ClassName) const
{
    const bool button = ClassName == QLatin1String("Button");
    if (!button && ClassName != QLatin1String("Toolbar"))
        return 0;
    // Tested before the switch, whose cases compare the whole value and would match no look that
    // carries the disabled flag.
    if (Look & lookDisabled)
        return 4;
    // A button that draws no focus rectangle still shows the focus, by its emphasised look.
    const bool emphasis = HasEmphasis() || HasFocusEmphasisOnly();
    switch (Look) {
    case lookRaised:
        // With a popup border the raised look arises only under the pointer, so it maps to a state
        // of its own. Without one, rest and hover are both raised and share the states below.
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

void HoverCommandPrivate::DrawBorders(DeviceContext& hDC, const QRect& Rect)
{
    if (!q->hasExtender())
        return;
    const int look = GetLook(VisualState());
    // The theme draws the complete button face over the background. Returning here also skips the
    // classic focus rectangle; GetThemeStateId expresses the focus instead.
    if (IsThemed()) {
        VisualStyles::drawThemeBackground(m_ButtonTheme, hDC, VisualStyles::ButtonPushButton,
                                          GetThemeStateId(look, QStringLiteral("Button")), Rect, &Rect);
        return;
    }
    // The flat look matches no case and draws no border, but still gets the focus rectangle below.
    switch (look & 7) {
    case lookRaised:
        if (m_BorderStyle == HoverCommand::hcsThinBorder) {
            Gdi::drawEdge(hDC, Rect, Gdi::RaisedInner, Gdi::AllSides);
        } else if (m_BorderStyle == HoverCommand::hcsThickBorder) {
            // The thick border takes two passes: the full raised edge on the right and bottom,
            // then a thin one on the left and top of a rectangle one pixel smaller.
            Gdi::drawEdge(hDC, Rect, Gdi::EdgeRaised, Gdi::Right | Gdi::Bottom);
            Gdi::drawEdge(hDC, Rect.adjusted(0, 0, -1, -1), Gdi::RaisedInner, Gdi::Left | Gdi::Top);
        } else if (m_BorderStyle == HoverCommand::hcsFlatBorder) {
            DrawFlatBorder(hDC, Rect, m_BorderFillColour, m_BorderColour);
        }
        break;
    case lookSunken:
        if (m_BorderStyle == HoverCommand::hcsThinBorder || m_BorderStyle == HoverCommand::hcsThickBorder)
            Gdi::drawEdge(hDC, Rect, Gdi::SunkenOuter, Gdi::AllSides);
        else if (m_BorderStyle == HoverCommand::hcsFlatBorder)
            DrawFlatBorder(hDC, Rect, m_BorderDownFillColour, m_BorderColour);
        break;
    default:
        break;
    }
    if (HasEmphasis())
        Gdi::drawFocusRect(hDC, Rect.adjusted(2, 2, -2, -2));
}

// Expects a Rect starting at 0, 0, as onPaint passes it, because the outline is drawn from that
// point. The fill comes first so that the outline stays at full strength on top of it.
void HoverCommandPrivate::DrawFlatBorder(DeviceContext& hDC, const QRect& Rect, quint32 FillColour,
                                         quint32 OutlineColour)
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
    // right and bottom lie one past the last pixel, hence the minus one: a width of 80 puts the
    // right line at x = 79. The fifth point closes the outline.
    Gdi::polyline(
        hDC, {QPoint(0, 0), QPoint(right - 1, 0), QPoint(right - 1, bottom - 1), QPoint(0, bottom - 1), QPoint(0, 0)},
        OutlineColour);
}

void HoverCommandPrivate::DrawPicture(DeviceContext& hDC, const QPoint& Pos)
{
    const platform::ui::Picture* picture = StatePicture();
    if (!picture)
        return;
    // Rounded the same way as in the layout, so the drawn size agrees with the space set aside for
    // it.
    const int w = pixelsOf(picture->width());
    const int h = pixelsOf(picture->height());
    const bool enabled = q->Enabled();
    switch (picture->type()) {
    case platform::ui::Picture::Bitmap:
        // The disabled case is decided first, so the mask colour applies to enabled bitmaps only.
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

void HoverCommandPrivate::DrawCaption(DeviceContext& hDC, const QPoint& Pos)
{
    const QFont previous = hDC.selectFont(m_CaptionFont);
    quint32 colour;
    if (q->Enabled()) {
        // The highlight colour wins both on hover and when pressed; the down colour applies only
        // if highlighting is off. The pointer state decides, not Value, so a checked option at
        // rest has the normal text colour.
        if (m_HighlightText && m_MouseState != HoverCommand::hcNormal)
            colour = m_HighlightTextColour;
        else if (m_MouseState == HoverCommand::hcdown)
            colour = m_DownTextColour;
        else
            colour = q->ForeColour();
        colour = Module1::TranslateColour(colour);
    } else {
        colour = SystemColors::sysColor(SystemColors::ButtonShadow);
    }
    hDC.setTextColor(SystemColors::toQColor(colour));
    // Prefix text is drawn glyphs only, which is the transparent background mode.
    DrawTextLines(hDC, m_WrappedCaption, Pos.x(), Pos.y());
    hDC.selectFont(previous);
}

void HoverCommandPrivate::DrawDropPart(DeviceContext& hDC)
{
    if (!m_DropMenu)
        return;
    const int look = GetLook(VisualState());
    const double W = q->width();
    const double H = q->height();

    if (IsThemed()) {
        const VisualStyles::Margins m =
            VisualStyles::themeMargins(m_ButtonTheme, VisualStyles::ButtonPushButton,
                                       GetThemeStateId(look, QStringLiteral("Button")), VisualStyles::ContentMargins);
        const int s = GetThemeStateId(look, QStringLiteral("Toolbar"));
        const QSize size =
            VisualStyles::themePartSize(m_ToolbarTheme, VisualStyles::ToolbarSeparator, s, VisualStyles::SizeMinimum);
        // Puts the separator's right side at the end of the room CalcLayout leaves for the
        // contents. With width 120, right margin 4 and separator width 2 it runs from 94 to 96,
        // and 96 is 120 - 4 - 20.
        const int left = ScaleUnits::roundHalfEven(W - HoverCommandLayout::DropReservation - m.right - size.width());
        const int right = left + size.width();
        // Five pixels stay free above and below, inside the theme's content margins.
        const int top = m.top + 5;
        const int bottom = ScaleUnits::roundHalfEven(H - m.bottom - 5);
        const QRect separator(left, top, right - left, bottom - top);
        VisualStyles::drawThemeBackground(m_ToolbarTheme, hDC, VisualStyles::ToolbarSeparator, s, separator,
                                          &separator);
        return;
    }

    const HoverCommandLayout layout = Layout();
    const int arrowWidth = m_DropMenu->DropArrowWidth;
    // The same left edge that InDropZone tests, so the drawn arrow and the area that reacts to the
    // mouse agree. The layout's reservation is a fixed width and does not follow DropArrowWidth.
    const int X = ScaleUnits::roundHalfEven(W - arrowWidth);
    // Each pointer state has its own switch for the line. Value plays no part, so a checked button
    // at rest follows DrawSepLine.
    const bool separator = (m_DropMenu->DrawSepLine && m_MouseState == HoverCommand::hcNormal)
                           || (m_DropMenu->DrawHoverSepLine && m_MouseState == HoverCommand::hcHover)
                           || (m_DropMenu->DrawDownSepLine && m_MouseState == HoverCommand::hcdown);
    if (separator) {
        if (m_BorderStyle == HoverCommand::hcsFlatBorder) {
            Gdi::drawLine(hDC, QPoint(X, 0), QPoint(X, ScaleUnits::roundHalfEven(H)), m_BorderColour);
        } else {
            QPoint topLeft(X, m_BorderWidth + 2);
            layout.ApplyDownOffset(topLeft);
            QPoint bottomRight(topLeft.x() + 2, ScaleUnits::roundHalfEven(H - m_BorderWidth - 2));
            layout.ApplyDownOffset(bottomRight);
            Gdi::drawEdge(hDC,
                          QRect(topLeft.x(), topLeft.y(), bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()),
                          Gdi::SunkenOuter, Gdi::AllSides);
        }
    }

    // Leaves one pixel free on each side of the glyph. An arrow width of 2 or less leaves nothing
    // to draw.
    const int glyphWidth = arrowWidth - 2;
    if (glyphWidth <= 0)
        return;
    // Built on first use and then shared by all buttons; they must not be modified.
    static const QImage enabledGlyph = dropArrowGlyph(true);
    static const QImage disabledGlyph = dropArrowGlyph(false);
    const QImage stretched =
        Gdi::stretch(q->Enabled() ? enabledGlyph : disabledGlyph, QRect(0, 0, 8, 8), QSize(glyphWidth, 8));
    // Centred vertically with half-even rounding: height 25 gives 8.5 and so 8, height 23 gives
    // 7.5 and also 8.
    QPoint pos(X + 1, ScaleUnits::roundHalfEven((H - 8) / 2.0));
    layout.ApplyDownOffset(pos);
    // Read from the stretched image, so the key is the background colour as it stands after
    // stretching. The corner lies outside the triangle.
    const quint32 transparent = SystemColors::toColorRef(stretched.pixelColor(0, 0));
    Gdi::transparentBlt(hDC, QRect(pos, QSize(glyphWidth, 8)), stretched, QRect(0, 0, glyphWidth, 8), transparent);
}

void HoverCommandPrivate::DrawTextLines(DeviceContext& hDC, const QString& Text, int x, int y)
{
    if (Text.isEmpty())
        return;
    // Every line starts at the same x, so a centred caption is centred as a block with its lines
    // flush left. y advances by each line's own height, the same sum that MeasureText builds, so
    // the text fills the height the layout counted on.
    for (const QString& line : Text.split(crlf)) {
        Gdi::drawStatePrefixText(hDC, line, QPoint(x, y));
        y += Gdi::textExtent(hDC, line).height();
    }
}

QRect HoverCommandPrivate::GetRectInParent() const
{
    QWidget* form = q->parentForm();
    // mapTo needs an ancestor of the control. Without a form, or when the control is the form
    // itself, the origin is 0, 0.
    const QPoint topLeft = (form && form != q) ? q->mapTo(form, QPoint(0, 0)) : QPoint(0, 0);
    return QRect(topLeft, QSize(q->width(), q->height()));
}

} // namespace korvale::hoverbutton
