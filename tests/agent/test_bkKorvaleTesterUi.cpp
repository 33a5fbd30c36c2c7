// The agent's GUI module, loaded the way the agent loads it, inside a test application whose
// timer reads and answers the box as a person would.
#include <cstdlib>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include "agent/MessageBoxModule.h"
#include "platform/MessageBox.h"
#include "tests/support/WhenShown.h"

using namespace korvale;

namespace {

using platform::MessageBox;

// One box to show and what must come of it. The text and flags go into the call; icon and buttons
// are what the box must carry, answer is the button pressed, and result is the code the call must
// return for that press.
struct BoxCase {
    const char* name;
    const char* text;
    int flags;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton answer;
    int result;
};

// GoogleTest prints a failed case's parameter through this operator; without it the report would
// show the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const BoxCase& c)
{
    return out << c.name;
}

class AgentMessageBox : public testing::TestWithParam<BoxCase> {};

TEST_P(AgentMessageBox, showsTheTextIconTitleAndButtonsAndReturnsTheAnswer)
{
    const BoxCase& c = GetParam();
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Set up before the call below, because that call does not return until the box is answered.
    // The values are copied out here, while the box still exists, and the click comes last since
    // it ends the box.
    uitest::WhenShown<QMessageBox> answer([&](QMessageBox& box) {
        title = box.windowTitle();
        text = box.text();
        icon = box.icon();
        buttons = box.standardButtons();
        box.button(c.answer)->click();
    });

    EXPECT_EQ(agent::MessageBoxModule::show(c.text, c.flags, "bkKorvaleTester"), c.result);
    EXPECT_EQ(title, "bkKorvaleTester");
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(buttons, c.buttons);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, AgentMessageBox,
    testing::Values(BoxCase{"NoReplyPort", "No TCP Reply Port Specified!", MessageBox::Exclamation,
                            QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok, MessageBox::Ok},
                    BoxCase{"SocketsCleanup", "Windows Sockets error occurred in Cleanup.", MessageBox::Exclamation,
                            QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok, MessageBox::Ok},
                    BoxCase{"QuestionAnsweredNo", "Go on?", MessageBox::YesNo | MessageBox::Question,
                            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                            MessageBox::No}),
    [](const testing::TestParamInfo<BoxCase>& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace

int main(int argc, char** argv)
{
    // Test discovery runs the program without the test environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The platform plugin is chosen while this object is built, so the variable has to be set
    // first. The final 0 keeps a value that the caller has already set.
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
