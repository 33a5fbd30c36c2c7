// The edit-box rules on a plain QLineEdit: what typing, pasting and the program's own text leave,
// and that the keys which move, delete or leave the box still do.
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "platform/ui/TextBoxFilter.h"

using namespace korvale;

using platform::ui::TextBoxFilter;

namespace {

// One row of the table: a box is attached with accept and limit, given start, worked on by act,
// and must then hold expected.
struct EditCase {
    const char* name;
    TextBoxFilter::Accept accept;
    // The length that typing and pasting may reach; start may be longer.
    int limit;
    const char* start;                   // the program's text
    std::function<void(QLineEdit&)> act; // what the user does (the cursor starts at the end)
    const char* expected;
};

// googletest finds this by argument lookup and prints the row's name in a failure instead of its
// raw bytes.
void PrintTo(const EditCase& row, std::ostream* out)
{
    *out << row.name;
}

class TextBoxRules : public testing::TestWithParam<EditCase> {};

TEST_P(TextBoxRules, leaveTheExpectedText)
{
    const EditCase& row = GetParam();
    QWidget window;
    // The window owns the box and deletes it at the end of the test.
    auto* box = new QLineEdit(&window);
    // Attached before the text is set, so the rows with 86400 and 5½ show that setText passes the
    // filter unchanged.
    TextBoxFilter::attach(box, row.accept, row.limit);
    box->setText(QString::fromUtf8(row.start));
    window.show();
    box->setFocus();
    row.act(*box);
    EXPECT_EQ(box->text(), QString::fromUtf8(row.expected));
}

// Each character as a key press carrying it, as a keyboard layout or input method delivers it.
void type(QLineEdit& box, const char* text)
{
    // The character travels in the event's text and the key code stays unknown, so a filter that
    // looked at key codes alone would not see it.
    for (const QChar c : QString::fromUtf8(text))
        QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// This goes through the application's clipboard and replaces what was there.
void paste(QLineEdit& box, const char* text)
{
    QApplication::clipboard()->setText(QString::fromUtf8(text));
    box.paste();
}

constexpr auto Digits = TextBoxFilter::Accept::Digits;
constexpr auto Anything = TextBoxFilter::Accept::Anything;

// Of "5½é٣1２x-2" only 5, 1 and 2 stay: the Arabic-Indic three and the full-width two are digits in
// Unicode but are refused. Pasting "2a٣3" behind "1" drops the strange characters and leaves 123.
// Pasting "2345" there would make five digits against a limit of 4, and the whole paste is refused
// rather than cut to fit.
INSTANTIATE_TEST_SUITE_P(
    Table, TextBoxRules,
    testing::Values(EditCase{"digitsOnlyDropsEveryOtherCharacter", Digits, 4, "",
                             [](QLineEdit& b) { type(b, "5½é٣1２x-2"); }, "512"},
                    EditCase{"aRefusedCharacterKeepsTheSelection", Digits, 4, "12",
                             [](QLineEdit& b) {
                                 // With all text selected, an accepted key would replace it, so
                                 // the refusal must come before the selection is deleted.
                                 b.selectAll();
                                 type(b, "x");
                             },
                             "12"},
                    EditCase{"typingStopsAtTheLimit", Digits, 4, "", [](QLineEdit& b) { type(b, "123456"); }, "1234"},
                    EditCase{"theProgramsTextStaysWhole", Digits, 4, "86400", [](QLineEdit&) {}, "86400"},
                    EditCase{"theProgramsTextIsNotFiltered", Digits, 4, "5½", [](QLineEdit&) {}, "5½"},
                    EditCase{"noTypingBeyondTheLimitOnALongerText", Digits, 4, "86400",
                             [](QLineEdit& b) { type(b, "1"); }, "86400"},
                    EditCase{"deletingFromALongerTextWorks", Digits, 4, "86400",
                             [](QLineEdit& b) { QTest::keyClick(&b, Qt::Key_Backspace); }, "8640"},
                    EditCase{"deleteHomeEndAndTheArrowsWork", Digits, 4, "1234",
                             [](QLineEdit& b) {
                                 // The text goes from 1234 to 234 by the first Delete. Right moves
                                 // behind the 2, and the second Delete removes the 3, leaving 24.
                                 // End and Left put the cursor between the two, where the 9 makes
                                 // 294.
                                 QTest::keyClick(&b, Qt::Key_Home);
                                 QTest::keyClick(&b, Qt::Key_Delete);
                                 QTest::keyClick(&b, Qt::Key_Right);
                                 QTest::keyClick(&b, Qt::Key_Delete);
                                 QTest::keyClick(&b, Qt::Key_End);
                                 QTest::keyClick(&b, Qt::Key_Left);
                                 type(b, "9");
                             },
                             "294"},
                    EditCase{"aPasteKeepsItsDigits", Digits, 4, "1", [](QLineEdit& b) { paste(b, "2a٣3"); }, "123"},
                    EditCase{"aPasteBeyondTheLimitIsRefused", Digits, 4, "1", [](QLineEdit& b) { paste(b, "2345"); },
                             "1"}),
    [](const testing::TestParamInfo<EditCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(TextBoxFilter, aLongTextFromTheProgramStaysWholeAndTabLeavesADigitBox)
{
    QWidget window;
    auto* digits = new QLineEdit(&window);
    auto* text = new QLineEdit(&window);
    TextBoxFilter::attach(digits, Digits, 2);
    TextBoxFilter::attach(text, Anything);
    // QLineEdit cuts text at 32767 characters unless its maximum is raised, so 40000 shows that
    // attaching without a limit lifts that bound.
    text->setText(QString(40000, QLatin1Char('a')));
    EXPECT_EQ(text->text().size(), 40000);
    window.show();
    QApplication::setActiveWindow(&window);
    // hasFocus is true only in the active window, so the focus checks have to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    digits->setFocus();
    // Tab is no digit, yet the digit filter must let it through to move the focus.
    QTest::keyClick(digits, Qt::Key_Tab);
    EXPECT_TRUE(text->hasFocus());
    QTest::keyClick(text, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(digits->hasFocus());
}

} // namespace
