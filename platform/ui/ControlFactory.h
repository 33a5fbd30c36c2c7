#pragma once

#include <QString>

#include "platform/ui/korvale_hosting_export.h"

class QObject;
class QWidget;

namespace korvale::platform::ui {

class ClassFactory;
class UserControl;

/// Creates controls of in-process control libraries by program identifier, as
/// registered under HKEY_CLASSES_ROOT: ProgID\CLSID names the class, CLSID\{...}\InprocServer32
/// the library. When a program identifier is not registered, or its library no longer exists,
/// the libraries in the program's own folder register themselves first, so a fresh build needs
/// no registration step. Libraries stay loaded for the life of the process.
class KORVALE_HOSTING_EXPORT ControlFactory final {
public:
    ControlFactory() = delete;

    /// A new control of the class as a child of parent, not yet initialised (call initNew() or
    /// load()); nullptr when no library serves the identifier or the object is no user control.
    static UserControl* createControl(const QString& progId, QWidget* parent);

    /// The class identifier registered for a program identifier, empty when none.
    static QString classIdOf(const QString& progId);
    /// The host path of the library registered for a class identifier, empty when none.
    static QString serverPathOf(const QString& classId);

    /// The folder whose libraries register themselves when needed: the program's own folder.
    static QString libraryFolder();
    /// Registers every library (lib*.so) in a folder that exports DllRegisterServer; returns how
    /// many did so successfully.
    static int registerLibrariesIn(const QString& folder);
    /// Calls one library's DllRegisterServer; false when it cannot be loaded or fails.
    static bool registerLibrary(const QString& path);

private:
    static ClassFactory* classFactory(const QString& progId);
};

} // namespace korvale::platform::ui
