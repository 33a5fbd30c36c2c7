// The window builder: what a table makes, and that a row it cannot build as written stops the
// program with the row's name instead of leaving a control missing or floating.
#include <array>
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "dialogs/ControlTable.h"
#include "dialogs/HoverCommandHost.h"
#include "platform/ui/UserControl.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/TempPrefix.h"

using namespace korvale;

using dialogs::ControlTable;
using Kind = ControlTable::Kind;
using Target = ControlTable::Target;

namespace {

// The members a test table fills.
struct Members {
    // The controls are created below this widget and deleted with it; the pointers that follow own
    // nothing.
    QWidget window;
    QLabel* picBox = nullptr;
    QLabel* lblCaption = nullptr;
    QLineEdit* txtWrong = nullptr;
    // Two elements, so indexes 0 and 1 are valid. The fault tables below use 2 as the first index
    // outside.
    std::array<QLabel*, 2> lblRow{};
};

// Covers three kinds of row: one that fills a member, one without a member that is found by its
// object name, and one that fills an array. The array row makes one label for each element, named
// lblRow(0) and lblRow(1).
TEST(ControlTable, fillsEachMemberWithItsNamedControlInsideItsContainer)
{
    testsupport::TempPrefix prefix;
    Members m;
    static constexpr int tops[] = {300, 600};
    // clang-format off
    const ControlTable::Control controls[] = {
        {Target("picBox", m.picBox), Kind::PictureBox, nullptr,  nullptr,   0,  0,  3000, 1500},
        {"lblCaption",               Kind::Label,      "picBox", "Caption", 15, 15, 1500, 195},
        {Target("lblRow", m.lblRow), Kind::Label,      "picBox", "Row",     15, 0,  1500, 195, {.tops = tops}},
    };
    // clang-format on
    ControlTable::create(&m.window, controls);
    ASSERT_NE(m.picBox, nullptr);
    EXPECT_EQ(m.picBox->objectName(), QStringLiteral("picBox"));
    auto* caption = m.window.findChild<QLabel*>(QStringLiteral("lblCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->parentWidget(), m.picBox);
    for (int i = 0; i < 2; ++i) {
        QLabel* row = m.lblRow[static_cast<std::size_t>(i)];
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->objectName(), QStringLiteral("lblRow(%1)").arg(i));
        EXPECT_EQ(row->parentWidget(), m.picBox);
        // The tops list replaces the row's own top of 0, and 15 table units make one pixel: 300
        // gives y = 20 and 600 gives y = 40.
        EXPECT_EQ(row->y(), tops[i] / 15);
    }
}

TEST(ControlTable, aRowSaysItsNamesTypingRulesFirstStateAndCaptionThatContinuesAnother)
{
    testsupport::TempPrefix prefix;
    QWidget window;
    using Accept = platform::ui::TextBoxFilter::Accept;
    // clang-format off
    const ControlTable::Control controls[] = {
        {"lblDelay",   Kind::Label,   nullptr, "&Delay:", 0,    0,   600,  195},
        {"txtDelay",   Kind::TextBox, nullptr, nullptr,   600,  0,   900,  285, {.disabled = true, .typing = Accept::Digits, .typingLimit = 3, .namedAfter = "lblDelay", .description = "Seconds"}},
        {"lblAbout",   Kind::Label,   nullptr, "About Kor", 0,  600, 0,    0},
        {"lblVale",    Kind::Label,   nullptr, "Vale",      900, 600, 0,   0,   {.italic = true, .continues = true}},
    };
    // clang-format on
    ControlTable::create(&window, controls);
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("txtDelay"));
    ASSERT_NE(box, nullptr);
    // The name comes from the caption of the row given in namedAfter: "&Delay:" loses its shortcut
    // mark and its colon.
    EXPECT_EQ(box->accessibleName(), QStringLiteral("Delay"));
    EXPECT_EQ(box->accessibleDescription(), QStringLiteral("Seconds"));
    EXPECT_FALSE(box->isEnabled());
    // The row starts the box disabled, and Qt delivers no key presses to a disabled widget, so
    // typing can be tested only after this.
    box->setEnabled(true);
    // The letters are refused by the digit rule, 1, 2 and 3 fill the limit of three, and the 4 no
    // longer fits.
    QTest::keyClicks(box, QStringLiteral("1a2b34"));
    EXPECT_EQ(box->text(), QStringLiteral("123"));
    const auto* about = window.findChild<QLabel*>(QStringLiteral("lblAbout"));
    const auto* vale = window.findChild<QLabel*>(QStringLiteral("lblVale"));
    // Compares where the texts start, not the labels' edges: the second caption must begin exactly
    // where the first one ends, measured in the first label's font, whatever left position its own
    // row gives.
    EXPECT_EQ(vale->x() + vale->contentsRect().left(),
              about->x() + about->contentsRect().left() + about->fontMetrics().horizontalAdvance(about->text()));
}

// Both buttons add to the same counter, so a single number shows whether a key got past the list
// to either of them.
TEST(ControlTable, everyDropDownClosesOnlyItsOpenListOnEnterAndEsc)
{
    testsupport::TempPrefix prefix;
    QDialog window;
    int presses = 0;
    // clang-format off
    const ControlTable::Control controls[] = {
        {"cboChoice", Kind::DropDown, nullptr, nullptr,  0,    0,   1500, 315},
        {"cmdOk",     Kind::Button,   nullptr, "OK",     0,    600, 1215, 375, {.defaultButton = true}},
        {"cmdCancel", Kind::Button,   nullptr, "Cancel", 1300, 600, 1215, 375, {.cancelButton = true}},
    };
    // clang-format on
    ControlTable::create(&window, controls);
    auto* ok = window.findChild<platform::ui::UserControl*>(QStringLiteral("cmdOk"));
    auto* cancel = window.findChild<platform::ui::UserControl*>(QStringLiteral("cmdCancel"));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_TRUE(cancel->isCancel());
    for (QWidget* button : {static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel)})
        dialogs::HoverCommandHost::onClick(button, &window, [&presses] { ++presses; });
    auto* list = window.findChild<QComboBox*>(QStringLiteral("cboChoice"));
    list->addItems({QStringLiteral("One"), QStringLiteral("Two")});
    window.show();
    window.activateWindow();
    // Keyboard focus and popups depend on an active window, so nothing is typed before the window
    // is one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // With the list closed the keys reach the buttons.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape})
        QTest::keyClick(list, key);
    // Enter presses the default button and Esc the cancel button, one each. Without this check, a
    // count of zero in the next loop could just mean that the buttons never react to keys.
    ASSERT_EQ(presses, 2);
    presses = 0;
    // With the list open, each key may do no more than close it. The window's visibility is
    // checked as well, because Esc closes a QDialog by default even when no button is pressed.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        ASSERT_TRUE(dialogtest::keyInOpenList(list, key));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << key;
        EXPECT_EQ(presses, 0) << key;
        EXPECT_TRUE(window.isVisible()) << key;
    }
}

struct FaultCase {
    const char* name;
    std::function<void(Members&)> build;
    // Matched as a regular expression against the error output, which is why the parentheses of
    // names such as lblRow(2) are escaped in the table.
    const char* message; // what the program says as it stops
};

class ControlTableFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(ControlTableFaults, stopTheProgramNamingTheRow)
{
    // This style starts the test program afresh for the dying child instead of continuing in a
    // plain fork, which is unreliable once a program has several threads, as one using Qt may
    // have.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::TempPrefix prefix;
    const FaultCase& row = GetParam();
    // The members are made inside the statement, so the window and its controls exist only in the
    // child that dies.
    EXPECT_DEATH(
        {
            Members m;
            row.build(m);
        },
        row.message);
}

// The second row asks for picBxo while the only row above it is picBox. The message must name both
// the row and the container it asked for.
void misspelledContainer(Members& m)
{
    const ControlTable::Control controls[] = {
        {Target("picBox", m.picBox), Kind::PictureBox, nullptr, nullptr, 0, 0, 3000, 1500},
        {Target("lblCaption", m.lblCaption), Kind::Label, "picBxo", "Caption", 15, 15, 1500, 195},
    };
    ControlTable::create(&m.window, controls);
}

// The container exists in the table but comes too late. Rows are built from top to bottom, so a
// container has to stand above the rows placed in it.
void containerBelow(Members& m)
{
    const ControlTable::Control controls[] = {
        {Target("lblCaption", m.lblCaption), Kind::Label, "picBox", "Caption", 15, 15, 1500, 195},
        {Target("picBox", m.picBox), Kind::PictureBox, nullptr, nullptr, 0, 0, 3000, 1500},
    };
    ControlTable::create(&m.window, controls);
}

// A Label row makes a QLabel, which a QLineEdit pointer cannot hold.
void memberOfAnotherType(Members& m)
{
    const ControlTable::Control controls[] = {
        {Target("txtWrong", m.txtWrong), Kind::Label, nullptr, "Caption", 15, 15, 1500, 195},
    };
    ControlTable::create(&m.window, controls);
}

// The third argument of Target picks a single element of the array. With two elements, 2 is one
// past the last.
void elementOutsideItsArray(Members& m)
{
    const ControlTable::Control controls[] = {
        {Target("lblRow", m.lblRow, 2), Kind::Label, nullptr, "Row", 15, 15, 1500, 195},
    };
    ControlTable::create(&m.window, controls);
}

// Here the table row itself names no element; the index 2 comes from the call that makes a further
// copy. It is held to the same limit and gives the same message as an element named in a row.
void copyOutsideItsArray(Members& m)
{
    const ControlTable::Control controls[] = {
        {Target("lblRow", m.lblRow), Kind::Label, nullptr, "Row", 15, 15, 1500, 195},
    };
    ControlTable::createElement(&m.window, controls, 2, {});
}

// An array row needs one top for each element; this one gives a single top for two.
void tooFewTops(Members& m)
{
    static constexpr int tops[] = {300};
    const ControlTable::Control controls[] = {
        {Target("lblRow", m.lblRow), Kind::Label, nullptr, "Row", 15, 0, 1500, 195, {.tops = tops}},
    };
    ControlTable::create(&m.window, controls);
}

// The row's own top of 0 does not stand in for the missing list: an array row without tops counts
// as giving none, and the message says 0 for 2.
void arrayWithoutTops(Members& m)
{
    const ControlTable::Control controls[] = {
        {Target("lblRow", m.lblRow), Kind::Label, nullptr, "Row", 15, 0, 1500, 195},
    };
    ControlTable::create(&m.window, controls);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ControlTableFaults, testing::Values(
    FaultCase{"misspelledContainer", misspelledContainer, "row lblCaption cannot be built: its container picBxo is no row above it"},
    FaultCase{"containerBelow", containerBelow, "row lblCaption cannot be built: its container picBox is no row above it"},
    FaultCase{"memberOfAnotherType", memberOfAnotherType, "row txtWrong cannot be built: its member cannot hold the QLabel"},
    FaultCase{"elementOutsideItsArray", elementOutsideItsArray, "row lblRow\\(2\\) cannot be built: the element is outside its array of 2"},
    FaultCase{"copyOutsideItsArray", copyOutsideItsArray, "row lblRow\\(2\\) cannot be built: the element is outside its array of 2"},
    FaultCase{"tooFewTops", tooFewTops, "row lblRow cannot be built: it gives 1 tops for its array of 2"},
    FaultCase{"arrayWithoutTops", arrayWithoutTops, "row lblRow cannot be built: it gives 0 tops for its array of 2"}),
    [](const testing::TestParamInfo<FaultCase>& param) { return param.param.name; });
// clang-format on

} // namespace
