// Change of one's own password: verify the old password against the stored hash, store the
// hash of the new one.
#include "app/admin/change_password.h"

#include "app/admin/user_admin.h"
#include "base/text/sql_escape.h"
#include "platform/data/wquery.h"
#include "platform/secret/password_hash.h"
#include "platform/win/format_message.h"

namespace appadmin {

// Keeps two cases apart for the caller: no value means there is no user to change, while an empty
// string means the row exists but its password is NULL.
std::optional<std::string> StoredPasswordHash(WTransaction& transaction, std::int32_t userId)
{
    if (userId == 0)
        return std::nullopt;
    WQuery query(&transaction);
    query.SetSQL(kChangePasswordUserQuery);
    query.SetParameter(1, WDataValue(userId));
    if (!query.Open() || query.IsEOF())
        return std::nullopt;
    return query.IsNull(2) ? std::string() : query.GetString(2);
}

// The hash stands between quotes in the statement, so it is escaped first; the id goes in as a
// plain number.
std::string ChangePasswordStatement(std::string_view hash, std::int32_t userId)
{
    return win::formatMessage("update kontaktuser set password = '%1!s!' where userid = %2!d!",
                              {apptext::EscapeSqlString(hash), userId});
}

// The cheap comparison comes first, so two differing new passwords give NotEqual even when the old
// one is wrong too. The new hash is computed after both checks have passed.
PasswordChange ChangeOwnPassword(const PasswordChangeRequest& request,
                                 const std::function<bool(const std::string&)>& updateDB, int hashIterations)
{
    const std::string newPassword = TrimEnds(request.newPassword);
    if (newPassword != TrimEnds(request.confirmation))
        return PasswordChange::NotEqual;
    if (!secret::CheckPassword(TrimEnds(request.oldPassword), request.storedHash))
        return PasswordChange::WrongOld;
    // Zero or a negative count selects the default number of iterations.
    const std::string hash =
        secret::HashPassword(newPassword, hashIterations > 0 ? hashIterations : secret::kDefaultIterations);
    if (hash.empty())
        return PasswordChange::HashFailed;
    updateDB(ChangePasswordStatement(hash, request.userId));
    return PasswordChange::Stored;
}

}  // namespace appadmin
