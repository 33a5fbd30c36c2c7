/*
 * Builds a window's controls from a table of rows, in table order, so that a row can refer by name
 * to the rows above it. For each control, build works out the container, object name, top and
 * array index; newControl makes the widget, the row's target stores the pointer, and the later
 * steps set position, accessible name, pointer shape and state. Hover buttons differ in that one
 * call both makes and places them. Rows marked as parts of a test are gathered into the returned
 * list, and a row that breaks a rule ends the program through rowFault.
 */
#include "dialogs/ControlTable.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>

#include "dialogs/AccessKey.h"
#include "dialogs/CommandLabel.h"
#include "dialogs/DropDownAccessible.h"
#include "dialogs/HoverCommandHost.h"
#include "dialogs/LineControl.h"
#include "dialogs/WindowLook.h"
#include "platform/ui/AnimationControl.h"
#include "platform/ui/DropDownKeys.h"
#include "platform/ui/ScaleUnits.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/TwipsGeometry.h"
#include "platform/ui/UserControl.h"

namespace korvale::dialogs {

using platform::ui::TwipsGeometry;

namespace {

// Access keys are not part of the name a screen reader speaks.
QString spoken(const QString& caption)
{
    // Blanks go first, so that a colon before them becomes the last character: "&Name: " turns
    // into "&Name:", then "Name:", then "Name". Only one colon is taken off.
    QString text = AccessKey::withoutMark(caption.trimmed());
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

// Tries the sources in a fixed order: the row's own name, then for an empty caption the tooltip,
// then the caption as the naming mode treats it. An empty result tells build to leave the widget's
// accessible name unset.
QString accessibleName(const ControlTable::Control& control, const QString& caption, ControlTable::Naming naming)
{
    if (control.more.name)
        return QString::fromLatin1(control.more.name);
    // A control without a caption is known by its tooltip.
    if (caption.isEmpty())
        return control.more.toolTip ? QString::fromLatin1(control.more.toolTip) : QString();
    switch (naming) {
    case ControlTable::Naming::None:
        // The control's own name, but never with the blanks a caption may carry at its ends.
        return caption.trimmed() == caption ? QString() : spoken(caption);
    case ControlTable::Naming::Caption:
        return caption;
    case ControlTable::Naming::Spoken:
        return spoken(caption);
    }
    return {};
}

template <typename Widget>
Widget* white(Widget* widget)
{
    WindowLook::makeWhite(widget);
    return widget;
}

// Several callers take a negative value to mean that the row gives no colour. They must test the
// sign before calling, since the cast turns -1 into 0xFFFFFFFF.
QColor oleColour(std::int64_t colour)
{
    return platform::ui::SystemColors::toQColor(static_cast<std::uint32_t>(colour));
}

// Size and family fall back separately: a row with only a family gets it at 8.25 points, and a row
// with only a size gets Tahoma at that size.
QFont fontOf(const ControlTable::More& more, bool underline)
{
    const double points = more.points > 0 ? more.points : 8.25;
    QFont font = more.family ? WindowLook::font(more.family, points) : WindowLook::tahoma(points, more.bold);
    if (more.italic)
        font.setItalic(true);
    if (underline)
        font.setUnderline(true);
    return font;
}

// Labels and text boxes ask this first: without a font of their own they keep the one Qt gives
// them, instead of having the 8.25 point fallback of fontOf forced on them.
bool ownFont(const ControlTable::More& more)
{
    return more.family || more.points > 0 || more.bold || more.italic;
}

QLabel* newLabel(const ControlTable::Control& control, const QString& caption, QWidget* container)
{
    const ControlTable::More& more = control.more;
    auto* label = new QLabel(caption, container);
    // A plain Label keeps QLabel's single line and default alignment. The two other label kinds
    // wrap, and start at the top so that spare height stays below the text.
    if (control.kind != ControlTable::Kind::Label) {
        label->setWordWrap(true);
        label->setAlignment(control.kind == ControlTable::Kind::CentredLabel ? Qt::AlignHCenter | Qt::AlignTop
                                                                             : Qt::AlignLeft | Qt::AlignTop);
    }
    label->setAttribute(Qt::WA_TranslucentBackground);
    if (ownFont(more))
        label->setFont(fontOf(more, false));
    if (more.textColour >= 0)
        WindowLook::setColour(label, QPalette::WindowText, oleColour(more.textColour));
    return label;
}

// Makes the three hover button kinds, which differ only in where their properties come from. The
// rectangle passed on is the row's own, with the top that build chose for this element, and no
// call to place follows.
QWidget* newHoverButton(QWidget* window, const ControlTable::Control& control, QWidget* container, const QString& name,
                        const QString& caption, int top)
{
    platform::ui::PropertyBag bag;
    if (control.kind == ControlTable::Kind::HoverCommand) {
        bag = control.more.properties();
    } else {
        bag = WindowLook::buttonProperties(caption);
        if (control.kind == ControlTable::Kind::PictureButton)
            WindowLook::addFolderPicture(bag);
    }
    platform::ui::UserControl* button =
        HoverCommandHost::create(container, name, bag, QRect(control.left, top, control.width, control.height));
    // The click handler keeps a plain pointer to the action, so the action has to live as long as
    // the button can be clicked. A button that could not be made goes back as null, and build
    // deals with it.
    if (button && control.more.runs) {
        QAction* item = control.more.runs;
        HoverCommandHost::onClick(button, window, [item] { item->trigger(); });
    }
    return button;
}

// Makes one control; hover buttons place themselves, so they come back placed.
QWidget* newControl(QWidget* window, const ControlTable::Control& control, QWidget* container, const QString& name,
                    const QString& caption, int top, bool& placed)
{
    const ControlTable::More& more = control.more;
    // Cleared first, so that just the hover button branch at the end reports a control that is
    // already in position.
    placed = false;
    switch (control.kind) {
    case ControlTable::Kind::PictureBox: {
        auto* box = new QLabel(container);
        if (more.colour >= 0)
            WindowLook::setBackground(box, oleColour(more.colour));
        box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return box;
    }
    case ControlTable::Kind::Image: {
        auto* image = new QLabel(container);
        image->setAttribute(Qt::WA_TranslucentBackground);
        image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return image;
    }
    case ControlTable::Kind::Frame:
        return white(new QGroupBox(caption, container));
    case ControlTable::Kind::Label:
    case ControlTable::Kind::WrappedLabel:
    case ControlTable::Kind::CentredLabel:
        return newLabel(control, caption, container);
    case ControlTable::Kind::Command: {
        auto* command = new CommandLabel(caption, container);
        // The font is set here, before build calls place, because a row without a size is measured
        // from its caption in that font.
        command->setFont(fontOf(more, true));
        WindowLook::setColour(command, QPalette::WindowText,
                              oleColour(more.textColour >= 0 ? more.textColour : 0xFF0000));
        // Both ends are QObjects, so Qt drops this connection when either the label or the action
        // is destroyed.
        if (more.runs)
            QObject::connect(command, &CommandLabel::Click, more.runs, &QAction::trigger);
        if (more.noFocus)
            command->setFocusPolicy(Qt::NoFocus);
        return command;
    }
    // Unlike a Command, a Link does not read the row's action: its Click signal leaves this
    // function unconnected.
    case ControlTable::Kind::Link: {
        auto* link = new CommandLabel(caption, container);
        link->setFont(fontOf(more, true));
        WindowLook::setColour(link, QPalette::WindowText, Qt::blue);
        link->setCursor(Qt::PointingHandCursor);
        return link;
    }
    case ControlTable::Kind::Line: {
        auto* line = new LineControl(container);
        WindowLook::setBackground(line, oleColour(more.colour));
        return line;
    }
    case ControlTable::Kind::CheckBox: {
        auto* box = new QCheckBox(caption, container);
        // A transparent box leaves here, before the background role and the white are set, so what
        // lies behind it stays visible.
        if (more.transparent)
            return box;
        // A box that stands in a frame's caption hides the frame's line under it, in the window's
        // white rather than a button's face.
        box->setBackgroundRole(QPalette::Window);
        return white(box);
    }
    case ControlTable::Kind::TextBox:
    case ControlTable::Kind::PasswordBox: {
        auto* box = new QLineEdit(caption, container);
        // Masking hides the characters once they are in the box; switching the input method off
        // also keeps them out of a composition window, which would show them while they are typed.
        if (control.kind == ControlTable::Kind::PasswordBox) {
            WindowLook::maskWithAsterisks(box);
            box->setAttribute(Qt::WA_InputMethodEnabled, false);
        }
        if (ownFont(more))
            box->setFont(fontOf(more, false));
        // The box already holds its caption as text, so QLineEdit cuts a caption that is longer
        // than the limit. A limit of 0 leaves the widget's own default.
        if (more.maxLength > 0)
            box->setMaxLength(more.maxLength);
        if (more.typing)
            platform::ui::TextBoxFilter::attach(box, *more.typing, more.typingLimit);
        if (more.noInputMethod)
            box->setAttribute(Qt::WA_InputMethodEnabled, false);
        box->setReadOnly(more.readOnly);
        if (more.noFocus)
            box->setFocusPolicy(Qt::NoFocus);
        if (more.colour >= 0)
            WindowLook::setColour(box, QPalette::Base, oleColour(more.colour));
        WindowLook::greyWhenDisabled(box);
        return box;
    }
    case ControlTable::Kind::Option:
        return new QRadioButton(caption, container);
    case ControlTable::Kind::DropDown: {
        DropDownAccessible::install();
        auto* list = new QComboBox(container);
        list->setEditable(more.editable);
        // Enter and Esc in the open list close it and never reach the window's OK or Cancel.
        platform::ui::DropDownKeys::install(list);
        return list;
    }
    case ControlTable::Kind::List: {
        auto* list = new QListWidget(container);
        if (more.multiSelect)
            list->setSelectionMode(QAbstractItemView::MultiSelection);
        return list;
    }
    case ControlTable::Kind::MonthCalendar: {
        auto* calendar = new QCalendarWidget(container);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        // The designed width leaves room for one letter per day name.
        calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
        // The month buttons show only an arrow: a screen reader reads what they do.
        const std::pair<const char*, QString> arrows[] = {
            {"qt_calendar_prevmonth", QStringLiteral("Previous Month")},
            {"qt_calendar_nextmonth", QStringLiteral("Next Month")},
        };
        // The two object names belong to the inside of Qt's calendar. A button that is not found
        // under its name is passed over, and the calendar works on without that spoken name.
        for (const auto& [buttonName, spokenName] : arrows)
            if (auto* button = calendar->findChild<QToolButton*>(QString::fromLatin1(buttonName)))
                button->setAccessibleName(spokenName);
        // Its month menu is a window of its own: it takes the windows' font only when given it.
        for (QMenu* menu : calendar->findChildren<QMenu*>())
            menu->setFont(fontOf(more, false));
        return calendar;
    }
    case ControlTable::Kind::TimePicker: {
        auto* time = new QTimeEdit(container);
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return time;
    }
    case ControlTable::Kind::Animation: {
        auto* animation = new platform::ui::AnimationControl(container);
        // An explicit hide keeps the animation out of sight when its window is shown; it appears
        // once something shows it by name.
        animation->hide();
        return animation;
    }
    case ControlTable::Kind::Button:
    case ControlTable::Kind::PictureButton:
    case ControlTable::Kind::HoverCommand:
        // Set even if the button comes back null, so build has to test the pointer before it acts
        // on this flag.
        placed = true;
        return newHoverButton(window, control, container, name, caption, top);
    }
    // Reached only by a kind that no case above handles.
    return nullptr;
}

// Works in twips throughout, so measured sizes and sizes from the table are converted to pixels by
// the same final call.
void place(QWidget* widget, const ControlTable::Control& control, int top)
{
    constexpr int twipsPerPixel = platform::ui::ScaleUnits::twipsPerPixel;
    QRect twips(control.left, top, control.width, control.height);
    // With both sizes 0 the widget takes its natural size: at 15 twips a pixel, 40 by 13 pixels
    // becomes 600 by 195 twips. A height of 0 alone suits wrapped text, since heightForWidth can
    // answer -1 for a widget whose height does not follow its width. A width of 0 with a height
    // given is used as written.
    if (control.width == 0 && control.height == 0) {
        widget->adjustSize();
        twips.setSize(widget->size() * twipsPerPixel);
    } else if (control.height == 0) {
        // Word-wrapped at its width, as tall as its lines.
        twips.setHeight(widget->heightForWidth(TwipsGeometry::toPixels(control.width)) * twipsPerPixel);
    }
    TwipsGeometry::place(widget, twips);
}

QString testName(foundation::modKorvale::TestKind kind)
{
    return QString::fromStdString(foundation::modKorvale::TestTypeName(static_cast<std::int32_t>(kind)));
}

// A row the builder cannot make as written is a fault of the program: it stops here, by the row's
// name, rather than leave a control missing or floating as a window of its own.
[[noreturn]] void rowFault(const QString& row, const QString& problem)
{
    qFatal("ControlTable: the row %s cannot be built: %s", qPrintable(row), qPrintable(problem));
}

} // namespace

// A row without a member to fill counts as a success. Otherwise false means that the index lies
// outside the array or that the member refused the widget, and build stops the program on it.
bool ControlTable::Target::fill(std::size_t index, QWidget* widget) const
{
    if (!m_fill)
        return true;
    return index < m_count && m_fill(m_slots, index, widget);
}

// The -1 tells build that this is no copy: names then carry an index only where the row itself
// stands for an array or one of its elements.
ControlTable::TestRows ControlTable::create(QWidget* window, std::span<const Control> controls, Naming naming)
{
    return build(window, controls, -1, {}, naming);
}

// Makes one copy of the whole table. The index picks the array element in each row, as well as the
// copy's left, top and caption, and it is added to each object name; the prefix goes before the
// accessible names.
ControlTable::TestRows ControlTable::createElement(QWidget* window, std::span<const Control> controls, int index,
                                                   const QString& namePrefix, Naming naming)
{
    return build(window, controls, index, namePrefix, naming);
}

// Helpers come first, then one pass over the rows, then the checks that need the whole table. The
// lambdas share the state declared here by reference, so none of them may outlive the call.
ControlTable::TestRows ControlTable::build(QWidget* window, std::span<const Control> controls, int copy,
                                           const QString& namePrefix, Naming naming)
{
    // Gives names such as "Name(2)", the form in which array elements are stored in made and
    // looked up again.
    const auto indexed = [](const QString& name, int index) { return QStringLiteral("%1(%2)").arg(name).arg(index); };
    // The containers made so far, by name: a row's container stands above it.
    QHash<QString, QWidget*> made;
    // Each pointer is made once for the window, whatever number of controls show it.
    std::vector<std::pair<QCursor (*)(), QCursor>> cursors;
    // Keyed by the function that makes the shape. The result is returned by value, because a later
    // emplace_back may move the vector's elements.
    const auto cursor = [&cursors](QCursor (*make)()) {
        for (const auto& [maker, shape] : cursors)
            if (maker == make)
                return shape;
        return cursors.emplace_back(make, make()).second;
    };
    // The row above a caption that continues it, and the window's default and cancel buttons.
    QWidget* previous = nullptr;
    // If several rows claim one of these parts, the last of them wins.
    QWidget* defaultButton = nullptr;
    QWidget* cancelButton = nullptr;
    // The test kinds' controls, with the name of each kind's first row to blame for a missing part.
    TestRows tests;
    // Runs in step with tests: entry i is the row that first mentioned tests[i], so the two must
    // grow together.
    std::vector<QString> testNames;
    // Collects the parts of one test from separate rows into a single entry per kind, whatever
    // order the parts come in.
    const auto record = [&tests, &testNames](const Control& control, const QString& name, QWidget* widget) {
        const TestPart part = control.more.test;
        if (part.role == TestRole::None)
            return;
        auto row = std::find_if(tests.begin(), tests.end(), [&](const TestRow& r) { return r.kind == part.kind; });
        if (row == tests.end()) {
            // The insertion may move the vector's storage, so row has to take the new iterator
            // before it is used below.
            row = tests.insert(tests.end(), TestRow{part.kind, nullptr, nullptr, nullptr});
            testNames.push_back(name);
        }
        const bool twice = (part.role == TestRole::Box && row->box) || (part.role == TestRole::Data && row->data)
                           || (part.role == TestRole::Button && row->button);
        if (twice)
            rowFault(name, QStringLiteral("the test %1 has that part in a row above").arg(testName(part.kind)));
        switch (part.role) {
        case TestRole::Box:
            // A widget that could not be made is null here too, and so stops the program as a box
            // of the wrong type would.
            row->box = qobject_cast<QCheckBox*>(widget);
            if (!row->box)
                rowFault(name, QStringLiteral("a test's box is a check box"));
            break;
        case TestRole::Data:
            row->data = widget;
            break;
        case TestRole::Button:
            row->button = widget;
            break;
        case TestRole::None:
            break;
        }
    };
    // A row above, by its name in the table: the same copy's in a copy of a table.
    const auto rowAbove = [&](const Control& control, const char* rowName, const char* what) {
        // The result can be null, when the named row exists but its widget could not be made;
        // callers test for that. A name that is not there at all ends the program.
        QString aboveName = QString::fromLatin1(rowName);
        // In a copy with index 2, a row that names "Frame" finds "Frame(2)". Outside a copy the
        // text is used unchanged, so a reference to one array element has to spell out its index.
        if (copy >= 0)
            aboveName = indexed(aboveName, copy);
        const auto found = made.constFind(aboveName);
        if (found == made.cend())
            rowFault(QString::fromLatin1(control.target.name()),
                     QStringLiteral("its %1 %2 is no row above it").arg(QString::fromLatin1(what), aboveName));
        return *found;
    };
    // Makes one control from a row. An element of -1 stands for a row without an index; container,
    // name and top are already settled by the loop below.
    const auto build = [&](const Control& row, QWidget* container, const QString& name, int element, int top) {
        // Checked before a widget is made, so that a bad index is reported under the row's name.
        if (element >= 0 && !row.target.holds(static_cast<std::size_t>(element)))
            rowFault(name, QStringLiteral("the element is outside its array of %1").arg(row.target.count()));
        // A copy of a table may stand at a left and with a caption of its own.
        Control control = row;
        // With no copy the cast wraps -1 to a huge number, which is why both tests below look at
        // copy first. Where a list is too short for the index, the row's own left or caption
        // stays.
        const auto copyIndex = static_cast<std::size_t>(copy);
        if (copy >= 0 && copyIndex < row.more.lefts.size())
            control.left = row.more.lefts[copyIndex];
        if (copy >= 0 && copyIndex < row.more.captions.size())
            control.caption = row.more.captions[copyIndex];
        const QString caption = control.caption ? QString::fromLatin1(control.caption) : QString();
        bool placed = false;
        QWidget* widget = newControl(window, control, container, name, caption, top, placed);
        // A row without an index fills slot 0, as std::max turns its -1 into 0.
        if (!control.target.fill(static_cast<std::size_t>(std::max(element, 0)), widget))
            rowFault(name, QStringLiteral("its member cannot hold the %1 its kind makes")
                               .arg(QString::fromLatin1(widget->metaObject()->className())));
        // A control the library could not make still stands as a row that later rows may name.
        made.insert(name, widget);
        // Runs before the null test, so that a widget that could not be made still counts as a row
        // of its test and a missing part is reported.
        record(control, name, widget);
        // Leaving here keeps previous at the last widget that was really made.
        if (!widget)
            return;
        // The host was given the name when it made a hover button, so just the other kinds need
        // one here. The cast below holds because placed is set only for kinds whose widget is a
        // UserControl.
        if (!placed) {
            widget->setObjectName(name);
            place(widget, control, top);
        } else if (element >= 0) {
            // A hover button of a control array knows its index, as its events report it.
            static_cast<platform::ui::UserControl*>(widget)->setExtenderIndex(element);
        }
        // Has to follow place, which would put the label back at the row's own left.
        if (control.more.continues) {
            const auto* before = qobject_cast<QLabel*>(previous);
            const auto* label = qobject_cast<QLabel*>(widget);
            if (!before || !label)
                rowFault(name, QStringLiteral("a caption continues only the caption of the row above"));
            // Lines up text with text, not edge with edge: a caption before it at x 100, with no
            // left margin and 50 pixels wide, puts a label with a left margin of 2 at 148. The
            // row's own top is kept.
            widget->move(before->x() + before->contentsRect().left()
                             + before->fontMetrics().horizontalAdvance(before->text()) - label->contentsRect().left(),
                         widget->y());
            if (auto* command = qobject_cast<CommandLabel*>(widget))
                command->setContinuesCaption(true);
        }
        // Updated only after the step above has used it, so captions can form a chain in which a
        // third continues the second.
        previous = widget;
        if (control.more.cursor)
            widget->setCursor(cursor(control.more.cursor));
        if (control.more.toolTip)
            widget->setToolTip(QString::fromLatin1(control.more.toolTip));
        // The prefix is added only to a name that exists; alone it would replace the name that the
        // widget gives itself.
        if (const QString spokenName = accessibleName(control, caption, naming); !spokenName.isEmpty())
            widget->setAccessibleName(namePrefix + spokenName);
        // Comes after the row's own name and replaces it. The copied name already carries the
        // prefix, so none is added here.
        if (control.more.namedAfter) {
            if (const QWidget* namer = rowAbove(control, control.more.namedAfter, "name"))
                widget->setAccessibleName(namer->accessibleName());
        }
        if (control.more.description)
            widget->setAccessibleDescription(QString::fromLatin1(control.more.description));
        if (control.more.hidden)
            widget->hide();
        // Hover buttons are switched off through their host, other widgets directly; placed tells
        // the two apart.
        if (control.more.disabled && placed)
            HoverCommandHost::setEnabled(widget, false);
        else if (control.more.disabled)
            widget->setEnabled(false);
        if (control.more.defaultButton)
            defaultButton = widget;
        if (control.more.cancelButton)
            cancelButton = widget;
    };

    for (const Control& control : controls) {
        const QString name = QString::fromLatin1(control.target.name());
        QWidget* container = window;
        if (control.container) {
            // If the container's widget could not be made, the control goes straight into the
            // window.
            if (QWidget* above = rowAbove(control, control.container, "container"))
                container = above;
        }
        const std::span<const int> tops = control.more.tops;
        // A copy makes one control per row. For index 2 and tops of 10, 20 and 30, the row "Name"
        // gives "Name(2)" at 30; with fewer than three tops it stands at the row's own top.
        if (copy >= 0) {
            const auto element = static_cast<std::size_t>(copy);
            build(control, container, indexed(name, copy), copy, element < tops.size() ? tops[element] : control.top);
        } else if (control.target.element() >= 0) {
            // The row stands for one fixed element of an array and uses its own top, without
            // looking at tops.
            build(control, container, indexed(name, control.target.element()), control.target.element(), control.top);
        } else if (tops.empty() && !control.target.wholeArray()) {
            build(control, container, name, -1, control.top);
        } else {
            // The row fills its whole array, one control for each top. A row for a whole array
            // that gives no tops also fails here, as 0 does not match its count.
            if (tops.size() != control.target.count())
                rowFault(name, QStringLiteral("it gives %1 tops for its array of %2")
                                   .arg(tops.size())
                                   .arg(control.target.count()));
            for (std::size_t i = 0; i < tops.size(); ++i)
                build(control, container, indexed(name, static_cast<int>(i)), static_cast<int>(i), tops[i]);
        }
    }
    // Waits until the loop is done, because the two buttons may come from different rows and are
    // passed on together.
    if (defaultButton || cancelButton)
        HoverCommandHost::setDefaultAndCancel(defaultButton, cancelButton);
    // Can only be judged once all rows are read. A test needs both box and data, while its button
    // may be missing; if both needed parts are absent, the message names the box.
    for (std::size_t i = 0; i < tests.size(); ++i) {
        if (!tests[i].box || !tests[i].data)
            rowFault(testNames[i], QStringLiteral("the test %1 has no %2")
                                       .arg(testName(tests[i].kind))
                                       .arg(tests[i].box ? QStringLiteral("data") : QStringLiteral("box")));
    }
    // Tests stand in the order in which their kinds first appear. The pointers carry no ownership:
    // the widgets belong to their Qt parents.
    return tests;
}

} // namespace korvale::dialogs
