#pragma once

#include <cstdint>
#include <memory>

#include <QFont>
#include <QString>

#include "hoverbutton/bkhoverbtn_export.h"
#include "hoverbutton/cHovBtnDropMenu.h"
#include "platform/ui/Picture.h"
#include "platform/ui/UserControl.h"

class QMimeData;

namespace korvale::hoverbutton {

class HoverCommandPrivate;

/// The hover button: an owner-drawn push button, check box or option button with normal, hover
/// and down looks, classic, flat or visual-style borders, partial transparency, a picture and a
/// word-wrapped caption, and an optional drop-menu zone at its right edge. Its dispatch interface
/// is its meta-object: the properties in interface order, the events as signals in event-id order.
class BKHOVERBTN_EXPORT HoverCommand final : public platform::ui::UserControl {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HoverCommand)
    Q_CLASSINFO("TypeLibrary", "Lumbra")
    Q_CLASSINFO("HelpString", "Brenmark Hover Button")
    Q_CLASSINFO("ProgID", "Lumbra.HoverCommand")
    Q_CLASSINFO("ClassID", "{6C2F4B71-3D8A-4E15-9B62-A41D7E0C5F23}")
    Q_CLASSINFO("DefaultInterface", "_HoverCommand")
    Q_CLASSINFO("EventInterface", "__HoverCommand")

    Q_PROPERTY(hcHAlign AlignTextH READ AlignTextH WRITE setAlignTextH)
    Q_PROPERTY(hcVAlign AlignTextV READ AlignTextV WRITE setAlignTextV)
    Q_PROPERTY(hcHAlign AlignPictureH READ AlignPictureH WRITE setAlignPictureH)
    Q_PROPERTY(hcOrientation Orientation READ Orientation WRITE setOrientation)
    Q_PROPERTY(hcVAlign AlignPictureV READ AlignPictureV WRITE setAlignPictureV)
    Q_PROPERTY(quint32 BorderFillColour READ BorderFillColour WRITE setBorderFillColour)
    Q_PROPERTY(quint32 BorderDownFillColour READ BorderDownFillColour WRITE setBorderDownFillColour)
    Q_PROPERTY(quint8 BorderFillTransparency READ BorderFillTransparency WRITE setBorderFillTransparency)
    Q_PROPERTY(quint32 BorderColour READ BorderColour WRITE setBorderColour)
    Q_PROPERTY(QFont Font READ Font WRITE setFontProperty)
    Q_PROPERTY(qint32 Margin READ Margin WRITE setMargin)
    Q_PROPERTY(bool MoveContentsOnDown READ MoveContentsOnDown WRITE setMoveContentsOnDown)
    Q_PROPERTY(qint32 TransparentColourPixelX READ TransparentColourPixelX WRITE setTransparentColourPixelX)
    Q_PROPERTY(qint32 TransparentColourPixelY READ TransparentColourPixelY WRITE setTransparentColourPixelY)
    Q_PROPERTY(bool UseMaskColour READ UseMaskColour WRITE setUseMaskColour)
    Q_PROPERTY(quint32 MaskColour READ MaskColour WRITE setMaskColour)
    Q_PROPERTY(quint32 ForeColour READ ForeColour WRITE setForeColour)
    Q_PROPERTY(qint32 TextSpacing READ TextSpacing WRITE setTextSpacing)
    Q_PROPERTY(hcBorderStyle BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(bool BorderPopup READ BorderPopup WRITE setBorderPopup)
    Q_PROPERTY(bool ShowBorders READ ShowBorders WRITE setShowBorders)
    Q_PROPERTY(bool ShowFocusRect READ ShowFocusRect WRITE setShowFocusRect)
    Q_PROPERTY(bool HighlightText READ HighlightText WRITE setHighlightText)
    Q_PROPERTY(quint32 HighlightTextColour READ HighlightTextColour WRITE setHighlightTextColour)
    Q_PROPERTY(platform::ui::Picture Picture READ Picture WRITE setPicture)
    Q_PROPERTY(platform::ui::Picture HovPicture READ HovPicture WRITE setHovPicture)
    Q_PROPERTY(platform::ui::Picture DownPicture READ DownPicture WRITE setDownPicture)
    Q_PROPERTY(platform::ui::Picture BGPicture READ BGPicture WRITE setBGPicture)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool XPThemed READ XPThemed WRITE setXPThemed)
    Q_PROPERTY(quint8 AlphaTransparency READ AlphaTransparency WRITE setAlphaTransparency)
    Q_PROPERTY(quint32 DownTextColour READ DownTextColour WRITE setDownTextColour)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledProperty)
    Q_PROPERTY(quint32 BackColour READ BackColour WRITE setBackColour)
    Q_PROPERTY(hcStyle Style READ Style WRITE setStyleProperty)
    Q_PROPERTY(bool Value READ Value WRITE setValue)
    Q_PROPERTY(cHovBtnDropMenu* DropMenu READ DropMenu WRITE setDropMenu)
    Q_PROPERTY(OLEDropModeConstants OLEDropMode READ OLEDropMode WRITE setOLEDropMode)

public:
    enum hcBorderStyle : std::int32_t { hcsThinBorder = 1, hcsThickBorder = 2, hcsFlatBorder = 3 };
    Q_ENUM(hcBorderStyle)
    enum hcHAlign : std::int32_t { hcaLeft = 1, hcaRight = 2, hcaCentre = 3 };
    Q_ENUM(hcHAlign)
    enum hcVAlign : std::int32_t { hcaTop = 1, hcaBottom = 2, hcaMiddle = 3 };
    Q_ENUM(hcVAlign)
    enum hcOrientation : std::int32_t { hcoHorizontal = 0, hcoVertical = 1 };
    Q_ENUM(hcOrientation)
    enum hcState : std::int32_t { hcNormal = 0, hcHover = 1, hcdown = 2 };
    Q_ENUM(hcState)
    enum hcStyle : std::int32_t { hcButton = 0, hcCheckbox = 1, hcOption = 2 };
    Q_ENUM(hcStyle)
    enum OLEDropModeConstants : std::int32_t { odmNone = 0, odmManual = 1 };
    Q_ENUM(OLEDropModeConstants)

    /// A button with the zero state of a fresh object; the host then calls initNew() or load().
    explicit HoverCommand(QWidget* parent = nullptr);
    /// Terminate: releases the caption font and the visual-style handles.
    ~HoverCommand() override;

    /// Horizontal place of the caption block.
    hcHAlign AlignTextH() const;
    /// Sets AlignTextH; repaints.
    void setAlignTextH(hcHAlign value);
    /// Vertical place of the caption block.
    hcVAlign AlignTextV() const;
    /// Sets AlignTextV; repaints.
    void setAlignTextV(hcVAlign value);
    /// Horizontal place of the picture.
    hcHAlign AlignPictureH() const;
    /// Sets AlignPictureH; repaints.
    void setAlignPictureH(hcHAlign value);
    /// Picture and caption side by side (0) or stacked (1).
    hcOrientation Orientation() const;
    /// Sets Orientation; repaints.
    void setOrientation(hcOrientation value);
    /// Vertical place of the picture.
    hcVAlign AlignPictureV() const;
    /// Sets AlignPictureV; repaints.
    void setAlignPictureV(hcVAlign value);
    /// Fill of the flat border style when not pressed (plain RGB).
    quint32 BorderFillColour() const;
    /// Sets BorderFillColour; repaints, then notifies.
    void setBorderFillColour(quint32 value);
    /// Fill of the flat border style when pressed (plain RGB).
    quint32 BorderDownFillColour() const;
    /// Sets BorderDownFillColour; repaints, then notifies.
    void setBorderDownFillColour(quint32 value);
    /// 255: the flat fill is opaque; any other value blends it at half strength.
    quint8 BorderFillTransparency() const;
    /// Sets BorderFillTransparency; repaints, then notifies.
    void setBorderFillTransparency(quint8 value);
    /// Outline of the flat border style and the flat drop separator (plain RGB).
    quint32 BorderColour() const;
    /// Sets BorderColour; repaints, then notifies.
    void setBorderColour(quint32 value);
    /// The caption font (the base object's font).
    QFont Font() const;
    /// Sets the font and rebuilds the caption font; repaints.
    void setFontProperty(const QFont& value);
    /// Pixels between the border and the contents; may be negative.
    qint32 Margin() const;
    /// Sets Margin; repaints.
    void setMargin(qint32 value);
    /// Shift picture, caption and drop arrow by one pixel while down.
    bool MoveContentsOnDown() const;
    /// Sets MoveContentsOnDown (stored only).
    void setMoveContentsOnDown(bool value);
    /// No function: reads 0.
    qint32 TransparentColourPixelX() const { return 0; }
    /// No function: the write is ignored.
    void setTransparentColourPixelX(qint32 value);
    /// No function: reads 0.
    qint32 TransparentColourPixelY() const { return 0; }
    /// No function: the write is ignored.
    void setTransparentColourPixelY(qint32 value);
    /// Draw bitmap pictures with MaskColour transparent.
    bool UseMaskColour() const;
    /// Sets UseMaskColour; notifies, then repaints.
    void setUseMaskColour(bool value);
    /// The transparent colour of bitmap pictures (plain RGB).
    quint32 MaskColour() const;
    /// Sets MaskColour; notifies, then repaints.
    void setMaskColour(quint32 value);
    /// Normal caption colour (the base object's foreground colour).
    quint32 ForeColour() const;
    /// Sets ForeColour; notifies, then repaints.
    void setForeColour(quint32 value);
    /// Pixels between picture and caption.
    qint32 TextSpacing() const;
    /// Sets TextSpacing; repaints.
    void setTextSpacing(qint32 value);
    /// Kind of border: 0 none, 1 thin, 2 thick, 3 flat.
    hcBorderStyle BorderStyle() const;
    /// Sets BorderStyle when it changes; false (an invalid value) for a style outside 0 to 3,
    /// which is stored but neither notified nor painted.
    bool setBorderStyle(hcBorderStyle value);
    /// The border shows only while hovered or down.
    bool BorderPopup() const;
    /// Sets BorderPopup; repaints.
    void setBorderPopup(bool value);
    /// Draw the border at all.
    bool ShowBorders() const;
    /// Sets ShowBorders; repaints.
    void setShowBorders(bool value);
    /// Draw the focus rectangle and the default-button emphasis.
    bool ShowFocusRect() const;
    /// Sets ShowFocusRect; repaints.
    void setShowFocusRect(bool value);
    /// Use HighlightTextColour while hovered or down.
    bool HighlightText() const;
    /// Sets HighlightText (stored only).
    void setHighlightText(bool value);
    /// Caption colour while hovered or down when HighlightText.
    quint32 HighlightTextColour() const;
    /// Sets HighlightTextColour; notifies, then repaints.
    void setHighlightTextColour(quint32 value);
    /// The normal picture.
    platform::ui::Picture Picture() const;
    /// Sets Picture; notifies, then repaints.
    void setPicture(const platform::ui::Picture& value);
    /// The picture while hovered.
    platform::ui::Picture HovPicture() const;
    /// Sets HovPicture; notifies, then repaints.
    void setHovPicture(const platform::ui::Picture& value);
    /// The picture while down or checked.
    platform::ui::Picture DownPicture() const;
    /// Sets DownPicture; notifies, then repaints.
    void setDownPicture(const platform::ui::Picture& value);
    /// The tiled background picture.
    platform::ui::Picture BGPicture() const;
    /// Sets BGPicture; notifies, then repaints.
    void setBGPicture(const platform::ui::Picture& value);
    /// The caption; "&" marks the access key.
    QString Caption() const;
    /// Sets the caption when it differs: access key, notification, pending messages, repaint.
    void setCaption(const QString& value);
    /// Draw with the visual styles where available.
    bool XPThemed() const;
    /// Sets XPThemed, opening the visual-style handles when supported; notifies, then repaints.
    void setXPThemed(bool value);
    /// 255 opaque; lower values let the parent form show through background and border.
    quint8 AlphaTransparency() const;
    /// Sets AlphaTransparency; notifies "TransparentCtl", then repaints.
    void setAlphaTransparency(quint8 value);
    /// Caption colour while down.
    quint32 DownTextColour() const;
    /// Sets DownTextColour; notifies (the next paint shows it).
    void setDownTextColour(quint32 value);
    /// The base object's enabled state.
    bool Enabled() const;
    /// Sets the enabled state; repaints.
    void setEnabledProperty(bool value);
    /// Background colour (the base object's background colour).
    quint32 BackColour() const;
    /// Sets BackColour; repaints.
    void setBackColour(quint32 value);
    /// Push button, check box or option button.
    hcStyle Style() const;
    /// Sets Style (stored only).
    void setStyleProperty(hcStyle value);
    /// Checked state of the check-box and option styles.
    bool Value() const;
    /// Sets Value; repaints. Other option buttons keep theirs.
    void setValue(bool value);
    /// The drop-menu description, or nullptr for no drop zone.
    cHovBtnDropMenu* DropMenu() const;
    /// Sets the drop menu; a description without owner becomes the control's.
    void setDropMenu(cHovBtnDropMenu* value);
    /// Whether the control accepts dropped data.
    OLEDropModeConstants OLEDropMode() const;
    /// Sets OLEDropMode.
    void setOLEDropMode(OLEDropModeConstants value);

    /// Recomputes whether a button of the form has the focus and repaints.
    Q_INVOKABLE void Refresh();

signals:
    /// 1: left button released over the body; the access key, Enter when default, Esc when cancel.
    void Click();
    /// 2: the pointer left the control.
    void MouseLeave();
    /// 3: the pointer moved over the body.
    void MouseMove(short Button, short Shift, float x, float y);
    /// 4: a button was pressed over the body.
    void MouseDown(short Button, short Shift, float x, float y);
    /// 5: a button was released over the body.
    void MouseUp(short Button, short Shift, float x, float y);
    /// 6: at every paint; a handler may move the origin of the tiled background.
    void GetPictureOrg(qint32& x, qint32& y);
    /// 7: left button released over the drop zone.
    void DropMenuClick();
    /// 8: declared for hosts; never raised.
    void DropMenuMouseLeave();
    /// 9: the pointer moved over the drop zone.
    void DropMenuMouseMove(short Button, short Shift, float x, float y);
    /// 10: a button was pressed over the drop zone.
    void DropMenuMouseDown(short Button, short Shift, float x, float y);
    /// 11: a button was released over the drop zone.
    void DropMenuMouseUp(short Button, short Shift, float x, float y);
    /// 12: data was dropped on the control (x and y in twips for a twip container).
    void OLEDragDrop(const QMimeData* Data, qint32 Effect, short Button, short Shift, float x, float y);
    /// 13: data is dragged over the control; State 0 enter, 1 leave, 2 over.
    void OLEDragOver(const QMimeData* Data, qint32 Effect, short Button, short Shift, float x, float y, short State);
    /// 14: a key was pressed while the control has the focus.
    void KeyDown(short KeyCode, short Shift);
    /// 15: a character was typed.
    void KeyPress(short KeyAscii);
    /// 16: a key was released.
    void KeyUp(short KeyCode, short Shift);

protected:
    void onInitProperties() override;
    void onReadProperties(const platform::ui::PropertyBag& bag) override;
    void onWriteProperties(platform::ui::PropertyBag& bag) override;
    void onPaint() override;
    void onMouseDown(short button, short shift, float x, float y) override;
    void onMouseMove(short button, short shift, float x, float y) override;
    void onMouseUp(short button, short shift, float x, float y) override;
    void onMouseLeave() override;
    void onKeyDown(short keyCode, short shift) override;
    void onKeyPress(short keyAscii) override;
    void onKeyUp(short keyCode, short shift) override;
    void onAccessKeyPress(short keyAscii) override;
    void onEnterFocus() override;
    void onExitFocus() override;
    void onOleDragOver(const QMimeData* data, std::int32_t effect, short button, short shift, float x, float y,
                       short state) override;
    void onOleDragDrop(const QMimeData* data, std::int32_t effect, short button, short shift, float x,
                       float y) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class HoverCommandPrivate;

    bool IsSameControl(QObject* Ctl) const;

    std::unique_ptr<HoverCommandPrivate> const d;
};

} // namespace korvale::hoverbutton
