// Reading and writing the address book's application-info block (big-endian numbers).
#include "conduit/address_app_info.h"

#include <algorithm>

#include "platform/win/cp1252.h"

namespace conduit {
namespace {

// Moves the category and label texts between fixed 16-byte slots and UTF-8 strings, and the
// numbers beside them between big-endian bytes and integers. The reader tests the block's size
// before it touches an offset and fills a local struct, so a refused block leaves `out` as it was.
// The writer grows the block first and then overwrites known positions in place, so bytes 275 to
// 277, for example, survive a read, change and write. The two slot helpers check no bounds and
// rely on those size steps.
std::string readSlot(const std::vector<std::uint8_t>& block, std::size_t at) {
    auto begin = block.begin() + static_cast<std::ptrdiff_t>(at);
    auto end = std::find(begin, begin + kAppInfoTextSize, 0);
    return win::cp1252ToUtf8(std::string(begin, end));
}

void writeSlot(std::vector<std::uint8_t>& block, std::size_t at, const std::string& utf8) {
    std::string bytes = win::utf8ToCp1252(utf8);
    // A zero inside the text would make readSlot stop early, so it is replaced before the length
    // is settled.
    std::replace(bytes.begin(), bytes.end(), '\0', '?');
    // Cutting after the conversion counts code-page bytes, so no UTF-8 sequence is split, and the
    // sixteenth byte stays zero as the terminator.
    bytes.resize(std::min(bytes.size(), kAppInfoTextSize - 1));
    std::fill_n(block.begin() + static_cast<std::ptrdiff_t>(at), kAppInfoTextSize, 0);
    std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

bool readAddressAppInfo(const std::vector<std::uint8_t>& block, AddressAppInfo& out, std::string& error) {
    if (block.size() < kAddressAppInfoMinSize) {
        error = "address application-info block of " + std::to_string(block.size()) + " bytes is shorter than " +
                std::to_string(kAddressAppInfoMinSize);
        return false;
    }
    AddressAppInfo info;
    info.renamedCategories = static_cast<std::uint16_t>(block[0] << 8 | block[1]);
    for (std::size_t i = 0; i < kCategoryCount; ++i) {
        info.categoryNames[i] = readSlot(block, kCategoryNamesAt + i * kAppInfoTextSize);
        info.categoryIds[i] = block[kCategoryIdsAt + i];
    }
    info.lastUniqueId = block[kLastUniqueIdAt];
    // The first byte is shifted furthest and ends up in the top 8 bits.
    for (std::size_t i = 0; i < 4; ++i)
        info.dirtyFieldLabels = info.dirtyFieldLabels << 8 | block[kDirtyLabelsAt + i];
    for (std::size_t i = 0; i < kAddressLabelCount; ++i)
        info.labels[i] = readSlot(block, kLabelsAt + i * kAppInfoTextSize);
    out = std::move(info);
    return true;
}

void writeAddressAppInfo(const AddressAppInfo& info, std::vector<std::uint8_t>& block) {
    if (block.size() < kAddressAppInfoNewSize)
        block.resize(kAddressAppInfoNewSize, 0);
    block[0] = static_cast<std::uint8_t>(info.renamedCategories >> 8);
    block[1] = static_cast<std::uint8_t>(info.renamedCategories & 0xFF);
    for (std::size_t i = 0; i < kCategoryCount; ++i) {
        writeSlot(block, kCategoryNamesAt + i * kAppInfoTextSize, info.categoryNames[i]);
        block[kCategoryIdsAt + i] = info.categoryIds[i];
    }
    block[kLastUniqueIdAt] = info.lastUniqueId;
    for (std::size_t i = 0; i < 4; ++i)
        block[kDirtyLabelsAt + i] = static_cast<std::uint8_t>(info.dirtyFieldLabels >> (24 - 8 * i));
    for (std::size_t i = 0; i < kAddressLabelCount; ++i)
        writeSlot(block, kLabelsAt + i * kAppInfoTextSize, info.labels[i]);
}

}  // namespace conduit
