// The reference Korvale's start is measured against: a minimal Qt Widgets program that shows one
// window and then starts one child program (itself, waiting until this process ends), as Korvale
// shows its window and starts its first agent.
#include <csignal>
#include <cstring>

#include <spawn.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--child") == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::pause();
        return 0;
    }
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("A minimal Qt program"));
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(400, 300);
    window.show();
    pid_t child = 0;
    QTimer::singleShot(0, &application, [&] {
        char option[] = "--child";
        char* arguments[] = {argv[0], option, nullptr};
        ::posix_spawn(&child, argv[0], nullptr, nullptr, arguments, environ);
    });
    return QApplication::exec();
}
