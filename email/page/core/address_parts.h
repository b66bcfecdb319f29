// Mail addresses on the e-mail page: the addresses a person's EMAIL and FREEFIELD1 columns hold,
// the addresses of a mail's sender and recipient texts, and the names an entry shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace emailpage {

// One mail address: of a person of the current address (the load), or of a mail's header list
// resolved to one person (the three address lists). The address is always the mail's own.
struct AddressEntry {
    std::uint32_t personId = 0;
    std::string address;
    std::uint32_t emailAdrId = 0;
    std::string surname;
    std::string firstName;
};

// The addresses of one person: EMAIL split at commas, semicolons and blanks, then FREEFIELD1
// split at commas and blanks only (a semicolon joins there); each part trimmed and kept when it
// is longer than 2 characters and holds both "@" and ".".
std::vector<std::string> PersonAddresses(std::string_view email, std::string_view freeField1);

// The parts of a header list: split at commas, semicolons and blanks; text in double or single
// quotes stays one part without its quotes (a backslash inside quotes takes the next character
// as it is); parts kept when longer than 3 characters and holding "@".
std::vector<std::string> HeaderListAddresses(std::string_view text);

// The entry text of a resolved person: company, surname and first name without the empty ones,
// joined by ", "; the address itself when all three are empty.
std::string ResolvedEntryText(const std::string& company, const std::string& surname,
                              const std::string& firstName, const std::string& address);

// The selection label's text of a person: the company, then ", " and salutation, title, first
// name and surname joined by blanks (no comma when the company is empty).
std::string PersonLabelText(const std::string& company, const std::vector<std::string>& nameParts);

}  // namespace emailpage
