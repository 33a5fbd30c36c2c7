#pragma once

#include <cstdint>
#include <optional>

#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include "platform/ui/DeviceContext.h"
#include "platform/ui/korvale_hosting_export.h"

class QMimeData;
class QShortcut;

namespace korvale::platform::ui {

class PropertyBag;

/// The base of user-built controls (the user-control object): the control's window and device
/// context, colours, font, enabled state, access keys, drop mode, the extender a container gives
/// it (Name, Index, Default, Cancel), the container's ambient properties, its parent form and that
/// form's controls, the property-changed notification, and the events a control handles.
///
/// Control libraries and hosts share the one copy of this class in the hosting library, so
/// qobject_cast<UserControl*> finds a control whichever library created it. The control's scale
/// units are pixels.
class KORVALE_HOSTING_EXPORT UserControl : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserControl)

public:
    explicit UserControl(QWidget* parent = nullptr);
    ~UserControl() override;

    /// The type name hosts compare (TypeName): the class name without its namespace.
    static QString typeName(const QObject* object);
    /// Every user control below a form, in tree order (the form's Controls collection).
    static QList<UserControl*> controlsOf(const QWidget* form);

    /// Starts a new instance that has no stored properties (InitProperties).
    void initNew();
    /// Loads the instance from its stored properties (ReadProperties); the extent entries
    /// "_ExtentX" and "_ExtentY" (HIMETRIC) size the control first.
    void load(const PropertyBag& bag);
    /// Saves the instance (WriteProperties) after the extent entries.
    void save(PropertyBag& bag);

    /// The control's own name, its class name ("HoverCommand"), not the instance's on the form.
    QString baseName() const;
    /// The form (top-level window) the control is on.
    QWidget* parentForm() const;
    /// The controls of the control's form, this one included.
    QList<UserControl*> formControls() const;

    /// True when a container holds the control, so that it has an extender.
    bool hasExtender() const;
    /// The extender's Name: the widget's object name.
    QString extenderName() const;
    /// The extender's Index within a control array; nothing for a control outside an array.
    std::optional<int> extenderIndex() const { return m_extenderIndex; }
    /// Makes the control an element of a control array, or takes it out with nothing.
    void setExtenderIndex(std::optional<int> index) { m_extenderIndex = index; }
    /// The extender's Default: Enter on the form reaches the control as an access-key press.
    bool isDefault() const { return m_default; }
    /// Sets Default; the form's previous default control loses it.
    void setDefault(bool isDefault);
    /// The extender's Cancel: Esc on the form reaches the control as an access-key press.
    bool isCancel() const { return m_cancel; }
    /// Sets Cancel; the form's previous cancel control loses it.
    void setCancel(bool isCancel);

    /// The ambient UserMode: always True, since a program runs the control (there is no designer).
    bool ambientUserMode() const { return true; }
    /// The ambient ScaleUnits: the name of the container's scale units ("Twip" for forms).
    QString ambientScaleUnits() const { return m_scaleUnits; }
    /// Sets the ambient ScaleUnits.
    void setAmbientScaleUnits(const QString& units) { m_scaleUnits = units; }

    /// ForeColor (an OLE_COLOR).
    std::uint32_t foreColor() const { return m_foreColor; }
    /// Sets ForeColor.
    void setForeColor(std::uint32_t color) { m_foreColor = color; }
    /// BackColor (an OLE_COLOR).
    std::uint32_t backColor() const { return m_backColor; }
    /// Sets BackColor.
    void setBackColor(std::uint32_t color) { m_backColor = color; }
    /// The control's own Enabled (a disabled container does not change it).
    bool isControlEnabled() const;
    /// Sets the control's own Enabled.
    void setControlEnabled(bool enabled);
    /// AccessKeys: the characters that, with Alt, reach the control as access-key presses.
    QString accessKeys() const { return m_accessKeys; }
    /// Sets AccessKeys.
    void setAccessKeys(const QString& keys);
    /// OLEDropMode: 0 none, 1 manual (the control gets the OLE drag events).
    short oleDropMode() const { return m_oleDropMode; }
    /// Sets OLEDropMode.
    void setOleDropMode(short mode);

    /// The control's device context: draws into the window's image, the control's font selected.
    DeviceContext& hDC() { return m_dc; }
    /// Copies the top-left width x height of an image onto the control's window in one piece.
    void blitToWindow(const QImage& source, int width, int height);
    /// What the control's window shows (drawn first if a drawing was put off, see deferFirstFrame()).
    const QImage& windowImage() const;
    /// How many times the control's drawing has reached its window (after any drawing put off).
    quint64 frameCount() const;
    /// The form's own pixels (its background and drawing, without controls) in a rectangle of
    /// the form's client area (the form's hDC).
    QImage formPixels(const QRect& rectInForm) const;

    /// Gives up the mouse capture of the current press: moving off the control then counts as
    /// leaving it, and a release outside it is not reported.
    void releaseCapture();
    /// Asks for one mouse-leave notification (onMouseLeave) when the pointer leaves the control.
    void trackMouseLeave();
    /// PropertyChanged: tells the host that the named property changed.
    void notifyPropertyChanged(const QString& propertyName);
    /// DoEvents: lets pending window messages be processed once.
    static void doEvents();

Q_SIGNALS:
    /// The property-changed notification a design-time host listens to.
    void propertyChanged(const QString& propertyName);

protected:
    /// InitProperties.
    virtual void onInitProperties() {}
    /// ReadProperties.
    virtual void onReadProperties(const PropertyBag& /*bag*/) {}
    /// WriteProperties.
    virtual void onWriteProperties(PropertyBag& /*bag*/) {}
    /// Paint: the window needs drawing; draw through hDC() or blitToWindow().
    virtual void onPaint() {}
    /// For a control that draws whenever its state changes: true when the drawing asked for now
    /// can wait, because the control has drawn nothing yet and is not shown. onPaint() then runs
    /// once, at the first paint event or when windowImage() or frameCount() is asked, so a control
    /// set up before its window opens draws its first frame only once, with the state it then has.
    bool deferFirstFrame();
    /// MouseDown: Button 1 left, 2 right, 4 middle; Shift 1, 2, 4; x and y in pixels.
    virtual void onMouseDown(short /*button*/, short /*shift*/, float /*x*/, float /*y*/) {}
    /// MouseMove: Button holds the pressed buttons.
    virtual void onMouseMove(short /*button*/, short /*shift*/, float /*x*/, float /*y*/) {}
    /// MouseUp.
    virtual void onMouseUp(short /*button*/, short /*shift*/, float /*x*/, float /*y*/) {}
    /// DblClick: the second press of a double click (no MouseDown is reported for it).
    virtual void onDblClick() {}
    /// The mouse-leave notification asked for with trackMouseLeave().
    virtual void onMouseLeave() {}
    /// KeyDown with the virtual-key code.
    virtual void onKeyDown(short /*keyCode*/, short /*shift*/) {}
    /// KeyPress with the typed character.
    virtual void onKeyPress(short /*keyAscii*/) {}
    /// KeyUp.
    virtual void onKeyUp(short /*keyCode*/, short /*shift*/) {}
    /// AccessKeyPress: an access key, Enter on the default control (13) or Esc on the cancel one (27).
    virtual void onAccessKeyPress(short /*keyAscii*/) {}
    /// EnterFocus.
    virtual void onEnterFocus() {}
    /// ExitFocus.
    virtual void onExitFocus() {}
    /// OLEDragOver; State 0 enter, 1 leave, 2 over; x and y in pixels.
    virtual void onOleDragOver(const QMimeData* /*data*/, std::int32_t /*effect*/, short /*button*/, short /*shift*/,
                               float /*x*/, float /*y*/, short /*state*/)
    {
    }
    /// OLEDragDrop.
    virtual void onOleDragDrop(const QMimeData* /*data*/, std::int32_t /*effect*/, short /*button*/, short /*shift*/,
                               float /*x*/, float /*y*/)
    {
    }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void pointerLeft();
    void rebuildAccessShortcuts();
    void rebuildDefaultShortcuts();
    void fitSurface();

    void drawDeferredFrame() const;

    DeviceContext m_dc;
    QImage m_surface;
    quint64 m_frameCount = 0;
    bool m_inPaintEvent = false;
    mutable bool m_frameDeferred = false;   // a first frame was asked for and put off
    mutable bool m_drawingDeferred = false; // that frame is being drawn now

    QMetaObject::Connection m_focusWatch; // the application's focus changes, watched for m_formFocus
    bool m_formFocus = false; // the control is its form's active control (EnterFocus raised, ExitFocus not yet)
    std::optional<int> m_extenderIndex;
    bool m_default = false;
    bool m_cancel = false;
    QString m_scaleUnits = QStringLiteral("Twip");

    std::uint32_t m_foreColor = 0x80000012u;
    std::uint32_t m_backColor = 0x8000000Fu;
    QString m_accessKeys;
    short m_oleDropMode = 0;
    QList<QShortcut*> m_accessShortcuts;
    QList<QShortcut*> m_defaultShortcuts;

    bool m_captureReleased = false;
    bool m_pointerInside = false;
    bool m_leaveRequested = false;
    QPointF m_lastDragPos;
};

} // namespace korvale::platform::ui
