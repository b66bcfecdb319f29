// Passwords the programs keep in the registry, stored protected: AES-256-GCM under a random key
// of the value's hive, held in a key file beside the hive's store. A value of the machine hive
// belongs to the installation, so its key lies beside HKLM.db and every account of that program
// folder opens it (mode 0660 in a group-shared folder, as the hive has, else 0600); a value of
// the user hive keeps the account's own key (mode 0600). A value is binary: a version byte, the
// 12-byte nonce, the ciphertext and the 16-byte tag; the value's name is the associated data, so
// a value copied under another name does not open.
#pragma once

#include "platform/win/registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace secret {

// The key file of the hive's values: "secret.key" in the folder of the hive's store.
std::string ProtectionKeyPath(win::Hive hive);

// Encrypts plain for the value `name` of the hive; false with a reason when the key cannot be
// had. The key is made on first use.
bool ProtectValue(win::Hive hive, std::string_view name, std::string_view plain, std::vector<unsigned char>& value,
                  std::string& error);
// Decrypts a value written by ProtectValue for the same hive and name; false with a reason (never
// the value) when the key file is missing, open to others than the hive's users, or the value is
// damaged or foreign.
bool UnprotectValue(win::Hive hive, std::string_view name, const std::vector<unsigned char>& value,
                    std::string& plain, std::string& error);

}  // namespace secret
