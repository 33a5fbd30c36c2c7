/*
 * Sends mouse, key, focus and drag events to hover buttons on a real form and checks which signals
 * they raise, in which order, and with what look and Value. The fixture holds the form and one
 * button. Its pointer helpers send events to the form's window in form coordinates, so Qt finds
 * the widget under the pointer as it does for a user. Tests set the buttons up, call show(), and
 * then attach an EventLog, so that it holds just what the input under test causes. The log takes
 * its snapshot while the signal is being raised, which lets a test see changes that happen between
 * two signals.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDropEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "hoverbutton/HoverCommand.h"
#include "tests/hoverbutton/HoverTestSupport.h"

using namespace korvale;

using hoverbutton::HoverCommand;
using platform::ui::PropertyBag;
using namespace hovertest;

namespace {

// The button field has several uses: the mouse button for mouse events, the key code or character
// for key events, and 0 for signals without arguments. Likewise x is the pointer position for
// mouse events and 0 for the others.
struct Event {
    QString name;
    short button = 0;
    float x = 0;
    int state = 0;
    bool value = false;
};

// Records every event of a button with the look and Value it had when the event was raised.
class EventLog {
public:
    // The log keeps a reference to the button, so the button must outlive it.
    explicit EventLog(HoverCommand& button)
        : m_button(button)
    {
        // Makes a handler for the signals with mouse arguments. The second and fourth arguments
        // are dropped. The handler keeps the bare name pointer, which holds because the names
        // passed in are string literals.
        auto mouse = [this](const char* name) {
            return [this, name](short b, short, float x, float) { add(name, b, x); };
        };
        auto plain = [this](const char* name) { return [this, name] { add(name, 0, 0); }; };
        QObject::connect(&button, &HoverCommand::Click, &m_context, plain("Click"));
        QObject::connect(&button, &HoverCommand::MouseLeave, &m_context, plain("MouseLeave"));
        QObject::connect(&button, &HoverCommand::MouseMove, &m_context, mouse("MouseMove"));
        QObject::connect(&button, &HoverCommand::MouseDown, &m_context, mouse("MouseDown"));
        QObject::connect(&button, &HoverCommand::MouseUp, &m_context, mouse("MouseUp"));
        QObject::connect(&button, &HoverCommand::DropMenuClick, &m_context, plain("DropMenuClick"));
        QObject::connect(&button, &HoverCommand::DropMenuMouseMove, &m_context, mouse("DropMenuMouseMove"));
        QObject::connect(&button, &HoverCommand::DropMenuMouseDown, &m_context, mouse("DropMenuMouseDown"));
        QObject::connect(&button, &HoverCommand::DropMenuMouseUp, &m_context, mouse("DropMenuMouseUp"));
        QObject::connect(&button, &HoverCommand::KeyDown, &m_context,
                         [this](short code, short) { add("KeyDown", code, 0); });
        QObject::connect(&button, &HoverCommand::KeyPress, &m_context,
                         [this](short ascii) { add("KeyPress", ascii, 0); });
        QObject::connect(&button, &HoverCommand::KeyUp, &m_context,
                         [this](short code, short) { add("KeyUp", code, 0); });
    }

    // Names in order of arrival, so a single comparison checks the count, the order and the
    // absence of unexpected events.
    QStringList names() const
    {
        QStringList result;
        for (const Event& e : m_events)
            result.append(e.name);
        return result;
    }
    const QList<Event>& events() const { return m_events; }
    void clear() { m_events.clear(); }

private:
    // Runs inside the raising of the signal, because sender and context live in the same thread
    // and the connections are direct. State and Value are therefore those of that moment, not
    // those after the input has been handled.
    void add(const char* name, short button, float x)
    {
        m_events.append(
            {QString::fromLatin1(name), button, x, int(internals(m_button).m_MouseState), m_button.Value()});
    }

    HoverCommand& m_button;
    QList<Event> m_events;
    // Declared last and so destroyed first: the connections are gone before the list they append
    // to.
    QObject m_context; // ends the connections with the log
};

// A shown, active form; buttons are loaded from bags as a host at run time does.
class HoverCommandInput : public testing::Test {
protected:
    // The button becomes a child of the form, which deletes it. It covers x 10 to 109 and y 10 to
    // 34 of the form.
    HoverCommandInput()
    {
        m_form.resize(320, 220);
        m_button = addButton(&m_form, QStringLiteral("hovGo"), {}, QRect(10, 10, 100, 25));
    }

    // The extra pairs add to or replace what the bag holds for a button of this size. In the tests
    // below Style 1 is a check box and Style 2 an option.
    HoverCommand* addButton(QWidget* container, const QString& name,
                            std::initializer_list<std::pair<QString, QVariant>> extra, QRect geometry)
    {
        auto* button = new HoverCommand(container);
        button->setObjectName(name);
        button->setGeometry(geometry);
        button->load(bagFor(geometry.size(), extra));
        return button;
    }

    // ASSERT macros return from the function they stand in, so this has to be a void function, and
    // a failure ends show() and not the test that called it.
    void show()
    {
        m_form.show();
        m_form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
        // The pointer starts away from the buttons, whatever an earlier test left behind.
        QTest::mouseMove(window(), QPoint(m_form.width() - 1, m_form.height() - 1));
    }

    // A widget has a window handle once its native window exists, so the pointer helpers below can
    // be used after show() and not before.
    QWindow* window() { return m_form.windowHandle(); }
    // Form coordinates of a point of the button.
    QPoint at(int x, int y = 12) const { return m_button->mapTo(&m_form, QPoint(x, y)); }
    // Going through the window keeps Qt's own rules in force: while a mouse button is held, moves
    // and the release go to the widget that was pressed, even when the pointer is elsewhere.
    void move(QPoint p) { QTest::mouseMove(window(), p); }
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(window(), b, {}, p); }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(window(), b, {}, p); }

    QWidget m_form;
    HoverCommand* m_button = nullptr;
};

// Clear of the fixture's button, which ends at x 109 and y 34, but still within the 320 x 220
// form.
const QPoint outside(200, 150);

} // namespace

TEST_F(HoverCommandInput, leftClickOnTheBodyRaisesMoveDownUpClickAndLooksHoverDownHover)
{
    show();
    EventLog log(*m_button);
    move(at(50));
    press(at(50));
    release(at(50));

    // Click comes last, after MouseUp. The look has already changed when a signal is raised, so
    // the MouseMove handler sees hover and the MouseDown handler sees down.
    ASSERT_EQ(log.names(), (QStringList{"MouseMove", "MouseDown", "MouseUp", "Click"}));
    EXPECT_EQ(log.events()[0].state, HoverCommand::hcHover);
    EXPECT_EQ(log.events()[1].state, HoverCommand::hcdown);
    EXPECT_EQ(log.events()[1].button, 1);
    EXPECT_EQ(internals(*m_button).m_MouseState, HoverCommand::hcHover);
}

TEST_F(HoverCommandInput, movingOffAPressedButtonLeavesItAndCancelsTheClick)
{
    show();
    EventLog log(*m_button);
    move(at(50));
    press(at(50));
    // The mouse button is still held here. Leaving drops the look to normal and raises MouseLeave
    // at once, and the later release outside raises neither MouseUp nor Click.
    move(outside);
    EXPECT_EQ(internals(*m_button).m_MouseState, HoverCommand::hcNormal);
    release(outside);

    EXPECT_EQ(log.names(), (QStringList{"MouseMove", "MouseDown", "MouseLeave"}));
    EXPECT_EQ(internals(*m_button).m_MouseState, HoverCommand::hcNormal);
}

TEST_F(HoverCommandInput, returningWithTheButtonHeldIsDownAgainAndClicks)
{
    show();
    EventLog log(*m_button);
    move(at(50));
    press(at(50));
    move(outside);
    // Comes back at another point than the one pressed, 40 and not 50. What counts is that the
    // press began on this button, so the look is down and not hover, and the release clicks.
    move(at(40));
    EXPECT_EQ(internals(*m_button).m_MouseState, HoverCommand::hcdown);
    release(at(40));

    ASSERT_EQ(log.names(), (QStringList{"MouseMove", "MouseDown", "MouseLeave", "MouseMove", "MouseUp", "Click"}));
    EXPECT_EQ(log.events()[3].button, 1);
    EXPECT_EQ(log.events()[3].state, HoverCommand::hcdown);
}

TEST_F(HoverCommandInput, rightButtonOnACheckBoxTogglesValueAndRaisesMouseUpButNoClick)
{
    m_button->setStyleProperty(HoverCommand::hcCheckbox);
    show();
    EventLog log(*m_button);
    move(at(50));
    press(at(50), Qt::RightButton);
    release(at(50), Qt::RightButton);

    ASSERT_EQ(log.names(), (QStringList{"MouseMove", "MouseDown", "MouseUp"}));
    // The snapshots show the toggle taking place between the two signals: MouseDown still has
    // Value false, MouseUp already has it true. The right button is reported as 2 and toggles the
    // box although no Click follows.
    EXPECT_FALSE(log.events()[1].value);
    EXPECT_TRUE(log.events()[2].value) << "Value changes between MouseDown and MouseUp";
    EXPECT_EQ(log.events()[2].button, 2);
    EXPECT_TRUE(m_button->Value());
}

TEST_F(HoverCommandInput, dropZoneStartsAtTheArrowWidthFromTheRightEdge)
{
    struct Case {
        int x;
        QStringList events;
    };
    // The button is 100 pixels wide and the arrow of a new menu takes 12, so the zone starts at
    // 100 - 12 = 88. The rows test the last body pixel, the first zone pixel and the last pixel of
    // the button.
    const Case cases[] = {
        {87, {"MouseMove", "MouseDown", "MouseUp", "Click"}},
        {88, {"DropMenuMouseMove", "DropMenuMouseDown", "DropMenuMouseUp", "DropMenuClick"}},
        {99, {"DropMenuMouseMove", "DropMenuMouseDown", "DropMenuMouseUp", "DropMenuClick"}},
    };
    m_button->setDropMenu(new hoverbutton::cHovBtnDropMenu);
    m_button->setStyleProperty(HoverCommand::hcCheckbox);
    show();
    for (const Case& c : cases) {
        // A new log for each row, because the names are compared as a whole list.
        EventLog log(*m_button);
        // The box goes on toggling from row to row, so the check compares with the Value just
        // before the click and not with a fixed one.
        const bool valueBefore = m_button->Value();
        move(at(c.x));
        press(at(c.x));
        release(at(c.x));
        EXPECT_EQ(log.names(), c.events) << c.x;
        EXPECT_NE(m_button->Value(), valueBefore) << "a check box toggles in either zone";
        // Guards the front() below, which must not be called on an empty list.
        ASSERT_FALSE(log.events().isEmpty());
        EXPECT_EQ(log.events().front().x, float(c.x));
        // Brings the button back to normal, so the next row starts by entering it. The MouseLeave
        // goes into the log that ends here, after its names were compared.
        move(outside);
    }
}

TEST_F(HoverCommandInput, clickingAnOptionButtonClearsEveryOtherOptionOfTheFormWhateverItsFrame)
{
    // The three options have three different parents: two frames and the form itself. Clearing
    // must therefore reach the whole form and not stop at the siblings of the clicked button.
    auto* frame1 = new QFrame(&m_form);
    frame1->setGeometry(0, 50, 150, 150);
    auto* frame2 = new QFrame(&m_form);
    frame2->setGeometry(160, 50, 150, 150);
    HoverCommand* optA = addButton(frame1, QStringLiteral("optA"), {{"Style", 2}}, QRect(5, 5, 80, 24));
    HoverCommand* optB = addButton(frame2, QStringLiteral("optB"), {{"Style", 2}}, QRect(5, 5, 80, 24));
    // A check box with its Value set, to show that clearing passes over buttons of another style.
    HoverCommand* chkC = addButton(frame2, QStringLiteral("chkC"), {{"Style", 1}}, QRect(5, 40, 80, 24));
    m_button->setStyleProperty(HoverCommand::hcOption);
    optB->setValue(true);
    chkC->setValue(true);
    m_button->setValue(true);
    show();

    // Maps through the frame to form coordinates: x is 0 + 5 + 20 = 25 and y is 50 + 5 + 12 = 67.
    // The at() helper won't do, as it measures from the fixture's button.
    const QPoint p = optA->mapTo(&m_form, QPoint(20, 12));
    move(p);
    press(p);
    release(p);

    EXPECT_TRUE(optA->Value());
    EXPECT_FALSE(optB->Value());
    EXPECT_FALSE(m_button->Value());
    EXPECT_TRUE(chkC->Value());
}

TEST_F(HoverCommandInput, controlArrayElementsAreDifferentButNamesakesWithoutIndexAreTheSameControl)
{
    HoverCommand* first = addButton(&m_form, QStringLiteral("optArr"), {{"Style", 2}}, QRect(10, 50, 80, 24));
    HoverCommand* second = addButton(&m_form, QStringLiteral("optArr"), {{"Style", 2}}, QRect(10, 80, 80, 24));
    // These two share a name and differ by index, so they count as two controls and a click on one
    // clears the other.
    first->setExtenderIndex(0);
    second->setExtenderIndex(1);
    HoverCommand* twinA = addButton(&m_form, QStringLiteral("optTwin"), {{"Style", 2}}, QRect(150, 50, 80, 24));
    HoverCommand* twinB = addButton(&m_form, QStringLiteral("optTwin"), {{"Style", 2}}, QRect(150, 80, 80, 24));
    second->setValue(true);
    show();

    const QPoint p = first->mapTo(&m_form, QPoint(20, 12));
    move(p);
    press(p);
    release(p);
    EXPECT_FALSE(second->Value());

    // Set after the click on the first array element, because that click clears options with other
    // names too.
    twinB->setValue(true);
    const QPoint q = twinA->mapTo(&m_form, QPoint(20, 12));
    move(q);
    press(q);
    release(q);
    EXPECT_TRUE(twinB->Value()) << "without Index the namesake counts as this control";
    // The first element is cleared by the click on the twin, so clearing did run and it was the
    // shared name that spared twinB.
    EXPECT_FALSE(first->Value());
}

TEST_F(HoverCommandInput, enterEscAndTheAccessKeyClickWithoutMouseEventsOrToggling)
{
    m_button->setCaption(QStringLiteral("&OK"));
    m_button->setStyleProperty(HoverCommand::hcCheckbox);
    m_button->setDefault(true);
    HoverCommand* cancel = addButton(&m_form, QStringLiteral("hovCancel"), {{"Caption", QStringLiteral("Cancel")}},
                                     QRect(120, 10, 100, 25));
    cancel->setCancel(true);
    // Holds the focus, so the keys arrive at a control that is not one of the buttons. The form is
    // a plain QWidget, without the default and cancel handling that QDialog brings.
    auto* edit = new QLineEdit(&m_form);
    edit->setGeometry(10, 60, 100, 22);
    show();
    edit->setFocus();
    EventLog okLog(*m_button);
    EventLog cancelLog(*cancel);

    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(okLog.names(), QStringList{"Click"});
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(cancelLog.names(), QStringList{"Click"});
    QTest::keyClick(edit, Qt::Key_O, Qt::AltModifier);
    // The log goes on counting: the second Click is from Alt+O, the access key in "&OK". Neither
    // log contains key or mouse events.
    EXPECT_EQ(okLog.names(), (QStringList{"Click", "Click"}));
    EXPECT_EQ(cancelLog.names(), QStringList{"Click"});
    // Two clicks have reached the check box and its Value is still false, so the keyboard click
    // does not toggle as a mouse click does.
    EXPECT_FALSE(m_button->Value());
}

TEST_F(HoverCommandInput, spaceOnAFocusedButtonOnlyRaisesKeyEvents)
{
    m_button->setStyleProperty(HoverCommand::hcCheckbox);
    show();
    m_button->setFocus();
    // Read after setFocus(), so that a change of look caused by the focus itself is not taken for
    // an effect of the key.
    const auto state = internals(*m_button).m_MouseState;
    EventLog log(*m_button);

    QTest::keyClick(m_button, Qt::Key_Space);

    ASSERT_EQ(log.names(), (QStringList{"KeyDown", "KeyPress", "KeyUp"}));
    // The space is 32 both as the key code of KeyDown and as the character of KeyPress. No Click
    // follows, unlike with Qt's own buttons.
    EXPECT_EQ(log.events()[0].button, 32);
    EXPECT_EQ(log.events()[1].button, 32);
    EXPECT_EQ(internals(*m_button).m_MouseState, state);
    EXPECT_FALSE(m_button->Value());
}

TEST_F(HoverCommandInput, aMouseLeaveDuringAMouseMoveHandlerEndsInTheNormalLookWithoutMouseLeave)
{
    show();
    EventLog log(*m_button);
    // Connected after the log, so the log has recorded the MouseMove by the time this runs.
    // sendEvent() delivers the leave at once, nested in the button's handling of the move, and
    // what remains of that handling must not bring the hover look back.
    QObject::connect(m_button, &HoverCommand::MouseMove, m_button, [this] {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(m_button, &leave);
    });
    move(at(50));

    EXPECT_EQ(log.names(), QStringList{"MouseMove"});
    EXPECT_EQ(internals(*m_button).m_MouseState, HoverCommand::hcNormal);
}

TEST_F(HoverCommandInput, theDefaultButtonLosesItsEmphasisWhileAnotherButtonHasTheFocus)
{
    m_button->setDefault(true);
    HoverCommand* other = addButton(&m_form, QStringLiteral("hovOther"), {}, QRect(120, 10, 100, 25));
    auto* edit = new QLineEdit(&m_form);
    edit->setGeometry(10, 60, 100, 22);
    show();
    edit->setFocus();
    m_button->Refresh();
    // The focus is in a text box, and that leaves the default button its emphasis. It is another
    // button with the focus that takes it away, and leaving that button gives it back.
    EXPECT_TRUE(internals(*m_button).HasEmphasis());

    other->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(internals(*m_button).HasEmphasis());
    EXPECT_TRUE(internals(*other).HasEmphasis());

    edit->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(internals(*m_button).HasEmphasis());
    EXPECT_FALSE(internals(*other).HasEmphasis());
}

TEST_F(HoverCommandInput, aButtonLeftForAChooserDropsItsFocusLookWhenItsWindowReturnsWithAnotherControlFocused)
{
    auto* edit = new QLineEdit(&m_form);
    edit->setGeometry(10, 60, 100, 22);
    show();
    m_button->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(internals(*m_button).m_HasFocus);

    // A chooser opens over the form; its caller moves the focus to the text box meanwhile.
    QWidget chooser;
    chooser.show();
    chooser.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
    EXPECT_TRUE(internals(*m_button).m_HasFocus) << "the focus look is kept for the way back";
    // The form is inactive, so Qt just notes which widget gets the focus when the window is active
    // again. The button has to notice on the window's return that the focus went elsewhere.
    edit->setFocus();
    chooser.close();
    m_form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    ASSERT_TRUE(edit->hasFocus());

    EXPECT_FALSE(internals(*m_button).m_HasFocus);
    // Assistive technology must see the same as the screen: the text box reports the focus and the
    // button does not.
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(m_button)->state().focused);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(edit)->state().focused);
}

TEST_F(HoverCommandInput, oleDragCoordinatesBecomeTwipsForTwipContainersOnly)
{
    m_button->setOLEDropMode(HoverCommand::odmManual);
    QList<QPointF> overs;
    QList<QPointF> drops;
    QObject::connect(m_button, &HoverCommand::OLEDragOver, m_button,
                     [&](const QMimeData*, qint32, short, short, float x, float y, short) {
                         overs.append({x, y});
                     });
    QObject::connect(m_button, &HoverCommand::OLEDragDrop, m_button,
                     [&](const QMimeData*, qint32, short, short, float x, float y) {
                         drops.append({x, y});
                     });
    show();
    QMimeData data;
    // The point (10, 5) of the button, which is (20, 15) in the form. Qt translates it back for
    // the button.
    const QPoint inForm = at(10, 5);
    // One button goes through both units, so a conversion kept from the first round would show in
    // the second. At 15 twips to the pixel (10, 5) becomes (150, 75), and for pixels it stays as
    // it is.
    for (const QString& units : {QStringLiteral("TWIP"), QStringLiteral("Pixel")}) {
        m_button->setAmbientScaleUnits(units);
        // Through the form's window, as a drag from another program arrives.
        QDragEnterEvent enter(inForm, Qt::CopyAction, &data, Qt::LeftButton, {});
        // The enter has to come before the drop, because Qt hands the drop to the widget that
        // accepted the drag. It also accounts for the one OLEDragOver of each round.
        QCoreApplication::sendEvent(window(), &enter);
        QDropEvent drop(QPointF(inForm), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(window(), &drop);
    }
    EXPECT_EQ(overs, (QList<QPointF>{{150, 75}, {10, 5}}));
    EXPECT_EQ(drops, (QList<QPointF>{{150, 75}, {10, 5}}));
}
