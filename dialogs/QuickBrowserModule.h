#pragma once

#include <QString>

class QWidget;

namespace korvale::dialogs {

/// Opens the quick browser window from its module beside the program, loading the module (and with
/// it the web engine) on first use. The window answers Navigate(URL, PostHeaders) and
/// LocationURL() by name. nullptr, with the reason in error, when the module cannot be loaded.
QWidget* openQuickBrowser(QWidget* owner, QString* error = nullptr);

} // namespace korvale::dialogs
