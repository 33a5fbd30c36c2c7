// Message boxes through Qt: what the buttons answer, the default title, and the test hook.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/MessageBox.h"
#include "platform/ui/MessageBoxQt.h"

using namespace korvale;

using platform::MessageBox;
using platform::ui::MessageBoxQt;

namespace {

// Clicks the button with the given role text of the modal box as soon as it shows.
void clickWhenShown(QMessageBox::StandardButton which, QString* title, QString* text)
{
    QTimer::singleShot(20, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            clickWhenShown(which, title, text);
            return;
        }
        *title = box->windowTitle();
        *text = box->text();
        box->button(which)->click();
    });
}

TEST(MessageBoxQt, theClickedButtonIsTheAnswerAndTheProgramTitleTheDefault)
{
    MessageBoxQt::reset();
    MessageBox::setDefaultTitle("Brenmark Korvale");
    QString title;
    QString text;
    clickWhenShown(QMessageBox::No, &title, &text);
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
    clickWhenShown(QMessageBox::Ok, &title, &text);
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
    clickWhenShown(QMessageBox::Ok, &title, &text);
    EXPECT_EQ(MessageBoxQt::show(nullptr, QStringLiteral("Again"), MessageBox::OkCancel), MessageBox::Ok);
    EXPECT_EQ(text, QStringLiteral("Again"));
}

} // namespace
