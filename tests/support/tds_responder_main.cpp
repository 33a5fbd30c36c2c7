// tds-responder: the test TDS server as a program of its own, for end-to-end tests that start
// other processes against it.
//
//   tds-responder [--mode accept|refuse|silent|silent-after-prelogin] [--address 127.x.y.z] [--user NAME --password
//   TEXT]
//                 [--browser INSTANCE]
//
// Prints "port <n>" (and "browser <instance>" when serving one) on standard output, then one line
// per login received: "login user=<name> app=<name> accepted=<0|1>". Ends on SIGTERM or SIGINT.

#include <csignal>
#include <cstdio>
#include <ctime>
#include <exception>
#include <string>

#include <signal.h>

#include "tests/support/TdsResponder.h"

using namespace korvale;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: tds-responder [--mode accept|refuse|silent|silent-after-prelogin] [--address A] "
                         "[--user NAME --password TEXT] [--browser INSTANCE]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using testsupport::TdsResponder;
    TdsResponder::Mode mode = TdsResponder::Mode::Accept;
    std::string address = "127.0.0.1";
    std::string user;
    std::string password;
    bool credentials = false;
    std::string browser;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return usage();
        const std::string value = argv[++i];
        if (option == "--mode") {
            if (value == "accept")
                mode = TdsResponder::Mode::Accept;
            else if (value == "refuse")
                mode = TdsResponder::Mode::Refuse;
            else if (value == "silent")
                mode = TdsResponder::Mode::Silent;
            else if (value == "silent-after-prelogin")
                mode = TdsResponder::Mode::SilentAfterPrelogin;
            else
                return usage();
        } else if (option == "--address") {
            address = value;
        } else if (option == "--user") {
            user = value;
            credentials = true;
        } else if (option == "--password") {
            password = value;
            credentials = true;
        } else if (option == "--browser") {
            browser = value;
        } else {
            return usage();
        }
    }

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Blocked before the responder's thread starts, so only sigtimedwait below receives them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        TdsResponder responder(mode, address);
        if (credentials)
            responder.requireCredentials(user, password);
        std::printf("port %u\n", static_cast<unsigned>(responder.port()));
        if (!browser.empty()) {
            if (!responder.serveBrowser(browser)) {
                std::fprintf(stderr, "tds-responder: cannot bind UDP port 1434 on %s\n", address.c_str());
                return 1;
            }
            std::printf("browser %s\n", browser.c_str());
        }
        std::fflush(stdout);

        std::size_t reported = 0;
        const timespec interval{0, 100'000'000};
        for (;;) {
            const int signal = sigtimedwait(&stopSignals, nullptr, &interval);
            const auto logins = responder.logins();
            for (; reported < logins.size(); ++reported) {
                const auto& login = logins[reported];
                std::printf("login user=%s app=%s accepted=%d\n", login.userName.c_str(), login.applicationName.c_str(),
                            login.accepted ? 1 : 0);
            }
            std::fflush(stdout);
            if (signal == SIGTERM || signal == SIGINT)
                break;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tds-responder: %s\n", error.what());
        return 1;
    }
    return 0;
}
