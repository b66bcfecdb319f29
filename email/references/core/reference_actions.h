// The four actions of the references wizard, window-free: add a mail address to a person's
// EMAIL or FREEFIELD1, make a new person with it at an address, make a new address whose
// default person carries it, and unlink it from one header field of one mail. Each tests the
// user's right before it writes, writes through the main window's write path with every value
// escaped, and says which UI text to show when it refuses or fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class ContactServices;

namespace emailref {

// The page the main window shows after a new record: none, the address page or the person page.
enum class ShowPage { None = 0, Address = 1, Person = 2 };

struct ActionResult {
    bool ok = false;
    // Tag of the UI text of the message box to show; empty when nothing is to be shown.
    std::string message;
    // The text of the box when it is made here rather than read by a tag (a refused new id).
    std::string messageText;
    // The new record on success of NewPerson and NewAddress (it is then the current record).
    std::int64_t addressId = 0;
    std::int64_t personId = 0;
    ShowPage show = ShowPage::None;
};

// The shortest address the adding and the removing accept.
inline constexpr std::size_t kMinAddressLength = 3;

// Appends the address to the person's addresses: into EMAIL when it is empty, else into
// FREEFIELD1 when that is empty, else to EMAIL after a comma. Refused when either column
// already contains the address, in any letter case, also as a part of a longer text. Needs the
// edit right on the owner user and group of the person's address.
ActionResult AddAddressToPerson(ContactServices& services, std::int64_t personId, const std::string& address);

// Deletes the links of this mail to the address in the named header field ("from", "to" or
// "cc") only. ok means the delete ran (the mail list is then to be reloaded). Needs the edit
// right on the current record.
ActionResult RemoveAddress(ContactServices& services, std::int64_t emailId, const std::string& headerField,
                           const std::string& address);

// A new person without a name carrying the address at the chosen address. Needs the edit or
// create right on the owner user and group of that address. On success the new person is the
// current record.
ActionResult NewPerson(ContactServices& services, std::int64_t addressId, const std::string& address);

// A new address owned by the user and the user's first group, with the default country when
// the setting holds a whole number, and its default person carrying the address, written as
// one unit. Needs the create right on records of one's own. On success the new address is the
// current record, owned by the user; on refusal or failure the owner stays as it was.
ActionResult NewAddress(ContactServices& services, const std::string& address,
                        const std::optional<std::int64_t>& country);

// The default country of new addresses from the services' settings key.
std::optional<std::int64_t> DefaultCountry(const ContactServices& services);

}  // namespace emailref
