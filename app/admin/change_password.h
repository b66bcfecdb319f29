// The change of one's own password without its window: the stored hash of the logged-in user
// and the checks before the new hash is written through the write path.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class WTransaction;

namespace appadmin {

inline constexpr const char* kChangePasswordUserQuery =
    "SELECT  KONTAKTUSER.USERID,\nKONTAKTUSER.PASSWORD\nFROM DBA.KONTAKTUSER KONTAKTUSER\nWHERE userid  like ?\n";

// The stored hash of the user (empty for NULL); none when nobody is logged in (id 0), the row
// is gone or the query fails.
std::optional<std::string> StoredPasswordHash(WTransaction& transaction, std::int32_t userId);

std::string ChangePasswordStatement(std::string_view hash, std::int32_t userId);

enum class PasswordChange {
    Stored,          // the new hash was handed to the write path (and the dialog closes)
    NotEqual,        // "chgpwd_pwdnotequal"
    WrongOld,        // "chgpwd_wrongoldpwd"
    HashFailed,      // nothing stored
};

struct PasswordChangeRequest {
    std::int32_t userId = 0;
    std::string storedHash;   // as read when the dialog opened
    std::string oldPassword;  // the three boxes as typed
    std::string newPassword;
    std::string confirmation;
};

// Checks the typed passwords (blanks at the ends do not count) and hands the hash of the new
// password to updateDB. Its answer does not change the outcome: a failed write is logged there.
PasswordChange ChangeOwnPassword(const PasswordChangeRequest& request,
                                 const std::function<bool(const std::string&)>& updateDB, int hashIterations = 0);

}  // namespace appadmin
