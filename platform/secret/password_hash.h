// The one password hash of the system: salted PBKDF2-HMAC-SHA256, stored as a self-describing
// text "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>" in KONTAKTUSER.PASSWORD.
// Every program that sets or checks a user's password goes through these functions.
#pragma once

#include <string>
#include <string_view>

namespace secret {

// Current recommendation for PBKDF2-HMAC-SHA256; stored with each hash, so it can grow later
// without invalidating the hashes already written.
inline constexpr int kDefaultIterations = 600000;

// Bounds accepted when reading a stored hash; they keep a damaged or hostile value from making
// a check run for hours or allocating without limit.
inline constexpr int kMinIterations = 1;
inline constexpr int kMaxIterations = 10000000;

inline constexpr std::string_view kHashScheme = "pbkdf2-sha256";

// Hashes the password with a fresh random 16-byte salt. Returns an empty text only when the
// random source or the key derivation fails (the caller must then not store anything).
// A smaller iteration count is meant for tests; production callers keep the default.
std::string HashPassword(std::string_view password, int iterations = kDefaultIterations);

// True when the password hashes to the stored value under the stored salt and iteration count.
// A stored text that is not a well-formed hash of this scheme (a plain legacy value included)
// never matches. The comparison takes the same time wherever the hashes differ.
bool CheckPassword(std::string_view password, std::string_view stored);

// True when the text has the form of a hash of this scheme, so a caller can tell a stored hash
// from a plain value left in an older database.
bool IsPasswordHash(std::string_view stored);

}  // namespace secret
