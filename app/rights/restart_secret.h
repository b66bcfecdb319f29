// The hand-over of a login across a restart for synchronisation. The registry value "Restart"
// can be written by anyone who can write the product key, so it alone logs nobody in: the
// exiting instance also leaves a one-time secret bound to the logged-in user's id, in a file
// only this system user can read (mode 0600 in the private runtime folder). The restarted
// login consumes it at once and accepts the restart only when it names the preselected user.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace apprights {

// A secret older than this is refused: the restart it belonged to never came.
inline constexpr std::chrono::hours kRestartSecretLifetime{24};

// The file of the secret in the runtime folder.
std::string RestartSecretPath();

// Writes a fresh secret (a random token bound to the user id), replacing any earlier one.
// False, with the reason in *error, when it cannot be written.
bool WriteRestartSecret(std::int32_t userId, std::string* error = nullptr);

// Reads and deletes the secret. The user id it is bound to when the file is a regular file of
// this user that nobody else may read or write, well formed, with a fresh random token and not
// older than its lifetime; nullopt (with the reason in *reason) otherwise or when there is none.
std::optional<std::int32_t> ConsumeRestartSecret(std::string* reason = nullptr);

}  // namespace apprights
