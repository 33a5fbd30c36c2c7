/*
 * Exercises the hover button library as a host meets it: found by program identifier, registered
 * in the hive of a temporary prefix and asked for objects through its class factory. Some tests go
 * through ControlFactory, which registers the library itself when the prefix has no entry or a
 * stale path; others call the exported Dll functions directly. Results are checked in the registry
 * as well as on the objects. The library stays loaded between tests, so each test starts with a
 * new prefix but not with new library statics.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QWidget>

#include "hoverbutton/HoverBtnServer.h"
#include "hoverbutton/HoverCommand.h"
#include "hoverbutton/bkHoverBtn.h"
#include "platform/LibraryFile.h"
#include "platform/Registry.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/ErrorInfo.h"
#include "platform/ui/EventSink.h"
#include "platform/ui/UserControl.h"
#include "platform/ui/VisualStyles.h"
#include "tests/hoverbutton/HoverTestSupport.h"
#include "tests/support/TempPrefix.h"

using namespace korvale;

using hoverbutton::HoverBtnServer;
using hoverbutton::HoverCommand;
using platform::Registry;
using platform::RootKey;
using platform::ui::ControlFactory;
using platform::ui::ErrorInfo;
using platform::ui::UserControl;
using platform::ui::VisualStyles;
using namespace hovertest;

namespace {

std::string readDefault(const std::string& key)
{
    // The empty value name reads the key's default value; "<missing>" keeps an absent value apart
    // from an empty one in a failure message.
    return Registry::readString(RootKey::ClassesRoot, key, "").value_or("<missing>");
}

std::string classKey()
{
    return std::string("CLSID\\") + HoverBtnServer::hoverCommandClassId;
}

std::string builtLibrary()
{
    // The registered path is compared as text, so links in the bin folder have to be resolved
    // first.
    return std::filesystem::canonical(testsupport::binDir() / "libbkHoverBtn.so").string();
}

// Gives each test its own prefix and a parent for the controls it creates, which the form deletes
// at the end.
class HoverBtnRegistration : public testing::Test {
protected:
    // Declared before the form so that it is destroyed after it: controls still go away while
    // their prefix exists.
    testsupport::TempPrefix m_prefix;
    QWidget m_form;
};

} // namespace

TEST_F(HoverBtnRegistration, aFreshPrefixGetsTheLibraryRegisteredWhenAHostFirstAsksForTheControl)
{
    // Shows that the keys checked below come from createControl and were not there before.
    EXPECT_FALSE(Registry::readString(RootKey::ClassesRoot, "Lumbra.HoverCommand\\CLSID", "").has_value());

    UserControl* control = ControlFactory::createControl(QStringLiteral("Lumbra.HoverCommand"), &m_form);

    ASSERT_NE(control, nullptr);
    EXPECT_EQ(UserControl::typeName(control), QStringLiteral("HoverCommand"));
    EXPECT_EQ(control->parentWidget(), &m_form);
    EXPECT_EQ(readDefault("Lumbra.HoverCommand\\CLSID"), HoverBtnServer::hoverCommandClassId);
    EXPECT_EQ(readDefault(classKey() + "\\InprocServer32"), builtLibrary());
    EXPECT_EQ(readDefault(classKey() + "\\ProgID"), "Lumbra.HoverCommand");
    EXPECT_EQ(readDefault(std::string("TypeLib\\") + HoverBtnServer::typeLibraryId + "\\1.0"), "Brenmark Hover Button");
}

TEST_F(HoverBtnRegistration, aControlCreatedByProgramIdentifierLoadsItsBagAndIsDrivenByName)
{
    UserControl* control = ControlFactory::createControl(QStringLiteral("Lumbra.HoverCommand"), &m_form);
    ASSERT_NE(control, nullptr);
    control->setObjectName(QStringLiteral("hovOK"));
    // The bag says "caption" where the control's property is "Caption", so loading has to match
    // names without regard to case. The access key comes from the letter after the ampersand, in
    // lower case: "&OK" gives "o".
    control->load(bagFor(QSize(81, 25), {{QStringLiteral("caption"), QStringLiteral("&OK")}}));
    EXPECT_EQ(control->property("Caption").toString(), QStringLiteral("&OK"));
    EXPECT_EQ(control->accessKeys(), QStringLiteral("o"));

    int clicks = 0;
    ASSERT_TRUE(platform::ui::EventSink::connect(control, "Click", &m_form, [&] { ++clicks; }));
    EXPECT_FALSE(platform::ui::EventSink::connect(control, "NoSuchEvent", &m_form, [] {}));
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "Click"));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(QMetaObject::invokeMethod(control, "Refresh"));

    // The menu object is no control, so it is made through the class factory and not by
    // ControlFactory.
    QObject* menu = hovertest::createRegisteredObject(QStringLiteral("Lumbra.cHovBtnDropMenu"), &m_form);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->property("DropArrowWidth").toInt(), 12);
    EXPECT_TRUE(menu->property("DrawHoverSepLine").toBool());
    EXPECT_FALSE(menu->property("DrawSepLine").toBool());
    EXPECT_TRUE(control->setProperty("DropMenu", QVariant::fromValue(menu)));
    EXPECT_EQ(control->property("DropMenu").value<QObject*>(), menu);
}

TEST_F(HoverBtnRegistration, aControlFromTheLibraryIsTheHostsOwnUserControlAndSharesItsStatics)
{
    // The count is shared by the whole process, so the test compares with this starting value: two
    // more after load, and back to it after the delete.
    const int openThemes = VisualStyles::openHandleCount();
    // Made in the library, the object is one the host's qobject_cast takes for its own UserControl.
    UserControl* control = ControlFactory::createControl(QStringLiteral("Lumbra.HoverCommand"), &m_form);
    ASSERT_NE(control, nullptr);
    // qobject_cast compares meta-object addresses. If the library carried its own copy of
    // UserControl or HoverCommand, the cast would give nullptr although the class names agree.
    EXPECT_EQ(qobject_cast<HoverCommand*>(control), control);
    EXPECT_EQ(control->metaObject()->superClass(), &UserControl::staticMetaObject);
    EXPECT_EQ(UserControl::controlsOf(&m_form), QList<UserControl*>{control});

    // The button opens its theme handles in the library; the host counts them in the same table.
    control->load(bagFor(QSize(81, 25)));
    EXPECT_EQ(VisualStyles::openHandleCount(), openThemes + 2);
    // Deleting the control also takes it out of the form's children, so the form does not delete
    // it a second time.
    delete control;
    EXPECT_EQ(VisualStyles::openHandleCount(), openThemes);
}

TEST_F(HoverBtnRegistration, aHostThatSwitchesPrefixesLooksControlsUpInTheNewOne)
{
    ASSERT_NE(ControlFactory::createControl(QStringLiteral("Lumbra.HoverCommand"), &m_form), nullptr);

    // The newer prefix takes over while the fixture's still exists. An answer remembered from the
    // first one would make the next lookup succeed, though nothing is registered here yet.
    testsupport::TempPrefix next;
    EXPECT_TRUE(ControlFactory::classIdOf(QStringLiteral("Lumbra.HoverCommand")).isEmpty());
    EXPECT_NE(ControlFactory::createControl(QStringLiteral("Lumbra.HoverCommand"), &m_form), nullptr);
    EXPECT_EQ(readDefault("Lumbra.HoverCommand\\CLSID"), HoverBtnServer::hoverCommandClassId);
}

TEST_F(HoverBtnRegistration, aRegisteredLibraryThatNoLongerExistsIsRegisteredAgainFromTheProgramFolder)
{
    ASSERT_EQ(DllRegisterServer(), platform::ui::hrOk);
    // Only the library path is spoilt. The class is still found by its program identifier, so the
    // lookup gets as far as the missing file before it registers again.
    Registry::writeString(RootKey::ClassesRoot, classKey() + "\\InprocServer32", "", "/nonexistent/libbkHoverBtn.so");

    EXPECT_NE(ControlFactory::createControl(QStringLiteral("Lumbra.HoverCommand"), &m_form), nullptr);
    EXPECT_EQ(readDefault(classKey() + "\\InprocServer32"), builtLibrary());
}

TEST_F(HoverBtnRegistration, aRegistrationThatCannotBeWrittenFailsAndSaysWhichFileAndWhy)
{
    const std::filesystem::path hive = Registry::hiveFile(RootKey::ClassesRoot);
    // A directory in the place of the hive file makes the write fail whatever rights the test runs
    // with.
    std::filesystem::create_directories(hive);
    // Drops a message an earlier failure may have left, so that the one read below belongs to this
    // registration.
    ErrorInfo::take();

    EXPECT_EQ(DllRegisterServer(), platform::ui::hrSelfRegClass);
    EXPECT_EQ(ErrorInfo::take(), QString::fromStdString(hive.string() + ": Is a directory"));
    // Taken, it is gone: the next failure brings its own.
    EXPECT_TRUE(ErrorInfo::take().isEmpty());
    EXPECT_TRUE(std::filesystem::is_directory(hive));
}

// A program folder installed as plain copies (no links): the hosting library the process runs on
// lies there once more under its development name, beside the control library and an agent module.
TEST_F(HoverBtnRegistration, aFolderOfCopiesRegistersItsControlLibraryAndLeavesNothingElseLoaded)
{
    const std::filesystem::path folder = m_prefix.driveC("Program Files/Copies");
    std::filesystem::create_directories(folder);
    const std::vector<std::string> names = {"libkorvale_hosting.so", "libbkHoverBtn.so", "libbkKorvaleTesterWave.so"};
    for (const std::string& name : names)
        std::filesystem::copy_file(testsupport::binDir() / name, folder / name);
    // These two conditions make the case: the hosting copy's file name lacks the ".1" of its
    // soname, and the agent module has no soname to be known by.
    ASSERT_EQ(platform::LibraryFile::soname(folder / "libkorvale_hosting.so"), "libkorvale_hosting.so.1");
    ASSERT_EQ(platform::LibraryFile::soname(folder / "libbkKorvaleTesterWave.so"), std::nullopt);

    // Three libraries lie in the folder, but only the control library counts as registered.
    EXPECT_EQ(ControlFactory::registerLibrariesIn(QString::fromStdString(folder.string())), 1);

    // The control library this process holds registered itself; no copy was mapped beside it.
    EXPECT_EQ(readDefault(classKey() + "\\InprocServer32"), builtLibrary());
    for (const std::string& name : names) {
        // RTLD_NOLOAD returns a handle only for a library that is already loaded, so nullptr
        // proves the copy was not left mapped. A handle that does come back adds a reference,
        // which dlclose gives up again.
        void* handle = dlopen((folder / name).c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(handle, nullptr) << name;
        if (handle)
            dlclose(handle);
    }
}

TEST_F(HoverBtnRegistration, unregisteringRemovesEveryKeyAndUnknownIdentifiersCreateNothing)
{
    ASSERT_EQ(DllRegisterServer(), platform::ui::hrOk);
    ASSERT_EQ(DllUnregisterServer(), platform::ui::hrOk);
    // The list under CLSID must be empty, so the class key itself has to go and not just its
    // values.
    EXPECT_TRUE(Registry::subKeys(RootKey::ClassesRoot, "CLSID").empty());
    EXPECT_FALSE(Registry::readString(RootKey::ClassesRoot, "Lumbra.HoverCommand\\CLSID", "").has_value());
    EXPECT_EQ(ControlFactory::createControl(QStringLiteral("Lumbra.NoSuchControl"), &m_form), nullptr);
}

TEST_F(HoverBtnRegistration, classObjectsAreHandedOutOnlyForOurClassesAndInterface)
{
    void* object = nullptr;
    EXPECT_EQ(DllGetClassObject(HoverBtnServer::hoverCommandClassId, platform::ui::ClassFactory::interfaceId, &object),
              platform::ui::hrOk);
    EXPECT_NE(object, nullptr);
    // Each refusal has a single cause: here the class is unknown and the interface right, in the
    // next call the other way round, and in the last only the out pointer is null.
    EXPECT_EQ(
        DllGetClassObject("{00000000-0000-0000-0000-000000000000}", platform::ui::ClassFactory::interfaceId, &object),
        platform::ui::hrClassNotAvailable);
    EXPECT_EQ(DllGetClassObject(HoverBtnServer::hoverCommandClassId, "{IUnknown}", &object),
              platform::ui::hrNoInterface);
    EXPECT_EQ(DllGetClassObject(HoverBtnServer::hoverCommandClassId, platform::ui::ClassFactory::interfaceId, nullptr),
              platform::ui::hrPointer);
}

TEST_F(HoverBtnRegistration, theLibraryCanUnloadOnlyWhenNoObjectLives)
{
    auto* control = ControlFactory::createControl(QStringLiteral("Lumbra.HoverCommand"), &m_form);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(DllCanUnloadNow(), platform::ui::hrFalse);
    delete control;
    // This also relies on earlier tests leaving no object of the library alive, since the count
    // outlasts a single test; controls parented to the fixture's form meet that.
    EXPECT_EQ(DllCanUnloadNow(), platform::ui::hrOk);
}
