// bkKorvaleTester: the test agent. Korvale starts one per enabled test; it shows no window.
#include <cstdio>
#include <cstring>

#include "agent/MessageBoxModule.h"
#include "agent/frmMain.h"
#include "foundation/VersionInfo.h"
#include "platform/CommandLine.h"
#include "platform/MessageBox.h"
#include "platform/ParentLink.h"

using namespace korvale;

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs(foundation::VersionInfo::program().describe().c_str(), stdout);
        return 0;
    }
    // An agent Korvale started ends with that Korvale; one started by hand runs as it always did.
    if (!platform::ParentLink::follow())
        return 0;
    platform::MessageBox::setDefaultTitle("bkKorvaleTester");
    agent::MessageBoxModule::install();
    agent::frmMain form(platform::CommandLine::argumentText(argc, argv));
    form.Form_Load();
    return 0;
}
