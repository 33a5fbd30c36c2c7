// bkKorvaleTester: the test agent. Korvale starts one per enabled test; it shows no window.
#include "agent/MessageBoxModule.h"
#include "agent/frmMain.h"
#include "platform/CommandLine.h"
#include "platform/MessageBox.h"

int main(int argc, char** argv)
{
    platform::MessageBox::setDefaultTitle("bkKorvaleTester");
    MessageBoxModule::install();
    korvale::agent::frmMain form(platform::CommandLine::argumentText(argc, argv));
    form.Form_Load();
    return 0;
}
