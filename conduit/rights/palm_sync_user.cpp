// Reading and writing PalmSyncUserID.
#include "conduit/rights/palm_sync_user.h"

#include <string>

namespace conduit {

// Converts the user id between its registry text and a number, with 0 for no usable id. Parsing
// stops at the first character that is not a digit: "12abc" gives 12, " 12" gives 0.
std::uint32_t ParseUserId(std::string_view text)
{
    if (text.size() > 78)
        return 0;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checking after each digit keeps the 64-bit value from overflowing; 4294967295 still
        // passes, 4294967296 gives 0.
        if (value > 0xFFFFFFFFu)
            return 0;
    }
    return static_cast<std::uint32_t>(value);
}

std::uint32_t ReadPalmSyncUserId(const win::RegistryKey& productKey)
{
    const std::optional<std::string> text = productKey.text(kPalmSyncUserValue);
    return text ? ParseUserId(*text) : 0;
}

bool WritePalmSyncUserId(const win::RegistryKey& productKey, std::uint32_t userId)
{
    return productKey.setText(kPalmSyncUserValue, std::to_string(userId)) == win::RegStatus::Ok;
}

}  // namespace conduit
