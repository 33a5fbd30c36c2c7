#pragma once

#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>

#include "hoverbutton/HoverCommand.h"
#include "hoverbutton/bkhoverbtn_export.h"
#include "platform/ui/Picture.h"
#include "platform/ui/VisualStyles.h"

namespace korvale::platform::ui {
class DeviceContext;
}

namespace korvale::hoverbutton {

/// Where the hover button's picture and caption go for one paint: the control's settings in, the
/// two places and the word-wrapped caption out. A value class that needs no widget.
class BKHOVERBTN_EXPORT HoverCommandLayout final {
public:
    /// What the layout reads from the control.
    struct Settings {
        /// The client size in pixels (W and H).
        QSize ClientSize;
        /// The picture of the current state, or none.
        platform::ui::Picture Picture;
        QString Caption;
        QFont CaptionFont;
        qint32 BorderWidth = 0;
        qint32 Margin = 0;
        qint32 TextSpacing = 0;
        HoverCommand::hcHAlign AlignTextH = HoverCommand::hcaLeft;
        HoverCommand::hcVAlign AlignTextV = HoverCommand::hcaMiddle;
        HoverCommand::hcHAlign AlignPictureH = HoverCommand::hcaLeft;
        HoverCommand::hcVAlign AlignPictureV = HoverCommand::hcaMiddle;
        HoverCommand::hcOrientation Orientation = HoverCommand::hcoHorizontal;
        /// True when the visual-style look is used; ContentMargins then hold its content margins.
        bool Themed = false;
        platform::ui::VisualStyles::Margins ContentMargins;
        /// True when a drop menu is set.
        bool DropMenu = false;
        HoverCommand::hcState MouseState = HoverCommand::hcNormal;
        HoverCommand::hcStyle Style = HoverCommand::hcButton;
        bool Value = false;
        bool MoveContentsOnDown = false;
        HoverCommand::hcBorderStyle BorderStyle = HoverCommand::hcsThinBorder;
    };

    /// The result of one layout.
    struct Places {
        QPoint PicturePos;
        QPoint CaptionPos;
        /// The caption with CR LF inserted at the line breaks.
        QString WrappedCaption;
    };

    /// The room a drop menu takes from the width, whatever its arrow's width.
    static constexpr int DropReservation = 20;

    /// A layout of the given settings.
    explicit HoverCommandLayout(Settings settings);

    /// The settings the layout works with.
    const Settings& settings() const { return m_settings; }
    /// Places picture and caption and wraps the caption, measuring in hDC with the caption font.
    Places CalcLayout(platform::ui::DeviceContext* hDC) const;
    /// Greedy word wrap at the break characters; the text with CR LF inserted.
    QString WrapText(const QString& Text, qint32 MaxWidth, platform::ui::DeviceContext* hDC,
                     const QString& BreakChars) const;
    /// The 1-based position of the first break character at or after Start, 0 for none.
    static qint32 NextBreak(qint32 Start, const QString& Text, const QString& BreakChars);
    /// Size of a text of CR LF separated lines in the caption font.
    QSize MeasureText(platform::ui::DeviceContext* hDC, const QString& Text) const;
    /// Moves a position by the down offset when it applies.
    void ApplyDownOffset(QPoint& Pos) const;

private:
    Settings m_settings;
};

} // namespace korvale::hoverbutton
