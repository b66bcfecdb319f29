// The program-wide rights test: may the logged-in user read, edit, create or delete a record
// owned by a given user and group, and is the user an administrator.
#pragma once

#include "base/rights/login_info.h"

#include <cstdint>

namespace apprights {

// Operation codes of the rights test; every other code is refused.
inline constexpr int RIGHT_READ = 1;
inline constexpr int RIGHT_EDIT = 2;
inline constexpr int RIGHT_CREATE = 3;
inline constexpr int RIGHT_DELETE = 4;
inline constexpr int RIGHT_ADMIN = 6;  // member of group 1

// The administrators' group.
inline constexpr std::int32_t kAdminGroupId = 1;

// Judges a record by its owner user and owner group. Nothing is allowed while nobody is logged
// in. Read, edit and delete: the OWN flag (or ALL) when the user owns the record, else the
// GROUP flag (or ALL) when its group is one of the user's, else the ALL flag. Create: allowed
// when the record already has an owner, else by RIGHTOWNCREATE. Admin: a member of group 1.
bool CheckUserRight(const LoginInfo& login, int operation, std::int32_t ownerUserId, std::int32_t ownerGroupId);

}  // namespace apprights
