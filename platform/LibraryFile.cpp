/*
 * Answers two questions about an ELF file without loading it: its soname and whether it exports a
 * given function. Both open the file, check that its header fits this process, then read tables
 * through readTable(), which bounds each one before allocating memory. soname() goes by program
 * headers to the dynamic section and from there to the string table. exportsFunction() goes by
 * section headers to the dynamic symbols, so it finds nothing in a file stripped of section
 * headers. A file that fails a check gives nothing or false.
 */
#include "platform/LibraryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include "platform/FileDescriptor.h"
#include "platform/RegularFile.h"

namespace korvale::platform {

namespace {

// Far above the headers and dynamic sections of real libraries; a file claiming more is refused.
constexpr std::size_t maxProgramHeaders = 256;
constexpr std::size_t maxDynamicBytes = 64 * 1024;
constexpr std::size_t maxNameBytes = 4096;
constexpr std::size_t maxSectionHeaders = 4096;
constexpr std::size_t maxSymbolTableBytes = 16 * 1024 * 1024;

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
    // pread() may return fewer bytes than asked, so it repeats for the rest; 0 means the file
    // ended too early. The descriptor's own position is neither used nor moved.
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
        // Subtracting avoids the overflow that p_vaddr + p_filesz could have. With p_offset
        // 0x1000, p_vaddr 0x2000 and p_filesz 0x500, address 0x2100 lies at 0x1100, while 0x2500
        // has no bytes in the file.
        if (header.p_type == PT_LOAD && address >= header.p_vaddr && address - header.p_vaddr < header.p_filesz)
            return header.p_offset + (address - header.p_vaddr);
    }
    return std::nullopt;
}

// The file, when it is a regular file; a FIFO or a device in a library's place must not hold the reader.
FileDescriptor openRegular(const std::filesystem::path& file)
{
    std::error_code ignored;
    return FileDescriptor(RegularFile::open(file, O_RDONLY, 0, ignored));
}

// The ELF header of an object this process could load, or nothing.
std::optional<ElfW(Ehdr)> nativeHeader(int fd)
{
    ElfW(Ehdr) elf{};
    if (!readAt(fd, 0, &elf, sizeof elf) || std::memcmp(elf.e_ident, ELFMAG, SELFMAG) != 0
        || elf.e_ident[EI_CLASS] != nativeClass || elf.e_ident[EI_DATA] != nativeData
        || (elf.e_type != ET_DYN && elf.e_type != ET_EXEC))
        return std::nullopt;
    return elf;
}

// Count entries of T at offset, or nothing when they exceed the bound or the file.
template <typename T>
std::optional<std::vector<T>> readTable(int fd, std::uint64_t offset, std::uint64_t count, std::size_t maxBytes)
{
    // Dividing the bound avoids the overflow that count * sizeof(T) could have with a count from
    // the file.
    if (count > maxBytes / sizeof(T))
        return std::nullopt;
    std::vector<T> table(static_cast<std::size_t>(count));
    if (!readAt(fd, offset, table.data(), table.size() * sizeof(T)))
        return std::nullopt;
    return table;
}

} // namespace

std::optional<std::string> LibraryFile::soname(const std::filesystem::path& file)
{
    const FileDescriptor fd = openRegular(file);
    const auto elf = fd.isValid() ? nativeHeader(fd.get()) : std::nullopt;
    if (!elf || elf->e_phentsize != sizeof(ElfW(Phdr)))
        return std::nullopt;
    const auto headers =
        readTable<ElfW(Phdr)>(fd.get(), elf->e_phoff, elf->e_phnum, maxProgramHeaders * sizeof(ElfW(Phdr)));
    if (!headers)
        return std::nullopt;

    const ElfW(Phdr)* dynamicSegment = nullptr;
    for (const ElfW(Phdr) & header : *headers)
        if (header.p_type == PT_DYNAMIC)
            dynamicSegment = &header;
    if (!dynamicSegment)
        return std::nullopt;
    const auto dynamic = readTable<ElfW(Dyn)>(fd.get(), dynamicSegment->p_offset,
                                              dynamicSegment->p_filesz / sizeof(ElfW(Dyn)), maxDynamicBytes);
    if (!dynamic)
        return std::nullopt;

    // The three entries may come in any order, so they are collected first. Without DT_STRSZ the
    // size stays 0 and the check after the loop refuses the file.
    std::optional<std::uint64_t> nameOffset;
    std::optional<std::uint64_t> tableAddress;
    std::uint64_t tableSize = 0;
    for (const ElfW(Dyn) & entry : *dynamic) {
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
    // DT_STRTAB holds a load address, not a file offset.
    const auto table = fileOffsetOf(*headers, *tableAddress);
    if (!table)
        return std::nullopt;

    // Reads to the end of the table or 4096 bytes, whichever is less: offset 100 in a table of 150
    // reads 50. A name without its NUL in that range is refused.
    std::string name(std::min<std::uint64_t>(tableSize - *nameOffset, maxNameBytes), '\0');
    if (!readAt(fd.get(), *table + *nameOffset, name.data(), name.size()))
        return std::nullopt;
    const auto end = name.find('\0');
    if (end == std::string::npos || end == 0)
        return std::nullopt;
    name.resize(end);
    return name;
}

bool LibraryFile::exportsFunction(const std::filesystem::path& file, std::string_view name)
{
    const FileDescriptor fd = openRegular(file);
    const auto elf = fd.isValid() ? nativeHeader(fd.get()) : std::nullopt;
    if (!elf || elf->e_shentsize != sizeof(ElfW(Shdr)))
        return false;
    const auto sections =
        readTable<ElfW(Shdr)>(fd.get(), elf->e_shoff, elf->e_shnum, maxSectionHeaders * sizeof(ElfW(Shdr)));
    if (!sections)
        return false;

    for (const ElfW(Shdr) & section : *sections) {
        // sh_link is the index of the string table with the symbols' names; it is checked before
        // it is used as an index.
        if (section.sh_type != SHT_DYNSYM || section.sh_entsize != sizeof(ElfW(Sym))
            || section.sh_link >= sections->size() || (*sections)[section.sh_link].sh_type != SHT_STRTAB)
            continue;
        const ElfW(Shdr)& names = (*sections)[section.sh_link];
        const auto symbols =
            readTable<ElfW(Sym)>(fd.get(), section.sh_offset, section.sh_size / sizeof(ElfW(Sym)), maxSymbolTableBytes);
        const auto text = readTable<char>(fd.get(), names.sh_offset, names.sh_size, maxSymbolTableBytes);
        if (!symbols || !text)
            return false;
        const std::string_view strings(text->data(), text->size());
        for (const ElfW(Sym) & symbol : *symbols) {
            const unsigned char binding = ELF64_ST_BIND(symbol.st_info);
            // Counts only what another object can link to: defined here, a plain function, global
            // or weak, and of default visibility. st_name is checked too, since substr() throws
            // beyond the end of the strings.
            if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_TYPE(symbol.st_info) != STT_FUNC
                || (binding != STB_GLOBAL && binding != STB_WEAK) || ELF64_ST_VISIBILITY(symbol.st_other) != STV_DEFAULT
                || symbol.st_name >= strings.size())
                continue;
            const std::string_view rest = strings.substr(symbol.st_name);
            // The whole name must match, so "init" does not find "init_all". The size test demands
            // a NUL after the name; an unterminated text at the end of the table would match
            // otherwise.
            if (rest.substr(0, rest.find('\0')) == name && rest.size() > name.size())
                return true;
        }
    }
    return false;
}

} // namespace korvale::platform
