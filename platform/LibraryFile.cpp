#include "platform/LibraryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileDescriptor.h"

namespace korvale::platform {

namespace {

// Far above the headers and dynamic sections of real libraries; a file claiming more is refused.
constexpr std::size_t maxProgramHeaders = 256;
constexpr std::size_t maxDynamicBytes = 64 * 1024;
constexpr std::size_t maxNameBytes = 4096;

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char nativeData = ELFDATA2LSB;
#else
constexpr unsigned char nativeData = ELFDATA2MSB;
#endif
constexpr unsigned char nativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

// Exactly size bytes at offset, or false.
bool readAt(int fd, std::uint64_t offset, void* buffer, std::size_t size)
{
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t got = ::pread(fd, out, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// The file offset of a loaded address, through the segment that maps it from the file.
std::optional<std::uint64_t> fileOffsetOf(const std::vector<ElfW(Phdr)>& headers, std::uint64_t address)
{
    for (const ElfW(Phdr) & header : headers) {
        if (header.p_type == PT_LOAD && address >= header.p_vaddr && address - header.p_vaddr < header.p_filesz)
            return header.p_offset + (address - header.p_vaddr);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> LibraryFile::soname(const std::filesystem::path& file)
{
    // A FIFO or a device in a library's place must not hold the reader.
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!fd.isValid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;

    ElfW(Ehdr) elf{};
    if (!readAt(fd.get(), 0, &elf, sizeof elf) || std::memcmp(elf.e_ident, ELFMAG, SELFMAG) != 0
        || elf.e_ident[EI_CLASS] != nativeClass || elf.e_ident[EI_DATA] != nativeData
        || elf.e_phentsize != sizeof(ElfW(Phdr)) || elf.e_phnum == 0 || elf.e_phnum > maxProgramHeaders)
        return std::nullopt;
    std::vector<ElfW(Phdr)> headers(elf.e_phnum);
    if (!readAt(fd.get(), elf.e_phoff, headers.data(), headers.size() * sizeof(ElfW(Phdr))))
        return std::nullopt;

    const ElfW(Phdr)* dynamicSegment = nullptr;
    for (const ElfW(Phdr) & header : headers)
        if (header.p_type == PT_DYNAMIC)
            dynamicSegment = &header;
    if (!dynamicSegment || dynamicSegment->p_filesz > maxDynamicBytes)
        return std::nullopt;
    std::vector<ElfW(Dyn)> dynamic(dynamicSegment->p_filesz / sizeof(ElfW(Dyn)));
    if (!readAt(fd.get(), dynamicSegment->p_offset, dynamic.data(), dynamic.size() * sizeof(ElfW(Dyn))))
        return std::nullopt;

    std::optional<std::uint64_t> nameOffset;
    std::optional<std::uint64_t> tableAddress;
    std::uint64_t tableSize = 0;
    for (const ElfW(Dyn) & entry : dynamic) {
        if (entry.d_tag == DT_NULL)
            break;
        if (entry.d_tag == DT_SONAME)
            nameOffset = entry.d_un.d_val;
        else if (entry.d_tag == DT_STRTAB)
            tableAddress = entry.d_un.d_ptr;
        else if (entry.d_tag == DT_STRSZ)
            tableSize = entry.d_un.d_val;
    }
    if (!nameOffset || !tableAddress || *nameOffset >= tableSize)
        return std::nullopt;
    const auto table = fileOffsetOf(headers, *tableAddress);
    if (!table)
        return std::nullopt;

    std::string name(std::min<std::uint64_t>(tableSize - *nameOffset, maxNameBytes), '\0');
    if (!readAt(fd.get(), *table + *nameOffset, name.data(), name.size()))
        return std::nullopt;
    const auto end = name.find('\0');
    if (end == std::string::npos || end == 0)
        return std::nullopt;
    name.resize(end);
    return name;
}

} // namespace korvale::platform
