// The country of new addresses: the setting "DefaultCountryCode" holds a country id (CCODEID)
// that goes into the INSERT of a new address. Only a whole number is used; anything else
// means no country (NULL), so a setting can never change what the statement does.
#pragma once

#include "platform/win/registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace addresscore {

inline constexpr const char* kDefaultCountryCodeValue = "DefaultCountryCode";

// Decimal digits with optional blanks around them, within 0 .. 2147483647; nullopt otherwise.
std::optional<std::int64_t> ParseDefaultCountryCode(std::string_view text);

// The setting from the settings key (a text value, or a number value as it stands).
std::optional<std::int64_t> ReadDefaultCountryCode(const win::RegistryKey& settingsKey);

// The country that a new installation's addresses get (Deutschland in the shipped database).
inline constexpr std::int64_t kShippedDefaultCountry = 1;

// Gives a settings key that never had the setting the shipped default country, when that country
// exists. An empty value stands for "no default" chosen in the country list and is kept, so the
// default never comes back once the user removed it. True when the value was written.
bool SetShippedDefaultCountry(const win::RegistryKey& settingsKey, bool shippedCountryExists);

// The SQL text of the country in the INSERT: the number, or "NULL".
std::string DefaultCountrySql(const std::optional<std::int64_t>& country);

}  // namespace addresscore
