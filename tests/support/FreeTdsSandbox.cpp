/*
 * Points the FreeTDS and Kerberos variables into a temporary folder or clears them, with set()
 * recording each old value so that the destructor can undo the changes.
 */
#include "tests/support/FreeTdsSandbox.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace korvale::testsupport {

FreeTdsSandbox::FreeTdsSandbox()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "korvale-freetds-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a folder for FreeTDS");
    m_home = pattern;
    std::ofstream(m_home / "freetds.conf") << "[global]\n";
    set("HOME", m_home.string());
    set("FREETDSCONF", (m_home / "freetds.conf").string());
    for (const char* name :
         {"FREETDS", "TDSVER", "TDSPORT", "TDSHOST", "TDSQUERY", "TDSDUMP", "TDSDUMPCONFIG", "SYBASE"})
        set(name, std::nullopt);
    set("KRB5CCNAME", "FILE:" + (m_home / "no-ticket").string());
    set("KRB5_CONFIG", (m_home / "no-krb5.conf").string());
}

FreeTdsSandbox::~FreeTdsSandbox()
{
    // Undone last to first: if a name were set twice, its second entry would hold the sandbox's
    // own value, and only the first, restored last, the original one.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->second)
            setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            unsetenv(it->first.c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
}

void FreeTdsSandbox::set(const std::string& name, const std::optional<std::string>& value)
{
    const char* old = std::getenv(name.c_str());
    // Saved as a copy before the change, since setenv may invalidate the pointer from getenv;
    // nullopt records that the variable was unset.
    m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

} // namespace korvale::testsupport
