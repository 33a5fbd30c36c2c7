// Message boxes through Qt: what the buttons answer, the default title, and the test hook.
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/MessageBox.h"
#include "platform/ui/MessageBoxQt.h"
#include "tests/support/WhenShown.h"

using namespace korvale;

using platform::MessageBox;
using platform::ui::MessageBoxQt;
using uitest::WhenShown;

namespace {

// Reads the box and clicks its button which.
std::function<void(QMessageBox&)> clicking(QMessageBox::StandardButton which, QString* title, QString* text)
{
    return [=](QMessageBox& box) {
        *title = box.windowTitle();
        *text = box.text();
        box.button(which)->click();
    };
}

TEST(MessageBoxQt, theClickedButtonIsTheAnswerAndTheProgramTitleTheDefault)
{
    MessageBoxQt::reset();
    MessageBox::setDefaultTitle("Brenmark Korvale");
    QString title;
    QString text;
    WhenShown<QMessageBox> answer(clicking(QMessageBox::No, &title, &text));
    EXPECT_EQ(MessageBoxQt::show(nullptr, QStringLiteral("Go on?"), MessageBox::YesNo | MessageBox::Question),
              MessageBox::No);
    EXPECT_EQ(title, QStringLiteral("Brenmark Korvale"));
    EXPECT_EQ(text, QStringLiteral("Go on?"));
}

TEST(MessageBoxQt, installedItShowsTheCoreLayersMessages)
{
    MessageBoxQt::reset();
    MessageBoxQt::install();
    QString title;
    QString text;
    WhenShown<QMessageBox> answer(clicking(QMessageBox::Ok, &title, &text));
    EXPECT_EQ(MessageBox::show("Unable to open listen port to receive test replies!", MessageBox::Critical,
                               "Brenmark Korvale"),
              MessageBox::Ok);
    EXPECT_EQ(text, QStringLiteral("Unable to open listen port to receive test replies!"));
    MessageBox::setPresenter({});
}

TEST(MessageBoxQt, theTestHookAnswersTheNextPromptOnlyAndRecordsIt)
{
    MessageBoxQt::reset();
    MessageBoxQt::setNextAnswer(MessageBox::Cancel);
    EXPECT_EQ(MessageBoxQt::show(nullptr, QStringLiteral("Save?"), MessageBox::OkCancel, QStringLiteral("Editor")),
              MessageBox::Cancel);
    ASSERT_TRUE(MessageBoxQt::lastPrompt().has_value());
    EXPECT_EQ(MessageBoxQt::lastPrompt()->text, QStringLiteral("Save?"));
    EXPECT_EQ(MessageBoxQt::lastPrompt()->flags, MessageBox::OkCancel);
    EXPECT_EQ(MessageBoxQt::lastPrompt()->title, QStringLiteral("Editor"));

    // The hook is spent: the next prompt shows.
    QString title;
    QString text;
    WhenShown<QMessageBox> answer(clicking(QMessageBox::Ok, &title, &text));
    EXPECT_EQ(MessageBoxQt::show(nullptr, QStringLiteral("Again"), MessageBox::OkCancel), MessageBox::Ok);
    EXPECT_EQ(text, QStringLiteral("Again"));
}

TEST(MessageBoxQt, aNoticeReturnsAtOnceAndWaitsOnScreenOnceUntilItsOk)
{
    MessageBoxQt::reset();
    QWidget owner;
    MessageBoxQt::notify(&owner, QStringLiteral("Could not open it"), MessageBox::Exclamation,
                         QStringLiteral("Korvale"));
    ASSERT_EQ(MessageBoxQt::openNoticeCount(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The same notice again comes to the front instead of piling up; another one shows beside it.
    MessageBoxQt::notify(&owner, QStringLiteral("Could not open it"), MessageBox::Exclamation,
                         QStringLiteral("Korvale"));
    EXPECT_EQ(MessageBoxQt::openNoticeCount(), 1);
    MessageBoxQt::notify(&owner, QStringLiteral("Something else"), MessageBox::Information, QStringLiteral("Korvale"));
    EXPECT_EQ(MessageBoxQt::openNoticeCount(), 2);

    auto* notice = owner.findChild<QMessageBox*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isModal());
    notice->button(QMessageBox::Ok)->click();
    EXPECT_EQ(MessageBoxQt::openNoticeCount(), 1);

    // The test hook answers a notice as it answers a prompt: nothing shows.
    MessageBoxQt::setNextAnswer(MessageBox::Ok);
    MessageBoxQt::notify(&owner, QStringLiteral("Answered"), MessageBox::OkOnly);
    EXPECT_EQ(MessageBoxQt::openNoticeCount(), 1);
    EXPECT_EQ(MessageBoxQt::lastPrompt()->text, QStringLiteral("Answered"));
}

TEST(MessageBoxQt, installedItShowsTheCoreLayersNoticesWithoutWaiting)
{
    MessageBoxQt::reset();
    MessageBoxQt::install();
    MessageBox::notify("The Debug Files folder could not be created in 'C:\\DebugFiles'!", MessageBox::Exclamation);
    EXPECT_EQ(MessageBoxQt::openNoticeCount(), 1);
    EXPECT_EQ(MessageBoxQt::lastPrompt()->text,
              QStringLiteral("The Debug Files folder could not be created in 'C:\\DebugFiles'!"));
    MessageBox::setPresenter({});
    MessageBox::setNotifier({});
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* notice = qobject_cast<QMessageBox*>(window))
            delete notice;
    EXPECT_EQ(MessageBoxQt::openNoticeCount(), 0);
}

} // namespace
