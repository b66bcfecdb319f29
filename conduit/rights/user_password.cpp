// Reading the stored hash of one user and checking the password against it.
#include "conduit/rights/user_password.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/secret/password_hash.h"

namespace conduit {

bool CheckUserPassword(WTransaction& connection, int userId, const std::string& password)
{
    WQuery user(&connection);
    user.SetSQL("SELECT PASSWORD FROM KONTAKTUSER WHERE USERID = ?");
    user.SetParameter(1, WDataValue(userId));
    return user.Open() && user.MoveFirst() && secret::CheckPassword(password, user.GetString(1));
}

}  // namespace conduit
