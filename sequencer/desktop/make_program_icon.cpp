// Writes the program's icon as PNG files of the icon theme's layout, for the desktop's menu:
// make_program_icon <folder> <size>... writes <folder>/<size>x<size>/apps/korvale.png for each size.
#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include "dialogs/ProgramIcon.h"

using namespace korvale;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: make_program_icon <folder> <size>...\n", stderr);
        return 2;
    }
    // Drawn without a display: the build machine may have none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 16 || size > 512) {
            std::fprintf(stderr, "make_program_icon: no icon size '%s'\n", argv[i]);
            return 2;
        }
        const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        if (!QDir().mkpath(apps) || !korvale::dialogs::ProgramIcon::image(size).save(apps + "/korvale.png", "PNG")) {
            std::fprintf(stderr, "make_program_icon: cannot write %s/korvale.png\n", qPrintable(apps));
            return 1;
        }
    }
    return 0;
}
