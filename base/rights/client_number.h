// The installation's client number as both programs read it: the value "SyncClientId" of the
// product key, a number as it is, a text by its leading decimal digits (the settings dialog
// writes "1" to "120"). The number selects the range new ids are drawn from (next_id.h); the
// main program draws them, and the upload lets a journal change the id marks of that range alone.
#pragma once

#include "platform/win/registry.h"

#include <optional>
#include <string>

namespace apprights {

inline constexpr const char* kClientNumberValue = "SyncClientId";

// The client number below the product key of the hive; none when the value is missing or is
// neither a number nor a text.
std::optional<int> ReadClientNumber(win::Hive hive, const std::string& productKey);

}  // namespace apprights
