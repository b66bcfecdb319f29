// The address block of letters and forms as SQL functions of a print connection, so that a
// template's statement names the recipient exactly as the address page's clipboard copy does:
//   addressee(language, salutation, title, first name, surname)
//     the person line of the block, trimmed; empty when the surname is empty;
//   addressblock(language, company, company line 2, salutation, title, first name, surname,
//                person line 2, street, post code, city, country)
//     the street block, its lines joined by CR LF, without a break after the last line;
//   foreigncountry(country id, country)
//     the country when the address lies abroad (a country other than the home country), else
//     the empty text.
// The language is "de" for the German forms; any other text gives the English ones. Every text
// argument is trimmed of blanks; NULL is the empty text.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

class WTransaction;

namespace addressadmin {

// The home country's id as it stands when a statement runs; nullopt: no home country, every
// country an address names counts as abroad.
using HomeCountry = std::function<std::optional<std::int64_t>()>;

// Adds the three functions to the open connection; false when one of them could not be added.
bool AddAddressBlockFunctions(WTransaction& connection, HomeCountry homeCountry);

}  // namespace addressadmin
