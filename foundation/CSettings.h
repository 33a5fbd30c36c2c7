#pragma once

#include <cstdint>
#include <string>

namespace korvale::foundation {

/// The settings of both sequences and of the program. Holds no values: every read goes to the
/// store and every write back to it, so all instances and programs agree at once.
class CSettings final {
public:
    /// Creates the product's settings folder when it is missing.
    CSettings();

    bool UseAlternateSequence() const;
    void SetUseAlternateSequence(bool newVal);
    bool TestEnabled(bool primary, std::int32_t testType) const;
    void SetTestEnabled(bool primary, std::int32_t testType, bool newVal);
    std::string TestData(bool primary, std::int32_t testType) const;
    void SetTestData(bool primary, std::int32_t testType, const std::string& newVal);
    bool ActionWaitFor(bool primary, std::int32_t actionNum) const;
    void SetActionWaitFor(bool primary, std::int32_t actionNum, bool newVal);
    std::string ActionData(bool primary, std::int32_t actionNum) const;
    void SetActionData(bool primary, std::int32_t actionNum, const std::string& newVal);
    std::string ActionName(bool primary, std::int32_t actionNum) const;
    void SetActionName(bool primary, std::int32_t actionNum, const std::string& newVal);
    std::string ActionCommandLine(bool primary, std::int32_t actionNum) const;
    void SetActionCommandLine(bool primary, std::int32_t actionNum, const std::string& newVal);
    std::int32_t ActionCount(bool primary) const;
    void SetActionCount(bool primary, std::int32_t newVal);
    /// Seconds between the alternate tests' completion and the alternate actions.
    std::int32_t AlternateSequenceDelay() const;
    void SetAlternateSequenceDelay(std::int32_t newVal);
    bool UsePassword() const;
    void SetUsePassword(bool newVal);
    /// The settings password's MD5 digest text (the password itself is never stored).
    std::string Password() const;
    void SetPassword(const std::string& newVal);
    /// The folder of the daily log files.
    std::string LogLocation() const;
    void SetLogLocation(const std::string& newVal);

    /// The key path all settings live under.
    static constexpr const char* KeyPath = "SOFTWARE\\Brenmark\\Korvale v1";
    /// The key path of a sequence's SQL Server connection (its instance, login and password).
    static std::string SqlServerKeyPath(bool primary);
    /// The most actions of a sequence that are loaded: the editor stores at most five, and a larger
    /// stored count (settings edited by hand) is taken as this many, so that a run and the editor
    /// stay short.
    static constexpr std::int32_t MaxActionCount = 50;
};

} // namespace korvale::foundation
