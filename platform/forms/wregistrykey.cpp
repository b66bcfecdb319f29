// Registry keys over the registry store of platform/win.
#include "platform/forms/wregistrykey.h"

#include <cstdlib>

// Holds a root, a path and an access mask, and goes to the registry store by path at each read or
// write. Open checks that the key exists and that a mask with a write bit meets a writable store;
// later calls test the open flag and the mask. Create finishes through Open, so both leave the
// same state, and a failure in either leaves the key closed.
bool WRegistryKey::Open(win::Hive root, const std::string& path, unsigned access) {
    Close();
    if (!win::regKeyExists(root, path)) return false;
    // Either write bit is enough to require a writable store: 0x20019 contains neither 0x0002 nor
    // 0x0004 and passes, 0x2001F contains both.
    if ((access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) && !win::regHiveWritable(root)) return false;
    root_ = root;
    path_ = path;
    access_ = access;
    open_ = true;
    return true;
}

bool WRegistryKey::Create(win::Hive root, const std::string& path, unsigned access) {
    Close();
    if (!win::regKeyExists(root, path)) {
        if (!(access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY))) return false;
        if (win::regCreateKey(root, path) != win::RegStatus::Ok) return false;
    }
    return Open(root, path, access);
}

// Root and path keep their last values; the cleared flag is what stops further access.
void WRegistryKey::Close() {
    open_ = false;
    access_ = 0;
}

std::optional<win::RegValue> WRegistryKey::GetValue(const std::string& name) const {
    if (!canRead()) return std::nullopt;
    return win::regGetValue(root_, path_, name);
}

std::optional<std::string> WRegistryKey::GetStringValue(const std::string& name) const {
    auto value = GetValue(name);
    if (!value) return std::nullopt;
    // Numbers come back as decimal text, and binary data byte for byte, zero bytes included.
    if (value->type == win::RegType::Number) return std::to_string(value->number);
    if (value->type == win::RegType::Binary) return std::string(value->bytes.begin(), value->bytes.end());
    return value->text;
}

std::optional<std::uint32_t> WRegistryKey::GetNumberValue(const std::string& name) const {
    auto value = GetValue(name);
    if (!value) return std::nullopt;
    if (value->type == win::RegType::Number) return value->number;
    // Text such as "12 px" gives 12, and text without a leading number gives 0 rather than
    // nullopt.
    if (value->type == win::RegType::Text)
        return static_cast<std::uint32_t>(std::strtoul(value->text.c_str(), nullptr, 10));
    return std::nullopt;
}

bool WRegistryKey::SetStringValue(const std::string& name, const std::string& text) {
    return canWrite() && win::regSetValue(root_, path_, name, win::RegValue::ofText(text)) == win::RegStatus::Ok;
}

bool WRegistryKey::SetNumberValue(const std::string& name, std::uint32_t number) {
    return canWrite() && win::regSetValue(root_, path_, name, win::RegValue::ofNumber(number)) == win::RegStatus::Ok;
}

bool WRegistryKey::DeleteValue(const std::string& name) {
    return canWrite() && win::regDeleteValue(root_, path_, name) == win::RegStatus::Ok;
}

std::optional<std::string> WRegistryKey::EnumKey(int index) const {
    if (!open_ || index < 0 || !(access_ & KEY_ENUMERATE_SUB_KEYS)) return std::nullopt;
    // The list is read afresh at each call, so deleting subkeys while counting upwards shifts the
    // later ones down and skips some.
    auto names = win::regSubKeys(root_, path_);
    if (static_cast<std::size_t>(index) >= names.size()) return std::nullopt;
    return names[static_cast<std::size_t>(index)];
}

bool WRegistryKey::DeleteKey(const std::string& name) {
    if (!canWrite() || name.empty()) return false;
    std::string full = subPath(name);
    // As on Windows NT: a key that still has subkeys is not deleted.
    if (!win::regKeyExists(root_, full) || !win::regSubKeys(root_, full).empty()) return false;
    return win::regDeleteKey(root_, full) == win::RegStatus::Ok;
}
