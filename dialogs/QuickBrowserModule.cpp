/*
 * Loads the browser window's shared module on first use, looks up its creation function by name
 * and calls it with the owner.
 */
#include "dialogs/QuickBrowserModule.h"

#include <dlfcn.h>

#include "platform/Environment.h"

namespace korvale::dialogs {

QWidget* openQuickBrowser(QWidget* owner, QString* error)
{
    using Create = QWidget* (*)(QWidget*);
    // Loaded once and kept: the web engine cannot be unloaded from a running process.
    static void* module = nullptr;
    if (!module) {
        const auto path = platform::Environment::programFolder() / "korvale_quickbrowser.so";
        // RTLD_NOW resolves undefined functions at load time, so a missing one fails here with a
        // reason. After a failure module stays null and the next call tries again.
        module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            if (error)
                *error = QString::fromLocal8Bit(::dlerror());
            return nullptr;
        }
    }
    auto create = reinterpret_cast<Create>(::dlsym(module, "korvale_frmQuickBrowser_create"));
    if (!create) {
        if (error)
            *error = QStringLiteral("The quick browser module has no entry point");
        return nullptr;
    }
    return create(owner);
}

} // namespace korvale::dialogs
