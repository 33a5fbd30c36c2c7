/*
 * Forwards registry and INI access to the platform layer, which does the storage work. Registry
 * reads fall back to the caller's default when no value comes back, while the INI read hands its
 * default down with the request. Writes return nothing, so a caller that must know whether a value
 * was stored has to read it again.
 */
#include "foundation/utillib/RegistryHelper.h"

#include "platform/PrivateProfile.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"

namespace korvale::foundation::bkUtilLib {

namespace {
platform::RootKey rootKey(std::int32_t root)
{
    return static_cast<platform::RootKey>(static_cast<std::uint32_t>(root));
}
} // namespace

std::string RegistryHelper::ReadIniString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                          std::string_view file) const
{
    return platform::PrivateProfile::readString(section, key, defaultValue, platform::WinPath::hostPath(file));
}

std::int32_t RegistryHelper::ReadRegLong(std::int32_t root, std::string_view keyPath, std::string_view valueName,
                                         std::int32_t defaultValue) const
{
    const auto value = platform::Registry::readDword(rootKey(root), keyPath, valueName);
    // The test is for presence, not content: a stored 0 is returned as 0, not as the default. A
    // stored 0xFFFFFFFF comes back as -1, mirroring the cast in WriteRegLong.
    return value ? static_cast<std::int32_t>(*value) : defaultValue;
}

std::string RegistryHelper::ReadRegString(std::int32_t root, std::string_view keyPath, std::string_view valueName,
                                          std::string_view defaultValue) const
{
    auto value = platform::Registry::readString(rootKey(root), keyPath, valueName);
    // A stored empty text also counts as present and wins over the default.
    return value ? std::move(*value) : std::string(defaultValue);
}

void RegistryHelper::WriteRegLong(std::int32_t root, std::string_view keyPath, std::string_view valueName,
                                  std::int32_t value, std::int32_t /*defaultValue*/) const
{
    // The default is not compared with the value, so a value equal to it is still written.
    platform::Registry::writeDword(rootKey(root), keyPath, valueName, static_cast<std::uint32_t>(value));
}

void RegistryHelper::WriteRegString(std::int32_t root, std::string_view keyPath, std::string_view valueName,
                                    std::string_view value, std::string_view /*defaultValue*/) const
{
    platform::Registry::writeString(rootKey(root), keyPath, valueName, value);
}

} // namespace korvale::foundation::bkUtilLib
