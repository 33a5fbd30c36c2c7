// The tests-and-actions editor on a prefix of the test's own: its drives are links the test makes,
// its audio devices an ALSA configuration of its own, its store a fresh Settings.ini.
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include "dialogs/frmAction.h"
#include "dialogs/frmTestsAndActions.h"
#include "foundation/CSettings.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/Drives.h"
#include "platform/MessageBox.h"
#include "platform/ui/MessageBoxQt.h"
#include "platform/ui/SystemColors.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/AlsaTestConfig.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/UiTestSupport.h"
#include "tests/support/WhenShown.h"

using namespace korvale;
using uitest::child;
using uitest::WhenShown;

using dialogs::frmAction;
using dialogs::frmTestsAndActions;
using dialogs::frmTestsAndActionsProbe;
using platform::ui::MessageBoxQt;

namespace {

namespace fs = std::filesystem;

using dialogtest::buttonEnabled;
using dialogtest::click;
using dialogtest::FakeChooser;
using dialogtest::readFile;

// Common ground for the tests below. The test framework builds a fresh object for each test, so a
// prefix, its stored settings and its chooser are not shared between tests. A test writes to
// `settings` first, calls `open()` afterwards, and then works on the controls by name and index,
// where index 0 is the primary half and 1 the alternate.
class Editor : public testing::Test {
protected:
    // Runs before the body of each test, after the members are built, so the prefix folder is
    // already there to receive the extra drive.
    void SetUp() override
    {
        // The message box state is static. Clearing it here keeps a prompt or a queued answer of
        // one test from being seen by the next, and several tests assert that no prompt was shown.
        MessageBoxQt::reset();
        chooser = std::make_shared<FakeChooser>();
        // The backend is set for the whole process. The fixture keeps its own shared pointer to
        // the same object, so a test can set the folder to be answered and read back what the
        // chooser was asked.
        foundation::bkUtilLib::DialogHelper::SetBackend(chooser);
        foundation::bkUtilLib::SqlServerConnection::SetEditor({});
        // Drive C: and Z: come with every prefix; D: is a folder of the test's own.
        fs::create_directories(prefix.path() / "drive_d");
        // The target is relative to the folder that holds the link, so from `dosdevices` it leads
        // to `drive_d` beside it. The link has to exist before `open()`, because the drive lists
        // are filled from the drives present then.
        fs::create_symlink("../drive_d", prefix.path() / "dosdevices" / "d:");
    }
    void TearDown() override
    {
        // Both hooks outlive the fixture unless cleared. The SQL test installs a callback that
        // refers to a local vector, which is gone once that test returns, so a hook left in place
        // would point at dead memory.
        foundation::bkUtilLib::DialogHelper::SetBackend(nullptr);
        foundation::bkUtilLib::SqlServerConnection::SetEditor({});
    }

    fs::path iniFile() const { return prefix.settingsFile(); }
    // The file behind the machine-wide registry keys. It does not exist until something is saved
    // to it, and one test relies on that to show that opening and cancelling write nothing there.
    fs::path hive() const { return prefix.path() / "registry" / "HKEY_LOCAL_MACHINE.reg"; }

    // Shows a new editor and waits until its window is exposed, so that key and mouse events reach
    // real controls. The caller owns the window, which goes when the pointer leaves scope.
    // Settings meant to be shown must be stored before this call.
    std::unique_ptr<frmTestsAndActions> open()
    {
        auto editor = std::make_unique<frmTestsAndActions>();
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        return editor;
    }

    // One valid primary sequence: a ping test and one action.
    void storeValidPrimary()
    {
        // The arguments are the half (true for primary), the number of the test and the value. The
        // tests here use 0 for ping, 1 for the share, 2 for the drive, 3 for the wait, 4 for audio
        // output and 5 for audio input.
        settings.SetTestEnabled(true, 0, true);
        settings.SetTestData(true, 0, "127.0.0.1");
        // Actions are numbered from 1, and their count is stored apart from their fields. A test
        // may therefore raise the count and leave some of the counted actions without any stored
        // field.
        settings.SetActionCount(true, 1);
        settings.SetActionName(true, 1, "First");
        settings.SetActionData(true, 1, "C:\\first.sh");
    }

    // Members are built in this order and destroyed in the reverse one, so the prefix is in place
    // before the audio configuration and the settings, and is removed after them.
    testsupport::TempPrefix prefix;
    testsupport::AlsaTestConfig alsa;
    foundation::CSettings settings;
    std::shared_ptr<FakeChooser> chooser;
};

// ---------------------------------------------------------------------------------------------
// Loading

TEST_F(Editor, theUnusedAlternateHalfIsGreyedWithItsValuesShownAndComesAliveWhenTicked)
{
    storeValidPrimary();
    settings.SetTestEnabled(false, 0, true);
    settings.SetTestData(false, 0, "alternate.example");
    // The share test has data but is not enabled. That separates the two conditions a data box
    // depends on: its half must be in use, and its own test must be ticked.
    settings.SetTestEnabled(false, 1, false);
    settings.SetTestData(false, 1, "\\\\server\\share");
    settings.SetActionCount(false, 1);
    settings.SetActionName(false, 1, "Alt");
    auto editor = open();

    EXPECT_FALSE(editor->ChangesMade);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Korvale - Tests and Actions"));
    EXPECT_FALSE(child<QCheckBox>(*editor, "chkEnableAlternate")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(*editor, "chkPing", 0)->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(*editor, "txtPingServer", 0)->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(*editor, "txtUNC", 0)->isEnabled());
    EXPECT_FALSE(buttonEnabled(child<QWidget>(*editor, "cmdUNCBrowse", 0)));
    EXPECT_TRUE(buttonEnabled(child<QWidget>(*editor, "cmdAddAction", 0)));
    EXPECT_FALSE(buttonEnabled(child<QWidget>(*editor, "cmdActionEdit", 0)));
    EXPECT_EQ(child<QListWidget>(*editor, "lstActions", 0)->count(), 1);
    // The action table holds one entry more than the list: entry 0 has no row, and list row r
    // belongs to entry r + 1. One stored action thus gives a size of 2 and is found at index 1.
    EXPECT_EQ(frmTestsAndActionsProbe::primaryActions(*editor).size(), 2u);
    EXPECT_EQ(frmTestsAndActionsProbe::primaryActions(*editor)[1].Data, "C:\\first.sh");

    for (QWidget* control : std::initializer_list<QWidget*>{
             child<QCheckBox>(*editor, "chkPing", 1), child<QLineEdit>(*editor, "txtPingServer", 1),
             child<QCheckBox>(*editor, "chkUNC", 1), child<QLineEdit>(*editor, "txtUNC", 1),
             child<QListWidget>(*editor, "lstActions", 1), child<QComboBox>(*editor, "cboDrive", 1)})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_FALSE(buttonEnabled(child<QWidget>(*editor, "cmdAddAction", 1)));
    EXPECT_EQ(child<QLineEdit>(*editor, "txtPingServer", 1)->text(), QStringLiteral("alternate.example"));
    EXPECT_EQ(child<QLineEdit>(*editor, "txtUNC", 1)->text(), QStringLiteral("\\\\server\\share"));
    EXPECT_TRUE(child<QCheckBox>(*editor, "chkPing", 1)->isChecked());
    // A group box tells its state by the colour of its caption, so the palette is compared. The
    // unused half must have a different system colour from the half in use, while both captions
    // stay readable as text.
    EXPECT_EQ(child<QGroupBox>(*editor, "fraActions", 1)->palette().color(QPalette::WindowText),
              platform::ui::SystemColors::toQColor(0x80000010));
    EXPECT_EQ(child<QGroupBox>(*editor, "fraActions", 0)->palette().color(QPalette::WindowText),
              platform::ui::SystemColors::toQColor(0x80000008));

    // Ticking the box brings the alternate half alive as a whole, but a data box comes alive only
    // if its own test is ticked too: ping does, the share does not.
    click(child<QCheckBox>(*editor, "chkEnableAlternate"));
    EXPECT_TRUE(child<QCheckBox>(*editor, "chkPing", 1)->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(*editor, "txtPingServer", 1)->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(*editor, "txtUNC", 1)->isEnabled()); // its test is not ticked
    EXPECT_TRUE(child<QListWidget>(*editor, "lstActions", 1)->isEnabled());
    EXPECT_TRUE(buttonEnabled(child<QWidget>(*editor, "cmdAddAction", 1)));

    // Unticking a test greys its data box and keeps the text, so ticking it again would not make
    // the user type the address a second time.
    click(child<QCheckBox>(*editor, "chkPing", 1));
    EXPECT_FALSE(child<QLineEdit>(*editor, "txtPingServer", 1)->isEnabled());
    EXPECT_EQ(child<QLineEdit>(*editor, "txtPingServer", 1)->text(), QStringLiteral("alternate.example"));
}

// One row of the drive table: what is stored for the primary drive test, which drives exist, and
// the letter that should be selected once the editor is open.
struct DriveCase {
    const char* name;
    bool enabled;
    const char* data;
    // Whether drive E: is added to the C:, D: and Z: that each prefix of this fixture has. It
    // decides if a stored "E:\" can be found in the list.
    bool withDriveE;
    const char* selected; // the selected item's letter; "" for none
};

// Inherits the fixture so that each row starts from its own prefix and settings, and adds the
// parameter that the table further down supplies.
class EditorDrives : public Editor, public testing::WithParamInterface<DriveCase> {};

TEST_P(EditorDrives, theStoredDriveOrTheHighestLetterIsSelected)
{
    const DriveCase& row = GetParam();
    // The extra drive must be linked before the editor opens, since the lists take their entries
    // at that moment.
    if (row.withDriveE) {
        fs::create_directories(prefix.path() / "drive_e");
        fs::create_symlink("../drive_e", prefix.path() / "dosdevices" / "e:");
    }
    settings.SetTestEnabled(true, 2, row.enabled);
    settings.SetTestData(true, 2, row.data);
    auto editor = open();
    QComboBox* list = child<QComboBox>(*editor, "cboDrive", 0);
    QStringList letters;
    // The first five characters, as in "C:  (", are the letter, the colon, two blanks and the
    // opening bracket. What stands inside the brackets is left out of the comparison.
    for (int i = 0; i < list->count(); ++i)
        letters << list->itemText(i).left(5);
    EXPECT_EQ(letters.join(QLatin1Char('|')),
              row.withDriveE ? QStringLiteral("C:  (|D:  (|E:  (|Z:  (") : QStringLiteral("C:  (|D:  (|Z:  ("));
    // An index of -1 means no selection and becomes a null string. Qt treats a null and an empty
    // string as equal, so a row with "" as its letter passes exactly when nothing is selected.
    EXPECT_EQ(list->currentIndex() < 0 ? QString() : list->currentText().left(1), QString::fromLatin1(row.selected));
    EXPECT_EQ(child<QComboBox>(*editor, "cboDrive", 1)->count(), list->count());
}

TEST_F(Editor, aScreenReaderTellsTheHalvesAndTheirListsApart)
{
    auto editor = open();
    using dialogtest::spokenText;
    EXPECT_EQ(spokenText(child<QGroupBox>(*editor, "fraPrimary", 0)), QStringLiteral("Primary Sequence"));
    EXPECT_EQ(spokenText(child<QGroupBox>(*editor, "fraPrimary", 1)), QStringLiteral("Alternate Sequence"));
    // The two halves carry the same controls under the same names, told apart by their index.
    // Without the half in the spoken name, a listener would hear two identical lists.
    for (std::size_t n = 0; n < 2; ++n) {
        const QString half = n == 0 ? QStringLiteral("Primary ") : QStringLiteral("Alternate ");
        for (QComboBox* list : {child<QComboBox>(*editor, "cboDrive", n), child<QComboBox>(*editor, "CboAudioIn", n),
                                child<QComboBox>(*editor, "cboAudioOut", n)}) {
            SCOPED_TRACE(list->objectName().toStdString());
            const QString name = spokenText(list);
            EXPECT_TRUE(name.startsWith(half)) << name.toStdString();
            EXPECT_EQ(name, list->accessibleName());
            // The name and the selection are spoken separately: the name says which list it is,
            // and the value must follow the entry now selected.
            EXPECT_EQ(spokenText(list, QAccessible::Value), list->currentText());
            EXPECT_EQ(QAccessible::queryAccessibleInterface(list)->role(), QAccessible::ComboBox);
        }
    }
    EXPECT_NE(spokenText(child<QComboBox>(*editor, "cboDrive", 0)),
              spokenText(child<QComboBox>(*editor, "cboDrive", 1)));
    // The entries stay reachable as the list's child.
    QAccessibleInterface* drives = QAccessible::queryAccessibleInterface(child<QComboBox>(*editor, "cboDrive", 0));
    // An assertion that stops the test, because the next line asks for child 0 and would use a
    // null interface if there were none.
    ASSERT_EQ(drives->childCount(), 1);
    EXPECT_EQ(drives->child(0)->role(), QAccessible::List);
}

// The action editor, modal, keeps a screen reader from opening a list of the editor below it, as
// it keeps the mouse and the keys.
TEST_F(Editor, aListBelowTheOpenActionEditorDoesNotOpenForAScreenReader)
{
    // The drive test is ticked so that its list is enabled. With a disabled list, the check that
    // it stays closed would pass for the wrong reason.
    settings.SetTestEnabled(true, 2, true);
    auto editor = open();
    auto* drives = child<QComboBox>(*editor, "cboDrive", 0);
    ASSERT_TRUE(drives->isEnabled());
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(drives)->actionInterface();
    // Starts as true, the failing value, so the final check can pass only if the callback really
    // ran and found the list closed.
    bool openedBelow = true;
    // The callback must be in place before the button is clicked: the action editor is modal, so
    // it has to be dealt with from inside, while the click is still being handled. Closing it
    // there gives control back to the test.
    WhenShown<frmAction> actionEditor([&](frmAction& opened) {
        actions->doAction(QAccessibleActionInterface::showMenuAction());
        openedBelow = drives->view()->isVisible();
        // Closes the list in case it did open, so that a failure here leaves no open popup to
        // disturb the steps that follow.
        drives->hidePopup();
        opened.close();
    });
    click(child<QWidget>(*editor, "cmdAddAction", 0));
    ASSERT_EQ(actionEditor.answered(), 1);
    EXPECT_FALSE(openedBelow);

    // The same request, made again with the action editor gone, must open the list. This shows
    // that the refusal above came from the modal window and not from an action that never works.
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(drives->view()->isVisible());
    drives->hidePopup();
}

// A ticked test with stored data selects exactly that drive or nothing: "E:\" without a drive E:
// gives no selection, and so does "e:\" even when E: exists, because the comparison is by exact
// case. An unticked test ignores its stored drive, so "D:\" still gives Z:, the last entry, and a
// ticked test with empty data falls back to Z: as well.
INSTANTIATE_TEST_SUITE_P(Table, EditorDrives,
                         testing::Values(DriveCase{"storedDrivePresent", true, "E:\\", true, "E"},
                                         DriveCase{"storedDriveAbsentSelectsNothing", true, "E:\\", false, ""},
                                         DriveCase{"letterCaseMatters", true, "e:\\", true, ""},
                                         DriveCase{"notEnabledTakesTheLast", false, "D:\\", true, "Z"},
                                         DriveCase{"emptyDataTakesTheLast", true, "", false, "Z"}),
                         [](const testing::TestParamInfo<DriveCase>& caseInfo) {
                             // The name of the row becomes part of the name of the test, so it
                             // must be unique within the table and made of letters and digits.
                             return std::string(caseInfo.param.name);
                         });

TEST_F(Editor, everyTestKindHasTheBoxDataAndButtonItsRowsNameInBothHalves)
{
    using foundation::modKorvale::TestKind;
    // The controls that belong to one kind of test, by name. A null `button` means that this kind
    // has none, and the editor must then report a null button too.
    struct Expected {
        TestKind kind;
        const char* box;
        const char* data;
        const char* button;
    };
    // The control names are object names, not captions. The audio input pair begins with a capital
    // C, unlike its neighbours, and has to be written that way here.
    const Expected expected[] = {
        {TestKind::NetworkAddress, "chkPing", "txtPingServer", nullptr},
        {TestKind::NetworkLocation, "chkUNC", "txtUNC", "cmdUNCBrowse"},
        {TestKind::DriveLetter, "chkDrive", "cboDrive", nullptr},
        {TestKind::WaitForTime, "chkTime", "txtTime", nullptr},
        {TestKind::WaveOutDevice, "chkAudioOut", "cboAudioOut", nullptr},
        {TestKind::WaveInDevice, "ChkAudioIn", "CboAudioIn", nullptr},
        {TestKind::SqlServerInstance, "chkSQLServer", "txtSQLServer", "cmdSQLConnection"},
    };
    // Ties this table to the list of kinds in the program. A kind added there stops the test at
    // this point until a row for it is added above.
    ASSERT_EQ(std::size(expected), foundation::modKorvale::TestKinds.size());
    auto editor = open();
    for (int n = 0; n < 2; ++n) {
        for (const Expected& row : expected) {
            // Asks the editor for its own row of this kind and half, then compares pointers, so a
            // control of the right type but from the other half would be noticed.
            const dialogs::ControlTable::TestRow test = frmTestsAndActionsProbe::test(*editor, n, row.kind);
            EXPECT_EQ(test.kind, row.kind);
            EXPECT_EQ(test.box, child<QCheckBox>(*editor, row.box, n)) << row.box;
            EXPECT_EQ(test.data, child<QWidget>(*editor, row.data, n)) << row.data;
            EXPECT_EQ(test.button, row.button ? child<QWidget>(*editor, row.button, n) : nullptr) << row.box;
        }
    }
}

TEST_F(Editor, devicesAreMatchedIgnoringLetterCaseAndAnUnknownNameSelectsNothing)
{
    // None of these device tests is ticked, yet a stored name is still looked up. This differs
    // from the drive lists in two ways: letter case is ignored, and an unticked test with an
    // unknown name selects nothing instead of the last entry.
    settings.SetTestData(true, 4, "TEST OUTPUT DEVICE");
    settings.SetTestData(true, 5, "no such device");
    settings.SetTestData(false, 5, "test input device");
    auto editor = open();
    EXPECT_EQ(child<QComboBox>(*editor, "cboAudioOut", 0)->currentText(), QStringLiteral("Test Output Device"));
    EXPECT_EQ(child<QComboBox>(*editor, "CboAudioIn", 0)->currentIndex(), -1);
    EXPECT_EQ(child<QComboBox>(*editor, "CboAudioIn", 1)->currentText(), QStringLiteral("Test Input Device"));
    EXPECT_EQ(child<QComboBox>(*editor, "cboAudioOut", 0)->count(),
              child<QComboBox>(*editor, "cboAudioOut", 1)->count());
}

TEST_F(Editor, theInstanceBoxShowsAConfiguredInstanceAndItsTooltipFollowsTheText)
{
    foundation::bkUtilLib::SqlServerConnection stored;
    stored.SetServerInstance("127.0.0.1\\KORVALE");
    // Saved under the key of the primary half only. The alternate box must therefore stay empty,
    // and its tooltip shows the hint in place of an instance name.
    stored.SaveSettings(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, foundation::CSettings::SqlServerKeyPath(true));
    auto editor = open();
    EXPECT_EQ(child<QLineEdit>(*editor, "txtSQLServer", 0)->text(), QStringLiteral("127.0.0.1\\KORVALE"));
    EXPECT_EQ(child<QLineEdit>(*editor, "txtSQLServer", 0)->toolTip(), QStringLiteral("127.0.0.1\\KORVALE"));
    // The instance cannot be typed. It changes through the connection button, so the text and the
    // stored connection cannot drift apart by typing.
    EXPECT_TRUE(child<QLineEdit>(*editor, "txtSQLServer", 0)->isReadOnly());
    EXPECT_EQ(child<QLineEdit>(*editor, "txtSQLServer", 1)->text(), QString());
    EXPECT_EQ(child<QLineEdit>(*editor, "txtSQLServer", 1)->toolTip(),
              QStringLiteral("Enter the SQLSERVER\\InstanceName to wait for"));
}

TEST_F(Editor, theSqlButtonLoadsTheProfileKeyOnlyForAConnectionNotEnabled)
{
    // A second connection stored under a profile key, with a name that appears nowhere else.
    // Seeing that name later proves where the connection was loaded from.
    foundation::bkUtilLib::SqlServerConnection profile;
    profile.SetServerInstance("127.0.0.1\\PROFILE");
    profile.SaveSettings(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, "Orvanta v3\\Profiles\\Profile1\\File Locations");
    std::vector<std::string> seen;
    // Takes the place of the connection dialog: it notes the instance it was handed, changes it,
    // and returns true as a user pressing OK would. The vector is captured by reference, so it
    // must live as long as the hook can be called.
    foundation::bkUtilLib::SqlServerConnection::SetEditor(
        [&seen](foundation::bkUtilLib::SqlServerConnection& connection, std::int32_t) {
            seen.push_back(connection.ServerInstance());
            connection.SetServerInstance("127.0.0.1\\EDITED");
            return true;
        });
    auto editor = open();
    click(child<QCheckBox>(*editor, "chkSQLServer", 0));
    // With the connection marked as not enabled, the button first loads the profile key, so the
    // callback sees PROFILE and leaves EDITED behind.
    frmTestsAndActionsProbe::sqlConnection(*editor, 0).SetConnectionEnabled(false);
    click(child<QWidget>(*editor, "cmdSQLConnection", 0));
    EXPECT_EQ(child<QLineEdit>(*editor, "txtSQLServer", 0)->text(), QStringLiteral("127.0.0.1\\EDITED"));
    // Now the connection counts as enabled and must be handed over as it is. The second entry in
    // `seen` is therefore EDITED; had the profile been loaded again, it would be PROFILE once
    // more.
    frmTestsAndActionsProbe::sqlConnection(*editor, 0).SetConnectionEnabled(true);
    click(child<QWidget>(*editor, "cmdSQLConnection", 0));
    EXPECT_EQ(seen, (std::vector<std::string>{"127.0.0.1\\PROFILE", "127.0.0.1\\EDITED"}));
}

TEST_F(Editor, theShareChooserStartsAtTheTextAndOnlyAChosenFolderReplacesIt)
{
    settings.SetTestEnabled(true, 1, true);
    settings.SetTestData(true, 1, "C:\\start");
    auto editor = open();
    // No answer has been given to the chooser yet, so this press stands for a cancelled choice:
    // the chooser is asked with the present text as its start, and the text must survive.
    click(child<QWidget>(*editor, "cmdUNCBrowse", 0));
    EXPECT_EQ(chooser->startedAt, "C:\\start");
    EXPECT_EQ(chooser->title, "Select Share to test for");
    EXPECT_EQ(child<QLineEdit>(*editor, "txtUNC", 0)->text(), QStringLiteral("C:\\start"));
    chooser->answer = "D:\\chosen";
    click(child<QWidget>(*editor, "cmdUNCBrowse", 0));
    EXPECT_EQ(child<QLineEdit>(*editor, "txtUNC", 0)->text(), QStringLiteral("D:\\chosen"));
}

TEST_F(Editor, typedBlanksAndNonDigitsAreDroppedWhereTheBoxesRefuseThem)
{
    settings.SetTestEnabled(true, 0, true);
    settings.SetTestEnabled(true, 3, true);
    auto editor = open();
    child<QLineEdit>(*editor, "txtPingServer", 0)->setFocus();
    // The blank is dropped as it is typed, so "a b" ends as "ab". In the time box below, the "x"
    // of "1x" is refused in the same way and leaves "1".
    QTest::keyClicks(child<QLineEdit>(*editor, "txtPingServer", 0), QStringLiteral("a b"));
    QTest::keyClicks(child<QLineEdit>(*editor, "txtTime", 0), QStringLiteral("1x"));
    // Digits of other scripts and fractions are no digits of a number of seconds.
    for (const QChar c : QStringLiteral("½٣２"))
        QTest::sendKeyEvent(QTest::Click, child<QLineEdit>(*editor, "txtTime", 0), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    // Typing stops at four characters: the box already holds "1", so of "2345" the last digit no
    // longer fits and the result is "1234". Had one of the characters above been accepted, the
    // result would differ.
    QTest::keyClicks(child<QLineEdit>(*editor, "txtTime", 0), QStringLiteral("2345"));
    EXPECT_EQ(child<QLineEdit>(*editor, "txtPingServer", 0)->text(), QStringLiteral("ab"));
    EXPECT_EQ(child<QLineEdit>(*editor, "txtTime", 0)->text(), QStringLiteral("1234"));
}

TEST_F(Editor, storedValuesAreShownWholeAndUneditedOnesAreWrittenBackAsStored)
{
    storeValidPrimary();
    // 33000 letters plus the nine characters of the server part make 33009, more than the 32767
    // characters a QLineEdit holds by default. A box left at that default would cut the text, and
    // saving would then store the shortened name.
    const std::string longShare = "\\\\server\\" + std::string(33000, 'a');
    settings.SetTestEnabled(true, 1, true);
    settings.SetTestData(true, 1, longShare);
    settings.SetTestEnabled(true, 3, true);
    // Five digits, one more than typing allows. The limit must apply to typed input alone, or a
    // stored wait of 86400 would shrink on opening and be saved that way.
    settings.SetTestData(true, 3, "86400");
    auto editor = open();
    EXPECT_EQ(child<QLineEdit>(*editor, "txtTime", 0)->text(), QStringLiteral("86400"));
    click(child<QWidget>(*editor, "cmdOk"));
    ASSERT_TRUE(editor->ChangesMade);
    EXPECT_EQ(settings.TestData(true, 3), "86400");
    EXPECT_EQ(settings.TestData(true, 1), longShare);
}

// The keyboard as the user meets it: where the focus starts, and what Enter and Esc press.
class EditorKeyboard : public Editor {
protected:
    // Like `open()`, but also makes the window the active one and waits for it. Qt reports a focus
    // widget for the active window, so without this step the focus checks would depend on the
    // desktop.
    std::unique_ptr<frmTestsAndActions> openActive()
    {
        auto editor = open();
        QApplication::setActiveWindow(editor.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        return editor;
    }
};

TEST_F(EditorKeyboard, everyOpeningStartsOnThePrimaryPingBoxAndEnterPressesTheFocusedButton)
{
    storeValidPrimary();
    // The settings file as text, taken before any opening. Comparing it after each cancel covers
    // both the opening and the closing of the editor.
    const std::string before = readFile(iniFile());
    for (int opening = 0; opening < 2; ++opening) {
        auto editor = openActive();
        EXPECT_EQ(QApplication::focusWidget(), child<QCheckBox>(*editor, "chkPing", 0)) << opening;
        // Enter on the focused Cancel cancels: nothing is saved.
        child<QWidget>(*editor, "cmdCancel")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(child<QWidget>(*editor, "cmdCancel"), Qt::Key_Return);
        EXPECT_FALSE(editor->isVisible());
        EXPECT_FALSE(editor->ChangesMade);
        EXPECT_EQ(readFile(iniFile()), before);
    }
    // Enter on a control that is no button presses the default button, OK.
    auto editor = openActive();
    // A check box does not use Enter itself, so the key goes on to the default button of the
    // window. The stored primary is valid, so OK goes through and sets the flag.
    QTest::keyClick(child<QCheckBox>(*editor, "chkPing", 0), Qt::Key_Return);
    EXPECT_TRUE(editor->ChangesMade);
}

TEST_F(EditorKeyboard, enterAndEscInAnOpenListOnlyCloseTheList)
{
    storeValidPrimary();
    settings.SetTestEnabled(true, 2, true);
    // Ticked with no device stored, so OK would be refused with a message, as in the audioOut row
    // of the validation table. An Enter that slips through the open list to the OK button would
    // therefore show itself as a prompt.
    settings.SetTestEnabled(true, 4, true);
    auto editor = openActive();
    for (QComboBox* list : {child<QComboBox>(*editor, "cboDrive", 0), child<QComboBox>(*editor, "cboAudioOut", 0)}) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            // A message box would mean OK was pressed: it answers itself rather than wait.
            MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
            ASSERT_TRUE(dialogtest::keyInOpenList(list, key));
            EXPECT_FALSE(MessageBoxQt::lastPrompt().has_value()) << MessageBoxQt::lastPrompt()->text.toStdString();
            // Besides the prompt, this discards the answer queued above, which stays unused when
            // all goes well and could otherwise answer a prompt in a later round.
            MessageBoxQt::reset();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_TRUE(editor->isVisible()) << list->objectName().toStdString() << " " << key;
            EXPECT_FALSE(editor->ChangesMade);
        }
    }
}

// The focus alone selects no action: tabbing into a list leaves the buttons that act on a selection
// off, so Tab, Tab, Space can never delete an action the user did not pick.
TEST_F(EditorKeyboard, tabbingIntoAnActionListSelectsNothingUntilTheUserDoes)
{
    storeValidPrimary();
    settings.SetActionCount(true, 2);
    settings.SetActionName(true, 2, "Second");
    settings.SetActionData(true, 2, "C:\\second.sh");
    auto editor = openActive();
    auto* list = child<QListWidget>(*editor, "lstActions(0)");
    ASSERT_NE(list, nullptr);
    // Writes the state of the five buttons as one string, in the order Add, Edit, Delete, Up,
    // Down, with 1 for enabled. "10000" thus means that only Add can be pressed. A button that is
    // not found counts as 0 and also fails the test.
    const auto buttons = [&] {
        std::string states;
        for (const char* name :
             {"cmdAddAction(0)", "cmdActionEdit(0)", "cmdActionDelete(0)", "cmdActionUp(0)", "cmdActionDown(0)"}) {
            const auto* button = child<QWidget>(*editor, name);
            EXPECT_NE(button, nullptr) << name;
            states += button && buttonEnabled(button) ? '1' : '0';
        }
        return states;
    };

    list->setFocus(Qt::TabFocusReason);
    // Lets events posted by the change of focus run first, so a selection made a moment later
    // would still be caught by the check.
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(buttons(), "10000");

    // A selection made from the keyboard is a real one.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->selectedItems().size(), 1);
    // The key may land on either of the two rows, and both are accepted. On row 1, the last, Down
    // is off, which gives "11110"; on row 0 it is Up that is off, which gives "11101".
    EXPECT_EQ(buttons(), list->currentRow() == 1 ? "11110" : "11101");
}

// ---------------------------------------------------------------------------------------------
// Validation and saving

enum class Focus { Unchanged, PingBox, TimeBox, SqlBox, ShareBox, DriveList, AudioInList, AudioOutList, AddButton };

// One way to make a valid editor invalid, with the message and the focus that OK must answer it
// with.
struct InvalidCase {
    const char* name;
    // Runs on the open editor, after the stored values are loaded. The change is therefore made to
    // the controls alone and must not have reached the store when OK refuses it.
    std::function<void(frmTestsAndActions&)> edit;
    const char* message;
    Focus focus;
    // Passed on as the index of the expected control, 0 for primary and 1 for alternate. It has no
    // effect when the focus is `Unchanged`.
    int index; // the sequence of the control that gets the focus
};

// Runs each row of the table on the same fixture, so that a refused save in one row leaves nothing
// behind for the next.
class EditorValidation : public Editor, public testing::WithParamInterface<InvalidCase> {};

TEST_P(EditorValidation, theFirstProblemIsShownWithItsFocusAndNothingIsWritten)
{
    const InvalidCase& row = GetParam();
    // Starting from a valid primary leaves the row's own edit as the reason for the refusal.
    storeValidPrimary();
    // The alternate half gets one action for the same reason: rows that switch it on would
    // otherwise also be lacking an action there.
    settings.SetActionCount(false, 1);
    settings.SetActionName(false, 1, "Alt");
    // A drive link without a target gives a list with no selection once the stored letter is gone.
    const std::string iniBefore = readFile(iniFile());
    auto editor = open();
    row.edit(*editor);
    // Taken after the edit and just before OK, so any difference found later was made by the
    // refused save itself.
    const std::string hiveBefore = readFile(hive());
    // The answer has to be queued before the click, because the message is shown while the click
    // is being handled and would otherwise wait for a user.
    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    click(child<QWidget>(*editor, "cmdOk"));

    const auto prompt = MessageBoxQt::lastPrompt();
    ASSERT_TRUE(prompt.has_value());
    EXPECT_EQ(prompt->text, QString::fromLatin1(row.message));
    EXPECT_EQ(prompt->flags, platform::MessageBox::Exclamation);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->ChangesMade);
    EXPECT_EQ(readFile(iniFile()), iniBefore);
    EXPECT_EQ(readFile(hive()), hiveBefore);

    const std::size_t n = static_cast<std::size_t>(row.index);
    QWidget* expected = nullptr;
    switch (row.focus) {
    case Focus::Unchanged:
        // Leaves `expected` null, and the focus is then not checked at all for this row.
        break;
    case Focus::PingBox:
        expected = child<QLineEdit>(*editor, "txtPingServer", n);
        break;
    case Focus::TimeBox:
        expected = child<QLineEdit>(*editor, "txtTime", n);
        break;
    case Focus::SqlBox:
        expected = child<QLineEdit>(*editor, "txtSQLServer", n);
        break;
    case Focus::ShareBox:
        expected = child<QLineEdit>(*editor, "txtUNC", n);
        break;
    case Focus::DriveList:
        expected = child<QComboBox>(*editor, "cboDrive", n);
        break;
    case Focus::AudioInList:
        expected = child<QComboBox>(*editor, "CboAudioIn", n);
        break;
    case Focus::AudioOutList:
        expected = child<QComboBox>(*editor, "cboAudioOut", n);
        break;
    case Focus::AddButton:
        expected = child<QWidget>(*editor, "cmdAddAction", n);
        break;
    }
    if (expected) {
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
}

void untick(QCheckBox* box)
{
    box->setChecked(false);
}
// Sets the state directly instead of clicking. This also works on a box that is greyed, which the
// saving test needs for the alternate SQL test while that half is not in use.
void tick(QCheckBox* box)
{
    box->setChecked(true);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditorValidation,
    testing::Values(InvalidCase{"noPrimaryTest",
                                [](frmTestsAndActions& e) {
                                    // The primary half is left without a ticked test, while the
                                    // alternate gets a complete one: a wait of 5 seconds and its
                                    // stored action. A valid alternate does not make up for an
                                    // empty primary.
                                    untick(child<QCheckBox>(e, "chkPing", 0));
                                    tick(child<QCheckBox>(e, "chkEnableAlternate"));
                                    tick(child<QCheckBox>(e, "chkTime", 1));
                                    child<QLineEdit>(e, "txtTime", 1)->setText("5");
                                },
                                "You must select at least 1 test to use", Focus::Unchanged, 0},
                    InvalidCase{"pingWithoutAddressBeforeAlternateWait",
                                [](frmTestsAndActions& e) {
                                    // Both halves are wrong here: no address in the primary and a
                                    // wait of 0 in the alternate. The primary one must be
                                    // reported, since the first problem found ends the check.
                                    child<QLineEdit>(e, "txtPingServer", 0)->clear();
                                    tick(child<QCheckBox>(e, "chkEnableAlternate"));
                                    tick(child<QCheckBox>(e, "chkTime", 1));
                                    child<QLineEdit>(e, "txtTime", 1)->setText("0");
                                },
                                "Primary Test: You must enter an address to Ping!", Focus::PingBox, 0},
                    InvalidCase{"pingOfBlanksOnly",
                                [](frmTestsAndActions& e) { child<QLineEdit>(e, "txtPingServer", 0)->setText("   "); },
                                "Primary Test: You must enter an address to Ping!", Focus::PingBox, 0},
                    InvalidCase{"waitOfNoSeconds",
                                [](frmTestsAndActions& e) {
                                    tick(child<QCheckBox>(e, "chkTime", 0));
                                    child<QLineEdit>(e, "txtTime", 0)->setText("0");
                                },
                                "Primary Test: You must enter the number of seconds to wait for!", Focus::TimeBox, 0},
                    InvalidCase{"sqlServerNotConfigured",
                                [](frmTestsAndActions& e) { tick(child<QCheckBox>(e, "chkSQLServer", 0)); },
                                "Primary Test: You must specify a valid SQL Server instance to check for!",
                                Focus::SqlBox, 0},
                    InvalidCase{"shareWithoutName",
                                [](frmTestsAndActions& e) { tick(child<QCheckBox>(e, "chkUNC", 0)); },
                                "Primary Test: You must enter the name of the share to check for!", Focus::ShareBox, 0},
                    InvalidCase{"driveNotSelected",
                                [](frmTestsAndActions& e) {
                                    tick(child<QCheckBox>(e, "chkDrive", 0));
                                    // The selection has to be cleared by hand. The stored test was
                                    // not enabled, so the list opened with its last drive selected
                                    // and would have passed.
                                    child<QComboBox>(e, "cboDrive", 0)->setCurrentIndex(-1);
                                },
                                "Primary Test: You must select the drive letter to check for!", Focus::DriveList, 0},
                    InvalidCase{"audioInBeforeAudioOut",
                                [](frmTestsAndActions& e) {
                                    // Neither audio list has a selection. The input list must be
                                    // reported first, although audio input has the higher test
                                    // number of the two, 5 against 4.
                                    tick(child<QCheckBox>(e, "ChkAudioIn", 0));
                                    tick(child<QCheckBox>(e, "chkAudioOut", 0));
                                },
                                "Primary Test: You must select a Sound Device to check for!", Focus::AudioInList, 0},
                    InvalidCase{"audioOut", [](frmTestsAndActions& e) { tick(child<QCheckBox>(e, "chkAudioOut", 0)); },
                                "Primary Test: You must select a Sound Device to check for!", Focus::AudioOutList, 0},
                    InvalidCase{"alternateTestBeforePrimaryActions",
                                [](frmTestsAndActions& e) {
                                    // The primary has lost its actions and the alternate lacks a
                                    // drive. The expected message is about the drive, so the tests
                                    // of both halves are checked before the actions of either.
                                    child<QListWidget>(e, "lstActions", 0)->clear();
                                    tick(child<QCheckBox>(e, "chkEnableAlternate"));
                                    tick(child<QCheckBox>(e, "chkDrive", 1));
                                    child<QComboBox>(e, "cboDrive", 1)->setCurrentIndex(-1);
                                },
                                "Alternate Test: You must select the drive letter to check for!", Focus::DriveList, 1},
                    InvalidCase{"alternateWithoutActions",
                                [](frmTestsAndActions& e) {
                                    // The alternate half has no ticked test either, and still the
                                    // missing actions are what is reported. The demand for at
                                    // least one test is raised for the primary half, as the first
                                    // row shows.
                                    tick(child<QCheckBox>(e, "chkEnableAlternate"));
                                    child<QListWidget>(e, "lstActions", 1)->clear();
                                },
                                "Alternate Test: You have not entered any actions to perform!", Focus::AddButton, 1}),
    [](const testing::TestParamInfo<InvalidCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(Editor, okSavesExactlyTheExpectedKeysAndCancelSavesNothing)
{
    storeValidPrimary();
    settings.SetActionCount(true, 3); // two more than the list will hold: they stay as stored
    settings.SetActionName(true, 3, "Third");
    {
        auto editor = open();
        child<QLineEdit>(*editor, "txtPingServer", 1)->setText("typed but unticked");
        child<QLineEdit>(*editor, "txtTime", 0)->setText("30");
        tick(child<QCheckBox>(*editor, "chkTime", 0));
        tick(child<QCheckBox>(*editor, "chkSQLServer", 1)); // alternate not in use: no message, enabled written False
        // Taken after the edits, so the comparison below shows that cancelling adds nothing to the
        // file.
        const std::string before = readFile(iniFile());
        click(child<QWidget>(*editor, "cmdCancel"));
        EXPECT_FALSE(editor->isVisible());
        EXPECT_FALSE(editor->ChangesMade);
        EXPECT_EQ(readFile(iniFile()), before);
        // The registry file has not been created at all, so neither the opening nor the cancelled
        // edits touched the SQL connections.
        EXPECT_FALSE(fs::exists(hive()));
    }
    // A second editor, loaded from the untouched store. The cancelled edits are gone with the
    // first one, so the needed ones are made again here.
    auto editor = open();
    child<QLineEdit>(*editor, "txtPingServer", 1)->setText("typed but unticked");
    child<QLineEdit>(*editor, "txtTime", 0)->setText("30");
    tick(child<QCheckBox>(*editor, "chkTime", 0));
    child<QComboBox>(*editor, "cboDrive", 0)->setCurrentIndex(1); // D:, written although its test is not ticked
    // `takeItem` hands the item over to the caller, who must delete it. Row 2 goes before row 1,
    // because removing row 1 first would move the last item up and leave no row 2.
    delete child<QListWidget>(*editor, "lstActions", 0)->takeItem(2);
    delete child<QListWidget>(*editor, "lstActions", 0)->takeItem(1);
    // No message is expected. The answer is there so that an unwanted one closes itself and fails
    // the next check instead of blocking the run.
    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    click(child<QWidget>(*editor, "cmdOk"));
    EXPECT_FALSE(MessageBoxQt::lastPrompt().has_value()) << MessageBoxQt::lastPrompt()->text.toStdString();
    EXPECT_TRUE(editor->ChangesMade);
    EXPECT_FALSE(editor->isVisible());

    std::vector<std::string> lines;
    // Drops a carriage return left at the end of a line, so the comparison does not depend on the
    // kind of line end in the file.
    for (const std::string& line : testsupport::readLines(iniFile()))
        lines.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
    // The whole file is compared, so an extra key fails as surely as a missing one. Keys stored
    // earlier keep their place and new ones follow, first the enabled flags and then the data.
    // Tests left unticked get no enabled line. The count drops from 3 to 1, while the name of
    // action 3 stays behind it untouched.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[General]", "PrimaryTest0Enabled=1", "PrimaryTest0Data=127.0.0.1", "PrimaryActionCount=1",
                         "PrimaryAction1Name=First", "PrimaryAction1Data=C:\\first.sh", "PrimaryAction3Name=Third",
                         "PrimaryTest3Enabled=1", "PrimaryTest2Data=D:\\", "PrimaryTest3Data=30",
                         "AlternateTest0Data=typed but unticked",
                         "AlternateTest2Data=Z:\\", // the last drive, selected when the test is not enabled
                     }));
    const std::string registry = readFile(hive());
    // Both connections are saved, although neither SQL test is ticked in this editor. The
    // alternate half is stored under the name Secondary.
    EXPECT_NE(registry.find("Korvale v1\\Primary]"), std::string::npos);
    EXPECT_NE(registry.find("Korvale v1\\Secondary]"), std::string::npos);
}

TEST_F(Editor, reopenedAfterOkTheFlagStartsFalseAgain)
{
    storeValidPrimary();
    auto editor = open();
    click(child<QWidget>(*editor, "cmdOk"));
    ASSERT_TRUE(editor->ChangesMade);
    // The same window object is shown again, not a new one. The flag must be cleared on showing,
    // or a caller would take the earlier OK for a new change.
    editor->show();
    EXPECT_FALSE(editor->ChangesMade);
}

TEST_F(Editor, spaceOnTheFocusedBrowseButtonPressesIt)
{
    // The share test must be ticked, because its browse button is greyed otherwise and the key
    // would do nothing.
    settings.SetTestEnabled(true, 1, true);
    auto editor = open();
    chooser->answer = "D:\\by keyboard";
    child<QWidget>(*editor, "cmdUNCBrowse", 0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(child<QWidget>(*editor, "cmdUNCBrowse", 0), Qt::Key_Space);
    EXPECT_EQ(child<QLineEdit>(*editor, "txtUNC", 0)->text(), QStringLiteral("D:\\by keyboard"));
}

// ---------------------------------------------------------------------------------------------
// The action lists

// Each stored or added action is a letter; its fields follow from it, so a moved or deleted
// action shows whether its fields travelled together.
std::string actionPath(char letter)
{
    // Gives each letter a path of its own: 'B' becomes "C:\actions\b.sh". The same function makes
    // the stored and the expected value, so only the pairing with the letter is tested.
    return std::string("C:\\actions\\") + char(std::tolower(letter)) + ".sh";
}
std::string actionOptions(char letter)
{
    return std::string("-") + char(std::tolower(letter));
}
// True for B and N and false for the other letters in the table. Moving B past A or C therefore
// reveals a flag that stayed behind while the name moved.
bool actionWaits(char letter)
{
    return letter == 'B' || letter == 'N';
}

// The steps a row can be made of. Each one stands for a user's action on the primary list or its
// buttons.
enum class Op { Select, Add, AddCancelled, Edit, Delete, Up, Down, DoubleClick, DoubleClickBelowTheItems };

// One scenario: the actions stored at the start, the steps taken, and the list, selection and
// buttons expected at the end.
struct ListCase {
    const char* name;
    const char* stored; // the primary sequence's actions, one letter each
    // The number is the row to select and is read by `Select` alone; the other steps act on the
    // current selection and carry a 0 that is ignored.
    std::vector<std::pair<Op, int>> steps;
    const char* titles;  // expected list, one letter each
    int selected;        // expected selected row
    const char* buttons; // expected Add, Edit, Delete, Up, Down: 1 enabled
    const char* message; // the message shown, if any
};

// Found by the test framework through the namespace of the type. It makes a failing row print its
// name instead of the raw bytes of the structure.
void PrintTo(const ListCase& row, std::ostream* out)
{
    *out << row.name;
}

class EditorActionList : public Editor, public testing::WithParamInterface<ListCase> {
protected:
    // Fills in the open action editor with the fields that belong to one letter and closes it with
    // OK or Cancel. It must be called while that editor is shown, since its last click is what
    // ends the modal window.
    void typeAction(frmAction& editor, char letter, bool ok)
    {
        EXPECT_TRUE(child<QRadioButton>(editor, "optOther")->isChecked());
        child<QLineEdit>(editor, "txtOtherName")->setText(QString(QChar(letter)));
        child<QLineEdit>(editor, "txtOtherPath")->setText(QString::fromStdString(actionPath(letter)));
        // Blanks are put around the options on purpose. The test later expects the bare form, "-n"
        // for 'N', so they must have been trimmed on the way into the table.
        child<QLineEdit>(editor, "txtCommandLine", 1)
            ->setText(QString::fromStdString(" " + actionOptions(letter) + " "));
        child<QCheckBox>(editor, "chkWaitForEnd", 1)->setChecked(actionWaits(letter));
        click(ok ? child<QWidget>(editor, "cmdOk") : child<QWidget>(editor, "cmdCancel"));
    }
};

TEST_P(EditorActionList, eachOperationKeepsTheListTheTableAndTheSavedActionsInStep)
{
    const ListCase& row = GetParam();
    // Needed for its ping test, without which the OK at the end would be refused. Its single
    // action is overwritten by the loop below, as no row starts with an empty list.
    storeValidPrimary();
    const std::string stored = row.stored;
    settings.SetActionCount(true, static_cast<std::int32_t>(stored.size()));
    for (std::size_t k = 0; k < stored.size(); ++k) {
        const auto n = static_cast<std::int32_t>(k + 1);
        settings.SetActionName(true, n, std::string(1, stored[k]));
        settings.SetActionData(true, n, actionPath(stored[k]));
        settings.SetActionCommandLine(true, n, actionOptions(stored[k]));
        settings.SetActionWaitFor(true, n, actionWaits(stored[k]));
    }
    // N and E are the letters typed through the action editor, so their scripts are made as real
    // files. The other letters are only stored and never pass through it.
    for (char letter : std::string("NE")) {
        fs::create_directories(prefix.driveC("actions"));
        std::ofstream(prefix.driveC("actions") / (std::string(1, char(std::tolower(letter))) + ".sh")) << "#!/bin/sh\n";
    }
    auto editor = open();
    QListWidget* list = child<QListWidget>(*editor, "lstActions", 0);
    for (const auto& [op, at] : row.steps) {
        switch (op) {
        case Op::Select:
            list->setCurrentRow(at);
            break;
        case Op::Add:
        case Op::AddCancelled: {
            // Set up before the click that opens the modal editor. The one callback serves both
            // operations: N is typed each time, and only the closing button differs.
            WhenShown<frmAction> answer([this, op](frmAction& e) { typeAction(e, 'N', op == Op::Add); });
            click(child<QWidget>(*editor, "cmdAddAction", 0));
            EXPECT_EQ(answer.answered(), 1) << "the action editor did not open";
            break;
        }
        case Op::Edit:
        case Op::DoubleClick:
        case Op::DoubleClickBelowTheItems: {
            WhenShown<frmAction> answer([this](frmAction& e) {
                // The editor must open showing the name it was given for the selected action.
                // After that its fields are all replaced by those of 'E'.
                EXPECT_EQ(child<QLineEdit>(e, "txtOtherName")->text().toStdString(), e.ActionName);
                typeAction(e, 'E', true);
            });
            if (op == Op::Edit)
                click(child<QWidget>(*editor, "cmdActionEdit", 0));
            else {
                // Needs a current row, which the rows of the table provide by a `Select` step
                // before each double click. With no row, there would be no item to aim at.
                QPoint target = list->visualItemRect(list->item(list->currentRow())).center();
                // Moves the point to four pixels above the lower edge, past the last of the three
                // items. A double click there must still edit the selected action.
                if (op == Op::DoubleClickBelowTheItems)
                    target.setY(list->viewport()->height() - 4);
                // A plain click comes first, as with a real mouse. In the empty area it could
                // clear the selection, and the row then expects the selected item to have survived
                // it.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, target);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, target);
            }
            EXPECT_EQ(answer.answered(), 1) << "the action editor did not open";
            break;
        }
        case Op::Delete:
            click(child<QWidget>(*editor, "cmdActionDelete", 0));
            break;
        case Op::Up:
            click(child<QWidget>(*editor, "cmdActionUp", 0));
            break;
        case Op::Down:
            click(child<QWidget>(*editor, "cmdActionDown", 0));
            break;
        }
        // Runs whatever the step left in the event queue before the next step or the checks look
        // at the list.
        QApplication::processEvents();
    }

    const std::string titles = row.titles;
    ASSERT_EQ(list->count(), static_cast<int>(titles.size()));
    ASSERT_EQ(frmTestsAndActionsProbe::primaryActions(*editor).size(), titles.size() + 1);
    for (std::size_t k = 0; k < titles.size(); ++k) {
        EXPECT_EQ(list->item(static_cast<int>(k))->text().toStdString(), std::string(1, titles[k]));
        // The list row and the table entry for the same action are one apart, so both are checked
        // side by side. A move that changed only one of them, or only some of the fields, fails
        // here.
        const foundation::ActionEntry& entry = frmTestsAndActionsProbe::primaryActions(*editor)[k + 1];
        EXPECT_EQ(entry.Name, std::string(1, titles[k]));
        EXPECT_EQ(entry.Data, actionPath(titles[k]));
        EXPECT_EQ(entry.CommandLine, actionOptions(titles[k]));
        EXPECT_EQ(entry.WaitFor, actionWaits(titles[k]));
    }
    EXPECT_EQ(list->currentRow(), row.selected);
    std::string buttons;
    for (QWidget* button : {child<QWidget>(*editor, "cmdAddAction", 0), child<QWidget>(*editor, "cmdActionEdit", 0),
                            child<QWidget>(*editor, "cmdActionDelete", 0), child<QWidget>(*editor, "cmdActionUp", 0),
                            child<QWidget>(*editor, "cmdActionDown", 0)})
        buttons += buttonEnabled(button) ? '1' : '0';
    EXPECT_EQ(buttons, row.buttons);
    if (row.message) {
        ASSERT_TRUE(MessageBoxQt::lastPrompt().has_value());
        EXPECT_EQ(MessageBoxQt::lastPrompt()->text.toStdString(), row.message);
        EXPECT_EQ(MessageBoxQt::lastPrompt()->flags, platform::MessageBox::OkOnly | platform::MessageBox::Exclamation);
    } else {
        EXPECT_FALSE(MessageBoxQt::lastPrompt().has_value());
    }

    click(child<QWidget>(*editor, "cmdOk"));
    ASSERT_TRUE(editor->ChangesMade);
    // A new object reads the values back, so the check rests on what was stored and not on
    // anything the fixture's own object might hold.
    foundation::CSettings saved;
    ASSERT_EQ(saved.ActionCount(true), static_cast<std::int32_t>(titles.size()));
    for (std::size_t k = 0; k < titles.size(); ++k) {
        const auto n = static_cast<std::int32_t>(k + 1);
        EXPECT_EQ(saved.ActionName(true, n), std::string(1, titles[k]));
        EXPECT_EQ(saved.ActionData(true, n), actionPath(titles[k]));
        EXPECT_EQ(saved.ActionCommandLine(true, n), actionOptions(titles[k]));
        EXPECT_EQ(saved.ActionWaitFor(true, n), actionWaits(titles[k]));
    }
}

// Five actions are the limit for adding: "ABCD" plus N makes five and turns Add off, and deleting
// one of five turns it on again. A new action leaves the selection alone, while a delete clears
// it, so just Add stays enabled. Moves take the selection along: Down on row 0 of "ABC" gives
// "BAC" with row 1 selected and all five buttons on. At either end a move changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, EditorActionList,
    testing::Values(
        ListCase{"loaded", "ABC", {}, "ABC", -1, "10000", nullptr},
        ListCase{"addAppendsAndKeepsTheSelection", "ABC", {{Op::Select, 1}, {Op::Add, 0}}, "ABCN", 1, "11111", nullptr},
        ListCase{"addCancelledChangesNothing", "ABC", {{Op::AddCancelled, 0}}, "ABC", -1, "10000", nullptr},
        ListCase{"theFifthAddDisablesAdd", "ABCD", {{Op::Add, 0}}, "ABCDN", -1, "00000", nullptr},
        ListCase{
            "deletingOneOfFiveEnablesAdd", "ABCDE", {{Op::Select, 4}, {Op::Delete, 0}}, "ABCD", -1, "10000", nullptr},
        ListCase{"editReplacesTheItemInPlace", "ABC", {{Op::Select, 1}, {Op::Edit, 0}}, "AEC", 1, "11111", nullptr},
        ListCase{"doubleClickEdits", "ABC", {{Op::Select, 2}, {Op::DoubleClick, 0}}, "ABE", 2, "11110", nullptr},
        ListCase{"doubleClickBelowTheItemsEditsTheSelected",
                 "ABC",
                 {{Op::Select, 1}, {Op::DoubleClickBelowTheItems, 0}},
                 "AEC",
                 1,
                 "11111",
                 nullptr},
        ListCase{"upAtTheTopDoesNothing", "ABC", {{Op::Select, 0}, {Op::Up, 0}}, "ABC", 0, "11101", nullptr},
        ListCase{"downAtTheBottomDoesNothing", "ABC", {{Op::Select, 2}, {Op::Down, 0}}, "ABC", 2, "11110", nullptr},
        ListCase{"upMovesTheSecondFirst", "ABC", {{Op::Select, 1}, {Op::Up, 0}}, "BAC", 0, "11101", nullptr},
        ListCase{"downMovesTheFirstSecond", "ABC", {{Op::Select, 0}, {Op::Down, 0}}, "BAC", 1, "11111", nullptr},
        ListCase{"deleteTheFirst", "ABC", {{Op::Select, 0}, {Op::Delete, 0}}, "BC", -1, "10000", nullptr},
        ListCase{"deleteTheLast", "ABC", {{Op::Select, 2}, {Op::Delete, 0}}, "AB", -1, "10000", nullptr},
        ListCase{"deleteTheOnlyOneThenAdd",
                 "A",
                 {{Op::Select, 0}, {Op::Delete, 0}, {Op::Add, 0}},
                 "N",
                 -1,
                 "10000",
                 nullptr}),
    [](const testing::TestParamInfo<ListCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(Editor, moreThanFiveStoredActionsStayAndAddWarnsWithoutAddingWhileItIsPressedAnyway)
{
    storeValidPrimary();
    // One more than can be added by hand. Stored actions beyond the limit must not be dropped on
    // loading; the limit applies to adding.
    settings.SetActionCount(true, 6);
    for (std::int32_t n = 1; n <= 6; ++n)
        settings.SetActionName(true, n, "Action " + std::to_string(n));
    auto editor = open();
    EXPECT_EQ(child<QListWidget>(*editor, "lstActions", 0)->count(), 6);
    EXPECT_FALSE(buttonEnabled(child<QWidget>(*editor, "cmdAddAction", 0)));
    // The guard behind the disabled button: the button's own Click still reaches the window.
    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    // Calls the button's method by name, which goes around the disabled state that would swallow a
    // mouse click. The window itself must then refuse, so the count below stays at six.
    QMetaObject::invokeMethod(child<QWidget>(*editor, "cmdAddAction", 0), "Click");
    QApplication::processEvents();
    EXPECT_EQ(child<QListWidget>(*editor, "lstActions", 0)->count(), 6);
}

TEST_F(Editor, anOpeningReadsTheMountTableOnceForEveryDrive)
{
    // The counter belongs to the process and keeps its value between tests, so the difference is
    // what counts. One reading has to serve the three drives in both halves.
    const auto before = platform::Drives::mountTableReads();
    auto editor = open();
    EXPECT_EQ(child<QComboBox>(*editor, "cboDrive", 0)->count(), 3);
    EXPECT_EQ(platform::Drives::mountTableReads() - before, 1u);
}

TEST_F(Editor, aHugeStoredActionCountLoadsAsManyActionsAsARunDoes)
{
    storeValidPrimary();
    // 2147483647 actions are claimed and one is really stored. Without a limit on loading, the
    // editor would try to build that many rows.
    settings.SetActionCount(true, std::numeric_limits<std::int32_t>::max());
    auto editor = open();
    ASSERT_EQ(child<QListWidget>(*editor, "lstActions", 0)->count(), foundation::CSettings::MaxActionCount);
    EXPECT_EQ(child<QListWidget>(*editor, "lstActions", 0)->item(0)->text(), QStringLiteral("First"));
    // The table is cut at the same limit as the list, with the extra entry 0 on top.
    EXPECT_EQ(frmTestsAndActionsProbe::primaryActions(*editor).size(), 1u + foundation::CSettings::MaxActionCount);
}

TEST_F(Editor, theAlternateButtonsFollowTheAlternateCheckBox)
{
    storeValidPrimary();
    settings.SetActionCount(false, 2);
    settings.SetActionName(false, 1, "One");
    settings.SetActionName(false, 2, "Two");
    auto editor = open();
    // The row is selected while the half is still unused. The buttons must stay off all the same,
    // which shows that a selection alone is not enough.
    child<QListWidget>(*editor, "lstActions", 1)->setCurrentRow(0);
    for (QWidget* button : {child<QWidget>(*editor, "cmdAddAction", 1), child<QWidget>(*editor, "cmdActionEdit", 1),
                            child<QWidget>(*editor, "cmdActionDelete", 1), child<QWidget>(*editor, "cmdActionUp", 1),
                            child<QWidget>(*editor, "cmdActionDown", 1)})
        EXPECT_FALSE(buttonEnabled(button));
    // Changes the state without a click, so the buttons have to follow the box itself. With row 0
    // of two selected, Down then comes on and Up stays off.
    child<QCheckBox>(*editor, "chkEnableAlternate")->setChecked(true);
    EXPECT_TRUE(buttonEnabled(child<QWidget>(*editor, "cmdAddAction", 1)));
    EXPECT_TRUE(buttonEnabled(child<QWidget>(*editor, "cmdActionDown", 1)));
    EXPECT_FALSE(buttonEnabled(child<QWidget>(*editor, "cmdActionUp", 1)));
}

} // namespace
