// An address-book entry as the sync engine sees it: its id, whether it is a mail user or a
// group, its texts by property tag, and a group's member ids. Plain values, no storage.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wabsync {

// The property tags of an entry that the engine reads or writes.
enum class PropTag {
    PR_ACCOUNT, PR_ADDRTYPE, PR_BIRTHDAY, PR_BUSINESS_FAX_NUMBER, PR_BUSINESS_HOME_PAGE,
    PR_BUSINESS_TELEPHONE_NUMBER, PR_COMMENT, PR_COMPANY_NAME, PR_CONTACT_ADDRTYPES,
    PR_CONTACT_DEFAULT_ADDRESS_INDEX, PR_CONTACT_EMAIL_ADDRESSES, PR_COUNTRY, PR_CUSTOMER_ID,
    PR_DEPARTMENT_NAME, PR_DISPLAY_NAME, PR_EMAIL_ADDRESS, PR_GIVEN_NAME,
    PR_HOME_TELEPHONE_NUMBER, PR_KEYWORD, PR_LANGUAGE, PR_LAST_MODIFICATION_TIME, PR_LOCALITY,
    PR_LOCATION, PR_MOBILE_TELEPHONE_NUMBER, PR_OFFICE_LOCATION, PR_ORGANIZATIONAL_ID_NUMBER,
    PR_PERSONAL_HOME_PAGE, PR_POST_OFFICE_BOX, PR_POSTAL_ADDRESS, PR_POSTAL_CODE,
    PR_STATE_OR_PROVINCE, PR_STREET_ADDRESS, PR_SURNAME, PR_TITLE,
};
inline constexpr std::size_t kPropTagCount = static_cast<std::size_t>(PropTag::PR_TITLE) + 1;

enum class EntryKind { MailUser, Group };

struct Entry {
    std::string entryId;  // empty until the entry exists
    EntryKind kind = EntryKind::MailUser;
    std::array<std::string, kPropTagCount> texts{};
    std::vector<std::string> members;  // entry ids, for a group
    // Read from a card of the program that was cut short or is otherwise damaged: it holds only
    // its id and mark, and its file is written anew, whole, at the next update.
    bool damaged = false;

    const std::string& text(PropTag tag) const { return texts[static_cast<std::size_t>(tag)]; }
    void setText(PropTag tag, std::string value) { texts[static_cast<std::size_t>(tag)] = std::move(value); }
};

// The person id of a keyword "P<decimal id>": the digits after the "P" up to the first other
// character; 0 for any other keyword (which marks an entry the program did not make).
std::uint32_t personIdOfKeyword(std::string_view keyword);

// True when the comment begins, without regard to case, with a status column name.
bool isStatusComment(std::string_view comment);

// True when the program made the entry: a mail user with a person id, a status group.
bool isOwnEntry(const Entry& entry);

}  // namespace wabsync
