// The mail users the mirror keeps in memory during one run: a Contact holds the property set of
// one entry, remembers which properties its setters changed, and carries the new and delete
// marks; a WABContact writes it back into the address book, and only when something changed.
#pragma once

#include "base/text/log_sink.h"
#include "wabsync/vcard/address_book.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wabsync {

class Contact {
public:
    // An entry read from the address book (not new).
    explicit Contact(Entry entry);
    // A new entry, not yet in the address book.
    Contact();
    virtual ~Contact() = default;

    const Entry& entry() const { return entry_; }
    const std::string& GetEntryID() const { return entry_.entryId; }
    bool IsSameEntry(std::string_view entryId) const { return !entryId.empty() && entryId == entry_.entryId; }
    bool isNew() const { return new_; }

    // "P<id>" keyword: the person id, 0 for an entry the program did not make.
    std::uint32_t GetPersonId() const;
    bool IsLinkedToPerson() const { return GetPersonId() != 0; }
    bool SetPersonId(std::uint32_t personId);

    // The common step of the text setters: a value equal byte for byte changes nothing; a
    // change is recorded. The company, surname and given-name setters record the display name
    // too, which is composed only when the entry is written.
    bool SetText(PropTag tag, std::string_view text);
    // The same for a text the caller gives away: it is moved into the entry, not copied.
    bool TakeText(PropTag tag, std::string text);
    // "YYYY-MM-DD" (a longer text with a time after a blank is taken by its date); empty clears
    // a stored birthday. A text that is no calendar date is left out of the entry, so it clears
    // too, and the warning goes to the log.
    bool SetBirthday(std::string_view text, const apptext::LogSink& log = {});
    bool SetAddrType(std::string_view text) { return SetText(PropTag::PR_ADDRTYPE, text); }
    void MarkChanged(PropTag tag);
    const std::vector<PropTag>& changedProperties() const { return changed_; }

    // Only an entry of the program carries the delete mark; always true.
    bool SetDelete(bool flag);
    bool IsDeleted() const { return deleted_; }

    // "ACME, Miller, Anna": company, surname and given name, the non-empty ones joined by ", ".
    std::string composedDisplayName() const;

protected:
    Entry entry_;
    std::vector<PropTag> changed_;
    std::bitset<kPropTagCount> changedSet_;
    bool new_ = false;
    bool deleted_ = false;
};

class WABContact final : public Contact {
public:
    using Contact::Contact;
    // Creates, deletes or updates the entry. False when the address book refused; the reason is
    // logged and the entry is written again by the next run as far as it still differs.
    bool UpdateWAB(AddressBook& book, const apptext::LogSink& log);
};

}  // namespace wabsync
