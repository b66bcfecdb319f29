// The whole number a registry value holds, read as the programs have always read their numeric
// settings: a Number value as it is, a Text value by its leading decimal digits (0 when it has
// none), so "3" written by a settings dialog and 3 written as a number read the same.
#pragma once

#include "platform/win/registry.h"

#include <optional>
#include <string>

namespace win {

// None when the value is missing or binary.
std::optional<int> regIntegerValue(Hive hive, const std::string& path, const std::string& name);

}  // namespace win
