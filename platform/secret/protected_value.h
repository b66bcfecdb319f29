// Passwords the programs keep in the registry, stored protected: AES-256-GCM under a random
// per-user key held in a key file of mode 0600 beside the registry store. A value is binary:
// a version byte, the 12-byte nonce, the ciphertext and the 16-byte tag; the value's name is
// the associated data, so a value copied under another name does not open.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace secret {

// The key file: "secret.key" in the registry's folder.
std::string ProtectionKeyPath();

// Encrypts plain for the value `name`; false with a reason when the key cannot be had.
bool ProtectValue(std::string_view name, std::string_view plain, std::vector<unsigned char>& value,
                  std::string& error);
// Decrypts a value written by ProtectValue under the same name; false with a reason (never the
// value) when the key file is missing, readable by others, or the value is damaged or foreign.
bool UnprotectValue(std::string_view name, const std::vector<unsigned char>& value, std::string& plain,
                    std::string& error);

}  // namespace secret
