// What assistive technology and late-bound hosts see of the hover button: its accessible
// interface, a shared drop menu, and a refused property put.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QSignalSpy>

#include "hoverbutton/HoverCommand.h"
#include "platform/ui/Dispatch.h"
#include "tests/hoverbutton/HoverTestSupport.h"

using namespace korvale;

using hoverbutton::HoverCommand;
using namespace hovertest;

namespace {

// One row per button style. The last field is expected twice after a single press, in the
// accessible checked state and in Value(), because the two have to agree.
struct StyleCase {
    const char* name;
    HoverCommand::hcStyle style;
    QAccessible::Role role;
    bool checkedAfterPress;
};

class HoverCommandAccessibleStyles : public testing::TestWithParam<StyleCase> {};

TEST_P(HoverCommandAccessibleStyles, readsAsItsKindNamedByItsCaptionAndItsPressClicks)
{
    const StyleCase& row = GetParam();
    // In the caption a single ampersand marks the access key and is dropped from the accessible
    // name, while a double one stands for a real ampersand, so "&Save && Close" reads as "Save &
    // Close".
    ButtonForm form(bagFor(QSize(100, 25), {{QStringLiteral("Caption"), QStringLiteral("&Save && Close")}}));
    HoverCommand& button = form.button();
    button.setStyleProperty(row.style);
    QSignalSpy clicks(&button, &HoverCommand::Click);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), row.role);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Save & Close"));
    EXPECT_FALSE(accessible->state().checked);
    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    // A plain button offers the press action, while a check box and an option offer toggle. Asking
    // for the wrong name would stop the row at the ASSERT below, before the action is tried.
    const QString press = row.style == HoverCommand::hcButton ? QAccessibleActionInterface::pressAction()
                                                              : QAccessibleActionInterface::toggleAction();
    ASSERT_TRUE(actions->actionNames().contains(press));
    actions->doAction(press);
    // The caller has its answer before the click runs: a click may open a modal window.
    EXPECT_EQ(clicks.count(), 0);
    // The new Value waits for the queued call as well, so a caller that reads it straight after
    // doAction() still sees the old one.
    EXPECT_FALSE(button.Value());
    // Delivers just the queued calls addressed to this button. The click is posted as such a call,
    // so without this line the count would stay 0.
    QCoreApplication::sendPostedEvents(&button, QEvent::MetaCall);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(accessible->state().checked, row.checkedAfterPress);
    EXPECT_EQ(button.Value(), row.checkedAfterPress);

    // The interface and action pointers fetched before are used again here, so both must answer
    // from the button's present state and not from the one they were created in.
    button.setEnabledProperty(false);
    EXPECT_TRUE(accessible->state().disabled);
    EXPECT_FALSE(actions->actionNames().contains(press));
}

// The last argument turns the row name into the test name suffix, so the names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, HoverCommandAccessibleStyles,
                         testing::Values(StyleCase{"button", HoverCommand::hcButton, QAccessible::Button, false},
                                         StyleCase{"checkBox", HoverCommand::hcCheckbox, QAccessible::CheckBox, true},
                                         StyleCase{"option", HoverCommand::hcOption, QAccessible::RadioButton, true}),
                         [](const testing::TestParamInfo<StyleCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST(HoverCommandAccessible, aPictureButtonWithoutCaptionIsNamedByItsTooltip)
{
    // The empty caption is put into the bag explicitly, which leaves the tooltip as the source of
    // the name.
    ButtonForm form(bagFor(QSize(22, 22), {{QStringLiteral("Caption"), QString()}}));
    form.button().setToolTip(QStringLiteral("Add a new action to perform"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&form.button())->text(QAccessible::Name),
              QStringLiteral("Add a new action to perform"));
}

TEST(HoverCommandDropMenu, twoButtonsShareOneMenuAndDeletingOneLeavesTheOthersIntact)
{
    ButtonForm form;
    HoverCommand* first = form.addButton(&form.form(), QStringLiteral("first"), bagFor(QSize(80, 25)), {0, 30, 80, 25});
    HoverCommand* second =
        form.addButton(&form.form(), QStringLiteral("second"), bagFor(QSize(80, 25)), {0, 60, 80, 25});
    // Made as the first button's child, as a host that creates it for that button does.
    auto* menu = new hoverbutton::cHovBtnDropMenu(first);
    // A recognisable value to read back through the second button after the first is gone.
    menu->DropArrowWidth = 20;
    first->setDropMenu(menu);
    second->setDropMenu(menu);
    // Two references come from the two setDropMenu() calls. Being created as a child of the first
    // button adds none.
    EXPECT_EQ(menu->refCount(), 2);

    // A QObject deletes the children it still has, so the menu must have left this parent by then,
    // or the second button would hold a dangling pointer.
    delete first;
    // Carries out any pending deleteLater(), so a menu wrongly scheduled for deletion would be
    // gone before the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(second->DropMenu(), menu);
    EXPECT_EQ(second->DropMenu()->DropArrowWidth, 20);
    EXPECT_EQ(menu->refCount(), 1);

    // The raw pointer can't tell whether its object still exists. The QPointer becomes null when
    // the menu is destroyed.
    QPointer<hoverbutton::cHovBtnDropMenu> watched(menu);
    second->setDropMenu(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull()); // the last reference gone, nobody owns it
}

TEST(HoverCommandDispatch, anInvalidBorderStylePutReportsAnErrorAndAValidOneDoesNot)
{
    ButtonForm form;
    HoverCommand& button = form.button();
    // A refused put answers false and leaves the details, here the property's name, in
    // lastError().
    EXPECT_FALSE(platform::ui::Dispatch::put(&button, "BorderStyle", 7));
    const auto error = platform::ui::Dispatch::lastError();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->property, QStringLiteral("BorderStyle"));
    EXPECT_EQ(int(button.BorderStyle()), 7); // stored before the error, as designed

    EXPECT_TRUE(platform::ui::Dispatch::put(&button, "BorderStyle", 3));
    // A put that succeeds also clears the error left by the one before, so lastError() speaks for
    // the latest put.
    EXPECT_FALSE(platform::ui::Dispatch::lastError().has_value());
    EXPECT_FALSE(platform::ui::Dispatch::put(&button, "NoSuchProperty", 1));
}

} // namespace
