/*
 * Prepares what painting needs from the control's stored properties: border width, caption font,
 * theme handles, the picture for the current state and the layout. Layout copies the properties
 * into fresh settings on each call, so a changed property counts at the next paint without any
 * invalidation. CalcLayout runs that layout, returns the two positions and leaves the wrapped
 * caption in m_WrappedCaption for DrawCaption. Border width and caption font are stored results,
 * by contrast, and have to be rebuilt when their source changes.
 */
#include "hoverbutton/HoverCommandPrivate.h"

#include <utility>

#include "platform/ui/DeviceContext.h"
#include "platform/ui/Gdi.h"

namespace korvale::hoverbutton {

using platform::ui::DeviceContext;
using platform::ui::Gdi;
using platform::ui::VisualStyles;

HoverCommandPrivate::HoverCommandPrivate(HoverCommand* owner)
    : q(owner)
{
}

// ---- Persistence and property helpers ----------------------------------------------------------

bool HoverCommandPrivate::UpdateBorderWidth()
{
    // The flat border adds no inset of its own, so there only the margin keeps the contents off
    // the outline. An unknown style returns false and leaves the previous width in place.
    switch (static_cast<int>(m_BorderStyle)) {
    case 0:
    case HoverCommand::hcsFlatBorder:
        m_BorderWidth = 0;
        return true;
    case HoverCommand::hcsThinBorder:
        m_BorderWidth = 1;
        return true;
    case HoverCommand::hcsThickBorder:
        m_BorderWidth = 2;
        return true;
    default:
        return false;
    }
}

// Measuring and drawing both select m_CaptionFont, so text keeps the old font until this runs
// again after a font change.
void HoverCommandPrivate::BuildCaptionFont()
{
    // The realised font keeps face, cell height, weight and styles; Qt has no character sets.
    m_CaptionFont = Gdi::realizeFont(q->font());
}

void HoverCommandPrivate::OpenThemes()
{
    // Only a handle that is not yet open is requested, so repeated calls are harmless and a failed
    // open is tried again on the next one.
    if (!m_ButtonTheme)
        m_ButtonTheme = VisualStyles::openThemeData(q, QStringLiteral("Button"));
    if (!m_ToolbarTheme)
        m_ToolbarTheme = VisualStyles::openThemeData(q, QStringLiteral("Toolbar"));
}

// ---- Layout ------------------------------------------------------------------------------------

const platform::ui::Picture* HoverCommandPrivate::StatePicture() const
{
    // The order sets the priority: a true Value shows the down picture even under the pointer. A
    // state without its own picture falls back to the normal one, and null means there is none at
    // all. The pointer refers to a member, so it is valid only as long as this object.
    if (!m_DownPicture.isNone() && (m_MouseState == HoverCommand::hcdown || m_Value))
        return &m_DownPicture;
    if (!m_HovPicture.isNone() && m_MouseState == HoverCommand::hcHover)
        return &m_HovPicture;
    if (!m_Picture.isNone())
        return &m_Picture;
    return nullptr;
}

HoverCommandLayout HoverCommandPrivate::Layout() const
{
    HoverCommandLayout::Settings s;
    s.ClientSize = q->size();
    // Without a state picture the settings keep their default one, which the layout tests with
    // isNone.
    if (const platform::ui::Picture* picture = StatePicture())
        s.Picture = *picture;
    s.Caption = m_Caption;
    s.CaptionFont = m_CaptionFont;
    s.BorderWidth = m_BorderWidth;
    s.Margin = m_Margin;
    s.TextSpacing = m_TextSpacing;
    s.AlignTextH = m_AlignTextH;
    s.AlignTextV = m_AlignTextV;
    s.AlignPictureH = m_AlignPictureH;
    s.AlignPictureV = m_AlignPictureV;
    s.Orientation = m_Orientation;
    s.Themed = IsThemed();
    if (s.Themed) {
        // The pointer state alone picks the margins' state: Value plays no part here.
        const int state = GetThemeStateId(GetLook(m_MouseState), QStringLiteral("Button"));
        s.ContentMargins = VisualStyles::themeMargins(m_ButtonTheme, VisualStyles::ButtonPushButton, state,
                                                      VisualStyles::ContentMargins);
    }
    // The layout needs only to know that a menu exists, since the room it reserves is fixed.
    s.DropMenu = !m_DropMenu.isNull();
    s.MouseState = m_MouseState;
    s.Style = m_Style;
    s.Value = m_Value;
    s.MoveContentsOnDown = m_MoveContentsOnDown;
    s.BorderStyle = m_BorderStyle;
    return HoverCommandLayout(std::move(s));
}

void HoverCommandPrivate::CalcLayout(DeviceContext& hDC, QPoint& PicturePos, QPoint& CaptionPos)
{
    HoverCommandLayout::Places places = Layout().CalcLayout(&hDC);
    PicturePos = places.PicturePos;
    CaptionPos = places.CaptionPos;
    m_WrappedCaption = std::move(places.WrappedCaption);
}

} // namespace korvale::hoverbutton
