/*
 * Serves the button and its drop menu to a host in the manner of an in-process COM server.
 * registerServer writes class and type library keys that point at this library's own file, and
 * unregisterServer deletes them again. A host then asks getClassObject for a class factory, whose
 * createInstance builds the object. Two process-wide counters, one of live objects and one of
 * locks, decide through canUnloadNow whether the library may be unloaded.
 */
#include "hoverbutton/HoverBtnServer.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include <dlfcn.h>

#include <QWidget>

#include "hoverbutton/HoverCommand.h"
#include "hoverbutton/cHovBtnDropMenu.h"
#include "platform/Registry.h"
#include "platform/RegistryBatch.h"
#include "platform/ui/ErrorInfo.h"

namespace korvale::hoverbutton {

namespace {

using platform::Registry;
using platform::RootKey;
using platform::ui::HResult;

// Every objectCreated needs one matching objectDestroyed: a missed one keeps canUnloadNow at
// hrFalse for the rest of the process.
std::atomic<int> liveObjects{0};
std::atomic<int> serverLocks{0};

// One factory per class; they are static and outlive every host call.
template <typename Create>
class ClassObject final : public platform::ui::ClassFactory {
public:
    explicit ClassObject(Create create)
        : m_create(create)
    {
    }
    QObject* createInstance(QObject* parent) override { return m_create(parent); }
    void lockServer(bool lock) override { HoverBtnServer::lockServer(lock); }

private:
    Create m_create;
};

// A null parent is accepted and gives a button without a parent. A parent that is not a widget
// gives null instead of a button, since the control can only sit inside a widget.
QObject* createHoverCommand(QObject* parent)
{
    auto* parentWidget = qobject_cast<QWidget*>(parent);
    if (parent && !parentWidget)
        return nullptr;
    return new HoverCommand(parentWidget);
}

QObject* createDropMenu(QObject* parent)
{
    return new cHovBtnDropMenu(parent);
}

ClassObject<QObject* (*)(QObject*)> hoverCommandClass(&createHoverCommand);
ClassObject<QObject* (*)(QObject*)> dropMenuClass(&createDropMenu);

struct ClassRegistration {
    const char* classId;
    const char* progId;
    bool isControl;
};

// Registering and unregistering both walk this table, but getClassObject does not: a new class
// needs a row here and a branch there.
constexpr ClassRegistration registeredClasses[] = {
    {HoverBtnServer::hoverCommandClassId, HoverBtnServer::hoverCommandProgId, true},
    {HoverBtnServer::dropMenuClassId, HoverBtnServer::dropMenuProgId, false},
};

// An empty value name addresses the default value of the key.
bool writeDefault(std::string_view key, std::string_view value)
{
    return Registry::writeString(RootKey::ClassesRoot, key, "", value);
}

std::string classKey(const ClassRegistration& entry)
{
    return std::string("CLSID\\") + entry.classId;
}

std::string typeLibraryKey()
{
    return std::string("TypeLib\\") + HoverBtnServer::typeLibraryId;
}

// Identifiers match without regard to letter case, and a null on either side matches nothing.
bool sameId(const char* a, const char* b)
{
    return a && b && strcasecmp(a, b) == 0;
}

} // namespace

HResult HoverBtnServer::registerServer()
{
    const std::string path = libraryPath();
    if (path.empty())
        return platform::ui::hrSelfRegClass;
    // The whole registration replaces the hive once: a kill leaves the server registered or not.
    platform::RegistryBatch batch;
    // Each write stands to the left of && ok, so it still runs after an earlier one has failed,
    // while a single failure keeps ok false to the end.
    bool ok = true;
    for (const ClassRegistration& entry : registeredClasses) {
        const std::string clsid = classKey(entry);
        ok = writeDefault(entry.progId, entry.progId) && ok;
        ok = writeDefault(std::string(entry.progId) + "\\CLSID", entry.classId) && ok;
        ok = writeDefault(clsid, entry.progId) && ok;
        ok = writeDefault(clsid + "\\InprocServer32", path) && ok;
        ok = Registry::writeString(RootKey::ClassesRoot, clsid + "\\InprocServer32", "ThreadingModel", "Apartment")
             && ok;
        ok = writeDefault(clsid + "\\ProgID", entry.progId) && ok;
        ok = writeDefault(clsid + "\\TypeLib", typeLibraryId) && ok;
        ok = writeDefault(clsid + "\\Version", "1.0") && ok;
        // The empty Control key marks a class as a visual control; of the two rows, just the
        // button gets it.
        if (entry.isControl)
            ok = writeDefault(clsid + "\\Control", "") && ok;
    }
    ok = writeDefault(typeLibraryKey() + "\\1.0", "Brenmark Hover Button") && ok;
    ok = writeDefault(typeLibraryKey() + "\\1.0\\0\\linux64", path) && ok;
    if (const std::optional<platform::RegistryBatch::Failure> failure = batch.commit()) {
        // The host tells why: registration often fails in a prefix someone else prepared.
        platform::ui::ErrorInfo::set(QString::fromStdString(failure->file.string() + ": " + failure->error.message()));
        return platform::ui::hrSelfRegClass;
    }
    return ok ? platform::ui::hrOk : platform::ui::hrSelfRegClass;
}

HResult HoverBtnServer::unregisterServer()
{
    platform::RegistryBatch batch;
    bool ok = true;
    for (const ClassRegistration& entry : registeredClasses) {
        ok = Registry::deleteKey(RootKey::ClassesRoot, entry.progId) && ok;
        ok = Registry::deleteKey(RootKey::ClassesRoot, classKey(entry)) && ok;
    }
    ok = Registry::deleteKey(RootKey::ClassesRoot, typeLibraryKey()) && ok;
    // commit hands back a failure only when there is one, so an empty result counts as success.
    ok = !batch.commit() && ok;
    return ok ? platform::ui::hrOk : platform::ui::hrSelfRegClass;
}

HResult HoverBtnServer::getClassObject(const char* classId, const char* interfaceId, void** object)
{
    if (!object)
        return platform::ui::hrPointer;
    *object = nullptr;
    // The class is checked before the interface, so an unknown class answers hrClassNotAvailable
    // whatever interface was asked for. On every failure past the null check, *object stays null.
    platform::ui::ClassFactory* factory = nullptr;
    if (sameId(classId, hoverCommandClassId))
        factory = &hoverCommandClass;
    else if (sameId(classId, dropMenuClassId))
        factory = &dropMenuClass;
    else
        return platform::ui::hrClassNotAvailable;
    // Unlike the class identifier, the interface identifier must match exactly, letter case
    // included.
    if (!interfaceId || std::strcmp(interfaceId, platform::ui::ClassFactory::interfaceId) != 0)
        return platform::ui::hrNoInterface;
    *object = factory;
    return platform::ui::hrOk;
}

HResult HoverBtnServer::canUnloadNow()
{
    return liveObjects.load() == 0 && serverLocks.load() == 0 ? platform::ui::hrOk : platform::ui::hrFalse;
}

std::string HoverBtnServer::libraryPath()
{
    // dladdr finds the loaded file that contains the address of registerServer, which is this
    // library wherever it was installed. An empty result makes registerServer give up before it
    // writes anything.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&HoverBtnServer::registerServer), &info) == 0 || !info.dli_fname)
        return {};
    // The error_code overload does not throw; if the path cannot be resolved, the loader's own
    // name for the file is used.
    std::error_code error;
    const std::filesystem::path path = std::filesystem::weakly_canonical(info.dli_fname, error);
    return error ? std::string(info.dli_fname) : path.string();
}

void HoverBtnServer::objectCreated()
{
    ++liveObjects;
}

void HoverBtnServer::objectDestroyed()
{
    --liveObjects;
}

void HoverBtnServer::lockServer(bool lock)
{
    // A release with no lock held leaves the count at 0. A negative count would never equal 0 in
    // canUnloadNow and would keep the library loaded.
    if (lock)
        ++serverLocks;
    else if (serverLocks.load() > 0)
        --serverLocks;
}

} // namespace korvale::hoverbutton
