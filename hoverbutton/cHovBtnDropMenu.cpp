/*
 * Reports each menu description's creation and destruction to the server and ends unparented ones
 * by reference count.
 */
#include "hoverbutton/cHovBtnDropMenu.h"

#include "hoverbutton/HoverBtnServer.h"

namespace korvale::hoverbutton {

cHovBtnDropMenu::cHovBtnDropMenu(QObject* parent)
    : QObject(parent)
{
    HoverBtnServer::objectCreated();
}

cHovBtnDropMenu::~cHovBtnDropMenu()
{
    HoverBtnServer::objectDestroyed();
}

void cHovBtnDropMenu::AddRef()
{
    ++m_refs;
}

void cHovBtnDropMenu::Release()
{
    // A surplus call at zero changes nothing; deleteLater defers destruction to the event loop.
    if (m_refs > 0 && --m_refs == 0 && !parent())
        deleteLater();
}

} // namespace korvale::hoverbutton
