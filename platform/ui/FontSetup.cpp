#include "platform/ui/FontSetup.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

namespace korvale::platform::ui {

QString FontSetup::wineFontFolder()
{
    return QStringLiteral("/usr/share/wine/fonts");
}

QStringList FontSetup::addWineFonts(const QString& folder)
{
    QStringList families;
    const QDir dir(folder);
    // The regular face only: the bold face in this folder draws thin, spaced-out letters, while Qt
    // emboldens the regular one as bold Tahoma should look.
    for (const char* file : {"tahoma.ttf"}) {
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

QFont FontSetup::windowFont(double points)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(points);
    font.setBold(false);
    return font;
}

} // namespace korvale::platform::ui
