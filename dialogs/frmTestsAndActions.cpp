/*
 * Edits two test sequences side by side, a primary and an optional alternate one, each with its
 * tests and an ordered list of actions. The constructor builds both halves from one control table;
 * showing the window loads the stored settings into the controls and two SQL Server connections.
 * The handlers take a half's index, 0 or 1, and keep a list's rows in step with its action vector,
 * whose element 0 is unused. OK validates, stores the whole window as one change and closes, while
 * Cancel and the close box skip the save. Closing drops Settings, so the next showing loads
 * afresh.
 */
#include "dialogs/frmTestsAndActions.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "dialogs/ControlTable.h"
#include "dialogs/HoverCommandHost.h"
#include "dialogs/SettingsSaveFailure.h"
#include "dialogs/WindowLook.h"
#include "dialogs/frmAction.h"
#include "foundation/CSettings.h"
#include "foundation/LeadingNumber.h"
#include "foundation/MultimediaAPI.h"
#include "foundation/modKorvale.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/Drives.h"
#include "platform/MessageBox.h"
#include "platform/RegistryBatch.h"
#include "platform/ui/DialogFocus.h"
#include "platform/ui/MessageBoxQt.h"
#include "platform/ui/Picture.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/TextBoxFilter.h"
#include "platform/ui/TwipsGeometry.h"

namespace korvale::dialogs {

using foundation::bkUtilLib::SqlServerConnection;
using platform::ui::TwipsGeometry;

namespace {

// The key a connection is read from when the sequence's own key leaves it unconfigured;
// cmdTest_Click loads it as a starting point for editing.
constexpr const char* kOrvantaProfileKey = "Orvanta v3\\Profiles\\Profile1\\File Locations";
// The editor's limit for one sequence. It switches the Add button off and makes cmdAddAction_Click
// refuse; the refusal's text spells the number out, so the two must change together. Loading is
// bounded by CSettings::MaxActionCount instead.
constexpr int kMaxActions = 5;

using foundation::modKorvale::TestKind;
using foundation::modKorvale::TestKinds;

// The settings number a sequence's tests by their kind.
constexpr std::int32_t number(TestKind kind)
{
    return static_cast<std::int32_t>(kind);
}

enum class Glyph { None, Add, Edit, Delete, Up, Down, Browse, Database };

// The small pictures of the picture buttons, drawn once in 16 x 16 pixels.
QImage glyphImage(Glyph glyph)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill stray colours would show
    // around the strokes.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x20, 0x40, 0x90);
    painter.setPen(QPen(ink, 2));
    switch (glyph) {
    case Glyph::Add:
        painter.drawLine(8, 3, 8, 13);
        painter.drawLine(3, 8, 13, 8);
        break;
    case Glyph::Edit:
        painter.drawLine(3, 13, 12, 4);
        painter.drawLine(3, 13, 6, 13);
        break;
    case Glyph::Delete:
        painter.setPen(QPen(QColor(0xB0, 0x20, 0x20), 2));
        painter.drawLine(4, 4, 12, 12);
        painter.drawLine(12, 4, 4, 12);
        break;
    case Glyph::Up:
    case Glyph::Down: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        const bool up = glyph == Glyph::Up;
        // The tip comes first, then the two ends of the base. Up has its tip at (8, 3) above a
        // base at y = 11; Down has it at (8, 13) below a base at y = 5.
        const QPointF points[] = {{8, up ? 3.0 : 13.0}, {2, up ? 11.0 : 5.0}, {14, up ? 11.0 : 5.0}};
        painter.drawPolygon(points, 3);
        break;
    }
    case Glyph::Browse:
        painter.setPen(QPen(QColor(0x80, 0x60, 0x10), 1));
        painter.setBrush(QColor(0xF0, 0xC8, 0x50));
        painter.drawRect(2, 5, 12, 8);
        painter.drawRect(2, 3, 5, 2);
        break;
    case Glyph::Database:
        painter.setPen(QPen(ink, 1));
        painter.setBrush(QColor(0xC0, 0xD0, 0xF0));
        painter.drawRect(3, 4, 10, 9);
        painter.drawEllipse(3, 2, 10, 4);
        painter.drawEllipse(3, 11, 10, 4);
        break;
    case Glyph::None:
        break;
    }
    return image;
}

// A picture button's properties: its glyph, no caption, disabled until the window enables it.
template <Glyph glyph>
platform::ui::PropertyBag glyphButton()
{
    // The glyph is a template argument so that each picture has a function of its own without
    // parameters, which is what the control table's properties entry is given.
    platform::ui::PropertyBag bag = HoverCommandHost::commonProperties();
    bag.writeProperty(QStringLiteral("Font"), WindowLook::tahoma());
    bag.writeProperty(QStringLiteral("Caption"), QString());
    bag.writeProperty(QStringLiteral("Picture"),
                      QVariant::fromValue(platform::ui::Picture::fromIcon(glyphImage(glyph))));
    bag.writeProperty(QStringLiteral("TextSpacing"), 4);
    bag.writeProperty(QStringLiteral("Enabled"), false);
    if (glyph == Glyph::Browse || glyph == Glyph::Database) {
        bag.writeProperty(QStringLiteral("Margin"), 2);
        bag.writeProperty(QStringLiteral("AlignPictureH"), 3);
    } else {
        bag.writeProperty(QStringLiteral("Margin"), -2);
        bag.writeProperty(QStringLiteral("AlignPictureV"), 1);
    }
    return bag;
}

void setChecked(QCheckBox* box, bool checked)
{
    // Qt emits stateChanged only when the state really changes. While loading, chkTest_Click
    // therefore runs just for the boxes whose tick differs from the one they had, and Form_Load
    // can't rely on it to update the rest.
    box->setChecked(checked);
}

} // namespace

// Builds the window without reading any settings; that waits for the first showEvent. The controls
// must exist before connectHandlers, which walks the test rows and the lists they were stored in.
frmTestsAndActions::frmTestsAndActions(QWidget* owner, const std::filesystem::path& productFile)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmTestsAndActions"));
    setWindowTitle(QStringLiteral("Korvale - Tests and Actions"));
    if (owner)
        setWindowIcon(owner->windowIcon());
    setFont(WindowLook::tahoma());
    WindowLook::makeWhite(this, WindowLook::Boxes::White);
    // The layout is in twips, 1440 to the inch. At 96 dots per inch a pixel is 15 twips, so 9015
    // by 8280 makes a window of 601 by 552 pixels.
    setFixedSize(TwipsGeometry::toPixels(9015), TwipsGeometry::toPixels(8280));
    createControls();
    connectHandlers();
    // Only the interval is set here. Form_Load starts the timer and Form_Unload stops it, so it
    // doesn't tick while the window is closed.
    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, &frmTestsAndActions::Timer1_Timer);
    platform::ui::DialogFocus::install(this);
    // The path is passed on when actionEditor makes its editor, so it has to be settled before the
    // first Add or Edit.
    m_productFile = productFile.empty() ? frmAction::defaultProductFile() : productFile;
}

// Defined here, where frmAction and CSettings are complete types, because deleting them through
// the window's smart pointers needs their destructors.
frmTestsAndActions::~frmTestsAndActions() = default;

frmAction& frmTestsAndActions::actionEditor()
{
    // Made at the first Add or Edit: opening the tests-and-actions editor builds no action editor.
    if (!ActionEditor)
        ActionEditor = std::make_unique<frmAction>(this, m_productFile);
    // One editor serves both sequences and later openings. It keeps the values of its last use, so
    // callers fill all its fields before they run it.
    return *ActionEditor;
}

SqlServerConnection& frmTestsAndActions::sqlConnection(int index)
{
    // Form_Load creates both connections, so this must not be called before the first load. Any
    // index other than 0 means the alternate sequence.
    return index == 0 ? *PrimarySqlConnection : *AlternateSqlConnection;
}

// ---------------------------------------------------------------------------------------------
// Building the window

namespace {

// What a test's data control holds, and how the editor fills it, reads it back and stores it.
enum class Data {
    Text,       // typed text, stored as typed
    Share,      // typed text or the folder its button browses for, stored as typed
    Drive,      // a choice of the drives, stored as the drive's root ("D:\")
    SoundIn,    // a choice of the sound inputs, stored by name
    SoundOut,   // a choice of the sound outputs, stored by name
    Connection, // the sequence's SQL Server connection, stored in the registry: the box enables it, the
                // button edits it and the data box shows its instance
};

// What OK needs in the data of a ticked test.
enum class Needs {
    Some,    // some text, a choice or a configured connection
    Address, // text besides blanks; the space key types none
    Seconds, // a number of seconds above 0
};

// A test kind's input rule: its controls are the rows of the table below that name its kind.
struct TestRule {
    TestKind kind;
    Data data;
    Needs needs;
    const char* missing; // what OK says after "Primary" or "Alternate" when the data is not there
};

// clang-format off
constexpr TestRule testRules[] = {
    {TestKind::NetworkAddress,    Data::Text,       Needs::Address, " Test: You must enter an address to Ping!"},
    {TestKind::WaitForTime,       Data::Text,       Needs::Seconds, " Test: You must enter the number of seconds to wait for!"},
    {TestKind::SqlServerInstance, Data::Connection, Needs::Some,    " Test: You must specify a valid SQL Server instance to check for!"},
    {TestKind::NetworkLocation,   Data::Share,      Needs::Some,    " Test: You must enter the name of the share to check for!"},
    {TestKind::DriveLetter,       Data::Drive,      Needs::Some,    " Test: You must select the drive letter to check for!"},
    {TestKind::WaveInDevice,      Data::SoundIn,    Needs::Some,    " Test: You must select a Sound Device to check for!"},
    {TestKind::WaveOutDevice,     Data::SoundOut,   Needs::Some,    " Test: You must select a Sound Device to check for!"},
};
// clang-format on
static_assert(std::ranges::all_of(TestKinds,
                                  [](TestKind kind) {
                                      // Exactly one rule for a kind is what lets ruleOf use its
                                      // search result without a check. A new kind without a row in
                                      // testRules stops the build here.
                                      return std::ranges::count(testRules, kind, &TestRule::kind) == 1;
                                  }),
              "every test kind has one rule");
// sqlConnection is chosen by sequence alone, not by kind, so two kinds with connection data would
// share one object and overwrite each other's settings.
static_assert(std::ranges::count(testRules, Data::Connection, &TestRule::data) <= 1,
              "a sequence has one SQL Server connection");

const TestRule& ruleOf(TestKind kind)
{
    // There is no test for a failed search: the assertion above covers the kinds in TestKinds, and
    // a value outside them must not be passed.
    return *std::ranges::find(testRules, kind, &TestRule::kind);
}

// Divides the data forms by their control. Loading, validating and saving branch on this answer
// before they cast the control, so a new form kept in a list has to be added here.
bool isChoice(Data data)
{
    return data == Data::Drive || data == Data::SoundIn || data == Data::SoundOut;
}

// The control a test's data needs: a list for a choice, a text box for the rest.
bool fits(Data form, QWidget* control)
{
    return isChoice(form) ? qobject_cast<QComboBox*>(control) != nullptr : qobject_cast<QLineEdit*>(control) != nullptr;
}

QLineEdit* textBox(QWidget* data)
{
    // The cast is unchecked. It holds because createControls ends the program when a row's control
    // doesn't fit its rule, and because callers ask for a text box only where the data isn't a
    // choice.
    return static_cast<QLineEdit*>(data);
}

QComboBox* choiceList(QWidget* data)
{
    // Unchecked like textBox, so callers first make sure through isChoice, or by the form itself,
    // that the data is a choice.
    return static_cast<QComboBox*>(data);
}

// One entry of a list: the text shown and the value kept with the item. A drive's value is its
// letter as a number; a sound device has none, since its text is what gets stored.
struct Choice {
    QString text;
    QVariant value;
};

// The drives, each with its label, sorted by text as the list keeps itself.
std::vector<Choice> driveChoices()
{
    // One read of the mount table for every drive's type and label, however many mounts there are.
    const platform::Drives::Snapshot mounts;
    auto& system = foundation::bkUtilLib::systemHelper();
    std::string letters;
    // The letters are gathered one drive type after the other, so they may be out of alphabetical
    // order until the sort below.
    for (std::int32_t type = 1; type <= 6; ++type)
        letters += system.GetDriveLetters(type);
    std::vector<Choice> choices;
    for (const char letter : letters) {
        std::string buffer(static_cast<std::size_t>(foundation::bkUtilLib::apiConstants().NameBufferLength()), '\0');
        const std::string label = platform::Drives::labelOf(platform::Drives::linkOf(letter));
        // At most one character less than the buffer is copied, so the zero fill leaves a
        // terminator behind even the longest label. In a buffer of 12, a label of 20 characters
        // would keep its first 11.
        std::copy_n(label.begin(), std::min(label.size(), buffer.size() - 1), buffer.begin());
        // Drive D labelled DATA reads "D:  (DATA)". Both parts go in by a single arg call, so a
        // percent sign inside a label isn't taken for another placeholder.
        const QString text = QStringLiteral("%1:  (%2)")
                                 .arg(QChar::fromLatin1(letter),
                                      QString::fromStdString(foundation::bkUtilLib::tools().BufferToText(buffer)));
        // The letter goes through unsigned char to a plain int, the same way loadData builds its
        // search value. D is kept as 68, and save turns 68 back into "D:\\".
        choices.push_back({text, static_cast<int>(static_cast<unsigned char>(letter))});
    }
    // The text begins with the letter, so ordering by text orders by drive letter; the label would
    // matter only between entries with the same letter.
    std::ranges::stable_sort(choices, [](const Choice& a, const Choice& b) {
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
    return choices;
}

// What a list of a test's data offers, read in one look at what it lists (a sound device list
// scans every sound card).
std::vector<Choice> choicesOf(Data data)
{
    if (data == Data::Drive)
        return driveChoices();
    std::vector<Choice> choices;
    // A form that is neither a drive nor a sound device gets an empty list of names, and so no
    // choices.
    const std::vector<std::string> names = data == Data::SoundIn    ? foundation::MultimediaAPI::WaveInDeviceNames()
                                           : data == Data::SoundOut ? foundation::MultimediaAPI::WaveOutDeviceNames()
                                                                    : std::vector<std::string>{};
    for (const std::string& name : names)
        choices.push_back({QString::fromStdString(name), QVariant()});
    return choices;
}

} // namespace

void frmTestsAndActions::createControls()
{
    using Kind = ControlTable::Kind;
    using Role = ControlTable::TestRole;
    using Accept = platform::ui::TextBoxFilter::Accept;
    constexpr std::int64_t buttonFace = 0x8000000F;
    // These arrays hold what differs between the halves, the primary's value first and the
    // alternate's second. Everything else in the table is shared, so a change to a row moves or
    // renames the control in both halves.
    static constexpr int uncBrowseTops[] = {2070, 2040};
    // A half is 4335 wide. The primary one ends at 120 + 4335 = 4455, which leaves 105 before the
    // alternate one at 4560; that one ends at 8895, 120 short of the window's 9015.
    static constexpr int halfLefts[] = {120, 4560};
    // The null caption leaves the alternate frame's title empty, because chkEnableAlternate is
    // placed over that spot.
    static constexpr const char* halfCaptions[] = {"Primary Sequence", nullptr};
    // One half of the window, made for each sequence in tab order: element 0 the primary one, 1 the
    // alternate one, in containers of the same element.
    // clang-format off
    const ControlTable::Control half[] = {
        // member                           kind               container     caption                                       left  top   width height  more
        // The alternate half sits to the right; its caption is the check box standing in its place.
        {KORVALE_MEMBER(fraPrimary),        Kind::Frame,       nullptr,      "Primary Sequence",                           120,  120,  4335, 7575,   {.lefts = halfLefts, .captions = halfCaptions, .name = "Sequence"}},
        {KORVALE_MEMBER(fraTests),          Kind::Frame,       "fraPrimary", "Tests",                                      120,  300,  4095, 4815},
        // A test kind's rows: its box, its data and the button beside it; OK checks the kinds in this order.
        {"chkPing",                         Kind::CheckBox,    "fraTests",   "Ping a network address:",                    180,  300,  2055, 195,    {.transparent = true, .test = {TestKind::NetworkAddress, Role::Box}}},
        {"txtPingServer",                   Kind::TextBox,     "fraTests",   nullptr,                                      2280, 300,  1635, 285,    {.typing = Accept::Anything, .namedAfter = "chkPing", .test = {TestKind::NetworkAddress, Role::Data}}},
        {"chkTime",                         Kind::CheckBox,    "fraTests",   "Wait for number of seconds:",                180,  660,  2415, 195,    {.transparent = true, .test = {TestKind::WaitForTime, Role::Box}}},
        {"txtTime",                         Kind::TextBox,     "fraTests",   nullptr,                                      2580, 660,  1335, 285,    {.typing = Accept::Digits, .typingLimit = 4, .namedAfter = "chkTime", .test = {TestKind::WaitForTime, Role::Data}}},
        {"chkSQLServer",                    Kind::CheckBox,    "fraTests",   "Wait for a SQL Server to become available:", 180,  1140, 3495, 195,    {.transparent = true, .test = {TestKind::SqlServerInstance, Role::Box}}},
        {"txtSQLServer",                    Kind::TextBox,     "fraTests",   nullptr,                                      720,  1380, 2775, 285,    {.colour = buttonFace, .readOnly = true, .typing = Accept::Anything, .namedAfter = "chkSQLServer", .toolTip = "Enter the SQLSERVER\\InstanceName to wait for", .test = {TestKind::SqlServerInstance, Role::Data}}},
        {"cmdSQLConnection",                Kind::HoverCommand, "fraTests",  nullptr,                                      3540, 1320, 375,  375,    {.toolTip = "Edit SQL Server instance settings", .properties = glyphButton<Glyph::Database>, .test = {TestKind::SqlServerInstance, Role::Button}}},
        {"chkUNC",                          Kind::CheckBox,    "fraTests",   "Wait for a Share to become available:",      180,  1860, 3135, 195,    {.transparent = true, .test = {TestKind::NetworkLocation, Role::Box}}},
        {"txtUNC",                          Kind::TextBox,     "fraTests",   nullptr,                                      720,  2100, 2775, 285,    {.typing = Accept::Anything, .namedAfter = "chkUNC", .test = {TestKind::NetworkLocation, Role::Data}}},
        {"cmdUNCBrowse",                    Kind::HoverCommand, "fraTests",  nullptr,                                      3540, 2070, 375,  375,    {.tops = uncBrowseTops, .name = "Browse for the share", .properties = glyphButton<Glyph::Browse>, .test = {TestKind::NetworkLocation, Role::Button}}},
        {"chkDrive",                        Kind::CheckBox,    "fraTests",   "Wait for a Drive to become available:",      180,  2520, 3015, 195,    {.transparent = true, .test = {TestKind::DriveLetter, Role::Box}}},
        {"cboDrive",                        Kind::DropDown,    "fraTests",   nullptr,                                      720,  2820, 3195, 315,    {.namedAfter = "chkDrive", .test = {TestKind::DriveLetter, Role::Data}}},
        {"ChkAudioIn",                      Kind::CheckBox,    "fraTests",   "Wait for Audio In to become available",      180,  3300, 3495, 255,    {.transparent = true, .test = {TestKind::WaveInDevice, Role::Box}}},
        {"CboAudioIn",                      Kind::DropDown,    "fraTests",   nullptr,                                      720,  3600, 3195, 315,    {.namedAfter = "ChkAudioIn", .test = {TestKind::WaveInDevice, Role::Data}}},
        {"chkAudioOut",                     Kind::CheckBox,    "fraTests",   "Wait for Audio Out to become available",     180,  4020, 3495, 255,    {.transparent = true, .test = {TestKind::WaveOutDevice, Role::Box}}},
        {"cboAudioOut",                     Kind::DropDown,    "fraTests",   nullptr,                                      720,  4320, 3195, 315,    {.namedAfter = "chkAudioOut", .test = {TestKind::WaveOutDevice, Role::Data}}},
        {KORVALE_MEMBER(fraActions),        Kind::Frame,       "fraPrimary", "Actions",                                    120,  5160, 4095, 2295},
        {KORVALE_MEMBER(lstActions),        Kind::List,        "fraActions", nullptr,                                      120,  300,  3495, 1815,   {.namedAfter = "fraActions"}},
        {KORVALE_MEMBER(cmdAddAction),      Kind::HoverCommand, "fraActions", nullptr,                                     3660, 300,  330,  330,    {.toolTip = "Add a new action to perform", .properties = glyphButton<Glyph::Add>}},
        {KORVALE_MEMBER(cmdActionEdit),     Kind::HoverCommand, "fraActions", nullptr,                                     3660, 660,  330,  330,    {.toolTip = "Edit the selected Action", .properties = glyphButton<Glyph::Edit>}},
        {KORVALE_MEMBER(cmdActionDelete),   Kind::HoverCommand, "fraActions", nullptr,                                     3660, 1020, 330,  330,    {.toolTip = "Delete the selected Action", .properties = glyphButton<Glyph::Delete>}},
        {KORVALE_MEMBER(cmdActionUp),       Kind::HoverCommand, "fraActions", nullptr,                                     3660, 1380, 330,  330,    {.toolTip = "Make the selected Action occur earlier", .properties = glyphButton<Glyph::Up>}},
        {KORVALE_MEMBER(cmdActionDown),     Kind::HoverCommand, "fraActions", nullptr,                                     3660, 1740, 330,  330,    {.toolTip = "Make the selected Action occur later", .properties = glyphButton<Glyph::Down>}},
    };
    // Between the halves in tab order; it stands in the alternate frame's caption.
    const ControlTable::Control enableAlternate[] = {
        {KORVALE_MEMBER(chkEnableAlternate), Kind::CheckBox,   nullptr,      "Enable Alternate Sequence",                  4680, 120,  2295, 195},
    };
    // Made after both halves, so OK and Cancel come last in the tab order.
    const ControlTable::Control buttons[] = {
        {KORVALE_MEMBER(cmdOk),             Kind::Button,      nullptr,      "OK",                                         6300, 7800, 1215, 375,    {.defaultButton = true}},
        {KORVALE_MEMBER(cmdCancel),         Kind::Button,      nullptr,      "Cancel",                                     7620, 7800, 1215, 375,    {.cancelButton = true}},
    };
    // clang-format on
    m_tests[0] = ControlTable::createElement(this, half, 0, QStringLiteral("Primary "), ControlTable::Naming::Caption);
    ControlTable::create(this, enableAlternate, ControlTable::Naming::Caption);
    m_tests[1] =
        ControlTable::createElement(this, half, 1, QStringLiteral("Alternate "), ControlTable::Naming::Caption);
    ControlTable::create(this, buttons, ControlTable::Naming::Caption);
    // Every test kind has its rows in each half, with the data control its rule reads.
    for (const ControlTable::TestRows& tests : m_tests) {
        // A table that disagrees with the rules ends the program at this point. Later code depends
        // on it: testOf uses its search result unchecked, and textBox and choiceList cast without
        // asking for the control's class.
        for (const TestKind kind : TestKinds) {
            const auto test = std::ranges::find(tests, kind, &TestControls::kind);
            if (test == tests.end())
                qFatal("frmTestsAndActions: the test kind %d has no rows in the table", number(kind));
            if (!fits(ruleOf(kind).data, test->data))
                qFatal("frmTestsAndActions: %s cannot hold its test's data", qPrintable(test->data->objectName()));
        }
    }

    // The box stands in the alternate frame's caption, above its line.
    chkEnableAlternate->raise();
}

void frmTestsAndActions::connectHandlers()
{
    for (int i = 0; i < 2; ++i) {
        const auto n = static_cast<std::size_t>(i);
        for (const TestControls& test : m_tests[n]) {
            // The handlers keep the half and the kind by value and look the controls up again when
            // they run, so nothing in them refers to this loop's variables.
            const TestKind kind = test.kind;
            connect(test.box, &QCheckBox::stateChanged, this, [this, i, kind] { chkTest_Click(i, kind); });
            // Choice lists get neither a text handler nor the filter; eventFilter's selecting on
            // focus and its key check are meant for text boxes.
            if (auto* box = qobject_cast<QLineEdit*>(test.data)) {
                connect(box, &QLineEdit::textChanged, this, [this, i, kind] { txtTest_Change(i, kind); });
                box->installEventFilter(this);
            }
            // The table gives a button only to the SQL Server and share rows, so the pointer is
            // null for the other kinds.
            if (test.button)
                HoverCommandHost::onClick(test.button, this, [this, i, kind] { cmdTest_Click(i, kind); });
        }
        // The current row and the selection can change separately, and the current row's signal
        // may arrive before the selection has followed. Listening to all three signals means the
        // last one sees the final state; the handler only works out button states, so running it
        // repeatedly changes nothing more.
        connect(lstActions[n], &QListWidget::currentRowChanged, this, [this, i] { lstActions_Click(i); });
        connect(lstActions[n], &QListWidget::itemSelectionChanged, this, [this, i] { lstActions_Click(i); });
        connect(lstActions[n], &QListWidget::itemClicked, this, [this, i] { lstActions_Click(i); });
        // A double click anywhere in the list, its empty area too, edits the selected action.
        lstActions[n]->viewport()->installEventFilter(this);
        HoverCommandHost::onClick(cmdAddAction[n], this, [this, i] { cmdAddAction_Click(i); });
        HoverCommandHost::onClick(cmdActionEdit[n], this, [this, i] { cmdActionEdit_Click(i); });
        HoverCommandHost::onClick(cmdActionDelete[n], this, [this, i] { cmdActionDelete_Click(i); });
        HoverCommandHost::onClick(cmdActionUp[n], this, [this, i] { cmdActionUp_Click(i); });
        HoverCommandHost::onClick(cmdActionDown[n], this, [this, i] { cmdActionDown_Click(i); });
    }
    connect(chkEnableAlternate, &QCheckBox::stateChanged, this, &frmTestsAndActions::chkEnableAlternate_Click);
    HoverCommandHost::onClick(cmdOk, this, [this] { cmdOk_Click(); });
    HoverCommandHost::onClick(cmdCancel, this, [this] { cmdCancel_Click(); });
}

// ---------------------------------------------------------------------------------------------
// Loading, activation and unloading

void frmTestsAndActions::showEvent(QShowEvent* event)
{
    // A window can be shown again without having been closed, for instance after being minimised.
    // The flag keeps such a show from loading again and discarding what was typed.
    if (!m_loaded)
        Form_Load();
    QDialog::showEvent(event);
}

void frmTestsAndActions::Form_Load()
{
    m_loaded = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Becomes true in cmdOk_Click once a save has succeeded, so an opening that ends in Cancel
    // leaves it false.
    ChangesMade = false;
    // A new object for each opening, since Form_Unload dropped the last one. Everything below
    // reads through it.
    Settings = std::make_unique<foundation::CSettings>();
    // The product list is read once per opening, at the first Add or Edit.
    if (ActionEditor)
        ActionEditor->forgetProducts();
    // New connections discard what an earlier opening left in memory. They must exist before any
    // box is ticked below, because chkTest_Click reaches into them.
    PrimarySqlConnection = std::make_unique<SqlServerConnection>();
    AlternateSqlConnection = std::make_unique<SqlServerConnection>();

    // Each list is read once for both sequences' lists, which start without a selection.
    for (const TestControls& test : m_tests[0]) {
        const Data form = ruleOf(test.kind).data;
        // Text and connection rows have no list to fill. The lists are filled ahead of the loop
        // that calls loadData, which picks entries from them.
        if (!isChoice(form))
            continue;
        const std::vector<Choice> choices = choicesOf(form);
        for (int i = 0; i < 2; ++i) {
            QComboBox* list = choiceList(testOf(i, test.kind).data);
            list->clear();
            for (const Choice& choice : choices)
                list->addItem(choice.text, choice.value);
            // Adding the first item to an empty combo box makes that item current. Without this
            // reset the first device would look chosen, and hasData would accept a choice the user
            // never made.
            list->setCurrentIndex(-1);
        }
    }

    setChecked(chkEnableAlternate, Settings->UseAlternateSequence());

    for (int i = 0; i < 2; ++i) {
        const bool primary = i == 0;
        const auto tests = testControls(static_cast<std::size_t>(i));
        for (const TestKind kind : TestKinds) {
            const TestControls& test = tests[static_cast<std::size_t>(kind)];
            const bool enabled = Settings->TestEnabled(primary, number(kind));
            // The box comes before its data. Ticking the SQL Server box runs chkTest_Click, which
            // sets the connection's enabled flag, and loadData then reads the stored connection
            // after it.
            setChecked(test.box, enabled);
            loadData(i, test, enabled);
        }
    }

    for (int i = 0; i < 2; ++i) {
        const bool primary = i == 0;
        std::vector<foundation::ActionEntry>& actions = primary ? PrimaryActions : AlternateActions;
        // A count edited by hand loads at most as many actions as a run does.
        const std::int32_t count =
            std::clamp<std::int32_t>(Settings->ActionCount(primary), 0, foundation::CSettings::MaxActionCount);
        // One element more than there are actions, because element 0 stays unused: action k sits
        // at index k and in list row k - 1. Three actions give a vector of four, with row 0
        // showing element 1.
        actions.assign(static_cast<std::size_t>(count) + 1, foundation::ActionEntry{});
        QListWidget* list = lstActions[static_cast<std::size_t>(i)];
        list->clear();
        for (std::int32_t k = 1; k <= count; ++k) {
            foundation::ActionEntry& entry = actions[static_cast<std::size_t>(k)];
            entry.Name = Settings->ActionName(primary, k);
            entry.Data = Settings->ActionData(primary, k);
            entry.CommandLine = Settings->ActionCommandLine(primary, k);
            entry.WaitFor = Settings->ActionWaitFor(primary, k);
            list->addItem(QString::fromStdString(entry.Name));
        }
        lstActions_Click(i);
    }

    // Called for both halves whatever was ticked, since a box whose state didn't change sent no
    // signal and its row would keep the look it had before loading.
    UpdateSequenceControls(0);
    UpdateSequenceControls(1);
    Timer1.start();
    // Override cursors form a stack, so this takes off the one set at the start. A return added
    // between the two would leave the application with the wait cursor.
    QApplication::restoreOverrideCursor();
}

bool frmTestsAndActions::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QDialog::event(event);
}

void frmTestsAndActions::Form_Activate()
{
    // A trip of the focus through OK makes the default button look as the focus says.
    if (!cmdOk)
        return;
    // The control that has the focus is remembered before OK takes it; when there is none, the
    // first control of the window stands in. The QPointer turns null if that widget is deleted
    // during the trip.
    QPointer<QWidget> focused = focusWidget() ? focusWidget() : platform::ui::DialogFocus::firstControl(this);
    cmdOk->setFocus(Qt::OtherFocusReason);
    HoverCommandHost::refresh(cmdOk);
    // If the focus returns to a test's text box, that box receives FocusIn and eventFilter selects
    // its text again.
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
}

void frmTestsAndActions::Timer1_Timer()
{
    // Runs twice a second while the window is loaded, so OK's look catches up with changes that
    // come without an activation.
    HoverCommandHost::refresh(cmdOk);
}

void frmTestsAndActions::Form_Unload()
{
    // Settings is null from here until the next Form_Load, so whatever reads or writes it must run
    // before the window closes. The connections and the action editor stay; the next load replaces
    // the former and reuses the latter.
    Timer1.stop();
    Settings.reset();
    // Makes the next showEvent load again, and makes cmdOk_Click ignore a click until then.
    m_loaded = false;
}

void frmTestsAndActions::done(int result)
{
    // QDialog's accept and reject both end in done, so this one place unloads the window for OK,
    // Cancel, Esc and the close box alike.
    Form_Unload();
    QDialog::done(result);
}

void frmTestsAndActions::closeEvent(QCloseEvent* event)
{
    // The close box is Cancel.
    event->ignore();
    // The event was refused because reject hides the window itself, by way of done, and so unloads
    // it on the same path as the Cancel button.
    cmdCancel_Click();
}

// ---------------------------------------------------------------------------------------------
// The test rows

std::array<frmTestsAndActions::TestControls, TestKinds.size()> frmTestsAndActions::testControls(std::size_t n) const
{
    // Reorders a half's rows from the table's order into the order of the kinds, so callers can
    // index by kind. That needs the kinds to be numbered from 0 to one less than their count. The
    // result is a copy of the control pointers, not of the controls.
    std::array<TestControls, TestKinds.size()> tests{};
    for (const TestControls& test : m_tests[n])
        tests[static_cast<std::size_t>(test.kind)] = test;
    return tests;
}

const frmTestsAndActions::TestControls& frmTestsAndActions::testOf(int Index, TestKind kind) const
{
    // The search can't fail for a kind in TestKinds, since createControls made sure that each half
    // has its rows. The reference points into m_tests and stays valid while that isn't rebuilt.
    return *std::ranges::find(m_tests[Index == 0 ? 0 : 1], kind, &TestControls::kind);
}

bool frmTestsAndActions::typesNoSpace(const QLineEdit* box) const
{
    for (const ControlTable::TestRows& tests : m_tests) {
        for (const TestControls& test : tests) {
            // Finds the row by comparing pointers, in both halves. Only a box whose rule needs an
            // address refuses spaces; a box that belongs to no row accepts them.
            if (test.data == box)
                return ruleOf(test.kind).needs == Needs::Address;
        }
    }
    return false;
}

void frmTestsAndActions::loadData(int Index, const TestControls& test, bool enabled)
{
    const Data form = ruleOf(test.kind).data;
    // A connection is read from the registry and not from Settings, so it is dealt with before the
    // stored test data is fetched.
    if (form == Data::Connection) {
        SqlServerConnection& connection = sqlConnection(Index);
        connection.LoadSettings(foundation::bkUtilLib::HKEY_LOCAL_MACHINE,
                                foundation::CSettings::SqlServerKeyPath(Index == 0));
        textBox(test.data)->setText(connection.IsConfigured() ? QString::fromStdString(connection.ServerInstance())
                                                              : QString());
        return;
    }
    const std::string stored = Settings->TestData(Index == 0, number(test.kind));
    switch (form) {
    case Data::Text:
    case Data::Share:
        textBox(test.data)->setText(QString::fromStdString(stored));
        break;
    case Data::Drive: {
        QComboBox* list = choiceList(test.data);
        // A stored "D:\\" is looked up by its first character, as 68. A drive that is no longer
        // there gives -1, so nothing is chosen and OK asks for a drive. An unticked test, or one
        // with nothing stored, is offered the last drive of the list instead.
        if (enabled && !stored.empty())
            list->setCurrentIndex(list->findData(static_cast<int>(static_cast<unsigned char>(stored.front()))));
        else if (list->currentIndex() < 0 && list->count() > 0)
            list->setCurrentIndex(list->count() - 1);
        break;
    }
    case Data::SoundIn:
    case Data::SoundOut:
        // The search ignores letter case and takes the first match.
        choiceList(test.data)->setCurrentIndex(
            choiceList(test.data)->findText(QString::fromStdString(stored), Qt::MatchFixedString));
        break;
    // Never reached, as connections have returned above; the case only keeps the switch complete.
    case Data::Connection:
        break;
    }
}

void frmTestsAndActions::UpdateSequenceControls(std::int16_t Index)
{
    // Any other index would reach past the two halves, so it is ignored.
    if (Index != 0 && Index != 1)
        return;
    const auto n = static_cast<std::size_t>(Index);
    // The primary half is always available; the alternate one follows its check box. Ticks and
    // data of a disabled half are kept, not cleared.
    const bool enabled = Index == 0 || chkEnableAlternate->isChecked();
    for (const TestControls& row : testControls(n)) {
        row.box->setEnabled(enabled);
        // Data and button need both a ticked box and an available half. With the alternate
        // sequence off, a ticked test keeps its tick but its data is greyed out.
        const bool active = row.box->isChecked() && row.box->isEnabled() && enabled;
        row.data->setEnabled(active);
        if (row.button)
            HoverCommandHost::setEnabled(row.button, active);
    }
    // The frame itself stays enabled when its contents don't, so its caption won't turn grey by
    // itself and gets its colour here. palette() hands out the current palette, which has to be
    // set back after the change.
    QPalette palette = fraActions[n]->palette();
    palette.setColor(QPalette::WindowText, platform::ui::SystemColors::toQColor(enabled ? 0x80000008 : 0x80000010));
    fraActions[n]->setPalette(palette);
    lstActions[n]->setEnabled(enabled);
    HoverCommandHost::setEnabled(cmdAddAction[n], enabled);
    // Must come last, because it reads the list's enabled state set just above. It also corrects
    // Add: with five actions the line above enables the button and this call disables it again.
    lstActions_Click(Index);
}

void frmTestsAndActions::chkTest_Click(int Index, TestKind kind)
{
    // Ticking the SQL Server's test enables its connection.
    if (ruleOf(kind).data == Data::Connection)
        sqlConnection(Index).SetConnectionEnabled(testOf(Index, kind).box->isChecked());
    UpdateSequenceControls(static_cast<std::int16_t>(Index));
}

void frmTestsAndActions::chkEnableAlternate_Click()
{
    // Only the look of the alternate half changes. Its tests and actions stay in the controls and
    // are still stored by save, so they return when the box is ticked again.
    UpdateSequenceControls(1);
}

void frmTestsAndActions::cmdTest_Click(int Index, TestKind kind)
{
    QLineEdit* box = textBox(testOf(Index, kind).data);
    if (ruleOf(kind).data == Data::Connection) {
        SqlServerConnection& connection = sqlConnection(Index);
        // A connection that isn't enabled is filled from the registry before editing: first from
        // the sequence's own key, then from the fallback key if that gave nothing configured. An
        // enabled one is edited as it stands in memory.
        if (!connection.ConnectionEnabled()) {
            connection.LoadSettings(foundation::bkUtilLib::HKEY_LOCAL_MACHINE,
                                    foundation::CSettings::SqlServerKeyPath(Index == 0));
            if (!connection.IsConfigured())
                connection.LoadSettings(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, kOrvantaProfileKey);
        }
        // The box is rewritten only when the edit reports true. A connection that then isn't
        // configured empties it, so the box doesn't show an instance that OK would refuse.
        if (connection.EditSettings(0))
            box->setText(connection.IsConfigured() ? QString::fromStdString(connection.ServerInstance()) : QString());
    } else if (ruleOf(kind).data == Data::Share) {
        const std::string chosen = foundation::bkUtilLib::dialogHelper().BrowseForFolder(
            this, "Select Share to test for", box->text().toStdString(), true, 0);
        // An empty answer means no folder was chosen, and what was typed stays.
        if (!chosen.empty())
            box->setText(QString::fromStdString(chosen));
    }
}

void frmTestsAndActions::txtTest_Change(int Index, TestKind kind)
{
    // A connection's box shows its instance whole in its tip.
    if (ruleOf(kind).data != Data::Connection)
        return;
    // Runs for loaded text as well as for edits, because setText also emits textChanged. Emptying
    // the box removes the tip.
    QLineEdit* box = textBox(testOf(Index, kind).data);
    box->setToolTip(box->text());
}

bool frmTestsAndActions::eventFilter(QObject* watched, QEvent* event)
{
    // Two sorts of objects arrive here: the viewports of the action lists, for mouse presses, and
    // the tests' text boxes, for focus and keys. Returning true keeps an event from the control.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < 2; ++i) {
            QListWidget* list = lstActions[static_cast<std::size_t>(i)];
            // Mouse events of a list go to its viewport and not to the list widget, so that is
            // what the filter was installed on and what is compared.
            if (watched != list->viewport())
                continue;
            if (event->type() == QEvent::MouseButtonDblClick) {
                lstActions_DblClick(i);
                // The double click is used up here, so the list doesn't act on it as well after
                // the editor has closed.
                return true;
            }
            // A click below the items keeps the selection, as the double click there edits it.
            if (!list->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid()) {
                // Swallowing the press also keeps the list from taking the focus, so it is given
                // by hand. With row 2 selected, a click in the empty area leaves row 2 selected.
                list->setFocus(Qt::MouseFocusReason);
                return true;
            }
        }
    }
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::FocusIn) {
        // Entering a box selects its whole text, so typing replaces it.
        foundation::bkUtilLib::controlHelper().SelectAllText(static_cast<QObject*>(box));
    } else if (box && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Looks only at single printable characters, codes 32 to 126; Backspace, Tab and shortcuts
        // such as Ctrl+V pass through. Pasted blanks can therefore still reach an address box,
        // which is why hasData trims the text.
        if (text.size() == 1 && text.at(0).unicode() >= 32 && text.at(0).unicode() < 127) {
            const int keyAscii = text.at(0).unicode();
            if (keyAscii == ' ' && typesNoSpace(box))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The action lists' buttons

namespace {

// The action the user selected, or -1: the focus alone makes a row current without selecting it.
int selectedRow(const QListWidget* list)
{
    const QListWidgetItem* current = list->currentItem();
    return current && current->isSelected() ? list->currentRow() : -1;
}

} // namespace

// Works out the five buttons afresh from the list's count, selection and enabled state and keeps
// nothing of its own. Code that changes any of these with the list's signals blocked has to call
// it afterwards.
void frmTestsAndActions::lstActions_Click(int Index)
{
    if (Index != 0 && Index != 1)
        return;
    const auto n = static_cast<std::size_t>(Index);
    const int selected = selectedRow(lstActions[n]);
    const int count = lstActions[n]->count();
    const bool enabled = lstActions[n]->isEnabled();
    HoverCommandHost::setEnabled(cmdAddAction[n], enabled && count < kMaxActions);
    HoverCommandHost::setEnabled(cmdActionEdit[n], enabled && selected >= 0);
    HoverCommandHost::setEnabled(cmdActionDelete[n], enabled && selected >= 0);
    HoverCommandHost::setEnabled(cmdActionUp[n], enabled && selected > 0);
    // Down needs a row below the selected one. In a list of three it is on for rows 0 and 1 and
    // off for row 2, while Up is on for rows 1 and 2.
    HoverCommandHost::setEnabled(cmdActionDown[n], enabled && selected >= 0 && selected < count - 1);
}

std::vector<foundation::ActionEntry>& frmTestsAndActions::actionsOf(int Index)
{
    // The vector and the list of a half must change together: row r belongs to element r + 1, and
    // save takes the number of actions from the list but their contents from here.
    return Index == 0 ? PrimaryActions : AlternateActions;
}

void frmTestsAndActions::lstActions_DblClick(int Index)
{
    // The filter also reports double clicks on the empty area, so there may be nothing selected to
    // edit.
    if (selectedRow(lstActions[static_cast<std::size_t>(Index)]) >= 0)
        cmdActionEdit_Click(Index);
}

void frmTestsAndActions::cmdAddAction_Click(int Index)
{
    QListWidget* list = lstActions[static_cast<std::size_t>(Index)];
    // The Add button is already off at the limit; this check holds the limit for any other way
    // into the method.
    if (list->count() >= kMaxActions) {
        platform::ui::MessageBoxQt::show(this, QStringLiteral("You can not have more than 5 actions!"),
                                         platform::MessageBox::OkOnly | platform::MessageBox::Exclamation);
        return;
    }
    frmAction& editor = actionEditor();
    // The editor is reused, so the fields of the last action have to be cleared or they would show
    // up in the new one.
    editor.ActionName.clear();
    editor.ActionPath.clear();
    editor.ActionCommandLine.clear();
    editor.ActionWaitFor = false;
    editor.exec();
    // When the editor reports no change, neither the vector nor the list is touched.
    if (editor.DataChanged) {
        std::vector<foundation::ActionEntry>& actions = actionsOf(Index);
        // The new element goes to the end, as the new row does. With two actions it becomes
        // element 3 and row 2.
        actions.emplace_back();
        editor.GetAction(actions.back());
        // Appending keeps the selection where it was.
        const QSignalBlocker quiet(list);
        const int selected = selectedRow(list);
        list->addItem(QString::fromStdString(editor.ActionName));
        // With no action selected, clearing the selection is enough: a row may remain current, but
        // selectedRow still answers -1.
        if (selected >= 0)
            list->setCurrentRow(selected);
        else
            list->clearSelection();
    }
    lstActions_Click(Index);
}

void frmTestsAndActions::cmdActionEdit_Click(int Index)
{
    QListWidget* list = lstActions[static_cast<std::size_t>(Index)];
    const int selected = selectedRow(list);
    if (selected < 0)
        return;
    std::vector<foundation::ActionEntry>& actions = actionsOf(Index);
    // Skips the unused element 0, so row 0 edits element 1.
    const auto entry = static_cast<std::size_t>(selected) + 1;
    if (entry >= actions.size())
        return;
    frmAction& editor = actionEditor();
    editor.ActionName = actions[entry].Name;
    editor.ActionPath = actions[entry].Data;
    editor.ActionCommandLine = actions[entry].CommandLine;
    editor.ActionWaitFor = actions[entry].WaitFor;
    editor.exec();
    if (editor.DataChanged) {
        editor.GetAction(actions[entry]);
        // The list shows only the name, so that is all it needs. Neither the count nor the
        // selection changed, so the buttons stay as they are.
        list->item(selected)->setText(QString::fromStdString(editor.ActionName));
    }
}

void frmTestsAndActions::cmdActionDelete_Click(int Index)
{
    QListWidget* list = lstActions[static_cast<std::size_t>(Index)];
    const int selected = selectedRow(list);
    std::vector<foundation::ActionEntry>& actions = actionsOf(Index);
    // With no selection, -1 converted to an unsigned number and increased by 1 wraps round to 0.
    // The test of selected below returns before that index is used.
    const auto entry = static_cast<std::size_t>(selected) + 1;
    if (selected < 0 || entry >= actions.size())
        return;
    // Later actions move down by one, as their rows do when the item is taken out. Deleting row 1
    // of A, B, C removes element 2 and leaves A and C as elements 1 and 2.
    actions.erase(actions.begin() + static_cast<std::ptrdiff_t>(entry));
    {
        // Taking out the current item makes the list choose a neighbour. The signals are held back
        // until the row is set to -1, so a second click on Delete can't remove an action the user
        // didn't pick.
        const QSignalBlocker quiet(list);
        // takeItem hands the item over to the caller, so it must be deleted here.
        delete list->takeItem(selected);
        list->setCurrentRow(-1);
    }
    // Called directly because the list's own signals were blocked; it turns off the buttons that
    // need a selection and may turn Add back on.
    lstActions_Click(Index);
}

void frmTestsAndActions::cmdActionUp_Click(int Index)
{
    QListWidget* list = lstActions[static_cast<std::size_t>(Index)];
    const int selected = selectedRow(list);
    std::vector<foundation::ActionEntry>& actions = actionsOf(Index);
    // Refuses both no selection (-1) and the top row (0), which has nothing above it.
    if (selected < 1 || static_cast<std::size_t>(selected) + 1 >= actions.size())
        return;
    const QString text = list->item(selected)->text();
    list->item(selected)->setText(list->item(selected - 1)->text());
    list->item(selected - 1)->setText(text);
    // The selected row's element is selected + 1 and the one above it is selected, so moving row 2
    // up swaps elements 3 and 2.
    std::swap(actions[static_cast<std::size_t>(selected) + 1], actions[static_cast<std::size_t>(selected)]);
    // Only the texts changed places, so the selection has to follow the action to its new row. The
    // row change signals lstActions_Click, which updates the buttons.
    list->setCurrentRow(foundation::bkUtilLib::tools().Clamp(selected - 1, 0, list->count() - 1));
}

void frmTestsAndActions::cmdActionDown_Click(int Index)
{
    QListWidget* list = lstActions[static_cast<std::size_t>(Index)];
    const int selected = selectedRow(list);
    const int count = list->count();
    std::vector<foundation::ActionEntry>& actions = actionsOf(Index);
    // The last row can't go further down. The second test keeps selected + 2, the element below,
    // inside the vector; for row 0 of three actions that is element 2 of a vector of four.
    if (selected < 0 || selected >= count - 1 || static_cast<std::size_t>(selected) + 2 >= actions.size())
        return;
    const QString text = list->item(selected)->text();
    list->item(selected)->setText(list->item(selected + 1)->text());
    list->item(selected + 1)->setText(text);
    std::swap(actions[static_cast<std::size_t>(selected) + 1], actions[static_cast<std::size_t>(selected) + 2]);
    list->setCurrentRow(foundation::bkUtilLib::tools().Clamp(selected + 1, 0, count - 1));
}

// ---------------------------------------------------------------------------------------------
// OK and Cancel

void frmTestsAndActions::failValidation(const QString& text, QWidget* focus)
{
    // The message is shown before the focus moves, so the control to correct has the focus when
    // the user returns to the window.
    platform::ui::MessageBoxQt::show(this, text, platform::MessageBox::OkOnly | platform::MessageBox::Exclamation);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

// Stops at the first failure, so one click on OK shows one message. The order is a ticked primary
// test, then the data of the ticked tests, then the actions. Nothing is stored here.
bool frmTestsAndActions::validate()
{
    bool anyPrimary = false;
    // Only the primary half must have a ticked test; an enabled alternate sequence without one
    // passes as long as it has an action.
    for (const TestControls& test : testControls(0))
        anyPrimary = anyPrimary || test.box->isChecked();
    if (!anyPrimary) {
        failValidation(QStringLiteral("You must select at least 1 test to use"), nullptr);
        return false;
    }

    // A disabled alternate sequence isn't checked at all, so save must cope with incomplete data
    // in it.
    const int sequences = chkEnableAlternate->isChecked() ? 2 : 1;
    for (int i = 0; i < sequences; ++i) {
        const QString P = i == 0 ? QStringLiteral("Primary") : QStringLiteral("Alternate");
        // The tests are checked from the top of the window down.
        for (const TestControls& test : m_tests[static_cast<std::size_t>(i)]) {
            if (test.box->isChecked() && !hasData(i, test)) {
                // The rule's text starts with a space because the sequence's name goes before it,
                // as in "Primary Test: You must select the drive letter to check for!".
                failValidation(P + QString::fromLatin1(ruleOf(test.kind).missing), test.data);
                return false;
            }
        }
    }

    // A loop of its own, so that missing test data in either sequence is reported before missing
    // actions in one of them.
    for (int i = 0; i < sequences; ++i) {
        const auto n = static_cast<std::size_t>(i);
        if (lstActions[n]->count() == 0) {
            const QString P = i == 0 ? QStringLiteral("Primary") : QStringLiteral("Alternate");
            failValidation(P + QStringLiteral(" Test: You have not entered any actions to perform!"), cmdAddAction[n]);
            return false;
        }
    }
    return true;
}

bool frmTestsAndActions::hasData(int Index, const TestControls& test)
{
    const TestRule& rule = ruleOf(test.kind);
    switch (rule.needs) {
    case Needs::Address:
        // An address of blanks only reads back empty.
        return !textBox(test.data)->text().trimmed().isEmpty();
    case Needs::Seconds:
        // The text is read as a number and must be above 0: "30" passes and "0" doesn't.
        return foundation::LeadingNumber::value(textBox(test.data)->text().trimmed().toStdString()) > 0;
    case Needs::Some:
        break;
    }
    // Asks the connection itself and not the box, whose text is only a display of it.
    if (rule.data == Data::Connection)
        return sqlConnection(Index).IsConfigured();
    if (isChoice(rule.data))
        return choiceList(test.data)->currentIndex() >= 0;
    // What remains is text that is stored as typed, so it isn't trimmed and blanks count as text
    // here, unlike in an address.
    return !textBox(test.data)->text().isEmpty();
}

bool frmTestsAndActions::save()
{
    // One OK is one change of Settings.ini and of the hive holding the connections: both files or
    // neither, also when Korvale is killed at any moment of it.
    platform::ProfileBatch batch;
    Settings->SetUseAlternateSequence(chkEnableAlternate->isChecked());
    // Both halves are written even when the alternate one is switched off, so its tests and
    // actions are still there when it is enabled later.
    for (int i = 0; i < 2; ++i) {
        const auto n = static_cast<std::size_t>(i);
        const bool primary = i == 0;
        const auto tests = testControls(n);
        for (const TestKind kind : TestKinds)
            Settings->SetTestEnabled(primary, number(kind), tests[static_cast<std::size_t>(kind)].box->isChecked());
        for (const TestKind kind : TestKinds) {
            const Data form = ruleOf(kind).data;
            // The SQL Server's connection is stored below, in the registry.
            if (form == Data::Connection)
                continue;
            QWidget* control = tests[static_cast<std::size_t>(kind)].data;
            // Stays empty when a list has no choice, which stores an empty value over an earlier
            // one.
            std::string text;
            if (!isChoice(form))
                text = textBox(control)->text().toStdString();
            else if (const QComboBox* list = choiceList(control); list->currentIndex() >= 0)
                text = form == Data::Drive ? std::string(1, static_cast<char>(list->currentData().toInt())) + ":\\"
                                           : list->currentText().toStdString();
            Settings->SetTestData(primary, number(kind), text);
        }

        const std::vector<foundation::ActionEntry>& actions = primary ? PrimaryActions : AlternateActions;
        const int count = lstActions[n]->count();
        Settings->SetActionCount(primary, count);
        // Actions are numbered from 1 in the settings as in the vector. Entries left from a longer
        // list aren't erased here, but the stored count keeps Form_Load from reading them.
        for (int k = 1; k <= count && static_cast<std::size_t>(k) < actions.size(); ++k) {
            const foundation::ActionEntry& entry = actions[static_cast<std::size_t>(k)];
            Settings->SetActionName(primary, k, entry.Name);
            Settings->SetActionData(primary, k, entry.Data);
            Settings->SetActionCommandLine(primary, k, entry.CommandLine);
            Settings->SetActionWaitFor(primary, k, entry.WaitFor);
        }
    }
    platform::RegistryBatch connections;
    for (int c = 0; c < 2; ++c) {
        SqlServerConnection& connection = sqlConnection(c);
        for (const TestControls& test : m_tests[static_cast<std::size_t>(c)]) {
            // A ticked test without a configured connection is stored as not enabled. That can
            // occur in a switched-off alternate sequence, which validate passes over.
            if (ruleOf(test.kind).data == Data::Connection)
                connection.SetConnectionEnabled(test.box->isChecked() && connection.IsConfigured());
        }
        connection.SaveSettings(foundation::bkUtilLib::HKEY_LOCAL_MACHINE,
                                foundation::CSettings::SqlServerKeyPath(c == 0));
    }
    // Nothing is final before this call, which commits the registry changes together with the
    // settings batch. On failure the log lines below are skipped and the caller keeps the window
    // open.
    if (const auto failure = connections.commitWith(batch)) {
        SettingsSaveFailure::report(this, *failure, "Tests and Actions");
        return false;
    }
    foundation::modKorvale::WriteToLogFile("\r\n");
    foundation::modKorvale::WriteToLogFile("Tests and Actions Changed");
    foundation::modKorvale::WriteToLogFile("\r\n");
    return true;
}

void frmTestsAndActions::cmdOk_Click()
{
    // Without a load Settings is null and save would use it, so the flag is tested first.
    if (!m_loaded || !validate())
        return;
    // A save that failed has said so: the window stays open with everything typed.
    if (!save())
        return;
    // Set before accept, because accept ends the dialog and a caller waiting for it may look at
    // the flag next.
    ChangesMade = true;
    accept();
}

void frmTestsAndActions::cmdCancel_Click()
{
    // Goes through done like every other way out, which unloads without saving.
    reject();
}

} // namespace korvale::dialogs
