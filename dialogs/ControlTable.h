#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "foundation/modKorvale.h"
#include "platform/ui/PropertyBag.h"
#include "platform/ui/TextBoxFilter.h"

class QAction;
class QCheckBox;
class QCursor;
class QWidget;

namespace korvale::dialogs {

/// Builds a window from a table of its controls: one row per control (or control array) with the
/// member it fills, its kind, its container, its caption and its place in twips. The rows are in
/// tab order, each container before what it holds. A row that cannot be built as written (a
/// container that is no row above it, a member of another type than its kind makes, an element
/// outside its array, a test kind's part given twice or a kind without its box or data) ends the
/// program with the row's name, so no window ships without a control.
class ControlTable final {
public:
    ControlTable() = delete;

    enum class Kind {
        PictureBox,    // a box that holds other controls or shows a picture at its top left, in .colour when given
        Image,         // a picture at the top left of its place, on its container's background
        Frame,         // a captioned frame, white inside
        Label,         // a caption on its container's background, in one line
        WrappedLabel,  // a caption broken into lines at its width, from the top left
        CentredLabel,  // a caption broken into lines at its width, centred at the top
        Command,       // an underlined blue caption that runs .runs when clicked
        Link,          // an underlined blue caption (or a picture box without one) whose Click the window connects
        Line,          // a filled rectangle in .colour
        CheckBox,      // a check box on white, unless .transparent
        Option,        // an option button
        TextBox,       // a one-line text box holding the caption
        PasswordBox,   // a text box that shows no text and takes no input method
        DropDown,      // a drop-down list, editable when .editable; Enter and Esc in its open list only close it
        List,          // a list box, with several choices when .multiSelect
        MonthCalendar, // a month calendar with one letter per day name
        TimePicker,    // a time of day in hours, minutes and seconds
        Animation,     // the pending-test animation, hidden until a test waits
        Button,        // a captioned dialog hover button
        PictureButton, // a dialog hover button with the folder picture
        HoverCommand,  // a hover button from .properties that runs .runs when clicked
    };

    /// What the builder sets as a control's name for assistive technology.
    enum class Naming {
        None,    // nothing: the control's own (a label's is its text)
        Caption, // the caption as written
        Spoken,  // the caption without its access key and closing colon
    };

    /// The part a control plays in its test kind's row of a tests editor.
    enum class TestRole {
        None,   // no test's control
        Box,    // the check box that uses the test
        Data,   // the control holding the test's data
        Button, // the button beside the data
    };

    /// The test kind a control serves and its part in it.
    struct TestPart {
        foundation::modKorvale::TestKind kind = {};
        TestRole role = TestRole::None;
    };

    /// The controls a table made for one test kind (button nullptr: none).
    struct TestRow {
        foundation::modKorvale::TestKind kind;
        QCheckBox* box;
        QWidget* data;
        QWidget* button;
    };
    /// The test rows a table made, in the table order of each kind's first control.
    using TestRows = std::vector<TestRow>;

    /// The member a row fills (a widget pointer, a control array, or one element of one) and the
    /// object name it gives the control; a row of only a name fills nothing.
    class Target {
    public:
        Target(const char* name)
            : m_name(name)
        {
        } // NOLINT: a bare name is a target

        template <typename T>
        Target(const char* name, T*& member)
            : m_name(name),
              m_slots(&member),
              m_fill(&fillSlot<T>)
        {
        }

        template <typename T, std::size_t N>
        Target(const char* name, std::array<T*, N>& members, int element = -1)
            : m_name(name),
              m_slots(members.data()),
              m_fill(&fillSlot<T>),
              m_count(N),
              m_element(element),
              m_array(element < 0)
        {
        }

        /// The object name of the control, or the stem of an array's element names.
        const char* name() const { return m_name; }
        /// The array element the row stands for; -1 for a single control or a whole array.
        int element() const { return m_element; }
        /// How many controls the member holds: an array's size, 1 for a single control.
        std::size_t count() const { return m_count; }
        /// Whether the row stands for a whole control array.
        bool wholeArray() const { return m_array; }
        /// Whether the member has an element index; a row of only a name has any.
        bool holds(std::size_t index) const { return !m_fill || index < m_count; }
        /// Stores widget as element index of the member (0 for a single control); false when the
        /// widget is not of the member's type, which leaves the member as it was.
        bool fill(std::size_t index, QWidget* widget) const;

    private:
        template <typename T>
        static bool fillSlot(void* members, std::size_t index, QWidget* widget)
        {
            T* typed = dynamic_cast<T*>(widget);
            if (widget && !typed)
                return false;
            static_cast<T**>(members)[index] = typed;
            return true;
        }

        const char* m_name;
        void* m_slots = nullptr;
        bool (*m_fill)(void*, std::size_t, QWidget*) = nullptr;
        std::size_t m_count = 1;
        int m_element = -1;
        bool m_array = false;
    };

    /// What a row adds to its kind; each window's table sets only what it needs.
    struct More {
        std::span<const int> tops = {};             // a control array: its elements' tops, named name(i)
        std::span<const int> lefts = {};            // a table made twice: each copy's left, instead of .left
        std::span<const char* const> captions = {}; // a table made twice: each copy's caption, instead of the caption
        std::int64_t colour = -1;     // an OLE colour: a picture box's, a line's or a text box's fill; -1: none
        std::int64_t textColour = -1; // an OLE colour for the caption; -1: the window's
        const char* family = nullptr; // the font's family; nullptr: Tahoma
        double points = 0;            // the font's size; 0: the window's font
        bool bold = false;
        bool italic = false;
        bool hidden = false;      // made hidden
        bool disabled = false;    // made disabled (a hover button: its Enabled property off)
        bool transparent = false; // a check box that lets its container show through
        bool readOnly = false;    // a text box the user cannot edit
        bool noFocus = false;     // a text box or command that never takes the focus, nor is reached with Tab
        int maxLength = 0;        // a text box's longest text; 0: no limit
        std::optional<platform::ui::TextBoxFilter::Accept> typing = {};    // a text box with Windows' typing rules
        int typingLimit = platform::ui::TextBoxFilter::DefaultTypingLimit; // with .typing: the longest text typed
        bool noInputMethod = false;                                        // a text box that takes no input method
        bool editable = false;                                             // a drop-down list the user can type into
        bool multiSelect = false;                                          // a list box with several choices
        const char* name = nullptr;        // the name for assistive technology, instead of the caption's
        const char* namedAfter = nullptr;  // a row above whose name for assistive technology the control takes
        const char* description = nullptr; // the description for assistive technology
        const char* toolTip = nullptr;
        QAction* runs = nullptr;                             // the item a command or hover command runs
        platform::ui::PropertyBag (*properties)() = nullptr; // a hover command's stored property set
        QCursor (*cursor)() = nullptr;                       // the mouse pointer over the control
        bool continues = false;     // a caption that goes on where the row above's caption ends, instead of at .left
        bool defaultButton = false; // the window's default button (Enter)
        bool cancelButton = false;  // the window's cancel button (Esc)
        TestPart test = {};         // a tests editor's control: the test kind it serves and its part in it
    };

    /// One control or control array as the window definition places it (twips in its container;
    /// a width and height of 0 size a caption to its text, a height of 0 a wrapped label to its lines).
    struct Control {
        Target target;
        Kind kind;
        const char* container; // a row's name above; nullptr: the window
        const char* caption;
        int left;
        int top;
        int width;
        int height;
        More more = {};
    };

    /// Creates the controls in table order in window and fills the members the rows name; returns
    /// the test rows the table's .test parts make, each with its box and data.
    static TestRows create(QWidget* window, std::span<const Control> controls, Naming naming = Naming::Spoken);
    /// Creates one copy of a table whose rows are control arrays: element index of each, named
    /// name(index) in containers named container(index), at .tops[index] where a row gives tops;
    /// the names for assistive technology start with namePrefix.
    static TestRows createElement(QWidget* window, std::span<const Control> controls, int index,
                                  const QString& namePrefix, Naming naming = Naming::Spoken);

private:
    static TestRows build(QWidget* window, std::span<const Control> controls, int copy, const QString& namePrefix,
                          Naming naming);
};

} // namespace korvale::dialogs

/// A row's target named as the member it fills: the control's name is written once.
#define KORVALE_MEMBER(member) ::korvale::dialogs::ControlTable::Target(#member, member)
/// A row's target that is one element of a control array, named array(element).
#define KORVALE_ELEMENT(array, element) ::korvale::dialogs::ControlTable::Target(#array, array, element)
