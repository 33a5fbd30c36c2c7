// Message boxes through Qt: what the buttons answer, the default title, and the test hook.
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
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
    // The capture copies the pointers, not the strings, so both strings must outlive the box. The
    // texts are read before the click because the click ends the box.
    return [=](QMessageBox& box) {
        *title = box.windowTitle();
        *text = box.text();
        // The box must have this button: button() returns null for one it was not given.
        box.button(which)->click();
    };
}

TEST(MessageBoxQt, theClickedButtonIsTheAnswerAndTheProgramTitleTheDefault)
{
    // The calls are static, so what one test sets could reach the next; each test here starts from
    // a reset.
    MessageBoxQt::reset();
    MessageBox::setDefaultTitle("Brenmark Korvale");
    QString title;
    QString text;
    // It has to exist before show is called, since show returns only once the box is answered.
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
    // This goes through the core layer's own show, so the Qt box appears only because install has
    // put a presenter there.
    EXPECT_EQ(MessageBox::show("Unable to open listen port to receive test replies!", MessageBox::Critical,
                               "Brenmark Korvale"),
              MessageBox::Ok);
    EXPECT_EQ(text, QStringLiteral("Unable to open listen port to receive test replies!"));
    // Takes the presenter away again, so that later tests do not get Qt boxes from the core layer.
    MessageBox::setPresenter({});
}

TEST(MessageBoxQt, theTestHookAnswersTheNextPromptOnlyAndRecordsIt)
{
    MessageBoxQt::reset();
    MessageBoxQt::setNextAnswer(MessageBox::Cancel);
    EXPECT_EQ(MessageBoxQt::show(nullptr, QStringLiteral("Save?"), MessageBox::OkCancel, QStringLiteral("Editor")),
              MessageBox::Cancel);
    // Stops the test here when nothing was recorded, because the next lines dereference the
    // optional.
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

// Every box is in the windows' one look: Tahoma 8.25 on white, buttons of the windows' size whose
// focus shows as their dotted frame two pixels inside the edge.
TEST(MessageBoxQt, aBoxWearsTheWindowsFontWhiteAndButtons)
{
    MessageBoxQt::reset();
    bool checked = false;
    // The timer fires inside the event loop that the modal box runs, so the checks see the box as
    // shown; the click on No at their end lets show return.
    QTimer::singleShot(20, [&checked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        checked = true;
        const auto isWindowFont = [](const QFont& font) {
            return font.family() == QStringLiteral("Tahoma") && font.pointSizeF() == 8.25 && !font.bold();
        };
        EXPECT_TRUE(isWindowFont(box->font()));
        // Labels that carry a picture, such as the box's icon, are left out of the font check.
        for (const QLabel* label : box->findChildren<QLabel*>())
            EXPECT_TRUE(label->pixmap().isNull() == false || isWindowFont(label->font()))
                << label->text().toStdString();
        EXPECT_EQ(box->palette().color(QPalette::Window), QColor(Qt::white));
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        QAbstractButton* no = box->button(QMessageBox::No);
        ASSERT_TRUE(yes && no);
        for (QAbstractButton* button : {yes, no}) {
            EXPECT_TRUE(isWindowFont(button->font()));
            EXPECT_GE(button->width(), 81);
            EXPECT_EQ(button->height(), 25);
            EXPECT_TRUE(button->icon().isNull());
        }
        // The focus adds only the dotted frame, every other pixel of it (the default button kept apart).
        for (QPushButton* button : box->findChildren<QPushButton*>())
            button->setAutoDefault(false);
        // A button with auto-default becomes the default one on taking the focus, which would
        // alter its look. With that off and Yes fixed as default, the two pictures of Yes can
        // differ by the focus alone.
        box->setDefaultButton(qobject_cast<QPushButton*>(yes));
        no->setFocus();
        const QImage unfocused = yes->grab().toImage().convertToFormat(QImage::Format_RGB32);
        yes->setFocus();
        const QImage focused = yes->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // A button of 81 by 25 spans (0,0) to (80,24), so its frame runs from (2,2) to (78,22).
        const QRect frame = yes->rect().adjusted(2, 2, -2, -2);
        int dots = 0;
        for (int y = 0; y < focused.height(); ++y)
            for (int x = 0; x < focused.width(); ++x) {
                if (focused.pixel(x, y) == unfocused.pixel(x, y))
                    continue;
                // The contains test is needed because the edges are compared as endless lines:
                // (2,0) has the frame's left x but lies above the frame.
                const bool onFrame =
                    (x == frame.left() || x == frame.right() || y == frame.top() || y == frame.bottom())
                    && frame.contains(x, y);
                EXPECT_TRUE(onFrame) << x << "," << y;
                EXPECT_EQ((x + y) % 2, 0) << x << "," << y;
                ++dots;
            }
        // Without this a button that shows no focus at all would pass. On the 81 by 25 button the
        // frame has 39 dots in its top and bottom rows and 9 more down each side, 96 in all,
        // against a width of 77; a single side would fall short.
        EXPECT_GT(dots, frame.width());
        no->click();
    });
    EXPECT_EQ(MessageBoxQt::show(nullptr, QStringLiteral("Your password has been saved"),
                                 MessageBox::YesNo | MessageBox::Information),
              MessageBox::No);
    // Shows that the timer's checks found the box; the early return would otherwise pass unseen.
    EXPECT_TRUE(checked);
}

} // namespace
