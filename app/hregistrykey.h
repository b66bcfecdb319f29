// HRegistryKey: a registry key that remembers the root and path it was opened with, so that
// it can delete one of its subkeys together with everything below it.
#pragma once

#include "platform/forms/wregistrykey.h"

#include <string>

class HRegistryKey : public WRegistryKey {
public:
    HRegistryKey() = default;
    ~HRegistryKey() override;  // closes the key

    // Remembers root and path (also when opening fails), closes a key still open and opens
    // this one with the access rights.
    bool Open(win::Hive root, const std::string& path, unsigned access);

    // Deletes the subkey `name` and every key below it, deepest first. Stops at the first key
    // that cannot be opened or deleted (those deleted before stay deleted) and returns false.
    bool DeleteKeyTree(const std::string& name);

    const std::string& GetOpenedPath() const { return path_; }

private:
    std::string path_;
    win::Hive root_ = win::Hive::LocalMachine;
};
