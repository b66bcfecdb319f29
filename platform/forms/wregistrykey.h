// WRegistryKey: an open registry key with the access it was opened with. A key opened for
// reading (0x20019) refuses writes; 0x2001F allows setting values and creating subkeys.
#pragma once

#include "platform/win/registry.h"

#include <cstdint>
#include <optional>
#include <string>

inline constexpr unsigned KEY_QUERY_VALUE = 0x0001;
inline constexpr unsigned KEY_SET_VALUE = 0x0002;
inline constexpr unsigned KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr unsigned KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr unsigned KEY_READ = 0x20019;
inline constexpr unsigned KEY_WRITE = 0x20006;
inline constexpr unsigned KEY_READ_WRITE = 0x2001F;
inline constexpr unsigned KEY_ALL_ACCESS = 0xF003F;

class WRegistryKey {
public:
    WRegistryKey() = default;
    virtual ~WRegistryKey() = default;

    // Opens an existing key; false when it is missing, or write access was asked of a store
    // this process may not write.
    bool Open(win::Hive root, const std::string& path, unsigned access = KEY_READ);
    // Opens the key, creating every missing level; needs write access.
    bool Create(win::Hive root, const std::string& path, unsigned access = KEY_READ_WRITE);
    void Close();
    bool IsOpen() const { return open_; }
    win::Hive GetRoot() const { return root_; }
    const std::string& GetPath() const { return path_; }
    unsigned GetAccess() const { return access_; }

    // Values. Reading a number from a text value reads its leading decimal number.
    std::optional<std::string> GetStringValue(const std::string& name) const;
    std::optional<std::uint32_t> GetNumberValue(const std::string& name) const;
    std::optional<win::RegValue> GetValue(const std::string& name) const;
    bool ValueExists(const std::string& name) const { return GetValue(name).has_value(); }
    bool SetStringValue(const std::string& name, const std::string& text);
    bool SetNumberValue(const std::string& name, std::uint32_t number);
    bool DeleteValue(const std::string& name);

    // The name of subkey number `index` (0-based, in stored order); nullopt past the last.
    std::optional<std::string> EnumKey(int index) const;
    // Deletes a direct subkey that has no subkeys of its own; an empty name is refused.
    bool DeleteKey(const std::string& name);

private:
    bool canRead() const { return open_ && (access_ & KEY_QUERY_VALUE); }
    bool canWrite() const { return open_ && (access_ & KEY_SET_VALUE); }
    std::string subPath(const std::string& name) const { return path_.empty() ? name : path_ + "\\" + name; }

    win::Hive root_ = win::Hive::LocalMachine;
    std::string path_;
    unsigned access_ = 0;
    bool open_ = false;
};
