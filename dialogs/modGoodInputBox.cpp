/*
 * Builds a text prompt window, runs it to its end and reads the outcome from the window's own
 * members. The caller's settings go in before it is shown; CancelL and Tag are read only once it
 * is hidden. Both the modal and the non-modal path block the caller, the latter by pumping events
 * itself.
 */
#include "dialogs/modGoodInputBox.h"

#include <memory>

#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include "dialogs/frmGoodInputBox.h"
#include "platform/ui/SystemColors.h"

namespace korvale::dialogs::modGoodInputBox {

bool GoodInputBox(const QString& Prompt, const QString& Title, const QString& Default, std::int32_t MaxLength,
                  QString& Result, QWidget* OwnerForm, const QString& PasswordChar, bool Modal, std::uint32_t BackColor,
                  const QIcon& Icon)
{
    auto form = std::make_unique<frmGoodInputBox>(OwnerForm);

    // A given icon wins, then the owner's; with neither, the window keeps the icon it already has.
    if (!Icon.isNull())
        form->setWindowIcon(Icon);
    else if (OwnerForm)
        form->setWindowIcon(OwnerForm->windowIcon());

    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, platform::ui::SystemColors::toQColor(BackColor));
    form->setPalette(palette);

    form->setWindowTitle(Title.trimmed());
    form->Text1->setText(Default);
    form->setMaxLength(MaxLength);
    form->setPrompt(Prompt.trimmed());

    form->Text1->show();
    for (QWidget* list : {static_cast<QWidget*>(form->comboCombo), static_cast<QWidget*>(form->comboList),
                          static_cast<QWidget*>(form->comboSortedList), static_cast<QWidget*>(form->listMulti),
                          static_cast<QWidget*>(form->listMultiNonSel)})
        list->hide();

    // The style sheet takes the mask as a code number, so * is written as 42; at(0) needs a
    // non-empty string.
    if (!PasswordChar.isEmpty()) {
        form->Text1->setEchoMode(QLineEdit::Password);
        // The style's own mask character would be a bullet: show the caller's.
        form->Text1->setStyleSheet(
            QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(PasswordChar.at(0).unicode()));
    }

    if (Modal) {
        form->setWindowModality(Qt::ApplicationModal);
        form->exec();
    } else {
        form->setWindowModality(Qt::NonModal);
        QEventLoop wait;
        QObject::connect(form.get(), &QDialog::finished, &wait, &QEventLoop::quit);
        form->show();
        // Other windows go on working while the question waits.
        while (form->isVisible())
            wait.processEvents(QEventLoop::WaitForMoreEvents);
    }

    // The text is read as a number: 1 means cancelled, while 0 or text that is no number means
    // accepted.
    const bool cancelled = form->CancelL->text().toDouble() > 0;
    // Tag belongs to the window, so it is copied before the reset.
    Result = cancelled ? QString() : form->Tag;
    form.reset();

    if (OwnerForm) {
        OwnerForm->show();
        OwnerForm->activateWindow();
    }
    return cancelled;
}

} // namespace korvale::dialogs::modGoodInputBox
