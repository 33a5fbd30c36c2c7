// Shows the program settings, password change and automatic-logon windows side by side, to look
// at them against their designed places. Run with a KORVALE_PREFIX of its own.
#include <QApplication>
#include <QCheckBox>

#include "dialogs/frmAutoLogon.h"
#include "dialogs/frmChangePassword.h"
#include "dialogs/frmOptions.h"
#include "platform/ui/FontSetup.h"
#include "tests/support/UiTestSupport.h"

using namespace korvale;
using uitest::child;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::ui::FontSetup::addWineFonts(platform::ui::FontSetup::wineFontFolder());
    dialogs::frmOptions options(nullptr, [] { return false; });
    options.move(0, 0);
    options.show();
    dialogs::frmChangePassword password;
    password.move(400, 0);
    password.show();
    dialogs::frmAutoLogon logon;
    logon.move(400, 160);
    child<QCheckBox>(logon, "chkAutomaticLogon")->setChecked(true);
    logon.show();
    return app.exec();
}
