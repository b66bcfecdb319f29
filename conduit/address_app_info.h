// The handheld address book's application-info block: the 16 categories (names and unique ids)
// and the field labels (custom fields 1 to 4 among them), read from and written into the block's
// bytes; every other byte of the block keeps its value.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace conduit {

inline constexpr std::size_t kCategoryCount = 16;
inline constexpr std::size_t kAddressLabelCount = 22;  // the 19 fields and three more phone labels
inline constexpr std::size_t kAppInfoTextSize = 16;    // a name or label slot, at most 15 bytes used

// Offsets in the block.
inline constexpr std::size_t kCategoryNamesAt = 2;
inline constexpr std::size_t kCategoryIdsAt = 258;
inline constexpr std::size_t kLastUniqueIdAt = 274;
inline constexpr std::size_t kDirtyLabelsAt = 278;
inline constexpr std::size_t kLabelsAt = 282;
// The bytes the reader needs (up to the end of the labels) and the size of a new block.
inline constexpr std::size_t kAddressAppInfoMinSize = kLabelsAt + kAddressLabelCount * kAppInfoTextSize;
inline constexpr std::size_t kAddressAppInfoNewSize = kAddressAppInfoMinSize + 4;

struct AddressAppInfo {
    std::uint16_t renamedCategories = 0;
    std::array<std::string, kCategoryCount> categoryNames;  // UTF-8
    std::array<std::uint8_t, kCategoryCount> categoryIds{};
    std::uint8_t lastUniqueId = 0;
    std::uint32_t dirtyFieldLabels = 0;
    std::array<std::string, kAddressLabelCount> labels;  // UTF-8; label n belongs to field n
};

// Reads the block. Returns false and a clear `error` when it is shorter than kAddressAppInfoMinSize.
bool readAddressAppInfo(const std::vector<std::uint8_t>& block, AddressAppInfo& out, std::string& error);

// Writes the categories, ids and labels into `block` (grown to kAddressAppInfoNewSize when
// smaller). Texts go in as code page 1252, cut to 15 bytes, the rest of each slot zero.
void writeAddressAppInfo(const AddressAppInfo& info, std::vector<std::uint8_t>& block);

}  // namespace conduit
