#include "platform/ui/ControlFactory.h"

#include <cstdint>

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QWidget>

#include "platform/LibraryFile.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"
#include "platform/ui/ClassFactory.h"
#include "platform/ui/ErrorInfo.h"
#include "platform/ui/UserControl.h"

namespace korvale::platform::ui {

namespace {

// Never unloaded: a library's meta-types stay registered with Qt once it has run.
QHash<QString, void*>& loadedLibraries()
{
    static QHash<QString, void*> libraries;
    return libraries;
}

void* loadLibrary(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return nullptr;
    auto& libraries = loadedLibraries();
    if (void* handle = libraries.value(canonical))
        return handle;
    void* handle = dlopen(QFile::encodeName(canonical).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle)
        libraries.insert(canonical, handle);
    return handle;
}

// Registry files that could not take a library's registration, each with that library: their
// controls come straight from it without registering again, and the failure is told once.
QSet<QString>& directlyServed()
{
    static QSet<QString> served;
    return served;
}

// The library at a path, opened to be asked for its registration. A library the process holds
// already under the name the file gives (a copy of a linked one, in a folder of copies) is that
// one: opening the copy would map the library a second time, with statics of its own.
void* openForRegistration(const QString& canonical)
{
    const QByteArray file = QFile::encodeName(canonical);
    if (const auto soname = platform::LibraryFile::soname(file.constData()))
        if (void* loaded = dlopen(soname->c_str(), RTLD_NOW | RTLD_NOLOAD))
            return loaded;
    return dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
}

template <typename Function>
Function entryPoint(void* library, const char* name)
{
    return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

// A default value under HKEY_CLASSES_ROOT, empty when none.
std::string classesRootDefault(const QString& keyPath)
{
    return platform::Registry::readString(platform::RootKey::ClassesRoot, keyPath.toStdString(), "").value_or("");
}

QString registeredServer(const QString& progId, QString& classId)
{
    classId = ControlFactory::classIdOf(progId);
    if (classId.isEmpty())
        return {};
    const QString path = ControlFactory::serverPathOf(classId);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

} // namespace

QString ControlFactory::classIdOf(const QString& progId)
{
    if (progId.isEmpty())
        return {};
    return QString::fromStdString(classesRootDefault(progId + QStringLiteral("\\CLSID")));
}

QString ControlFactory::serverPathOf(const QString& classId)
{
    if (classId.isEmpty())
        return {};
    const std::string server =
        classesRootDefault(QStringLiteral("CLSID\\") + classId + QStringLiteral("\\InprocServer32"));
    if (server.empty())
        return {};
    return QString::fromStdString(platform::WinPath::hostPath(server).string());
}

QString ControlFactory::libraryFolder()
{
    return QCoreApplication::applicationDirPath();
}

int ControlFactory::registerLibrariesIn(const QString& folder)
{
    int registered = 0;
    const QDir dir(folder);
    for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("lib*.so")}, QDir::Files, QDir::Name)) {
        if (registerLibrary(file.absoluteFilePath()))
            ++registered;
    }
    return registered;
}

bool ControlFactory::registerLibrary(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    auto& libraries = loadedLibraries();
    void* library = libraries.value(canonical);
    const bool kept = library != nullptr;
    // A library that is no control library (an agent module) is never loaded.
    if (!kept && platform::LibraryFile::exportsFunction(QFile::encodeName(canonical).constData(), "DllRegisterServer"))
        library = openForRegistration(canonical);
    auto function = entryPoint<DllRegisterServerFunction>(library, "DllRegisterServer");
    const bool registered = function && function() == hrOk;
    // Only a library that registers stays loaded.
    if (library && !kept) {
        if (registered)
            libraries.insert(canonical, library);
        else
            dlclose(library);
    }
    return registered;
}

ClassFactory* ControlFactory::classFactory(const QString& progId)
{
    QString classId;
    QString path = registeredServer(progId, classId);
    if (path.isEmpty()) {
        registerLibrariesIn(libraryFolder());
        path = registeredServer(progId, classId);
    }
    if (path.isEmpty())
        return nullptr;
    return classFactory(classId, path);
}

ClassFactory* ControlFactory::classFactory(const QString& classId, const QString& path)
{
    auto getClassObject = entryPoint<DllGetClassObjectFunction>(loadLibrary(path), "DllGetClassObject");
    if (!getClassObject)
        return nullptr;
    void* object = nullptr;
    const QByteArray clsid = classId.toLatin1();
    if (getClassObject(clsid.constData(), ClassFactory::interfaceId, &object) != hrOk)
        return nullptr;
    return static_cast<ClassFactory*>(object);
}

UserControl* ControlFactory::instantiate(ClassFactory* factory, QWidget* parent)
{
    if (!factory)
        return nullptr;
    QObject* object = factory->createInstance(parent);
    auto* control = qobject_cast<UserControl*>(object);
    if (!control)
        delete object;
    return control;
}

UserControl* ControlFactory::createControl(const QString& progId, QWidget* parent)
{
    return instantiate(classFactory(progId), parent);
}

UserControl* ControlFactory::createControl(const QString& progId, QWidget* parent, const ClassLocation& location,
                                           std::optional<RegistrationFailure>& failure)
{
    const QString library = QDir(libraryFolder()).filePath(location.libraryFile);
    const QString registry =
        QString::fromStdString(platform::Registry::hiveFile(platform::RootKey::ClassesRoot).string());
    const QString served = registry + QLatin1Char('\n') + library;
    if (!directlyServed().contains(served)) {
        if (ClassFactory* factory = classFactory(progId))
            return instantiate(factory, parent);
        // Still unregistered after the libraries registered themselves: the library itself says why.
        QString reason = QStringLiteral("it cannot be loaded");
        if (void* handle = loadLibrary(library)) {
            auto registerServer = entryPoint<DllRegisterServerFunction>(handle, "DllRegisterServer");
            ErrorInfo::take();
            const HResult result = registerServer ? registerServer() : hrSelfRegClass;
            if (result == hrOk) {
                if (ClassFactory* factory = classFactory(progId))
                    return instantiate(factory, parent);
                reason = QStringLiteral("what it wrote cannot be read back");
            } else {
                reason = ErrorInfo::take();
                if (reason.isEmpty())
                    reason =
                        QStringLiteral("error 0x%1").arg(static_cast<std::uint32_t>(result), 8, 16, QLatin1Char('0'));
            }
        }
        directlyServed().insert(served);
        failure = RegistrationFailure{library, reason};
    }
    return instantiate(classFactory(location.classId, library), parent);
}

} // namespace korvale::platform::ui
