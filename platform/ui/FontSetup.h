#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace korvale::platform::ui {

/// Makes the fonts the windows ask for available to a GUI program.
class FontSetup final {
public:
    FontSetup() = delete;

    /// Where Debian's fonts-wine puts Tahoma (a folder fontconfig does not search).
    static QString wineFontFolder();
    /// Adds tahoma.ttf from the folder when present (bold is drawn from it); returns the families
    /// added (empty when the file is missing, and the system sans-serif stands in).
    static QStringList addWineFonts(const QString& folder = wineFontFolder());
    /// The windows' font: Tahoma at points (8.25, the windows' own size, unless told), never bold.
    static QFont windowFont(double points = 8.25);
};

} // namespace korvale::platform::ui
