#pragma once

#include <optional>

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
/// no registration step. When the registry cannot be written, a host that knows where its class
/// is served still gets its controls, straight from that library. Libraries that serve controls
/// stay loaded for the life of the process.
class KORVALE_HOSTING_EXPORT ControlFactory final {
public:
    ControlFactory() = delete;

    /// Where a host's window definitions say a class is served, for when the registry cannot say
    /// it: the class identifier and the file name of its library in the program's folder.
    struct ClassLocation {
        QString classId;
        QString libraryFile;
    };

    /// Why a library could not register its classes: the library and its own description of the
    /// failure (the file it could not write and the system's reason).
    struct RegistrationFailure {
        QString library;
        QString reason;
    };

    /// A new control of the class as a child of parent, not yet initialised (call initNew() or
    /// load()); nullptr when no library serves the identifier or the object is no user control.
    static UserControl* createControl(const QString& progId, QWidget* parent);
    /// The same; when the identifier stays unregistered after the libraries registered
    /// themselves, the control comes from the library that location names. The first time that
    /// happens for a registry file, failure receives why (it is left alone otherwise).
    static UserControl* createControl(const QString& progId, QWidget* parent, const ClassLocation& location,
                                      std::optional<RegistrationFailure>& failure);

    /// The class identifier registered for a program identifier, empty when none.
    static QString classIdOf(const QString& progId);
    /// The host path of the library registered for a class identifier, empty when none.
    static QString serverPathOf(const QString& classId);

    /// The folder whose libraries register themselves when needed: the program's own folder.
    static QString libraryFolder();
    /// Registers every library (lib*.so) in a folder that exports DllRegisterServer; returns how
    /// many did so successfully.
    static int registerLibrariesIn(const QString& folder);
    /// Calls one library's DllRegisterServer; false when it cannot be loaded or fails. A library
    /// that exports none is not loaded, one that fails is let go again, and a copy of a library
    /// the process holds already is not loaded: the held one is asked instead.
    static bool registerLibrary(const QString& path);

private:
    static ClassFactory* classFactory(const QString& progId);
    static ClassFactory* classFactory(const QString& classId, const QString& path);
    static UserControl* instantiate(ClassFactory* factory, QWidget* parent);
};

} // namespace korvale::platform::ui
