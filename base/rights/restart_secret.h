// The hand-over of a login across a restart for synchronisation. The registry value "Restart"
// can be written by anyone who can write the product key, so it alone logs nobody in: the
// exiting instance also leaves a one-time secret bound to the logged-in user's id, in a file
// only this system user can read (mode 0600 in the private runtime folder), and keeps the
// SHA-256 of that file in the product key ("RestartCheck"). Neither half alone is enough: a
// file written by hand, or put back after use, has no matching check value, and the check
// value does not give away the random token. The restarted login consumes both at its first
// attempt, right or wrong, compares in constant time and accepts the restart only when the
// secret names the preselected user.
#pragma once

#include "platform/win/registry.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace apprights {

// A secret older than this is refused: the restart it belonged to never came.
inline constexpr std::chrono::hours kRestartSecretLifetime{24};

// The registry value of the product key that holds the SHA-256 (hex) of the secret file.
inline constexpr const char* kRestartCheckValue = "RestartCheck";

// The file of the secret in the runtime folder.
std::string RestartSecretPath();

// The product key of the main program (HKEY_LOCAL_MACHINE), where the check value is kept.
win::RegistryKey RestartProductKey();

// Writes a fresh secret (a random token bound to the user id) and its check value into the
// product key, replacing any earlier pair. False, with the reason in *error, when either cannot
// be written; nothing usable is then left behind.
bool WriteRestartSecret(std::int32_t userId, std::string* error = nullptr,
                        const win::RegistryKey& productKey = RestartProductKey());

// Reads and deletes the secret and its check value. The user id it is bound to when the file is
// a regular file of this user that nobody else may read or write, its hash equals the check
// value, it is well formed and not older than its lifetime; nullopt (with the reason in
// *reason) otherwise or when there is none.
std::optional<std::int32_t> ConsumeRestartSecret(std::string* reason = nullptr,
                                                 const win::RegistryKey& productKey = RestartProductKey());

}  // namespace apprights
