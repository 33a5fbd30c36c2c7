/*
 * Writes a SQL Server connection through the program's own settings class, so a test needs no
 * knowledge of the stored form. The login is fixed; only the sequence and the instance vary.
 */
#include "tests/agent/SqlServerSettings.h"

#include "foundation/CSettings.h"
#include "foundation/utillib/bkUtilLib.h"

namespace korvale::agenttest {

bool storeSqlServer(bool primary, const std::string& instance)
{
    foundation::bkUtilLib::SqlServerConnection connection;
    connection.SetConnectionEnabled(true);
    connection.SetServerInstance(instance);
    connection.setUserName("korvale");
    connection.setPassword("s3cret");
    return connection.SaveSettings(foundation::bkUtilLib::HKEY_LOCAL_MACHINE,
                                   foundation::CSettings::SqlServerKeyPath(primary));
}

} // namespace korvale::agenttest
