// RegistryKey: a hive and a key path held together, so that code reading or writing several
// values of one key names the key once.
#include "platform/win/registry.h"

namespace win {

// Pairs a hive with a path and passes both to the free registry functions on each access. The
// object holds no open handle and no cached value, so building one touches no store, the key need
// not exist, and two objects for one key read the same data.
RegistryKey::RegistryKey(Hive hive, std::string path) : hive_(hive), path_(std::move(path)) {}

RegistryKey RegistryKey::subKey(const std::string& name) const
{
    // A path directly below the root has no leading '\', so the separator is added only below a
    // named key: Software and RUR give Software\RUR.
    if (path_.empty())
        return RegistryKey(hive_, name);
    return RegistryKey(hive_, path_ + '\\' + name);
}

bool RegistryKey::exists() const
{
    return regKeyExists(hive_, path_);
}

RegStatus RegistryKey::create() const
{
    return regCreateKey(hive_, path_);
}

std::vector<std::string> RegistryKey::subKeyNames() const
{
    return regSubKeys(hive_, path_);
}

std::vector<std::string> RegistryKey::valueNames() const
{
    return regValueNames(hive_, path_);
}

std::optional<RegValue> RegistryKey::value(const std::string& name) const
{
    return regGetValue(hive_, path_, name);
}

std::optional<std::string> RegistryKey::text(const std::string& name) const
{
    auto v = value(name);
    // A value of another type reads as missing; callers that must tell the two apart use value().
    if (!v || v->type != RegType::Text)
        return std::nullopt;
    return std::move(v->text);
}

std::optional<std::uint32_t> RegistryKey::number(const std::string& name) const
{
    const auto v = value(name);
    // Text is not converted: a stored text "3" gives nullopt here, while regIntegerValue reads it
    // as 3.
    if (!v || v->type != RegType::Number)
        return std::nullopt;
    return v->number;
}

RegStatus RegistryKey::setText(const std::string& name, std::string text) const
{
    return regSetValue(hive_, path_, name, RegValue::ofText(std::move(text)));
}

RegStatus RegistryKey::setNumber(const std::string& name, std::uint32_t number) const
{
    return regSetValue(hive_, path_, name, RegValue::ofNumber(number));
}

RegStatus RegistryKey::setBytes(const std::string& name, std::vector<unsigned char> bytes) const
{
    return regSetValue(hive_, path_, name, RegValue::ofBytes(std::move(bytes)));
}

RegStatus RegistryKey::deleteValue(const std::string& name) const
{
    return regDeleteValue(hive_, path_, name);
}

}  // namespace win
