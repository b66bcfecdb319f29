// The lists the references wizard shows without a grid: the persons that already use a mail
// address (in EMAIL or FREEFIELD1, the address matching only itself), and the company, main
// contact and further contacts of the address chosen for a new person.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class WTransaction;

namespace emailref {

// Company name, surname and first name of each person whose EMAIL or FREEFIELD1 contains the
// address, the non-empty ones joined by ", ", in the database's order. A failed query gives none.
std::vector<std::string> PersonsUsingAddress(WTransaction& transaction, const std::string& address);

struct AddressContacts {
    std::string company;
    std::string mainContact;               // the default person
    std::vector<std::string> furtherContacts;
};

// The address's persons as "surname, first name" (either alone when the other is empty).
AddressContacts ReadAddressContacts(WTransaction& transaction, std::int64_t addressId);

// The non-empty parts joined by ", ".
std::string JoinNonEmpty(const std::vector<std::string>& parts);

}  // namespace emailref
