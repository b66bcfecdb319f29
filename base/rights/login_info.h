// LoginInfo, the program-wide login state: who is logged in, the 15 right flags of the user's
// KONTAKTUSER row and the ids of the user's groups, the first being the default group.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace apprights {

// The right flags in the order of KONTAKTUSER's columns and of the login query.
enum class Right : std::size_t {
    OwnRead, OwnEdit, OwnCreate, OwnDelete, OwnExtract,
    GroupRead, GroupEdit, GroupCreate, GroupDelete, GroupExtract,
    AllRead, AllEdit, AllCreate, AllDelete, AllExtract,
};
inline constexpr std::size_t kRightCount = 15;

inline constexpr std::array<const char*, kRightCount> kRightColumns = {
    "RIGHTOWNREAD",   "RIGHTOWNEDIT",   "RIGHTOWNCREATE",   "RIGHTOWNDELETE",   "RIGHTOWNEXTRACT",
    "RIGHTGROUPREAD", "RIGHTGROUPEDIT", "RIGHTGROUPCREATE", "RIGHTGROUPDELETE", "RIGHTGROUPEXTRACT",
    "RIGHTALLREAD",   "RIGHTALLEDIT",   "RIGHTALLCREATE",   "RIGHTALLDELETE",   "RIGHTALLEXTRACT",
};

inline constexpr std::size_t kMaxGroups = 100;

struct LoginInfo {
    std::string UserName;       // empty when nobody is logged in
    std::int32_t UserId = 0;    // 0 when nobody is logged in
    std::array<std::int32_t, kRightCount> Rights{};  // not 0 = granted
    std::array<std::int32_t, kMaxGroups> GroupIds{};  // slots without a group hold 0

    bool Has(Right right) const { return Rights[static_cast<std::size_t>(right)] != 0; }
    void Set(Right right, bool granted) { Rights[static_cast<std::size_t>(right)] = granted ? 1 : 0; }
    // The group new records take as their owner group.
    std::int32_t DefaultGroupId() const { return GroupIds[0]; }
    bool IsLoggedIn() const { return UserId != 0; }
    // Log-off: nobody logged in, no rights, no groups.
    void Clear() { *this = LoginInfo{}; }
};

}  // namespace apprights
