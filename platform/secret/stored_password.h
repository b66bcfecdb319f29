// A password kept as a registry value: written protected, read protected or, from an earlier
// installation, as clear text.
#pragma once

#include "platform/win/registry.h"

#include <string>

namespace secret {

enum class StoredPassword { Missing, Clear, Protected, Unreadable };

// Reads the value `name` of the key into plain (empty unless Clear or Protected); error says why
// an Unreadable value could not be opened, never what it holds.
StoredPassword ReadStoredPassword(const win::RegistryKey& key, const std::string& name, std::string& plain,
                                  std::string& error);
// Writes plain protected under `name`; false with a reason when it could not be protected or
// written. Nothing is ever written in the clear.
bool WriteStoredPassword(const win::RegistryKey& key, const std::string& name, const std::string& plain,
                         std::string& error);

}  // namespace secret
