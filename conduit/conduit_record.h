// The conduit record that the conduit manager keeps for a creator id: which library serves
// which handheld database. Built in a 2000-byte block of 32-bit little-endian words and packed
// strings, and read back with every size, offset and string end checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace conduit {

inline constexpr std::size_t kConduitRecordBlock = 2000;
inline constexpr std::size_t kConduitRecordStrings = 52;  // where the strings begin
inline constexpr std::size_t kCreatorAt = 12;
inline constexpr std::size_t kCreatorMax = 7;

// The 2000-byte block for `creator` (at most 7 characters), the library at `conduitPath` and the
// handheld database `database`; the length used is 68 plus the path's length (with a
// 9-character database name), the rest zero.
std::vector<std::uint8_t> BuildConduitRecord(const std::string& creator, const std::string& conduitPath,
                                             const std::string& database = "AddressDB");

struct ConduitRecordFields {
    std::uint32_t lengthUsed = 0;
    std::string creator;
    std::string conduitPath;
    std::string database;
};

// Reads a record of `bytes.size()` bytes. False with a clear error for a record shorter than
// its header, a length used beyond the bytes or the block, a creator without its zero byte,
// or a string offset or string end outside the length used.
bool ParseConduitRecord(const std::vector<std::uint8_t>& bytes, ConduitRecordFields& out, std::string& error);

// A creator id the registrations accept: 1 to 7 printable ASCII characters, no '\' or '/'.
bool IsValidCreator(const std::string& creator);

// True when both name the same file: compared after the paths are made absolute and
// normalised (links and ".." resolved as far as the files exist).
bool SameConduitPath(const std::string& a, const std::string& b);

}  // namespace conduit
