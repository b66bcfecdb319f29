// Reading a registry value as a whole number.
#include "platform/win/registry_integer.h"

#include <cstdlib>

namespace win {

std::optional<int> regIntegerValue(Hive hive, const std::string& path, const std::string& name)
{
    const std::optional<RegValue> value = regGetValue(hive, path, name);
    if (!value)
        return std::nullopt;
    if (value->type == RegType::Number)
        return static_cast<int>(value->number);
    if (value->type == RegType::Text)
        return std::atoi(value->text.c_str());
    return std::nullopt;
}

}  // namespace win
