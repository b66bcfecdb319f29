// A password kept as a registry value: written protected, read protected or, from an earlier
// installation, as clear text.
#pragma once

#include "platform/win/registry.h"

#include <string>

namespace secret {

enum class StoredPassword { Missing, Clear, Protected, Unreadable };

// Reads the value `name` of the key into plain (empty unless Clear or Protected); error says why
// an Unreadable value could not be opened, never what it holds. A value of the machine hive that
// only this account's key opens (protected before the installation had a key) is protected anew
// with the installation's key and written back; when that write fails the value still reads as
// Protected, and error says why it was not taken over.
StoredPassword ReadStoredPassword(const win::RegistryKey& key, const std::string& name, std::string& plain,
                                  std::string& error);
// Writes plain protected with the key of the key's hive under `name`; false with a reason when
// it could not be protected or written. Nothing is ever written in the clear.
bool WriteStoredPassword(const win::RegistryKey& key, const std::string& name, const std::string& plain,
                         std::string& error);

}  // namespace secret
