// The agent's SQL Server module: one login check through FreeTDS, loaded only by the SQL Server test.
#include <cstdlib>

#include "agent/modules/ModuleEntry.h"
#include "foundation/utillib/bkUtilLib.h"

KORVALE_MODULE_ENTRY int bkKorvaleTesterTestSqlServerConnection(const char* keyPath, int timeoutSeconds)
{
    // GnuTLS initialises itself when it is loaded, at a cost of about 0.7 MB; FreeTDS initialises it
    // itself before its first encrypted connection, so the agent (which starts no program) defers it
    // to a server that asks for encryption.
    ::setenv("GNUTLS_NO_IMPLICIT_INIT", "1", 0);
    korvale::foundation::bkUtilLib::SqlServerConnection connection;
    connection.LoadSettings(korvale::foundation::bkUtilLib::HKEY_LOCAL_MACHINE, keyPath);
    return connection.TestConnection("", timeoutSeconds, true) ? 1 : 0;
}
