#pragma once

#include <string>

namespace korvale::agenttest {

/// Stores the SQL Server connection of the primary or the alternate sequence, enabled, to instance
/// ("address,port") with the login korvale / s3cret; false when it could not be written.
bool storeSqlServer(bool primary, const std::string& instance);

} // namespace korvale::agenttest
