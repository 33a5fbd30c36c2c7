/*
 * Turns Qt's widget events into calls of a control's own handlers, such as onMouseDown, onKeyPress
 * and onOleDragOver. Drawing goes through m_surface: blitToWindow copies a finished frame into it
 * and paintEvent puts it on the screen. The first frame can be put off until a paint,
 * windowImage() or frameCount() needs it. Mouse capture and form focus are tracked in flags beside
 * Qt's own state, because a control may give up the capture early and keeps its form's focus while
 * another window is active.
 */
#include "platform/ui/UserControl.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

#include "platform/ui/Gdi.h"
#include "platform/ui/PropertyBag.h"
#include "platform/ui/ScaleUnits.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/VirtualKeys.h"

namespace korvale::platform::ui {

namespace {

constexpr short keyAsciiEnter = 13;
constexpr short keyAsciiEscape = 27;
constexpr short dragEnter = 0;
constexpr short dragLeave = 1;
constexpr short dragOver = 2;

// OLE drop effects: 1 copy, 2 move, 4 link.
std::int32_t dropEffect(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return 1;
    case Qt::MoveAction:
        return 2;
    case Qt::LinkAction:
        return 4;
    default:
        return 0;
    }
}

// Window activation and pop-up menus take Qt's focus away without changing the form's active control.
bool keepsFormFocus(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

UserControl::UserControl(QWidget* parent)
    : QWidget(parent),
      m_dc(&m_surface)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The control draws every pixel of its window itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // changeEvent handles later font changes; the first font has to be selected here.
    m_dc.selectFont(Gdi::realizeFont(font()));
    fitSurface();
    // The control keeps its form's focus while another window is active; when its window comes
    // back with another of its controls focused (a chooser's caller moved it), that one has it.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (m_formFocus && now && now != this && now->window() == window()) {
            m_formFocus = false;
            onExitFocus();
        }
    });
}

UserControl::~UserControl()
{
    // ~QWidget reports the focus it clears to every watcher, when this control is only a QWidget.
    disconnect(m_focusWatch);
}

QString UserControl::typeName(const QObject* object)
{
    if (!object)
        return {};
    const QString name = QString::fromLatin1(object->metaObject()->className());
    // In "a::b::Knob" the last "::" is at 4, so mid(6) gives "Knob".
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

QList<UserControl*> UserControl::controlsOf(const QWidget* form)
{
    return form ? form->findChildren<UserControl*>() : QList<UserControl*>();
}

void UserControl::initNew()
{
    onInitProperties();
}

void UserControl::load(const PropertyBag& bag)
{
    if (bag.contains(QStringLiteral("_ExtentX")) && bag.contains(QStringLiteral("_ExtentY"))) {
        // The resize comes before onReadProperties, so that handler runs with the stored size in
        // place. An extent of 2540 gives 96 pixels.
        const double w = ScaleUnits::himetricToPixels(bag.readLong(QStringLiteral("_ExtentX"), 0));
        const double h = ScaleUnits::himetricToPixels(bag.readLong(QStringLiteral("_ExtentY"), 0));
        resize(ScaleUnits::roundHalfEven(w), ScaleUnits::roundHalfEven(h));
    }
    onReadProperties(bag);
}

void UserControl::save(PropertyBag& bag)
{
    // Rounding to whole HIMETRIC costs at most about 0.02 pixel, so load() gets the same size
    // back: 100 pixels are stored as 2646, which reads as 100.006 and rounds to 100.
    bag.writeProperty(QStringLiteral("_ExtentX"), ScaleUnits::pixelsToHimetric(width()));
    bag.writeProperty(QStringLiteral("_ExtentY"), ScaleUnits::pixelsToHimetric(height()));
    onWriteProperties(bag);
}

QString UserControl::baseName() const
{
    return typeName(this);
}

QWidget* UserControl::parentForm() const
{
    // A control without a parent is its own window, so this returns the control itself and not
    // null.
    return window();
}

QList<UserControl*> UserControl::formControls() const
{
    return controlsOf(parentForm());
}

bool UserControl::hasExtender() const
{
    return parentWidget() != nullptr;
}

QString UserControl::extenderName() const
{
    return objectName();
}

void UserControl::setDefault(bool isDefault)
{
    // A form has one default control: two Return shortcuts in a window would be ambiguous, and Qt
    // would then emit activatedAmbiguously, which rebuildDefaultShortcuts does not connect. The
    // others are cleared with false, which skips this branch, so the calls go no deeper.
    if (isDefault) {
        for (UserControl* other : formControls())
            if (other != this && other->isDefault())
                other->setDefault(false);
    }
    m_default = isDefault;
    rebuildDefaultShortcuts();
}

void UserControl::setCancel(bool isCancel)
{
    if (isCancel) {
        for (UserControl* other : formControls())
            if (other != this && other->isCancel())
                other->setCancel(false);
    }
    m_cancel = isCancel;
    rebuildDefaultShortcuts();
}

bool UserControl::isControlEnabled() const
{
    // Reads the control's own setting; isEnabled() would also be false when a parent is disabled.
    return !testAttribute(Qt::WA_ForceDisabled);
}

void UserControl::setControlEnabled(bool enabled)
{
    setEnabled(enabled);
}

void UserControl::setAccessKeys(const QString& keys)
{
    m_accessKeys = keys;
    rebuildAccessShortcuts();
}

void UserControl::setOleDropMode(short mode)
{
    m_oleDropMode = mode;
    setAcceptDrops(mode == 1);
}

void UserControl::blitToWindow(const QImage& source, int width, int height)
{
    // Qt holds back the resize event of a hidden widget, so the surface may not have the current
    // size yet.
    fitSurface();
    DeviceContext target(&m_surface);
    Gdi::bitBlt(target, 0, 0, width, height, source);
    ++m_frameCount;
    // Inside a paint event the caller's image goes to the screen when onPaint returns.
    if (!m_inPaintEvent)
        update();
}

const QImage& UserControl::windowImage() const
{
    drawDeferredFrame();
    return m_surface;
}

quint64 UserControl::frameCount() const
{
    drawDeferredFrame();
    return m_frameCount;
}

bool UserControl::deferFirstFrame()
{
    // A true result tells the caller that drawing is put off. While drawDeferredFrame runs, the
    // count may still be 0, so m_drawingDeferred is what stops onPaint from deferring again and
    // leaving the surface undrawn.
    if (m_frameCount > 0 || m_inPaintEvent || m_drawingDeferred || isVisible())
        return false;
    m_frameDeferred = true;
    return true;
}

void UserControl::drawDeferredFrame() const
{
    if (!m_frameDeferred)
        return;
    // Cleared first, so that windowImage() or frameCount() called from onPaint does not start the
    // drawing again.
    m_frameDeferred = false;
    // Asking what the window shows is where the deferred drawing happens: the control's state is
    // the same before and after, only its window image is brought up to date.
    auto* self = const_cast<UserControl*>(this);
    m_drawingDeferred = true;
    self->onPaint();
    m_drawingDeferred = false;
}

QImage UserControl::formPixels(const QRect& rectInForm) const
{
    QImage pixels = DeviceContext::createBitmap(rectInForm.width(), rectInForm.height());
    // Without a form of its own the control blends with a plain button face.
    pixels.fill(SystemColors::toQColor(SystemColors::sysColor(SystemColors::ButtonFace)));
    QWidget* form = parentForm();
    if (!form || form == this || rectInForm.isEmpty())
        return pixels;
    // Without the DrawChildren flag the form's controls, this one among them, are left out, so the
    // rendering does not run back into this control's paintEvent. The rectangle's top left corner
    // lands at 0,0 of the image.
    form->render(&pixels, QPoint(), QRegion(rectInForm), QWidget::DrawWindowBackground);
    return pixels;
}

void UserControl::releaseCapture()
{
    // Qt goes on sending mouse events to the pressed widget; with this flag set, the move and
    // release handlers no longer pass on those outside the control. The next press, release or
    // double-click resets it.
    m_captureReleased = true;
}

void UserControl::trackMouseLeave()
{
    // Good for one leave: pointerLeft clears the request, and the control has to ask again for the
    // next.
    m_leaveRequested = true;
}

void UserControl::notifyPropertyChanged(const QString& propertyName)
{
    emit propertyChanged(propertyName);
}

void UserControl::doEvents()
{
    // Handlers of other pending events run inside this call, so state read before it may have
    // changed afterwards.
    QCoreApplication::processEvents();
}

void UserControl::paintEvent(QPaintEvent* /*event*/)
{
    m_frameDeferred = false; // this paint draws it
    // While this is set, blitToWindow does not call update(), which would schedule a new paint
    // from within each paint.
    m_inPaintEvent = true;
    onPaint();
    m_inPaintEvent = false;
    QPainter painter(this);
    painter.drawImage(0, 0, m_surface);
}

void UserControl::resizeEvent(QResizeEvent* event)
{
    fitSurface();
    QWidget::resizeEvent(event);
}

void UserControl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        m_dc.selectFont(Gdi::realizeFont(font()));
    QWidget::changeEvent(event);
}

void UserControl::mousePressEvent(QMouseEvent* event)
{
    // A press captures the mouse until its release, unless the control gives the capture up.
    m_captureReleased = false;
    m_pointerInside = true;
    const QPointF pos = event->position();
    // Called after the flags are set, so that a releaseCapture() made in onMouseDown holds for the
    // moves that follow.
    onMouseDown(VirtualKeys::buttonMask(event->button()), VirtualKeys::shiftMask(event->modifiers()),
                static_cast<float>(pos.x()), static_cast<float>(pos.y()));
    event->accept();
}

void UserControl::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    const bool inside = rect().contains(pos.toPoint());
    // With a button down and the capture kept, positions outside the control are still passed on,
    // and their coordinates may be negative.
    if (!inside && (event->buttons() == Qt::NoButton || m_captureReleased)) {
        // Without the capture the pointer is over another window now: that is leaving.
        if (m_pointerInside)
            pointerLeft();
        return;
    }
    // Stays true through a captured drag outside, so that the leave is reported on release.
    m_pointerInside = inside || m_pointerInside;
    onMouseMove(VirtualKeys::buttonMask(event->buttons()), VirtualKeys::shiftMask(event->modifiers()),
                static_cast<float>(pos.x()), static_cast<float>(pos.y()));
    event->accept();
}

void UserControl::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    const bool inside = rect().contains(pos.toPoint());
    // Saved before the reset below: with the capture, a release outside still reaches onMouseUp;
    // without it, that release is dropped.
    const bool captured = !m_captureReleased;
    m_captureReleased = false;
    if (inside || captured)
        onMouseUp(VirtualKeys::buttonMask(event->button()), VirtualKeys::shiftMask(event->modifiers()),
                  static_cast<float>(pos.x()), static_cast<float>(pos.y()));
    if (!inside && m_pointerInside)
        pointerLeft();
    event->accept();
}

void UserControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this event in place of the second press, so onMouseDown is not called for it, while
    // the release that follows goes through mouseReleaseEvent as usual.
    m_captureReleased = false;
    onDblClick();
    event->accept();
}

void UserControl::enterEvent(QEnterEvent* event)
{
    m_pointerInside = true;
    QWidget::enterEvent(event);
}

void UserControl::leaveEvent(QEvent* event)
{
    if (m_pointerInside)
        pointerLeft();
    QWidget::leaveEvent(event);
}

void UserControl::pointerLeft()
{
    m_pointerInside = false;
    if (!m_leaveRequested)
        return;
    // Cleared before the call, so that a trackMouseLeave() made in onMouseLeave is kept.
    m_leaveRequested = false;
    onMouseLeave();
}

void UserControl::keyPressEvent(QKeyEvent* event)
{
    onKeyDown(static_cast<short>(VirtualKeys::keyCode(*event)), VirtualKeys::shiftMask(event->modifiers()));
    if (const short ascii = VirtualKeys::keyAscii(*event))
        onKeyPress(ascii);
    event->accept();
}

void UserControl::keyReleaseEvent(QKeyEvent* event)
{
    onKeyUp(static_cast<short>(VirtualKeys::keyCode(*event)), VirtualKeys::shiftMask(event->modifiers()));
    event->accept();
}

void UserControl::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The control that gets the focus as its window opens becomes the active control too; coming
    // back from another window or a menu to the control that had it is no change.
    if (m_formFocus)
        return;
    // Set before the handler runs, since a focus change made there would reach focusOutEvent,
    // which tests this flag.
    m_formFocus = true;
    onEnterFocus();
}

void UserControl::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Keeping the flag makes the return silent: focusInEvent finds it set and does not call
    // onEnterFocus. If another control of the window has the focus by then, the watcher from the
    // constructor ends it.
    if (!m_formFocus || keepsFormFocus(event->reason()))
        return;
    m_formFocus = false;
    onExitFocus();
}

void UserControl::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_oleDropMode != 1)
        return;
    // Kept for dragLeaveEvent, as Qt's leave event carries no position.
    m_lastDragPos = event->position();
    event->acceptProposedAction();
    onOleDragOver(event->mimeData(), dropEffect(event->proposedAction()), VirtualKeys::buttonMask(event->buttons()),
                  VirtualKeys::shiftMask(event->modifiers()), static_cast<float>(m_lastDragPos.x()),
                  static_cast<float>(m_lastDragPos.y()), dragEnter);
}

void UserControl::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_oleDropMode != 1)
        return;
    m_lastDragPos = event->position();
    event->acceptProposedAction();
    onOleDragOver(event->mimeData(), dropEffect(event->proposedAction()), VirtualKeys::buttonMask(event->buttons()),
                  VirtualKeys::shiftMask(event->modifiers()), static_cast<float>(m_lastDragPos.x()),
                  static_cast<float>(m_lastDragPos.y()), dragOver);
}

void UserControl::dragLeaveEvent(QDragLeaveEvent* /*event*/)
{
    if (m_oleDropMode != 1)
        return;
    // On leaving, the handler gets a null data pointer and zero for effect, buttons and shift.
    onOleDragOver(nullptr, 0, 0, 0, static_cast<float>(m_lastDragPos.x()), static_cast<float>(m_lastDragPos.y()),
                  dragLeave);
}

void UserControl::dropEvent(QDropEvent* event)
{
    if (m_oleDropMode != 1)
        return;
    event->acceptProposedAction();
    const QPointF pos = event->position();
    onOleDragDrop(event->mimeData(), dropEffect(event->dropAction()), VirtualKeys::buttonMask(event->buttons()),
                  VirtualKeys::shiftMask(event->modifiers()), static_cast<float>(pos.x()), static_cast<float>(pos.y()));
}

void UserControl::rebuildAccessShortcuts()
{
    qDeleteAll(m_accessShortcuts);
    m_accessShortcuts.clear();
    for (const QChar key : m_accessKeys) {
        // Qt's key codes for Latin letters equal their upper-case characters, so "s" becomes
        // Qt::Key_S.
        const auto qtKey = static_cast<Qt::Key>(key.toUpper().unicode());
        auto* shortcut = new QShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, qtKey)), this);
        // The window context lets the key work whichever control of the window has the focus.
        shortcut->setContext(Qt::WindowShortcut);
        // The handler gets the character as written in the key list, "s" as 115; for one beyond
        // 255 it gets a question mark.
        const short ascii = static_cast<short>(key.unicode() < 256 ? key.unicode() : '?');
        connect(shortcut, &QShortcut::activated, this, [this, ascii] { onAccessKeyPress(ascii); });
        // Several controls with one access key: the key moves the focus among them instead.
        connect(shortcut, &QShortcut::activatedAmbiguously, this, [this] { setFocus(Qt::ShortcutFocusReason); });
        m_accessShortcuts.append(shortcut);
    }
}

void UserControl::rebuildDefaultShortcuts()
{
    qDeleteAll(m_defaultShortcuts);
    m_defaultShortcuts.clear();
    auto add = [this](Qt::Key key, short ascii) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, ascii] { onAccessKeyPress(ascii); });
        m_defaultShortcuts.append(shortcut);
    };
    if (m_default) {
        // Qt tells the main Return key from the keypad's Enter; both arrive as 13.
        add(Qt::Key_Return, keyAsciiEnter);
        add(Qt::Key_Enter, keyAsciiEnter);
    }
    if (m_cancel)
        add(Qt::Key_Escape, keyAsciiEscape);
}

void UserControl::fitSurface()
{
    // A QImage without width or height is null and cannot be drawn on, so an empty widget gets one
    // pixel.
    const QSize size = this->size().expandedTo(QSize(1, 1));
    if (m_surface.size() == size)
        return;
    // A size change discards the old frame, leaving the back colour until the next one is drawn.
    m_surface = DeviceContext::createBitmap(size.width(), size.height());
    m_surface.fill(SystemColors::toQColor(m_backColor));
}

} // namespace korvale::platform::ui
