/*
 * C entry points that forward each call to HoverBtnServer and return its result code unchanged;
 * arguments are not checked here, and no state is kept between calls.
 */
#include "hoverbutton/bkHoverBtn.h"

#include "hoverbutton/HoverBtnServer.h"

korvale::platform::ui::HResult DllRegisterServer()
{
    return korvale::hoverbutton::HoverBtnServer::registerServer();
}

korvale::platform::ui::HResult DllUnregisterServer()
{
    return korvale::hoverbutton::HoverBtnServer::unregisterServer();
}

korvale::platform::ui::HResult DllGetClassObject(const char* classId, const char* interfaceId, void** object)
{
    return korvale::hoverbutton::HoverBtnServer::getClassObject(classId, interfaceId, object);
}

korvale::platform::ui::HResult DllCanUnloadNow()
{
    return korvale::hoverbutton::HoverBtnServer::canUnloadNow();
}
