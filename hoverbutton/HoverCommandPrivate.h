#pragma once

#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include "hoverbutton/HoverCommand.h"
#include "hoverbutton/HoverCommandLayout.h"
#include "hoverbutton/cHovBtnDropMenu.h"
#include "platform/ui/Picture.h"
#include "platform/ui/VisualStyles.h"

namespace korvale::platform::ui {
class DeviceContext;
}

namespace korvale::hoverbutton {

/// The hover button's instance state and private routines, out of the exported header. Tests
/// read the state through get(); only its inline members are usable outside the library.
class HoverCommandPrivate final {
public:
    explicit HoverCommandPrivate(HoverCommand* owner);
    Q_DISABLE_COPY_MOVE(HoverCommandPrivate)

    /// The private part of a button.
    static HoverCommandPrivate* get(HoverCommand* button) { return button->d.get(); }
    /// The private part of a button, read only.
    static const HoverCommandPrivate* get(const HoverCommand* button) { return button->d.get(); }

    /// True when the visual-style look is used.
    bool IsThemed() const { return m_XPThemed && m_ButtonTheme != 0; }
    /// True when the form's default-button emphasis or the focus shows on this button.
    bool HasEmphasis() const { return m_ShowFocusRect && (m_HasFocus || (!m_ButtonActive && q->isDefault())); }
    /// True when the focus shows by the emphasised look alone: the button draws no focus rectangle.
    bool HasFocusEmphasisOnly() const { return !m_ShowFocusRect && m_HasFocus; }

    // The common property procedure: store, tell the host, repaint.
    template <typename T>
    void storeNotifyRepaint(T& member, const T& value, const QString& name)
    {
        member = value;
        q->notifyPropertyChanged(name);
        q->onPaint();
    }

    // Persistence and property helpers
    bool UpdateBorderWidth();
    void BuildCaptionFont();
    void OpenThemes();

    // Layout
    const platform::ui::Picture* StatePicture() const;
    HoverCommandLayout Layout() const;
    void CalcLayout(platform::ui::DeviceContext& hDC, QPoint& PicturePos, QPoint& CaptionPos);

    // Painting
    int GetLook(int State) const;
    int GetThemeStateId(int Look, const QString& ClassName) const;
    int VisualState() const;
    void DrawBorders(platform::ui::DeviceContext& hDC, const QRect& Rect);
    void DrawFlatBorder(platform::ui::DeviceContext& hDC, const QRect& Rect, quint32 FillColour, quint32 OutlineColour);
    void DrawPicture(platform::ui::DeviceContext& hDC, const QPoint& Pos);
    void DrawCaption(platform::ui::DeviceContext& hDC, const QPoint& Pos);
    void DrawDropPart(platform::ui::DeviceContext& hDC);
    void DrawTextLines(platform::ui::DeviceContext& hDC, const QString& Text, int x, int y);
    QRect GetRectInParent() const;

    // Input, focus and option groups
    void Subclass();
    void Unsubclass();
    void TrackMouseLeave();
    bool InDropZone(float x) const;
    void FocusChanged(bool hasFocus);
    void ClearOtherOptions();
    bool ButtonHasFocus() const;

    HoverCommand* const q;

    QString m_Caption;
    platform::ui::Picture m_Picture;
    platform::ui::Picture m_HovPicture;
    platform::ui::Picture m_DownPicture;
    platform::ui::Picture m_BGPicture;
    HoverCommand::hcBorderStyle m_BorderStyle = static_cast<HoverCommand::hcBorderStyle>(0);
    bool m_BorderPopup = false;
    bool m_ShowBorders = false;
    bool m_ShowFocusRect = false;
    HoverCommand::hcState m_MouseState = HoverCommand::hcNormal;
    bool m_HighlightText = false;
    quint32 m_HighlightTextColour = 0;
    quint32 m_DownTextColour = 0;
    HoverCommand::hcHAlign m_AlignTextH = static_cast<HoverCommand::hcHAlign>(0);
    HoverCommand::hcVAlign m_AlignTextV = static_cast<HoverCommand::hcVAlign>(0);
    HoverCommand::hcHAlign m_AlignPictureH = static_cast<HoverCommand::hcHAlign>(0);
    HoverCommand::hcVAlign m_AlignPictureV = static_cast<HoverCommand::hcVAlign>(0);
    HoverCommand::hcOrientation m_Orientation = HoverCommand::hcoHorizontal;
    qint32 m_Margin = 0;
    qint32 m_TextSpacing = 0;
    HoverCommand::hcStyle m_Style = HoverCommand::hcButton;
    bool m_Value = false;
    bool m_MoveContentsOnDown = false;
    bool m_UseMaskColour = false;
    quint32 m_MaskColour = 0;
    bool m_XPThemed = false;
    quint8 m_AlphaTransparency = 0;
    quint32 m_BorderFillColour = 0;
    quint32 m_BorderDownFillColour = 0;
    quint8 m_BorderFillTransparency = 0;
    quint32 m_BorderColour = 0;
    QPointer<cHovBtnDropMenu> m_DropMenu;
    qint32 m_BorderWidth = 0;
    bool m_RaisingMouseEvent = false;
    bool m_LeftDuringEvent = false;
    QString m_WrappedCaption;
    bool m_ReadingProperties = false;
    QFont m_CaptionFont;
    platform::ui::VisualStyles::Handle m_ButtonTheme = 0;
    platform::ui::VisualStyles::Handle m_ToolbarTheme = 0;
    bool m_HasFocus = false;
    bool m_ButtonActive = false;
    bool m_Subclassed = false;

    // A direct paint drew the window's frame and no paint event has shown it yet.
    bool m_FrameAwaitsPaintEvent = false;
    // The paint routine runs for a paint event, not for a change of state.
    bool m_InPaintEvent = false;
};

} // namespace korvale::hoverbutton
