// The password check of a chosen user, by the login's rule: the typed password against the
// user's stored hash, read for the check only and kept nowhere.
#pragma once

#include <string>

class WTransaction;

namespace conduit {

bool CheckUserPassword(WTransaction& connection, int userId, const std::string& password);

}  // namespace conduit
