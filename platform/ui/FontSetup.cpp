#include "platform/ui/FontSetup.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

namespace platform::ui {

QString FontSetup::wineFontFolder()
{
    return QStringLiteral("/usr/share/wine/fonts");
}

QStringList FontSetup::addWineFonts(const QString& folder)
{
    QStringList families;
    const QDir dir(folder);
    for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
        const QString path = dir.filePath(QLatin1String(file));
        if (!QFileInfo::exists(path))
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0)
            continue;
        for (const QString& family : QFontDatabase::applicationFontFamilies(id))
            if (!families.contains(family))
                families.append(family);
    }
    return families;
}

} // namespace platform::ui
