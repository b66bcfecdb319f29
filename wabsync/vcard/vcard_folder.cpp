// The vCard folder: reading every ".vcf" file, and writing, rewriting and deleting the
// program's own entries one file at a time.
#include "wabsync/vcard/vcard_folder.h"

#include "platform/win/file_modes.h"
#include "platform/win/files.h"
#include "wabsync/vcard/vcard_mapping.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace wabsync {

namespace {

constexpr std::uint64_t kMaxFileSize = 16u * 1024 * 1024;

bool fail(std::string* error, std::string message)
{
    if (error)
        *error = std::move(message);
    return false;
}

bool placingFailed(std::string* error, int code)
{
    return fail(error, "the files of the address book cannot be put in place: " + std::string(std::strerror(code)));
}

// The entry of a card the program wrote for a person that cannot be read as a card (cut short,
// or damaged otherwise): found by a whole line "X-RUR-KEYWORD:P<person id>" and a file named as
// the program names its cards. None for any other file: one the program did not make, or whose
// mark is lost, is left as it is.
std::optional<Entry> damagedOwnEntry(std::string_view text, std::string_view stem)
{
    if (!isSafeFileStem(stem))
        return std::nullopt;
    constexpr std::string_view kMark = "X-RUR-KEYWORD:";
    std::uint32_t personId = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            break;  // a last line without its end may itself be cut short
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.size() > kMark.size() && vcard::sameName(line.substr(0, kMark.size()), kMark)) {
            const std::string_view keyword = line.substr(kMark.size());
            const bool digitsOnly = keyword.size() > 1 && keyword.find_first_not_of("0123456789", 1) == std::string_view::npos;
            personId = digitsOnly ? personIdOfKeyword(keyword) : 0;
        } else if (vcard::sameName(line, "KIND:group")) {
            return std::nullopt;
        }
    }
    if (personId == 0)
        return std::nullopt;
    Entry entry;
    entry.entryId = std::string(stem);
    entry.setText(PropTag::PR_KEYWORD, "P" + std::to_string(personId));
    entry.damaged = true;
    return entry;
}

}  // namespace

bool isSafeFileStem(std::string_view id)
{
    if (id.empty() || id.size() > 200 || id[0] == '.')
        return false;
    for (const char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                        || c == '_' || c == '.' || c == '@';
        if (!ok)
            return false;
    }
    return true;
}

VCardFolder::VCardFolder(std::string folder, std::function<std::string()> newId)
    : folder_(std::move(folder)), newId_(std::move(newId))
{
}

std::string VCardFolder::newEntryId()
{
    if (newId_)
        return newId_();
    if (!uuids_)
        uuids_.emplace();
    return uuids_->next();
}

unsigned VCardFolder::newCardMode()
{
    if (!newCardMode_)
        newCardMode_ = win::newFileMode(folder_);
    return *newCardMode_;
}

void VCardFolder::expectEntries(std::size_t count)
{
    byId_.reserve(count);
}

bool VCardFolder::load(std::string* error)
{
    flush(nullptr);
    byId_.clear();
    problems_.clear();
    int code = 0;
    if (!win::createDirectories(folder_, &code))
        return fail(error, "the address-book folder " + folder_ + " cannot be made: " + std::strerror(code));
    // A run ended before its files were put in place (the main program ends a mirror that does
    // not stop in time) leaves their temporary files; they go before this run writes its own.
    win::removeLeftTemporaries(folder_);
    newCardMode_ = win::newFileMode(folder_);
    if (!newId_)
        uuids_.emplace();
    const std::vector<std::string> names = win::listMatchingFiles(folder_, "*.vcf", win::ListKind::FilesOnly, &code);
    if (code != 0)
        return fail(error, "the address-book folder " + folder_ + " cannot be read: " + std::strerror(code));
    for (const std::string& name : names) {
        if (name.size() < 5 || name.compare(name.size() - 4, 4, ".vcf") != 0)
            continue;  // the pattern ignores case; the layout names its files in lower case
        const std::string path = folder_ + '/' + name;
        const std::optional<std::uint64_t> size = win::fileSize(path);
        if (size && *size > kMaxFileSize) {
            problems_.push_back(name + ": the file is larger than " + std::to_string(kMaxFileSize) + " bytes");
            continue;
        }
        const std::optional<std::string> text = win::readWholeFile(path);
        if (!text) {
            problems_.push_back(name + ": the file cannot be read");
            continue;
        }
        std::vector<vcard::Card> cards;
        vcard::ParseError parseError;
        const bool parsed = vcard::parseCards(*text, cards, &parseError);
        if (!parsed || cards.size() != 1) {
            // A card of the program that cannot be read is written anew in its place; anything
            // else, also a file of several cards, is skipped and left as it is.
            const std::string stem = name.substr(0, name.size() - 4);
            std::optional<Entry> own = parsed ? std::nullopt : damagedOwnEntry(*text, stem);
            if (own && !byId_.contains(stem)) {
                byId_.emplace(stem, Stored{std::make_unique<Entry>(std::move(*own)), std::nullopt, name, {}});
                continue;
            }
            problems_.push_back(!parsed ? name + " line " + std::to_string(parseError.line) + ": " + parseError.message
                                        : name + ": the file holds " + std::to_string(cards.size()) + " cards, not one");
            continue;
        }
        Entry entry = entryFromCard(cards.front(), name.substr(0, name.size() - 4));
        if (byId_.contains(entry.entryId)) {
            problems_.push_back(name + ": the entry id " + entry.entryId + " is already used by " + byId_[entry.entryId].fileName);
            continue;
        }
        const std::string id = entry.entryId;
        byId_.emplace(id, Stored{std::make_unique<Entry>(std::move(entry)), std::move(cards.front()), name, {}});
    }
    return true;
}

std::vector<const Entry*> VCardFolder::entries() const
{
    std::vector<const std::pair<const std::string, Stored>*> byOrder;
    byOrder.reserve(byId_.size());
    for (const auto& idAndStored : byId_)
        byOrder.push_back(&idAndStored);
    std::sort(byOrder.begin(), byOrder.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    std::vector<const Entry*> out;
    out.reserve(byOrder.size());
    for (const auto* idAndStored : byOrder)
        out.push_back(&entryOf(idAndStored->second));
    return out;
}

const Entry& VCardFolder::entryOf(const Stored& stored) const
{
    if (!stored.entry) {
        // The folder wrote this text itself, so it reads; should it not, the entry keeps its id
        // alone rather than anything made up.
        auto entry = std::make_unique<Entry>();
        std::vector<vcard::Card> cards;
        const std::string_view stem = std::string_view(stored.fileName).substr(0, stored.fileName.size() - 4);
        if (!stored.written.empty() && vcard::parseCards(stored.written, cards) && cards.size() == 1)
            *entry = entryFromCard(cards.front(), stem);
        else if (!stored.written.empty())
            entry->entryId = stem;
        stored.entry = std::move(entry);
        std::string().swap(stored.written);
    }
    return *stored.entry;
}

const Entry* VCardFolder::findByEntryId(std::string_view entryId) const
{
    const auto it = byId_.find(entryId);
    return it == byId_.end() ? nullptr : &entryOf(it->second);
}

const Entry* VCardFolder::findByPersonId(std::uint32_t personId) const
{
    if (personId == 0)
        return nullptr;
    // The first in the order of the ids, as entries() gives them.
    const std::string* firstId = nullptr;
    const Entry* first = nullptr;
    for (const auto& [id, stored] : byId_) {
        const Entry& entry = entryOf(stored);
        if (entry.kind == EntryKind::MailUser && personIdOfKeyword(entry.text(PropTag::PR_KEYWORD)) == personId
            && (!firstId || id < *firstId)) {
            firstId = &id;
            first = &entry;
        }
    }
    return first;
}

std::string VCardFolder::pathOf(std::string_view entryId) const
{
    const auto it = byId_.find(entryId);
    return it == byId_.end() ? std::string{} : folder_ + '/' + it->second.fileName;
}

VCardFolder::Stored* VCardFolder::ownStored(std::string_view entryId, std::string* error)
{
    const auto it = byId_.find(entryId);
    if (it == byId_.end()) {
        fail(error, "no entry has the id " + std::string(entryId));
        return nullptr;
    }
    if (!isOwnEntry(entryOf(it->second))) {
        fail(error, "the entry " + std::string(entryId) + " was not made by this program and is left unchanged");
        return nullptr;
    }
    return &it->second;
}

bool VCardFolder::write(Stored& stored, const Entry& entry, bool isNew, std::string* error)
{
    if (!isOwnEntry(entry))
        return fail(error, "the entry carries no mark of this program");
    // A new card is written straight from the entry's texts. A rewrite goes through the run's
    // one card buffer, whose property list keeps its room from card to card: the card as read,
    // or made again from the entry it was made from, with the new values put in their places.
    const bool made = stored.card || stored.entry || !stored.written.empty();
    vcard::Card& card = cardBuffer_;
    std::string data;
    if (!made) {
        data.reserve(512);
        if (!writeNewCardText(entry, data, error))
            return false;
    } else {
        card.properties.clear();
        if (stored.card)
            card = *stored.card;
        else if (!writeEntryToCard(entryOf(stored), card, error))
            return false;
        if (!writeEntryToCard(entry, card, error))
            return false;
        data = vcard::writeCard(card);
    }
    int code = 0;
    const std::string path = folder_ + '/' + stored.fileName;
    // A new card's file gets the run's mode for new files: nothing is looked up for it. It gets
    // its name only when it is whole and on disk (written unnamed and linked, or through a
    // temporary name like a rewritten one): a program reading the folder must never see a part
    // of a card, and a file cut short by a crash under a card's name would be read as a broken
    // entry that is not the mirror's, and kept for good.
    const bool written = !batch_ ? win::writeFileAtomically(path, data, &code)
                         : isNew ? batch_->addWithMode(path, data, newCardMode(), &code)
                                 : batch_->add(path, data, &code);
    if (!written)
        return fail(error, "the file " + stored.fileName + " cannot be written: " + std::strerror(code));
    // A full batch is made durable and named by the batch's own thread while the next cards
    // are written; putInPlace() waits for it and tells its error, and flush() ends the batch
    // with a full commit that makes the names durable too.
    if (batch_ && batch_->pending() >= kBatchFiles)
        batch_->commitInBackground();
    // A card made from an entry alone is made again from it when needed, and its entry read
    // from its text; one with more in it than the mapping covers is kept with its entry.
    if (stored.card) {
        stored.entry = std::make_unique<Entry>(entryFromCard(card, entry.entryId));
        stored.card = std::move(card);
    } else {
        stored.entry.reset();
        stored.written = std::move(data);
    }
    return true;
}

bool VCardFolder::create(Entry& entry, std::string* error)
{
    std::string id = newEntryId();
    if (!isSafeFileStem(id))
        return fail(error, "the new entry id \"" + id + "\" cannot be used");
    // One look into the entries both finds an id in use and makes the new one's place.
    const auto [it, inserted] = byId_.try_emplace(id, Stored{{}, {}, id + ".vcf", {}});
    if (!inserted)
        return fail(error, "the new entry id \"" + id + "\" cannot be used");
    // The entry is written under its new id as it is, without a copy of its texts; it keeps
    // its former id when it cannot be written.
    std::string formerId = std::exchange(entry.entryId, std::move(id));
    if (!write(it->second, entry, true, error)) {
        entry.entryId = std::move(formerId);
        byId_.erase(it);
        return false;
    }
    return true;
}

bool VCardFolder::update(const Entry& entry, std::string* error)
{
    Stored* stored = ownStored(entry.entryId, error);
    return stored && write(*stored, entry, false, error);
}

bool VCardFolder::remove(std::string_view entryId, std::string* error)
{
    Stored* stored = ownStored(entryId, error);
    if (!stored)
        return false;
    const std::string path = folder_ + '/' + stored->fileName;
    if (batch_)
        batch_->cancel(path);
    if (std::remove(path.c_str()) != 0 && errno != ENOENT)
        return fail(error, "the file " + stored->fileName + " cannot be deleted: " + std::strerror(errno));
    byId_.erase(byId_.find(entryId));
    return true;
}

std::vector<std::string> VCardFolder::members(std::string_view groupId) const
{
    const Entry* entry = findByEntryId(groupId);
    return entry && entry->kind == EntryKind::Group ? entry->members : std::vector<std::string>{};
}

bool VCardFolder::setMembers(std::string_view groupId, std::vector<std::string> memberIds, std::string* error)
{
    Stored* stored = ownStored(groupId, error);
    if (!stored)
        return false;
    Entry changed = entryOf(*stored);
    if (changed.kind != EntryKind::Group)
        return fail(error, "the entry " + std::string(groupId) + " is no group");
    changed.members = std::move(memberIds);
    return write(*stored, changed, false, error);
}

void VCardFolder::beginBatch()
{
    if (!batch_)
        batch_ = std::make_unique<win::AtomicFileBatch>();
}

bool VCardFolder::putInPlace(std::string* error)
{
    int code = 0;
    return !batch_ || batch_->commitLeavingFoldersUnflushed(&code)
           || placingFailed(error, code);
}

bool VCardFolder::flush(std::string* error)
{
    if (!batch_)
        return true;
    int code = 0;
    const bool ok = batch_->commit(&code);
    batch_.reset();
    return ok || placingFailed(error, code);
}

}  // namespace wabsync
