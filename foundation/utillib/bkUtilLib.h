/*
 * Gathers the library's headers behind one include and declares the accessors through which
 * callers reach its shared helper objects, together with the registry root keys as signed 32-bit
 * numbers.
 */
#pragma once

#include <cstdint>

#include "foundation/utillib/ApiConstants.h"
#include "foundation/utillib/ControlHelper.h"
#include "foundation/utillib/DateTimeHelper.h"
#include "foundation/utillib/DialogHelper.h"
#include "foundation/utillib/FolderHelper.h"
#include "foundation/utillib/RegistryHelper.h"
#include "foundation/utillib/SqlServerConnection.h"
#include "foundation/utillib/SystemHelper.h"
#include "foundation/utillib/Tools.h"

namespace korvale::foundation::bkUtilLib {

// Root keys as the library's callers pass them.
inline constexpr std::int32_t HKEY_CLASSES_ROOT = static_cast<std::int32_t>(0x80000000u);
// 0x80000001 is above the largest signed 32-bit value, so the constant is negative, -2147483647,
// with the same bits; compare it as signed or cast it back.
inline constexpr std::int32_t HKEY_CURRENT_USER = static_cast<std::int32_t>(0x80000001u);
inline constexpr std::int32_t HKEY_LOCAL_MACHINE = static_cast<std::int32_t>(0x80000002u);

// The library's process-wide objects, made on first use.
Tools& tools();
FolderHelper& folderHelper();
DateTimeHelper& dateTimeHelper();
SystemHelper& systemHelper();
RegistryHelper& registryHelper();
ApiConstants& apiConstants();
DialogHelper& dialogHelper();
ControlHelper& controlHelper();

} // namespace korvale::foundation::bkUtilLib
