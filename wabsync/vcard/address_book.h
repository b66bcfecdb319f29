// What the sync engine needs of an address book, so the engine does not depend on where the
// entries are kept: load, look up by entry id and by person id, create, update and delete
// the program's own entries, and the member lists of groups.
#pragma once

#include "wabsync/vcard/entry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wabsync {

class AddressBook {
public:
    virtual ~AddressBook() = default;

    // Reads every entry anew. False with the reason when the book cannot be read at all;
    // single entries that cannot be read are left out and named in problems().
    virtual bool load(std::string* error) = 0;
    // The entries read by the last load and changed since, in a stable order.
    virtual std::vector<const Entry*> entries() const = 0;
    // Why single entries were left out by the last load, one text each.
    virtual const std::vector<std::string>& problems() const = 0;

    virtual const Entry* findByEntryId(std::string_view entryId) const = 0;
    // The first mail user whose keyword carries the person id.
    virtual const Entry* findByPersonId(std::uint32_t personId) const = 0;

    // Stores a new entry of the program (isOwnEntry must hold) and gives it its entry id.
    virtual bool create(Entry& entry, std::string* error) = 0;
    // Rewrites an entry of the program; the stored entry and the new values must both be own.
    virtual bool update(const Entry& entry, std::string* error) = 0;
    // Removes an entry of the program.
    virtual bool remove(std::string_view entryId, std::string* error) = 0;

    // The entry ids of a group's members; empty for anything that is no group.
    virtual std::vector<std::string> members(std::string_view groupId) const = 0;
    // Replaces the members of one of the program's groups.
    virtual bool setMembers(std::string_view groupId, std::vector<std::string> memberIds, std::string* error) = 0;

    // About so many of the program's entries will be in the book after the writes that follow, so
    // that a book can size its tables once instead of growing them entry by entry. Only a hint:
    // any number of entries may still be written.
    virtual void expectEntries(std::size_t /*count*/) {}
    // From here on writes may be held back and made durable together, which costs far less than
    // one flush to disk per entry; flush() ends the batch, and every write before it is then on
    // disk. Without a batch each write is durable when it returns.
    virtual void beginBatch() {}
    virtual bool flush(std::string* /*error*/) { return true; }
    // Puts every write of the batch so far in place, each entry whole, before any later write;
    // the batch goes on, and its flush() makes them durable with the rest.
    virtual bool putInPlace(std::string* /*error*/) { return true; }
};

}  // namespace wabsync
