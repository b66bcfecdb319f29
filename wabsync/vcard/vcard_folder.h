// The address book as a folder of vCard files ("vdir"): one ".vcf" per entry named after its
// UID, each written through a temporary file and a rename. Entries the program did not make
// are read and never changed.
#pragma once

#include "wabsync/vcard/address_book.h"
#include "platform/win/file_batch.h"
#include "wabsync/vcard/random_uuids.h"
#include "wabsync/vcard/vcard.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace wabsync {

class VCardFolder final : public AddressBook {
public:
    // newId gives the entry id of a new entry (a random UUID when not given).
    explicit VCardFolder(std::string folder, std::function<std::string()> newId = {});

    bool load(std::string* error) override;
    std::vector<const Entry*> entries() const override;
    const std::vector<std::string>& problems() const override { return problems_; }
    const Entry* findByEntryId(std::string_view entryId) const override;
    const Entry* findByPersonId(std::uint32_t personId) const override;
    bool create(Entry& entry, std::string* error) override;
    bool update(const Entry& entry, std::string* error) override;
    bool remove(std::string_view entryId, std::string* error) override;
    std::vector<std::string> members(std::string_view groupId) const override;
    bool setMembers(std::string_view groupId, std::vector<std::string> memberIds, std::string* error) override;
    void expectEntries(std::size_t count) override;
    // A batch puts its files in place every kBatchFiles files and at flush().
    void beginBatch() override;
    bool flush(std::string* error) override;
    bool putInPlace(std::string* error) override;
    static constexpr std::size_t kBatchFiles = 1000;

    // The file that holds the entry, empty when it is not known.
    std::string pathOf(std::string_view entryId) const;

private:
    struct Stored {
        // The entry as read. For a card this run made from an entry alone it is read from
        // `written` only when it is first asked for: a first run makes every card and asks for
        // none of them, so it keeps the text it wrote and no entry beside the engine's own.
        mutable std::unique_ptr<Entry> entry;
        // The card as read or last written, with everything the mapping leaves alone; none for a
        // card this run made from an entry alone, which the mapping makes again from its entry
        // when it is rewritten.
        std::optional<vcard::Card> card;
        std::string fileName;
        mutable std::string written;  // the text of such a card until its entry is read from it
    };
    // The stored entry, read from the written text at its first use; an empty entry for a
    // place that is being made.
    const Entry& entryOf(const Stored& stored) const;
    Stored* ownStored(std::string_view entryId, std::string* error);
    // Writes the entry's card; `isNew` when its file does not exist yet.
    bool write(Stored& stored, const Entry& entry, bool isNew, std::string* error);
    std::string newEntryId();
    unsigned newCardMode();

    std::string folder_;
    std::function<std::string()> newId_;
    // Both made anew by each load, that is once a run: the random ids of new entries when no
    // newId is given, and the mode of a new card's file (from one look at the folder).
    std::optional<RandomUuids> uuids_;
    std::optional<unsigned> newCardMode_;
    // Looked up by id, also by a string_view; entries() gives them in the order of their ids.
    struct IdHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
    };
    std::unordered_map<std::string, Stored, IdHash, std::equal_to<>> byId_;
    vcard::Card cardBuffer_;  // the card being rewritten, reused by every rewrite
    std::vector<std::string> problems_;
    std::unique_ptr<win::AtomicFileBatch> batch_;
};

// True when the entry id can be a file name as it is: letters, digits, '-', '_', '.' and '@',
// not beginning with '.', at most 200 characters.
bool isSafeFileStem(std::string_view id);

}  // namespace wabsync
