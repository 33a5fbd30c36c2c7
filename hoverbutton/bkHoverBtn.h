#pragma once

#include "hoverbutton/bkhoverbtn_export.h"
#include "platform/ui/ClassFactory.h"

// The four entry points of an in-process control server, found by name with dlsym.
extern "C" {

/// Records the library's classes, their program identifiers and the type library under
/// HKEY_CLASSES_ROOT, with this library's path; when the hive cannot be written, which file and
/// why go to platform::ui::ErrorInfo.
BKHOVERBTN_EXPORT korvale::platform::ui::HResult DllRegisterServer();
/// Removes what DllRegisterServer recorded.
BKHOVERBTN_EXPORT korvale::platform::ui::HResult DllUnregisterServer();
/// Hands out the class factory (interface platform::ui::ClassFactory::interfaceId) of a class.
BKHOVERBTN_EXPORT korvale::platform::ui::HResult DllGetClassObject(const char* classId, const char* interfaceId,
                                                                   void** object);
/// hrOk when the library may be unloaded (no live objects, no locks), else hrFalse.
BKHOVERBTN_EXPORT korvale::platform::ui::HResult DllCanUnloadNow();
}
