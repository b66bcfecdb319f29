// The registry: two hives (machine and user) of keys, subkeys and typed values, shared by all
// programs of the system and kept in files below RUR_REGISTRY_DIR. Key paths use '\' between
// key names; key and value names compare without regard to case, as on Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace win {

enum class Hive { LocalMachine, CurrentUser };

// Value types keep the Windows numbers so stored data and dumps read the same.
enum class RegType : int { Text = 1, Binary = 3, Number = 4 };

struct RegValue {
    RegType type = RegType::Text;
    std::string text;                  // Text
    std::uint32_t number = 0;          // Number
    std::vector<unsigned char> bytes;  // Binary

    static RegValue ofText(std::string s);
    static RegValue ofNumber(std::uint32_t n);
    static RegValue ofBytes(std::vector<unsigned char> b);
};

// Result of a registry call that can fail for more than one reason.
enum class RegStatus { Ok, NotFound, AccessDenied, Failed };

// Keys. An empty path is the hive's root, which always exists.
RegStatus regCreateKey(Hive hive, const std::string& path);      // creates every missing level
bool regKeyExists(Hive hive, const std::string& path);
RegStatus regDeleteKey(Hive hive, const std::string& path);      // the key with all its subkeys
std::vector<std::string> regSubKeys(Hive hive, const std::string& path);    // names, stored case
std::vector<std::string> regValueNames(Hive hive, const std::string& path); // names, stored case

// Values. Setting a value creates its key when missing.
std::optional<RegValue> regGetValue(Hive hive, const std::string& path, const std::string& name);
RegStatus regSetValue(Hive hive, const std::string& path, const std::string& name, const RegValue& value);
RegStatus regDeleteValue(Hive hive, const std::string& path, const std::string& name);
// Sets several values of one key in one write: all of them, or none when one cannot be written.
RegStatus regSetValues(Hive hive, const std::string& path,
                       const std::vector<std::pair<std::string, RegValue>>& values);

// True when this process may write the hive (the store's file is writable).
bool regHiveWritable(Hive hive);

// "HKLM"/"HKEY_LOCAL_MACHINE" and "HKCU"/"HKEY_CURRENT_USER" (any case); nullopt otherwise.
std::optional<Hive> parseHive(const std::string& name);

// Reads a value and tells a missing key or value (NotFound) from a store that cannot be read.
RegStatus regQueryValue(Hive hive, const std::string& path, const std::string& name, RegValue& value);

// Why the last registry call of this thread did not return Ok; empty after a success.
std::string regLastError();

// Closes this process's store files; the next call reopens them. Call before fork() so that a
// child never shares the parent's open database.
void regCloseStores();

// The form under which key and value names are compared, stored beside each name: the upper
// fold of case_fold.h, every other byte unchanged.
std::string regFoldName(const std::string& name);

// A key remembered by hive and path, for code that reads and writes several values of one key.
class RegistryKey {
public:
    RegistryKey(Hive hive, std::string path);

    Hive hive() const { return hive_; }
    const std::string& path() const { return path_; }
    RegistryKey subKey(const std::string& name) const;

    bool exists() const;
    RegStatus create() const;
    std::vector<std::string> subKeyNames() const;
    std::vector<std::string> valueNames() const;

    std::optional<RegValue> value(const std::string& name) const;
    std::optional<std::string> text(const std::string& name) const;      // Text values only
    std::optional<std::uint32_t> number(const std::string& name) const;  // Number values only

    RegStatus setText(const std::string& name, std::string text) const;
    RegStatus setNumber(const std::string& name, std::uint32_t number) const;
    RegStatus setBytes(const std::string& name, std::vector<unsigned char> bytes) const;
    RegStatus deleteValue(const std::string& name) const;

private:
    Hive hive_;
    std::string path_;
};

}  // namespace win
