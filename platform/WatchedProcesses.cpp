/*
 * Finds which of a few processes holds a socket by listing their /proc/<pid>/fd directories and
 * reading the links inside. watch() rebuilds the list of open handles and holderOf() scans it in
 * order, returning the first match. A scan moves the handles' directory offsets even though
 * holderOf() is const, so concurrent calls on one object need a lock outside.
 */
#include "platform/WatchedProcesses.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace korvale::platform {

WatchedProcesses::~WatchedProcesses() = default;

void WatchedProcesses::watch(const std::vector<std::int32_t>& processIds)
{
    std::vector<Watched> next;
    for (const std::int32_t processId : processIds) {
        const auto isIt = [&](const Watched& watched) { return watched.processId == processId; };
        if (processId <= 0 || std::any_of(next.begin(), next.end(), isIt))
            continue;
        // The handle is moved, not opened again, since the id may by now belong to another
        // process. A repeated id was already caught in the new list, so the emptied entry is not
        // picked twice.
        if (const auto kept = std::find_if(m_watched.begin(), m_watched.end(), isIt); kept != m_watched.end()) {
            next.push_back(std::move(*kept));
            continue;
        }
        const std::string path = "/proc/" + std::to_string(processId) + "/fd";
        FileDescriptor table(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (table.isValid())
            next.push_back({processId, std::move(table)});
    }
    m_watched = std::move(next);
}

std::vector<std::int32_t> WatchedProcesses::processIds() const
{
    std::vector<std::int32_t> ids;
    for (const Watched& watched : m_watched)
        ids.push_back(watched.processId);
    return ids;
}

std::optional<std::int32_t> WatchedProcesses::holderOf(std::uint64_t socketInode) const
{
    if (socketInode == 0)
        return std::nullopt;
    const std::string wanted = "socket:[" + std::to_string(socketInode) + "]";
    for (const Watched& watched : m_watched) {
        // Read again from the start each time: the table changes as the process opens and closes.
        if (::lseek(watched.table.get(), 0, SEEK_SET) != 0)
            continue;
        alignas(dirent64) char buffer[4096];
        for (;;) {
            // An ended process's table reads as an error, never as another process's.
            const ssize_t size = ::getdents64(watched.table.get(), buffer, sizeof buffer);
            if (size <= 0)
                break;
            for (ssize_t at = 0; at < size;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                // Records vary in length; stepping on before the checks lets `continue` reach the
                // next one.
                at += entry->d_reclen;
                if (entry->d_name[0] == '.')
                    continue;
                char target[64];
                // readlinkat adds no terminating zero, hence the comparison by length. The longest
                // socket text has 29 characters, so a target cut off at 64 cannot match, nor can
                // the -1 for a descriptor closed meanwhile.
                const ssize_t length = ::readlinkat(watched.table.get(), entry->d_name, target, sizeof target);
                if (length == static_cast<ssize_t>(wanted.size())
                    && std::memcmp(target, wanted.data(), wanted.size()) == 0)
                    return watched.processId;
            }
        }
    }
    return std::nullopt;
}

} // namespace korvale::platform
