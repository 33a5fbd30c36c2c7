// The agent's SQL Server module: one login check through FreeTDS, loaded only by the SQL Server test.
#include "agent/modules/ModuleEntry.h"
#include "foundation/utillib/bkUtilLib.h"

KORVALE_MODULE_ENTRY int bkKorvaleTesterTestSqlServerConnection(const char* keyPath, int timeoutSeconds)
{
    bkUtilLib::SqlServerConnection connection;
    connection.LoadSettings(bkUtilLib::HKEY_LOCAL_MACHINE, keyPath);
    return connection.TestConnection("", timeoutSeconds, true) ? 1 : 0;
}
