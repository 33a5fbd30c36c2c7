#pragma once

#include <string>

#include "hoverbutton/bkhoverbtn_export.h"
#include "platform/ui/ClassFactory.h"

namespace korvale::hoverbutton {

/// The library as an in-process server: its registration under HKEY_CLASSES_ROOT, its class
/// objects and the count of live objects that keeps it loaded.
class BKHOVERBTN_EXPORT HoverBtnServer final {
public:
    HoverBtnServer() = delete;

    static constexpr const char* typeLibraryId = "{6C2F4B70-3D8A-4E15-9B62-A41D7E0C5F23}";
    static constexpr const char* hoverCommandClassId = "{6C2F4B71-3D8A-4E15-9B62-A41D7E0C5F23}";
    static constexpr const char* dropMenuClassId = "{6C2F4B72-3D8A-4E15-9B62-A41D7E0C5F23}";
    static constexpr const char* hoverCommandProgId = "Lumbra.HoverCommand";
    static constexpr const char* dropMenuProgId = "Lumbra.cHovBtnDropMenu";

    /// DllRegisterServer: records both classes and the type library with this library's path; when
    /// the hive cannot be written, which file and why go to platform::ui::ErrorInfo.
    static platform::ui::HResult registerServer();
    /// DllUnregisterServer: removes what registerServer recorded.
    static platform::ui::HResult unregisterServer();
    /// DllGetClassObject: the class factory of a class identifier.
    static platform::ui::HResult getClassObject(const char* classId, const char* interfaceId, void** object);
    /// DllCanUnloadNow: hrOk when no object lives and no lock is held, else hrFalse.
    static platform::ui::HResult canUnloadNow();

    /// The absolute path of this library's file.
    static std::string libraryPath();
    /// Counts an object of the library into being.
    static void objectCreated();
    /// Counts an object of the library out.
    static void objectDestroyed();
    /// Takes or releases a lock on the server.
    static void lockServer(bool lock);
};

} // namespace korvale::hoverbutton
