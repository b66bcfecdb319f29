// Reading the installation's client number from the product key.
#include "base/rights/client_number.h"

#include "platform/win/registry_integer.h"

namespace apprights {

std::optional<int> ReadClientNumber(win::Hive hive, const std::string& productKey)
{
    return win::regIntegerValue(hive, productKey, kClientNumberValue);
}

}  // namespace apprights
