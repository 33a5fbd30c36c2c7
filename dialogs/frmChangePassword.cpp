/*
 * Asks for a new password twice and hands it back in Tag. Typing in either box enables OK;
 * cmdOk_Click compares the two texts and either sends the user back to the first box or fills Tag
 * and ends with Accepted. Cancel, Esc and the close box all end in cmdCancel_Click, which empties
 * Tag. Destroying the window empties the boxes and takes Tag with it, so the caller must read Tag
 * before that.
 */
#include "dialogs/frmChangePassword.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>

#include "dialogs/ControlTable.h"
#include "dialogs/HoverCommandHost.h"
#include "dialogs/WindowLook.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogFocus.h"
#include "platform/ui/MessageBoxQt.h"
#include "platform/ui/TwipsGeometry.h"

namespace korvale::dialogs {

using platform::ui::TwipsGeometry;
using Kind = ControlTable::Kind;

frmChangePassword::frmChangePassword(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(QStringLiteral("Change Password"));
    setFont(WindowLook::tahoma());
    setFixedSize(TwipsGeometry::toPixels(4725), TwipsGeometry::toPixels(1590));

    // clang-format off
    const ControlTable::Control controls[] = {
        {KORVALE_MEMBER(lblNewPasswordDesc),   Kind::WrappedLabel, nullptr, "&New password:",         120,  195,  1935, 195},
        {KORVALE_MEMBER(txtNewPassword),       Kind::PasswordBox,  nullptr, nullptr,                  2160, 150,  2445, 285,  {.maxLength = 12, .name = "New password"}},
        {KORVALE_MEMBER(lblReNewPasswordDesc), Kind::WrappedLabel, nullptr, "&Confirm new password:", 120,  555,  1935, 195},
        {KORVALE_MEMBER(txtReNewPassword),     Kind::PasswordBox,  nullptr, nullptr,                  2160, 510,  2445, 285,  {.maxLength = 12, .name = "Confirm new password"}},
        // OK waits for something typed.
        {KORVALE_MEMBER(cmdOk),                Kind::Button,       nullptr, "OK",                     2040, 1080, 1215, 375,  {.disabled = true, .defaultButton = true}},
        {KORVALE_MEMBER(cmdCancel),            Kind::Button,       nullptr, "Cancel",                 3390, 1080, 1215, 375,  {.cancelButton = true}},
    };
    // clang-format on
    ControlTable::create(this, controls);

    // The buddies make the & letters work: Alt+N goes to the first box and Alt+C to the second.
    lblNewPasswordDesc->setBuddy(txtNewPassword);
    lblReNewPasswordDesc->setBuddy(txtReNewPassword);
    for (QLineEdit* box : {txtNewPassword, txtReNewPassword}) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, &frmChangePassword::txtPassword_Change);
    }
    HoverCommandHost::onClick(cmdOk, this, [this] { cmdOk_Click(); });
    HoverCommandHost::onClick(cmdCancel, this, [this] { cmdCancel_Click(); });
    platform::ui::DialogFocus::install(this);
}

frmChangePassword::~frmChangePassword()
{
    wipe();
}

void frmChangePassword::showEvent(QShowEvent* event)
{
    Form_Load();
    QDialog::showEvent(event);
}

void frmChangePassword::Form_Load()
{
    // Takes away one override cursor, such as an hourglass set before the window opened, at each
    // showing; without one it does nothing.
    QApplication::restoreOverrideCursor();
}

// Clearing the boxes after a mismatch changes their text too and comes through here, which leaves
// OK enabled.
void frmChangePassword::txtPassword_Change()
{
    // Once typed in, OK stays available, also when both boxes are emptied again.
    HoverCommandHost::setEnabled(cmdOk, true);
}

bool frmChangePassword::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == txtNewPassword || watched == txtReNewPassword))
        foundation::bkUtilLib::controlHelper().SelectAllText(static_cast<QObject*>(watched));
    return QDialog::eventFilter(watched, event);
}

void frmChangePassword::cmdOk_Click()
{
    if (!HoverCommandHost::isEnabled(cmdOk))
        return;
    // Blanks at the ends do not count in the comparison: "abc" and "abc " match, and Tag then
    // takes the first box's text with any blanks it has. Two emptied boxes match too.
    if (txtNewPassword->text().trimmed() != txtReNewPassword->text().trimmed()) {
        platform::ui::MessageBoxQt::show(this,
                                         QStringLiteral("The new and confirmed passwords do not match - You must "
                                                        "re-enter these before you can continue."),
                                         platform::MessageBox::OkOnly | platform::MessageBox::Information);
        txtNewPassword->clear();
        txtReNewPassword->clear();
        txtNewPassword->setFocus(Qt::OtherFocusReason);
        return;
    }
    Tag = txtNewPassword->text();
    platform::ui::MessageBoxQt::show(this, QStringLiteral("Your password has been saved"),
                                     platform::MessageBox::OkOnly | platform::MessageBox::Information);
    hide();
    // Ending with close() would not do here: it leads through closeEvent to cmdCancel_Click, which
    // would empty Tag.
    QDialog::done(Accepted);
}

void frmChangePassword::cmdCancel_Click()
{
    Tag.clear();
    hide();
    // Calls the base class's done and not reject, which is overridden below to call this method
    // and would recurse without end.
    QDialog::done(Rejected);
}

void frmChangePassword::closeEvent(QCloseEvent* event)
{
    // The close box is Cancel; the window stays for the caller to read.
    event->ignore();
    cmdCancel_Click();
}

void frmChangePassword::reject()
{
    cmdCancel_Click();
}

// Clearing a filled box sends textChanged, which runs txtPassword_Change and touches cmdOk, so
// this must run while the controls still exist, as in the destructor's body. The pointers are null
// until the control table is built.
void frmChangePassword::wipe()
{
    // The boxes' copies of the password go with the window.
    if (txtNewPassword)
        txtNewPassword->clear();
    if (txtReNewPassword)
        txtReNewPassword->clear();
}

} // namespace korvale::dialogs
