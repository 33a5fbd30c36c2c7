/*
 * Hands out one shared object per helper type from function-local statics, so each is built on the
 * first call to its accessor, once even with several threads calling, and does not depend on the
 * order in which source files initialise.
 */
#include "foundation/utillib/bkUtilLib.h"

namespace korvale::foundation::bkUtilLib {

Tools& tools()
{
    static Tools instance;
    return instance;
}

FolderHelper& folderHelper()
{
    static FolderHelper instance;
    return instance;
}

DateTimeHelper& dateTimeHelper()
{
    static DateTimeHelper instance;
    return instance;
}

SystemHelper& systemHelper()
{
    static SystemHelper instance;
    return instance;
}

RegistryHelper& registryHelper()
{
    static RegistryHelper instance;
    return instance;
}

ApiConstants& apiConstants()
{
    static ApiConstants instance;
    return instance;
}

DialogHelper& dialogHelper()
{
    static DialogHelper instance;
    return instance;
}

ControlHelper& controlHelper()
{
    static ControlHelper instance;
    return instance;
}

} // namespace korvale::foundation::bkUtilLib
