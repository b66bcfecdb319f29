// Reading and checking the default country of new addresses.
#include "records/address/core/default_country.h"

namespace addresscore {

// Turns the stored default-country setting into the value for a new address's INSERT. Text and
// number values go through the same strict digit parser, and a value it rejects comes out as NULL
// in the SQL. The first-time write leaves an existing setting alone, even one that would not
// parse.
std::optional<std::int64_t> ParseDefaultCountryCode(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // Ten characters is the length of 2147483647, so the loop cannot overflow 64 bits. Leading
    // zeros count too: "00000000001" is refused although it means 1.
    if (text.size() > 10)
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 2147483647)
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> ReadDefaultCountryCode(const win::RegistryKey& settingsKey) {
    const std::optional<win::RegValue> value = settingsKey.value(kDefaultCountryCodeValue);
    if (!value)
        return std::nullopt;
    if (value->type == win::RegType::Number)
        return ParseDefaultCountryCode(std::to_string(value->number));
    if (value->type == win::RegType::Text)
        return ParseDefaultCountryCode(value->text);
    return std::nullopt;
}

bool SetShippedDefaultCountry(const win::RegistryKey& settingsKey, bool shippedCountryExists) {
    if (!shippedCountryExists || settingsKey.value(kDefaultCountryCodeValue))
        return false;
    // The key is created before the value is set; failure of either step returns false.
    return settingsKey.create() == win::RegStatus::Ok &&
           settingsKey.setText(kDefaultCountryCodeValue, std::to_string(kShippedDefaultCountry)) == win::RegStatus::Ok;
}

std::string DefaultCountrySql(const std::optional<std::int64_t>& country) {
    return country ? std::to_string(*country) : std::string("NULL");
}

}  // namespace addresscore
