// The action editor and its product-location file, on a prefix of the test's own: the products'
// program files are files the test writes under its drive C:.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "dialogs/ChooserBackendQt.h"
#include "dialogs/ProductLocations.h"
#include "dialogs/frmAction.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/MessageBox.h"
#include "platform/ui/MessageBoxQt.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/UiTestSupport.h"

using namespace korvale;
using uitest::child;

using dialogs::frmAction;
using dialogs::ProductLocation;
using dialogs::ProgramFolders;
using platform::ui::MessageBoxQt;

namespace {

namespace fs = std::filesystem;

// In order: 32-bit programs, 64-bit programs, 32-bit common files, 64-bit common files. The table
// below expects <PROGRAMFILES> and <PROGRAMFILES86> to give the first, <PROGRAMFILES64> the second
// and <PROGRAMFILESCOMMON64> the fourth.
const ProgramFolders kFolders{"C:\\Program Files (x86)", "C:\\Program Files", "C:\\Program Files (x86)\\Common Files",
                              "C:\\Program Files\\Common Files"};

using dialogtest::click;
using dialogtest::writeFile;

// Program files under the prefix: one, two and three hold bytes, empty holds none.
class Products : public testing::Test {
protected:
    // Two bytes are enough, as a product counts as installed when its program file is not empty.
    // The paths have to match kOne, kTwo and kThree.
    void SetUp() override
    {
        writeFile(prefix.driveC("Program Files (x86)/Brenmark/One/one.exe"), "MZ");
        writeFile(prefix.driveC("Program Files/Brenmark/Two/two.exe"), "MZ");
        writeFile(prefix.driveC("Program Files/Common Files/Brenmark/three.exe"), "MZ");
        writeFile(prefix.driveC("Program Files (x86)/Brenmark/empty.exe"), "");
    }
    // Only names the file. It does not exist until a test writes it, and one test relies on that.
    fs::path cfg() const { return prefix.path() / "brkprod.cfg"; }

    testsupport::TempPrefix prefix;
};

// ---------------------------------------------------------------------------------------------
// The product-location file

struct CfgCase {
    const char* name;
    std::string text; // the file's bytes, in the ANSI code page
    // Name and expanded path of each product, in the order of the file; names are in UTF-8
    // although the file is not.
    std::vector<std::pair<std::string, std::string>> listed;
};

// Has to stay in the namespace of CfgCase, where GoogleTest looks for it; failures then show the
// row's name.
void PrintTo(const CfgCase& row, std::ostream* out)
{
    *out << row.name;
}

const std::string kOne = "C:\\Program Files (x86)\\Brenmark\\One\\one.exe";
const std::string kTwo = "C:\\Program Files\\Brenmark\\Two\\two.exe";
const std::string kThree = "C:\\Program Files\\Common Files\\Brenmark\\three.exe";

class ProductFile : public Products, public testing::WithParamInterface<CfgCase> {};

TEST_P(ProductFile, listsTheEntriesWhoseProgramFileHoldsBytesInFileOrder)
{
    writeFile(cfg(), GetParam().text);
    std::vector<std::pair<std::string, std::string>> listed;
    // Reduces the products to pairs, so that a single comparison covers their number, order, names
    // and paths.
    for (const ProductLocation& product : dialogs::listedProducts(cfg(), kFolders))
        listed.emplace_back(product.name, product.path);
    EXPECT_EQ(listed, GetParam().listed);
}

// An entry is a name, a hash and a path; line ends and commas separate entries unless quotes
// enclose them. So "One, Pro#..." without quotes falls into "One", which has no hash and is
// dropped, and " Pro#...", which loses its blank and is listed as "Pro". Text after a second hash
// is ignored, and the byte E9 of the ANSI name comes out as the UTF-8 pair C3 A9.
INSTANTIATE_TEST_SUITE_P(
    Table, ProductFile,
    testing::Values(
        CfgCase{"plain", "One#<PROGRAMFILES>\\Brenmark\\One\\one.exe\n", {{"One", kOne}}},
        CfgCase{"quotedWithComma", "\"One, Pro#<PROGRAMFILES86>\\Brenmark\\One\\one.exe\"\n", {{"One, Pro", kOne}}},
        CfgCase{"unquotedCommaSplits", "One, Pro#<PROGRAMFILES>\\Brenmark\\One\\one.exe\n", {{"Pro", kOne}}},
        CfgCase{"blanksAndEmptyLines",
                "\r\n   \r\n  "
                "One#<PROGRAMFILES>\\Brenmark\\One\\one.exe\r\n\r\n,,Two#<PROGRAMFILES64>\\Brenmark\\Two\\two.exe",
                {{"One", kOne}, {"Two", kTwo}}},
        CfgCase{"withoutHashIgnored", "Nothing here\nOne\\Brenmark\\One\\one.exe\n", {}},
        CfgCase{"textAfterASecondHash", "One#<PROGRAMFILES>\\Brenmark\\One\\one.exe#old path\n", {{"One", kOne}}},
        CfgCase{"placeholdersInMixedCase",
                "Two#<ProgramFiles64>\\Brenmark\\Two\\two.exe\nThree#<programFilesCommon64>\\Brenmark\\three.exe\n"
                "One#<PROGRAMfiles86>\\Brenmark\\One\\one.exe\n",
                {{"Two", kTwo}, {"Three", kThree}, {"One", kOne}}},
        CfgCase{"emptyAndMissingFilesNotListed",
                "Empty#<PROGRAMFILES>\\Brenmark\\empty.exe\nGone#<PROGRAMFILES>\\Brenmark\\gone.exe\n",
                {}},
        CfgCase{"ansiName", "Caf\xe9#<PROGRAMFILES>\\Brenmark\\One\\one.exe\n", {{"Caf\xc3\xa9", kOne}}},
        CfgCase{"sameProgramTwice",
                "First#" + kOne + "\nSecond#<programfiles86>\\Brenmark\\One\\one.exe\n",
                {{"First", kOne}, {"Second", kOne}}}),
    [](const testing::TestParamInfo<CfgCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(Products, aMissingFileListsNothing)
{
    EXPECT_TRUE(dialogs::listedProducts(cfg(), kFolders).empty());
}

// ---------------------------------------------------------------------------------------------
// The window and its caller

// A file chooser that answers with a set path and remembers what it was asked.
class FakeChooser final : public foundation::bkUtilLib::DialogBackend {
public:
    // What the next chooseFile() returns; empty stands for a chooser that was cancelled.
    std::string answer;
    // Holds embedded null characters, so it has to be compared by length and not as a C string.
    std::string filter;
    std::string initial;
    std::string title;
    std::string browseForFolder(void*, std::string_view, std::string_view) override { return {}; }
    // Copies its arguments into strings, because the views need not outlive the call while the
    // test reads them afterwards. The owner window and the number are ignored.
    std::string chooseFile(void*, std::string_view f, std::string_view i, std::int32_t, std::string_view t) override
    {
        filter = f;
        initial = i;
        title = t;
        return answer;
    }
};

// Adds the window, a fake file chooser and a clean message box to the products. A test writes the
// product file before its first open(), because that is when the list is read.
class ActionEditor : public Products {
protected:
    void SetUp() override
    {
        // This override replaces the base's SetUp, so the base has to be called by name or the
        // product files would not be there.
        Products::SetUp();
        MessageBoxQt::reset();
        chooser = std::make_shared<FakeChooser>();
        // The helper's backend is static and serves the whole process, which is why TearDown takes
        // it out again.
        foundation::bkUtilLib::DialogHelper::SetBackend(chooser);
        // An existing program with a blank in its name and an extension; a test later expects the
        // title "run me" to be derived from it.
        writeFile(prefix.driveC("tools/run me.sh"), "#!/bin/sh\n");
    }
    void TearDown() override { foundation::bkUtilLib::DialogHelper::SetBackend(nullptr); }

    // Opens the editor with the caller's four fields.
    void open(const std::string& name, const std::string& path, const std::string& options, bool wait)
    {
        // The fields are set before show(), as the editor fills its controls from them when it
        // opens. The same editor object is opened several times in some tests, so all four are
        // written each time.
        editor.ActionName = name;
        editor.ActionPath = path;
        editor.ActionCommandLine = options;
        editor.ActionWaitFor = wait;
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    }
    // Checks a refused OK: the message, then that the editor is still open, nothing counts as
    // changed and the focus is on the field to correct.
    void expectMessage(const char* text, QWidget* focus)
    {
        ASSERT_TRUE(MessageBoxQt::lastPrompt().has_value());
        EXPECT_EQ(MessageBoxQt::lastPrompt()->text.toStdString(), text);
        EXPECT_EQ(MessageBoxQt::lastPrompt()->flags, platform::MessageBox::OkOnly | platform::MessageBox::Exclamation);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_FALSE(editor.DataChanged);
        EXPECT_TRUE(focus->hasFocus());
        // Forgets this message, so that the next check cannot pass on the strength of an old one.
        MessageBoxQt::reset();
    }

    std::shared_ptr<FakeChooser> chooser;
    // cfg() can be used here because the prefix belongs to the base class, which is constructed
    // before this member. The file need not exist yet.
    frmAction editor{nullptr, cfg()};
};

TEST_F(ActionEditor, aNewActionWithProductsListedMustPickOneAndTakesItsNameAndPath)
{
    writeFile(cfg(), "One#<PROGRAMFILES>\\Brenmark\\One\\one.exe\nTwo#<PROGRAMFILES64>\\Brenmark\\Two\\two.exe\n");
    // An empty path means a new action, which starts on the product option when products are
    // listed.
    open("", "", "", false);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Action Configuration"));
    EXPECT_TRUE(child<QRadioButton>(editor, "optBRKProduct")->isChecked());
    EXPECT_TRUE(child<QComboBox>(editor, "cboBRKProduct")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(editor, "txtOtherPath")->isEnabled());
    EXPECT_EQ(child<QComboBox>(editor, "cboBRKProduct")->count(), 2);
    // No entry is chosen beforehand, so pressing OK without a choice can be told from choosing the
    // first product.
    EXPECT_EQ(child<QComboBox>(editor, "cboBRKProduct")->currentIndex(), -1);
    child<QComboBox>(editor, "cboBRKProduct")->setCurrentIndex(0);
    // The list reads as its label, the entry as its value.
    EXPECT_EQ(dialogtest::spokenText(child<QComboBox>(editor, "cboBRKProduct")),
              QStringLiteral("Brenmark Application"));
    EXPECT_EQ(dialogtest::spokenText(child<QComboBox>(editor, "cboBRKProduct"), QAccessible::Value),
              QStringLiteral("One"));
    // Takes back the choice made only for the spoken text, so that the following OK meets an empty
    // selection.
    child<QComboBox>(editor, "cboBRKProduct")->setCurrentIndex(-1);

    // The answer has to be waiting before the click, because the message comes up while the click
    // is being handled.
    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    click(child<QWidget>(editor, "cmdOk"));
    expectMessage("You must choose a Brenmark Application from the list!", child<QComboBox>(editor, "cboBRKProduct"));

    child<QComboBox>(editor, "cboBRKProduct")->setCurrentIndex(1);
    // Index 0 is the command line of the product panel, index 1 that of the external program. The
    // blanks around the text are expected to be gone from the result.
    child<QLineEdit>(editor, "txtCommandLine", 0)->setText("  /quiet  ");
    child<QCheckBox>(editor, "chkWaitForEnd", 0)->setChecked(true);
    click(child<QWidget>(editor, "cmdOk"));
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(editor.DataChanged);
    foundation::ActionEntry entry;
    // Set beforehand to show that GetAction() fills in the edited fields and leaves this one
    // alone.
    entry.Launched = true;
    editor.GetAction(entry);
    EXPECT_EQ(entry.Name, "Two");
    // The entry receives the expanded path, not the placeholder that stands in the file.
    EXPECT_EQ(entry.Data, kTwo);
    EXPECT_EQ(entry.CommandLine, "/quiet");
    EXPECT_TRUE(entry.WaitFor);
    EXPECT_TRUE(entry.Launched);
}

// The option buttons read as their captions, without the blank one of them carries at its end.
TEST_F(ActionEditor, theOptionButtonsReadWithoutBlanksAroundTheirCaptions)
{
    open("", "", "", false);
    for (const char* name : {"optBRKProduct", "optOther"}) {
        auto* option = editor.findChild<QRadioButton*>(QString::fromLatin1(name));
        ASSERT_NE(option, nullptr) << name;
        const QString spoken = dialogtest::spokenText(option);
        // First that the spoken text has no blanks at its ends, then that it is the caption and
        // not some other trimmed text.
        EXPECT_EQ(spoken, spoken.trimmed()) << name;
        EXPECT_EQ(spoken, option->text().trimmed()) << name;
    }
    EXPECT_EQ(dialogtest::spokenText(editor.findChild<QRadioButton*>(QStringLiteral("optBRKProduct"))),
              QStringLiteral("Brenmark Application"));
}

TEST_F(ActionEditor, aListedPathInAnotherCaseOpensTheLaterEntryAndOkTakesItsName)
{
    // First and Second name the same program, so the path alone fits two entries; the later one is
    // expected to win.
    writeFile(cfg(), "First#<PROGRAMFILES>\\Brenmark\\One\\one.exe\nTwo#<PROGRAMFILES64>\\Brenmark\\Two\\two.exe\n"
                     "Second#<PROGRAMFILES>\\Brenmark\\One\\one.exe\n");
    std::string upper = kOne;
    // toupper is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    open("My title", upper, "-x", true);
    EXPECT_TRUE(child<QRadioButton>(editor, "optBRKProduct")->isChecked());
    EXPECT_EQ(child<QComboBox>(editor, "cboBRKProduct")->currentText(), QStringLiteral("Second"));
    EXPECT_EQ(child<QLineEdit>(editor, "txtCommandLine", 0)->text(), QStringLiteral("-x"));
    EXPECT_TRUE(child<QCheckBox>(editor, "chkWaitForEnd", 0)->isChecked());
    // Only the panel in use receives the caller's options; the other one stays empty.
    EXPECT_TRUE(child<QLineEdit>(editor, "txtCommandLine", 1)->text().isEmpty());
    click(child<QWidget>(editor, "cmdOk"));
    // The title "My title" gives way to the name in the list, and the path takes the list's
    // spelling instead of the upper-case one.
    EXPECT_EQ(editor.ActionName, "Second");
    EXPECT_EQ(editor.ActionPath, kOne);
}

TEST_F(ActionEditor, anUnlistedProgramOpensTheExternalPanelAndItsChecksLoseNothing)
{
    // The only product's file is empty, so nothing is listed. The product option is then greyed
    // and its list shows a notice instead of entries.
    writeFile(cfg(), "Empty#<PROGRAMFILES>\\Brenmark\\empty.exe\n");
    // A path that does not exist can still be opened and shown; it is checked only when OK is
    // pressed.
    open("Old", "C:\\tools\\old.sh", "-v", true);
    EXPECT_TRUE(child<QRadioButton>(editor, "optOther")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(editor, "optBRKProduct")->isEnabled());
    EXPECT_FALSE(child<QComboBox>(editor, "cboBRKProduct")->isEnabled());
    EXPECT_EQ(child<QComboBox>(editor, "cboBRKProduct")->currentText(),
              QStringLiteral("<No Brenmark Products found in default installation locations>"));
    EXPECT_EQ(child<QLineEdit>(editor, "txtOtherName")->text(), QStringLiteral("Old"));
    EXPECT_EQ(child<QLineEdit>(editor, "txtOtherPath")->text(), QStringLiteral("C:\\tools\\old.sh"));
    EXPECT_EQ(child<QLineEdit>(editor, "txtCommandLine", 1)->text(), QStringLiteral("-v"));
    EXPECT_TRUE(child<QCheckBox>(editor, "chkWaitForEnd", 1)->isChecked());

    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    click(child<QWidget>(editor, "cmdOk")); // old.sh does not exist
    expectMessage("The Program you have entered cannot be found!", child<QLineEdit>(editor, "txtOtherPath"));
    // Blanks alone count as no program, which gives a different message from a path that is not
    // found.
    child<QLineEdit>(editor, "txtOtherPath")->setText("   ");
    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    click(child<QWidget>(editor, "cmdOk"));
    expectMessage("You must choose a Program to run!", child<QLineEdit>(editor, "txtOtherPath"));
    // This file exists but holds no bytes, and it is refused with the same message as a file that
    // does not exist.
    child<QLineEdit>(editor, "txtOtherPath")->setText("C:\\Program Files (x86)\\Brenmark\\empty.exe");
    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    click(child<QWidget>(editor, "cmdOk"));
    expectMessage("The Program you have entered cannot be found!", child<QLineEdit>(editor, "txtOtherPath"));
    EXPECT_EQ(child<QLineEdit>(editor, "txtOtherName")->text(), QStringLiteral("Old"));
    // The caller's field keeps its old value through all refused attempts; only an accepted OK
    // writes it.
    EXPECT_EQ(editor.ActionPath, "C:\\tools\\old.sh");

    // The chooser starts at the typed path; what it returns replaces the path, not the title.
    chooser->answer = "C:\\tools\\run me.sh";
    click(child<QWidget>(editor, "cmdOtherBrowse"));
    // The length is given because the text contains null characters: 15 letters and blanks with
    // one null make 16, the 29 characters of patterns with one null make 30, together 46.
    EXPECT_EQ(chooser->filter, std::string("All Executables\0*.exe;*.bat;*.com;*.scp;*.vbs\0", 46));
    EXPECT_EQ(chooser->initial, "C:\\Program Files (x86)\\Brenmark\\empty.exe");
    EXPECT_EQ(chooser->title, "Select an executable for the Action");
    EXPECT_EQ(child<QLineEdit>(editor, "txtOtherPath")->text(), QStringLiteral("C:\\tools\\run me.sh"));
    // An empty answer is a cancelled chooser, which has to leave the typed path as it is.
    chooser->answer.clear();
    click(child<QWidget>(editor, "cmdOtherBrowse"));
    EXPECT_EQ(child<QLineEdit>(editor, "txtOtherPath")->text(), QStringLiteral("C:\\tools\\run me.sh"));

    // A title of blanks counts as empty, so OK takes the file name without its extension: "run
    // me.sh" gives "run me". The result appears both in the field and in ActionName.
    child<QLineEdit>(editor, "txtOtherName")->setText("  ");
    click(child<QWidget>(editor, "cmdOk"));
    EXPECT_TRUE(editor.DataChanged);
    EXPECT_EQ(child<QLineEdit>(editor, "txtOtherName")->text(), QStringLiteral("run me"));
    EXPECT_EQ(editor.ActionName, "run me");
    EXPECT_EQ(editor.ActionPath, "C:\\tools\\run me.sh");
    // The options and the wait flag from the opening have come through the refused attempts and
    // the choice of another program.
    EXPECT_EQ(editor.ActionCommandLine, "-v");
    EXPECT_TRUE(editor.ActionWaitFor);
}

TEST_F(ActionEditor, cancelAndEscKeepTheCallersFieldsAndReopeningStartsAfresh)
{
    open("Title", "C:\\tools\\run me.sh", "-a", false);
    child<QLineEdit>(editor, "txtOtherName")->setText("Changed");
    child<QLineEdit>(editor, "txtCommandLine", 1)->setText("-b");
    click(child<QWidget>(editor, "cmdCancel"));
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(editor.DataChanged);
    EXPECT_EQ(editor.ActionName, "Title");
    EXPECT_EQ(editor.ActionCommandLine, "-a");

    // The same window object is shown again, so the texts typed before the cancel have to be
    // replaced by the caller's empty fields.
    open("", "", "", false);
    EXPECT_TRUE(child<QLineEdit>(editor, "txtOtherName")->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>(editor, "txtCommandLine", 1)->text().isEmpty());
    child<QLineEdit>(editor, "txtOtherPath")->setText("C:\\tools\\run me.sh");
    // Sent to a text field, where the user is typing, to show that Esc reaches the window from
    // there.
    QTest::keyClick(child<QLineEdit>(editor, "txtOtherPath"), Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(editor.DataChanged);
    EXPECT_TRUE(editor.ActionPath.empty());
}

TEST_F(ActionEditor, theProductListIsReadAtTheFirstOpeningAndAgainOnlyOnceForgotten)
{
    writeFile(cfg(), "One#<PROGRAMFILES>\\Brenmark\\One\\one.exe\n");
    open("", "", "", false);
    EXPECT_EQ(child<QComboBox>(editor, "cboBRKProduct")->count(), 1);
    click(child<QWidget>(editor, "cmdCancel"));
    // The file now has two products, but the editor still holds the list from the first opening
    // and shows one.
    writeFile(cfg(), "One#<PROGRAMFILES>\\Brenmark\\One\\one.exe\nTwo#<PROGRAMFILES64>\\Brenmark\\Two\\two.exe\n");
    open("", "", "", false);
    EXPECT_EQ(child<QComboBox>(editor, "cboBRKProduct")->count(), 1);
    click(child<QWidget>(editor, "cmdCancel"));
    // Drops the remembered list only; the file is read again at the next opening.
    editor.forgetProducts();
    open("", "", "", false);
    EXPECT_EQ(child<QComboBox>(editor, "cboBRKProduct")->count(), 2);
}

TEST_F(ActionEditor, everyOpeningStartsOnTheFirstOptionButtonThatCanTakeIt)
{
    // No products are listed: the product option is greyed, so the program option comes first.
    for (int opening = 0; opening < 2; ++opening) {
        open("Title", "C:\\tools\\run me.sh", "", false);
        // focusWidget() answers for the active window, so the editor has to be active before the
        // focus can be checked.
        QApplication::setActiveWindow(&editor);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        EXPECT_EQ(QApplication::focusWidget(), child<QRadioButton>(editor, "optOther")) << opening;
        // Moves the focus away before closing, so the second round shows that opening sets it anew
        // and does not just find it where it was.
        child<QWidget>(editor, "cmdOk")->setFocus(Qt::TabFocusReason);
        click(child<QWidget>(editor, "cmdCancel"));
    }
}

// With products listed, a new action opens on the product option whatever the last opening used;
// an external program opens on its own option, the checked one.
TEST_F(ActionEditor, everyOpeningStartsOnTheCheckedOptionButton)
{
    writeFile(cfg(), "One#<PROGRAMFILES>\\Brenmark\\One\\one.exe\n");
    // Both pointers stay valid throughout the loop, since every round shows and hides the same
    // editor.
    auto* product = child<QRadioButton>(editor, "optBRKProduct");
    auto* other = child<QRadioButton>(editor, "optOther");
    ASSERT_TRUE(product && other);
    // clang-format off
    const struct {
        // The empty path opens a new action, which belongs on the product option; kOne is listed
        // and belongs there too, while run me.sh is not listed and belongs on the other.
        std::string path;
        QRadioButton* focused;
        // True in the first row only: that round ends in the other panel, and the second row then
        // checks that a new action still opens on the product option.
        bool useTheOtherPanel;
    } openings[] = {
        {"", product, true},
        {"", product, false},
        {"C:\\tools\\run me.sh", other, false},
        {kOne, product, false},
    };
    // clang-format on
    for (const auto& opening : openings) {
        // Adds the path to failure messages, which would otherwise not tell the rounds apart.
        SCOPED_TRACE(opening.path);
        open("Title", opening.path, "", false);
        QApplication::setActiveWindow(&editor);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        EXPECT_TRUE(opening.focused->isChecked());
        EXPECT_EQ(QApplication::focusWidget(), opening.focused)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
        if (opening.useTheOtherPanel) {
            click(other);
            auto* path = child<QLineEdit>(editor, "txtOtherPath");
            ASSERT_NE(path, nullptr);
            // Takes the focus off the option buttons altogether, so the next opening has to bring
            // it back.
            path->setFocus(Qt::MouseFocusReason);
        }
        click(child<QWidget>(editor, "cmdCancel"));
    }
}

TEST_F(ActionEditor, theOptionButtonsSwitchPanelsKeepingWhatEachHolds)
{
    writeFile(cfg(), "One#<PROGRAMFILES>\\Brenmark\\One\\one.exe\n");
    // With an empty path the options "-p" go to the product panel, the one that is active first.
    open("", "", "-p", false);
    // Typed while the panel is disabled: setText() works on a disabled field, only the user cannot
    // edit it.
    child<QLineEdit>(editor, "txtOtherName")->setText("kept");
    click(child<QRadioButton>(editor, "optOther"));
    EXPECT_TRUE(child<QLineEdit>(editor, "txtOtherName")->isEnabled());
    // Switching disables the fields of the panel that was left but does not clear them, so going
    // back loses nothing.
    EXPECT_FALSE(child<QLineEdit>(editor, "txtCommandLine", 0)->isEnabled());
    EXPECT_EQ(child<QLineEdit>(editor, "txtCommandLine", 0)->text(), QStringLiteral("-p"));
    click(child<QRadioButton>(editor, "optBRKProduct"));
    EXPECT_FALSE(child<QLineEdit>(editor, "txtOtherName")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(editor, "txtOtherName")->text(), QStringLiteral("kept"));
}

// ---------------------------------------------------------------------------------------------
// The file chooser's list

TEST_F(Products, theProgramFilterAlsoListsFilesWithTheRunBitButNoOtherFilter)
{
    const fs::path folder = prefix.path() / "chooser";
    // The patterns of the program filter. It is this list that brings in files by their run bit;
    // the *.txt filter below goes by name alone.
    const QStringList programs = {"*.exe", "*.bat", "*.com", "*.scp", "*.vbs"};
    struct Row {
        const char* file;
        // Whether the file gets the owner's execute permission.
        bool runBit;
        bool listedAsProgram;
        bool listedAsText;
    };
    // clang-format off
    const Row rows[] = {
        {"setup.EXE", false, true, false},
        {"start.bat", false, true, false},
        {"tool", true, true, false},
        {"run.sh", true, true, false},
        {"notes.txt", false, false, true},
        {"data", false, false, false},
        {"exec.txt", true, true, true},
    };
    // clang-format on
    for (const Row& row : rows) {
        writeFile(folder / row.file, "x");
        // Sets the permissions outright, 0700 or 0600, so the result does not depend on the umask
        // under which the file was written.
        fs::permissions(folder / row.file,
                        row.runBit ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    }
    for (const Row& row : rows) {
        const QFileInfo info(QString::fromStdString((folder / row.file).string()));
        // setup.EXE is listed without a run bit because case does not matter in the pattern; tool
        // and run.sh are listed only for their run bit. data has neither and is left out.
        EXPECT_EQ(dialogs::ChooserBackendQt::listsFile(info, programs), row.listedAsProgram) << row.file;
        // exec.txt is listed both ways, by its run bit as a program and by its name as text, while
        // tool stays out here although it can be run.
        EXPECT_EQ(dialogs::ChooserBackendQt::listsFile(info, {"*.txt"}), row.listedAsText) << row.file;
    }
    // A folder is listed whatever the filter says, since the user has to be able to go into it.
    EXPECT_TRUE(dialogs::ChooserBackendQt::listsFile(QFileInfo(QString::fromStdString(folder.string())), {"*.txt"}));
}

} // namespace
