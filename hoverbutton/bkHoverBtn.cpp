#include "hoverbutton/bkHoverBtn.h"

#include "hoverbutton/HoverBtnServer.h"

platform::ui::HResult DllRegisterServer()
{
    return Lumbra::HoverBtnServer::registerServer();
}

platform::ui::HResult DllUnregisterServer()
{
    return Lumbra::HoverBtnServer::unregisterServer();
}

platform::ui::HResult DllGetClassObject(const char* classId, const char* interfaceId, void** object)
{
    return Lumbra::HoverBtnServer::getClassObject(classId, interfaceId, object);
}

platform::ui::HResult DllCanUnloadNow()
{
    return Lumbra::HoverBtnServer::canUnloadNow();
}
