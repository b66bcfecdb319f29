// Layout, fields and status texts of the address-book mirror's shared block.
#include "wabsync/protocol/shared_block.h"

#include <algorithm>
#include <cstring>

namespace wabsync {
namespace {

// Length of the UTF-8 character that begins with `lead`, 1 for a byte that begins none.
std::size_t characterLength(std::uint8_t lead)
{
    // Lead bytes above 0xF4 fall through to the next test and count as one byte.
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    // 0x80 to 0xBF only continue a character, and 0xC0 and 0xC1 begin no valid one, so all of
    // these give 1.
    if (lead >= 0xC2)
        return 2;
    return 1;
}

}  // namespace

bool isSyncIdleStatus(std::int32_t status)
{
    // Any other number, 13 and negative ones included, counts as a sync in progress.
    return status == 0 || status == 1 || status == 11 || status == 12;
}

std::string_view statusTextTag(std::int32_t status)
{
    // In the order of WabSyncStatus from Idle on, status n at index n - 1: 9 gives kTags[8],
    // "wabsync_sta_updating_wab_con". A new status needs its tag at the same place and the range
    // below widened.
    static constexpr std::string_view kTags[] = {
        "wabsync_sta_idle",         "wabsync_sta_initializing",     "wabsync_sta_initialized",
        "wabsync_sta_reading_wab",  "wabsync_sta_reading_groups",   "wabsync_sta_purging",
        "wabsync_sta_setdelete",    "wabsync_sta_reading_qortarvo", "wabsync_sta_updating_wab_con",
        "wabsync_sta_updating_wab_grp", "wabsync_sta_sync_completed", "wabsync_sta_failed",
    };
    if (status >= 1 && status <= 12)
        return kTags[status - 1];
    if (status == static_cast<std::int32_t>(WabSyncStatus::NotRunning))
        return "wabsync_notrunning";
    return "wabsync_sta_invalid";
}

std::string boundedText(std::string_view text, std::size_t maxBytes)
{
    // Without a zero byte find gives npos, which min turns into the full length.
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t length = characterLength(static_cast<std::uint8_t>(text[end]));
        // A sequence cut short by the text's end or by a byte that does not continue it is
        // taken byte by byte, as the bytes it has.
        for (std::size_t i = 1; i < length; ++i) {
            if (end + i >= text.size() || (static_cast<std::uint8_t>(text[end + i]) & 0xC0) != 0x80) {
                length = 1;
                break;
            }
        }
        // Stops before a character that would not fit whole: "Jür" cut to 2 bytes gives "J", since
        // the two bytes of "ü" would end at 3.
        if (end + length > maxBytes)
            break;
        end += length;
    }
    return std::string(text.substr(0, end));
}

std::string WabSyncSharedBlock::userName() const
{
    return readField(kUserNameOffset, kUserNameSize);
}

void WabSyncSharedBlock::setUserName(std::string_view name)
{
    writeField(kUserNameOffset, kUserNameSize, name);
}

std::string WabSyncSharedBlock::messageKey() const
{
    return readField(kMessageKeyOffset, kMessageKeySize);
}

void WabSyncSharedBlock::setMessageKey(std::string_view key)
{
    writeField(kMessageKeyOffset, kMessageKeySize, key);
}

void WabSyncSharedBlock::clearStatusPart()
{
    // The status part reaches to the block's end, so the command and user name in front of it are
    // kept.
    std::fill(bytes_.begin() + kStatusPartOffset, bytes_.end(), 0);
}

std::int32_t WabSyncSharedBlock::readInt(std::size_t offset) const
{
    // Put together byte by byte, so the result does not depend on the machine's byte order: 2C 01
    // 00 00 gives 300.
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(bytes_[offset + i]) << (8 * i);
    return static_cast<std::int32_t>(value);
}

void WabSyncSharedBlock::writeInt(std::size_t offset, std::int32_t value)
{
    // Shifted as unsigned, so negative values keep their bit pattern: -1 is stored as four FF
    // bytes.
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i)
        bytes_[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::string WabSyncSharedBlock::readField(std::size_t offset, std::size_t size) const
{
    const char* begin = reinterpret_cast<const char*>(bytes_.data() + offset);
    // The search is limited to the field, so one filled to its last byte without a zero is
    // returned whole and the next field is not read.
    const void* zero = std::memchr(begin, 0, size);
    return std::string(begin, zero ? static_cast<const char*>(zero) : begin + size);
}

void WabSyncSharedBlock::writeField(std::size_t offset, std::size_t size, std::string_view text)
{
    // One byte is kept for the zero, so a 64-byte field takes at most 63 bytes of text.
    const std::string bounded = boundedText(text, size - 1);
    // The whole field is cleared first: that supplies the closing zero and leaves nothing of a
    // longer earlier text, which would make blocks with equal texts compare as different.
    std::fill(bytes_.begin() + offset, bytes_.begin() + offset + size, 0);
    std::memcpy(bytes_.data() + offset, bounded.data(), bounded.size());
}

}  // namespace wabsync
