#pragma once

#include <QIcon>
#include <QImage>

namespace korvale::dialogs {

/// The program's icon, drawn in code: the small icon of each of its windows, the notification
/// icon, and the source of the desktop menu's icon files.
class ProgramIcon final {
public:
    ProgramIcon() = delete;

    /// The icon of the program's windows.
    static QIcon icon();
    /// The icon drawn size pixels square.
    static QImage image(int size);
};

} // namespace korvale::dialogs
