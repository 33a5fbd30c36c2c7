// Shows the quick browser from its program, as Korvale opens it: demo_QuickBrowser [URL [form data]]
// posts the form data (already encoded) to the address, or shows the blank page alone. Esc closes it.
#include <cstdio>

#include <QCoreApplication>

#include "dialogs/QuickBrowser.h"

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    korvale::dialogs::QuickBrowser browser;
    QString error;
    if (!browser.open(&error)) {
        std::fprintf(stderr, "The quick browser cannot be started: %s\n", qPrintable(error));
        return 1;
    }
    QObject::connect(&browser, &korvale::dialogs::QuickBrowser::closed, &application, &QCoreApplication::quit);
    if (argc > 1)
        browser.Navigate(QString::fromLocal8Bit(argv[1]), argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    return QCoreApplication::exec();
}
