#include "platform/SqlLoginProbe.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <string.h>
#include <sybdb.h>
#include <sybfront.h>

#include "platform/SharedLibrary.h"
#include "platform/TextScan.h"

namespace korvale::platform {

namespace {

constexpr int DefaultPort = 1433;
constexpr DBINT LoginFailedMessage = 18456;

// What db-lib reported during one login attempt, collected by the handlers on the probe's thread.
struct LoginReport {
    bool timedOut = false;
    bool connectionRefused = false;
    bool unreachable = false;
    bool unknownHost = false;
    bool refused = false;
};

thread_local LoginReport* t_report = nullptr;

int errorHandler(DBPROCESS*, int, int dberr, int oserr, char*, char*)
{
    if (t_report) {
        switch (dberr) {
        case SYBETIME:
            t_report->timedOut = true;
            break;
        case SYBECONN:
            if (oserr == ECONNREFUSED)
                t_report->connectionRefused = true;
            else if (oserr == ETIMEDOUT)
                t_report->timedOut = true;
            else
                t_report->unreachable = true;
            break;
        case SYBESOCK:
        case SYBEINTF:
            t_report->unreachable = true;
            break;
        case SYBEUHST:
            t_report->unknownHost = true;
            break;
        case SYBEPWD:
            t_report->refused = true;
            break;
        default:
            break;
        }
    }
    // Never INT_EXIT: db-lib would end the whole process.
    return INT_CANCEL;
}

int messageHandler(DBPROCESS*, DBINT msgno, int, int severity, char*, char*, char*, int)
{
    if (t_report && (msgno == LoginFailedMessage || severity > 10))
        t_report->refused = true;
    return 0;
}

// db-lib, opened on the first probe: FreeTDS brings its TLS and Kerberos libraries along, which a
// program that never checks a SQL Server should not load, map or initialise at its start.
struct DbLib {
    decltype(&::dbinit) init = nullptr;
    decltype(&::dberrhandle) errhandle = nullptr;
    decltype(&::dbmsghandle) msghandle = nullptr;
    decltype(&::dblogin) login = nullptr;
    decltype(&::dbloginfree) loginfree = nullptr;
    decltype(&::dbsetlname) setlname = nullptr;
    decltype(&::dbsetlbool) setlbool = nullptr;
    decltype(&::dbsetlversion) setlversion = nullptr;
    decltype(&::dbsetlogintime) setlogintime = nullptr;
    decltype(&::tdsdbopen) open = nullptr;
    decltype(&::dbclose) close = nullptr;
};

// The loaded and initialised db-lib; null when it cannot be loaded.
const DbLib* dbLib()
{
    static const std::optional<DbLib> loaded = []() -> std::optional<DbLib> {
        // The library of Debian's libsybdb5 package.
        static const SharedLibrary library("libsybdb.so.5");
        DbLib lib;
        const bool complete =
            library.resolve("dbinit", lib.init) && library.resolve("dberrhandle", lib.errhandle)
            && library.resolve("dbmsghandle", lib.msghandle) && library.resolve("dblogin", lib.login)
            && library.resolve("dbloginfree", lib.loginfree) && library.resolve("dbsetlname", lib.setlname)
            && library.resolve("dbsetlbool", lib.setlbool) && library.resolve("dbsetlversion", lib.setlversion)
            && library.resolve("dbsetlogintime", lib.setlogintime) && library.resolve("tdsdbopen", lib.open)
            && library.resolve("dbclose", lib.close);
        if (!complete || lib.init() == FAIL)
            return std::nullopt;
        // Installed before anything else so db-lib never prints to stderr or exits on its own.
        lib.errhandle(errorHandler);
        lib.msghandle(messageHandler);
        return lib;
    }();
    return loaded ? &*loaded : nullptr;
}

// Blanks and tabs around an instance text and its parts do not count.
std::string_view trimmed(std::string_view text)
{
    return TextScan::trim(text, " \t");
}

bool usableHost(std::string_view host)
{
    if (host.empty())
        return false;
    return std::none_of(host.begin(), host.end(), [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) || c == ':' || c == ',' || c == '\\' || c == ';'
               || c == '\0';
    });
}

// Windows clients understand "." and "(local)" as the computer itself.
std::string hostForConnection(std::string_view host)
{
    constexpr std::string_view local = "(local)";
    const bool isLocal = host.size() == local.size()
                         && std::equal(host.begin(), host.end(), local.begin(),
                                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    if (host == "." || isLocal)
        return "localhost";
    return std::string(host);
}

// Names under "invalid" never exist (RFC 6761): no resolver is asked about them.
bool isReservedInvalidName(std::string_view host)
{
    if (host.ends_with('.'))
        host.remove_suffix(1);
    constexpr std::string_view domain = "invalid";
    if (host.size() < domain.size())
        return false;
    const std::string_view last = host.substr(host.size() - domain.size());
    const bool matches = std::equal(last.begin(), last.end(), domain.begin(),
                                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    return matches && (host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.');
}

struct Parsed {
    std::string host;
    int port = 0;
    std::string instanceName;
};

std::optional<Parsed> parseInstance(std::string_view text)
{
    text = trimmed(text);
    Parsed parsed;
    std::string_view host = text;
    if (const auto comma = text.find(','); comma != std::string_view::npos) {
        const std::string_view portText = trimmed(text.substr(comma + 1));
        host = trimmed(text.substr(0, comma));
        int port = 0;
        const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (portText.empty() || error != std::errc{} || end != portText.data() + portText.size() || port < 1
            || port > 65535)
            return std::nullopt;
        parsed.port = port;
        // An explicit port wins over an instance name, as with SQL Server's own clients.
        if (const auto backslash = host.find('\\'); backslash != std::string_view::npos) {
            if (backslash + 1 >= host.size())
                return std::nullopt;
            host = host.substr(0, backslash);
        }
    } else if (const auto backslash = text.find('\\'); backslash != std::string_view::npos) {
        const std::string_view instanceName = text.substr(backslash + 1);
        host = text.substr(0, backslash);
        if (instanceName.empty() || !usableHost(instanceName))
            return std::nullopt;
        parsed.instanceName = std::string(instanceName);
    } else {
        parsed.port = DefaultPort;
    }
    if (!usableHost(host))
        return std::nullopt;
    parsed.host = hostForConnection(host);
    return parsed;
}

// One probe's shared state: the worker may outlive the caller when it overruns the hard limit.
struct ProbeState {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    SqlLoginProbe::Outcome outcome = SqlLoginProbe::Outcome::Failed;
};

SqlLoginProbe::Outcome runLogin(const std::string& server, SqlLoginProbe::Request& request)
{
    using Outcome = SqlLoginProbe::Outcome;
    const DbLib* lib = dbLib();
    if (!lib)
        return Outcome::Failed;
    LoginReport report;
    t_report = &report;

    LOGINREC* login = lib->login();
    if (!login) {
        t_report = nullptr;
        return Outcome::Failed;
    }
    if (request.authentication == SqlLoginProbe::Authentication::SqlServer) {
        lib->setlname(login, request.userName.c_str(), DBSETUSER);
        lib->setlname(login, request.password.c_str(), DBSETPWD);
    } else {
        lib->setlbool(login, TRUE, DBSETNETWORKAUTH);
    }
    explicit_bzero(request.password.data(), request.password.size());
    lib->setlname(login, request.applicationName.c_str(), DBSETAPP);
    // Pinned: with the automatic version a server that accepts and never answers makes dbopen hang.
    lib->setlversion(login, DBVERSION_74);
    // Process-wide in db-lib: a concurrent probe may set another value, the hard limit still holds.
    lib->setlogintime(static_cast<int>(request.timeout.count()));

    DBPROCESS* connection = lib->open(login, server.c_str(), 0);
    lib->loginfree(login);
    t_report = nullptr;
    if (connection) {
        lib->close(connection);
        return Outcome::LoggedIn;
    }
    if (report.refused)
        return Outcome::LoginRefused;
    if (report.unknownHost)
        return Outcome::UnknownHost;
    if (report.connectionRefused)
        return Outcome::Refused;
    if (report.timedOut)
        return Outcome::TimedOut;
    if (report.unreachable)
        return Outcome::Unreachable;
    return Outcome::Failed;
}

} // namespace

bool SqlLoginProbe::isValidInstance(std::string_view instance)
{
    return parseInstance(instance).has_value();
}

std::optional<std::string> SqlLoginProbe::freetdsServerName(std::string_view instance)
{
    const auto parsed = parseInstance(instance);
    if (!parsed)
        return std::nullopt;
    if (parsed->port)
        return parsed->host + ':' + std::to_string(parsed->port);
    return parsed->host + '\\' + parsed->instanceName;
}

SqlLoginProbe::Outcome SqlLoginProbe::probe(const Request& request)
{
    const auto server = freetdsServerName(request.instance);
    if (!server)
        return Outcome::InvalidInstance;
    if (isReservedInvalidName(parseInstance(request.instance)->host))
        return Outcome::UnknownHost;
    // Loaded here, on the caller's thread, before any worker runs.
    if (!dbLib())
        return Outcome::Failed;

    Request copy = request;
    // db-lib takes 0 as "wait for ever".
    copy.timeout = std::max(copy.timeout, std::chrono::seconds{1});
    const auto limit = std::chrono::steady_clock::now() + copy.timeout + HardLimitMargin;

    auto state = std::make_shared<ProbeState>();
    std::thread worker([state, server = *server, copy = std::move(copy)]() mutable {
        const Outcome outcome = runLogin(server, copy);
        std::lock_guard lock(state->mutex);
        state->outcome = outcome;
        state->done = true;
        state->finished.notify_all();
    });
    // A detached worker that overruns finishes on its own (db-lib's own time-outs still apply)
    // and only touches the shared state.
    worker.detach();

    std::unique_lock lock(state->mutex);
    if (!state->finished.wait_until(lock, limit, [&] { return state->done; }))
        return Outcome::TimedOut;
    return state->outcome;
}

} // namespace korvale::platform
