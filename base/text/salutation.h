// The letter salutation of a person ("Sehr geehrter Herr Dr. Meier", "Dear Madam"), chosen by
// the beginning of the person's salutation text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class WTransaction;

namespace apptext {

// German for a salutation beginning with "Herr", "Frau" or "Frä", English for "Mr", "Mis" or "Ms"
// (case of A to Z ignored), otherwise an empty text. German names the surname, after the title
// for letters when there is one; English uses neither.
std::string BuildSalutation(std::string_view salutation, const std::optional<std::string>& letterTitle,
                            std::string_view surname);

// The same, with the title for letters read from TITLE.TITLETEXTADDR of the title id.
std::string GetSalutation(WTransaction* transaction, std::uint32_t titleId, std::string_view salutation,
                          std::string_view surname);

}  // namespace apptext
