// Shows the quick browser from its module: demo_QuickBrowser [URL [form data]] posts the form data
// (already encoded) to the address, or shows the blank page alone. Esc closes it.
#include <cstdio>

#include <QApplication>
#include <QWidget>

#include "dialogs/QuickBrowserModule.h"

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QString error;
    QWidget* browser = korvale::dialogs::openQuickBrowser(nullptr, &error);
    if (!browser) {
        std::fprintf(stderr, "The quick browser cannot be loaded: %s\n", qPrintable(error));
        return 1;
    }
    QObject::connect(browser, &QObject::destroyed, &application, &QCoreApplication::quit);
    browser->show();
    if (argc > 1)
        QMetaObject::invokeMethod(browser, "Navigate", Q_ARG(QString, QString::fromLocal8Bit(argv[1])),
                                  Q_ARG(QString, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString()));
    return QApplication::exec();
}
