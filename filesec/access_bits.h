// The access-mask bits the access-rights probe reports and the main program shows: the values
// of the file-system access rights under their usual constant names, so a mask reads the same
// wherever it is printed or stored.
#pragma once

#include <cstdint>

namespace filesec {

inline constexpr std::uint32_t FILE_READ_DATA = 0x1;
inline constexpr std::uint32_t FILE_LIST_DIRECTORY = 0x1;
inline constexpr std::uint32_t FILE_WRITE_DATA = 0x2;
inline constexpr std::uint32_t FILE_ADD_FILE = 0x2;
inline constexpr std::uint32_t FILE_APPEND_DATA = 0x4;
inline constexpr std::uint32_t FILE_ADD_SUBDIRECTORY = 0x4;
inline constexpr std::uint32_t FILE_READ_EA = 0x8;
inline constexpr std::uint32_t FILE_WRITE_EA = 0x10;
inline constexpr std::uint32_t FILE_EXECUTE = 0x20;
inline constexpr std::uint32_t FILE_TRAVERSE = 0x20;
inline constexpr std::uint32_t FILE_DELETE_CHILD = 0x40;
inline constexpr std::uint32_t FILE_READ_ATTRIBUTES = 0x80;
inline constexpr std::uint32_t FILE_WRITE_ATTRIBUTES = 0x100;
inline constexpr std::uint32_t DELETE = 0x10000;
inline constexpr std::uint32_t READ_CONTROL = 0x20000;
inline constexpr std::uint32_t WRITE_DAC = 0x40000;
inline constexpr std::uint32_t WRITE_OWNER = 0x80000;
inline constexpr std::uint32_t SYNCHRONIZE = 0x100000;
inline constexpr std::uint32_t ACCESS_SYSTEM_SECURITY = 0x1000000;
inline constexpr std::uint32_t MAXIMUM_ALLOWED = 0x2000000;
inline constexpr std::uint32_t GENERIC_ALL = 0x10000000;
inline constexpr std::uint32_t GENERIC_EXECUTE = 0x20000000;
inline constexpr std::uint32_t GENERIC_WRITE = 0x40000000;
inline constexpr std::uint32_t GENERIC_READ = 0x80000000;
inline constexpr std::uint32_t FILE_ALL_ACCESS = 0x001F01FF;

// What the POSIX permissions grant, as bits: reading gives the data (or the listing) with its
// attributes, extended attributes, security descriptor and wait; writing a file its data,
// appending and its attributes; writing into a searchable folder adding files and subfolders
// and deleting what is in it.
inline constexpr std::uint32_t kReadBits =
    FILE_READ_DATA | FILE_READ_EA | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE;  // 0x120089
inline constexpr std::uint32_t kFileWriteBits =
    FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES;  // 0x116
inline constexpr std::uint32_t kFolderWriteBits = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD;
inline constexpr std::uint32_t kOwnerBits = WRITE_DAC | WRITE_OWNER;

}  // namespace filesec
