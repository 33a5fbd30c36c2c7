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

} // namespace
