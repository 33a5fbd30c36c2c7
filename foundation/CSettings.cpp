/*
 * Gives each setting a named value under one key path of the machine-wide settings. The helpers at
 * the top build the names and wrap the typed calls of modReg2Ini; the public getters and setters
 * add only the name and the default. A getter and its setter must use the same name and the same
 * default, or they no longer describe the same setting.
 */
#include "foundation/CSettings.h"

#include "foundation/modReg2Ini.h"
#include "foundation/utillib/bkUtilLib.h"

namespace korvale::foundation {

namespace {

constexpr int CsidlCommonAppData = 35;

// The start of the stored names of tests and actions. Changing either word would leave the values
// already stored under the old names unread.
std::string sequence(bool primary)
{
    return primary ? "Primary" : "Alternate";
}

// Builds for example "PrimaryTest3Enabled" from true, 3 and "Enabled".
std::string testName(bool primary, std::int32_t testType, const char* field)
{
    return sequence(primary) + "Test" + std::to_string(testType) + field;
}

// Builds for example "AlternateAction2WaitFor" from false, 2 and "WaitFor".
std::string actionName(bool primary, std::int32_t actionNum, const char* field)
{
    return sequence(primary) + "Action" + std::to_string(actionNum) + field;
}

// Only a stored 1 is true. A missing value takes the default 0 and is false, and so is any other
// number, such as -1.
bool readBool(const std::string& name)
{
    return modReg2Ini::GetLong(bkUtilLib::HKEY_LOCAL_MACHINE, CSettings::KeyPath, name, 0) == 1;
}

// Writes the 1 or 0 that readBool expects; the last argument is the same default 0 that readBool
// uses.
void writeBool(const std::string& name, bool value)
{
    modReg2Ini::SetLong(bkUtilLib::HKEY_LOCAL_MACHINE, CSettings::KeyPath, name, value ? 1 : 0, 0);
}

std::int32_t readLong(const std::string& name, std::int32_t defaultValue)
{
    return modReg2Ini::GetLong(bkUtilLib::HKEY_LOCAL_MACHINE, CSettings::KeyPath, name, defaultValue);
}

// The default goes along with the value and has to be the one the matching readLong call passes.
void writeLong(const std::string& name, std::int32_t value, std::int32_t defaultValue)
{
    modReg2Ini::SetLong(bkUtilLib::HKEY_LOCAL_MACHINE, CSettings::KeyPath, name, value, defaultValue);
}

// Settings without a default of their own read as empty text when nothing is stored.
std::string readText(const std::string& name, const std::string& defaultValue = {})
{
    return modReg2Ini::GetString(bkUtilLib::HKEY_LOCAL_MACHINE, CSettings::KeyPath, name, defaultValue);
}

void writeText(const std::string& name, const std::string& value, const std::string& defaultValue = {})
{
    modReg2Ini::SetString(bkUtilLib::HKEY_LOCAL_MACHINE, CSettings::KeyPath, name, value, defaultValue);
}

// The common parent of the settings folder and the default log folder, written with backslashes
// like the key paths.
std::string productFolder()
{
    return bkUtilLib::folderHelper().GetSpecialFolder(CsidlCommonAppData) + "\\Brenmark\\Korvale v1";
}

// Worked out on every call: the common folder may move between calls (a new environment root).
std::string defaultLogLocation()
{
    return productFolder() + "\\Logs";
}

// The digest of the empty password, written out: the agent reads settings but never computes a
// digest, so reading them must not pull in the crypto library.
std::string defaultPassword()
{
    return "d41d8cd98f00b204e9800998ecf8427e";
}

} // namespace

// Creating the folder is all that construction does; there is no state to load, so a short-lived
// instance reads the same settings as a long-lived one.
CSettings::CSettings()
{
    bkUtilLib::folderHelper().CreateFolder(productFolder(), 0);
}

bool CSettings::UseAlternateSequence() const
{
    return readBool("UseAlternateSequence");
}
void CSettings::SetUseAlternateSequence(bool newVal)
{
    writeBool("UseAlternateSequence", newVal);
}

// The test's number is part of the stored name, so giving a test another number would detach it
// from its saved settings.
bool CSettings::TestEnabled(bool primary, std::int32_t testType) const
{
    return readBool(testName(primary, testType, "Enabled"));
}

void CSettings::SetTestEnabled(bool primary, std::int32_t testType, bool newVal)
{
    writeBool(testName(primary, testType, "Enabled"), newVal);
}

std::string CSettings::TestData(bool primary, std::int32_t testType) const
{
    return readText(testName(primary, testType, "Data"));
}

void CSettings::SetTestData(bool primary, std::int32_t testType, const std::string& newVal)
{
    writeText(testName(primary, testType, "Data"), newVal);
}

// The fields of an action are separate values that share its number. Storing them does not touch
// the count, so a caller that adds an action must also call SetActionCount.
bool CSettings::ActionWaitFor(bool primary, std::int32_t actionNum) const
{
    return readBool(actionName(primary, actionNum, "WaitFor"));
}

void CSettings::SetActionWaitFor(bool primary, std::int32_t actionNum, bool newVal)
{
    writeBool(actionName(primary, actionNum, "WaitFor"), newVal);
}

std::string CSettings::ActionData(bool primary, std::int32_t actionNum) const
{
    return readText(actionName(primary, actionNum, "Data"));
}

void CSettings::SetActionData(bool primary, std::int32_t actionNum, const std::string& newVal)
{
    writeText(actionName(primary, actionNum, "Data"), newVal);
}

std::string CSettings::ActionName(bool primary, std::int32_t actionNum) const
{
    return readText(actionName(primary, actionNum, "Name"));
}

void CSettings::SetActionName(bool primary, std::int32_t actionNum, const std::string& newVal)
{
    writeText(actionName(primary, actionNum, "Name"), newVal);
}

std::string CSettings::ActionCommandLine(bool primary, std::int32_t actionNum) const
{
    return readText(actionName(primary, actionNum, "CommandLine"));
}

void CSettings::SetActionCommandLine(bool primary, std::int32_t actionNum, const std::string& newVal)
{
    writeText(actionName(primary, actionNum, "CommandLine"), newVal);
}

// Returns the stored number as it is, without applying MaxActionCount; the limit is left to the
// caller.
std::int32_t CSettings::ActionCount(bool primary) const
{
    return readLong(sequence(primary) + "ActionCount", 0);
}

// A lower count does not remove the values of the actions beyond it. They stay stored and show up
// again if the count is raised without overwriting them.
void CSettings::SetActionCount(bool primary, std::int32_t newVal)
{
    writeLong(sequence(primary) + "ActionCount", newVal, 0);
}

std::int32_t CSettings::AlternateSequenceDelay() const
{
    // The default of 30 seconds appears here and in the setter; change both together.
    return readLong("AlternateSequenceDelay", 30);
}
void CSettings::SetAlternateSequenceDelay(std::int32_t newVal)
{
    writeLong("AlternateSequenceDelay", newVal, 30);
}

// Separate from the digest: switching the password off leaves the stored Password value as it was.
bool CSettings::UsePassword() const
{
    return readBool("UsePassword");
}
void CSettings::SetUsePassword(bool newVal)
{
    writeBool("UsePassword", newVal);
}

std::string CSettings::Password() const
{
    return readText("Password", defaultPassword());
}
// Stores the text as given and computes nothing, so the caller has to pass the digest and not the
// password.
void CSettings::SetPassword(const std::string& newVal)
{
    writeText("Password", newVal, defaultPassword());
}

std::string CSettings::LogLocation() const
{
    return readText("LogLocation", defaultLogLocation());
}
// The default handed along is worked out at the moment of writing, so it follows the common folder
// as it is now.
void CSettings::SetLogLocation(const std::string& newVal)
{
    writeText("LogLocation", newVal, defaultLogLocation());
}

// A subkey below KeyPath, not a value name. The alternate sequence is called "Secondary" here,
// unlike the "Alternate" of the value names, so sequence() cannot be used.
std::string CSettings::SqlServerKeyPath(bool primary)
{
    return std::string(KeyPath) + (primary ? "\\Primary" : "\\Secondary");
}

} // namespace korvale::foundation
