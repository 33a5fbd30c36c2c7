#include "hoverbutton/cHovBtnDropMenu.h"

#include "hoverbutton/HoverBtnServer.h"

namespace Lumbra {

cHovBtnDropMenu::cHovBtnDropMenu(QObject* parent)
    : QObject(parent)
{
    HoverBtnServer::objectCreated();
}

cHovBtnDropMenu::~cHovBtnDropMenu()
{
    HoverBtnServer::objectDestroyed();
}

} // namespace Lumbra
