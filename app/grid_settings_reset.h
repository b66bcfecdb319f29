// The reset of saved grid layouts after field captions were renamed or restored: every
// registry key whose name contains "Grid" (case-sensitive) goes, in the product key and below
// each user's key, so the grids start again from their built-in columns.
#pragma once

#include "platform/win/registry.h"

#include <functional>
#include <string>
#include <string_view>

// Deletes the grid keys; failures are logged one by one. True when every deletion succeeded.
bool ResetGridSettings(win::Hive hive, const std::string& productKey,
                       const std::function<void(std::string_view text, int level)>& log);
