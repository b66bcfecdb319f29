// The sync-manager services over ".pdb" files: one open database at a time (handle 1), saved
// through a temporary file when it is closed.
#include "conduit/hotsync/handheld.h"

#include "platform/win/files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace hotsync {

namespace {
// Offers the sync services as a table of static functions that work on one Handheld at a time. The
// functions take no object, so they reach it through this pointer, which Services() sets and the
// destructor clears. A caller gets a number from RemoteDatabase, opens or creates a database,
// reads and writes it in memory, and closes it, which is the step that writes the file. The record
// index must match the open database's record list, so it is rebuilt whenever that list is
// replaced or emptied.
Handheld* active = nullptr;
constexpr std::uint8_t kHandle = 1;

// The highest byte becomes the first character, so 0x64617461 gives "data".
std::string fourChars(std::uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}
}  // namespace

// Being nested in Handheld, these functions may use its private members while their addresses
// still fit a plain function table.
struct Handheld::Access {
    // Notes the service's name before any argument is checked, so refused calls are listed too.
    // Returns null when no Handheld is active, which each service has to handle.
    static Handheld* call(const char* name)
    {
        if (active != nullptr)
            active->calls_.emplace_back(name);
        return active;
    }
    // Accepts a null Handheld, so the result of call() can be passed straight in.
    static bool isOpen(Handheld* h, std::uint8_t handle) { return h != nullptr && handle == kHandle && h->open_; }

    static std::int32_t registerConduit(std::uint32_t* id)
    {
        Handheld* h = call("register");
        if (h == nullptr || id == nullptr)
            return RUR_SYNC_FAILED;
        *id = static_cast<std::uint32_t>(++h->registered_);
        return RUR_SYNC_OK;
    }
    static std::int32_t unregisterConduit(std::uint32_t)
    {
        return call("unregister") != nullptr ? RUR_SYNC_OK : RUR_SYNC_FAILED;
    }
    // `remote` is a number from RemoteDatabase, counted from 1, so 0 is refused. A second open
    // fails until the first database is closed.
    static std::int32_t openDatabase(std::uint32_t remote, std::uint8_t, std::uint8_t* handle, std::uint8_t)
    {
        Handheld* h = call("open");
        if (h == nullptr || handle == nullptr || h->open_ || remote == 0 || remote > h->remotes_.size())
            return RUR_SYNC_FAILED;
        const std::string& name = h->remotes_[remote - 1];
        // A missing file has its own result code, so the caller can tell it from a file that is
        // there but can't be loaded.
        if (!std::filesystem::exists(h->FileOf(name)))
            return RUR_SYNC_NOT_FOUND;
        // Loading into a local database means a damaged file leaves nothing open; the reason goes
        // to the log.
        conduit::PdbDatabase db;
        std::string error;
        if (!conduit::loadPdbFile(h->FileOf(name), db, error)) {
            h->addLine(-1, name + ": " + error);
            return RUR_SYNC_FAILED;
        }
        h->open_ = std::move(db);
        h->indexRecords();
        h->openName_ = name;
        *handle = kHandle;
        return RUR_SYNC_OK;
    }
    // Creates the database in memory only; no file exists until it is closed. The name must
    // contain its zero byte within the array, because it is read as a C string below.
    static std::int32_t createDatabase(RurCreateDatabase* request)
    {
        Handheld* h = call("create");
        if (h == nullptr || request == nullptr || h->open_ || request->name[0] == '\0' ||
            std::memchr(request->name, 0, sizeof request->name) == nullptr)
            return RUR_SYNC_FAILED;
        conduit::PdbDatabase db;
        db.name = request->name;
        db.creator = fourChars(request->creator);
        db.type = fourChars(request->type);
        h->open_ = std::move(db);
        h->indexRecords();
        h->openName_ = request->name;
        request->handle = kHandle;
        return RUR_SYNC_OK;
    }
    // The folder is made first, since both the tidying and the save work in it. Leftover copies
    // are removed once per Handheld, before its first save.
    static std::int32_t closeDatabase(std::uint8_t handle)
    {
        Handheld* h = call("close");
        if (!isOpen(h, handle))
            return RUR_SYNC_FAILED;
        std::string error;
        win::createDirectories(h->folder_);  // private, as every folder the programs make
        if (!h->tidied_) {
            // Copies that a sync ended while saving left beside the databases.
            win::removeLeftTemporaries(h->folder_);
            h->tidied_ = true;
        }
        const bool saved = conduit::savePdbFile(h->FileOf(h->openName_), *h->open_, error);
        // The database is closed even when saving failed, so its changes are dropped and the
        // handle stops working; the caller learns of it from the result and the log.
        h->open_.reset();
        if (!saved) {
            h->addLine(-1, error);
            return RUR_SYNC_FAILED;
        }
        return RUR_SYNC_OK;
    }
    static std::int32_t readAppInfo(std::uint8_t handle, RurAppInfo* block)
    {
        Handheld* h = call("readAppInfo");
        if (!isOpen(h, handle) || block == nullptr || block->buffer == nullptr)
            return RUR_SYNC_FAILED;
        const std::vector<std::uint8_t>& info = h->open_->appInfo;
        // A short buffer gets only the front of the block, and `bytesUsed` reports the bytes
        // copied, not the block's full size.
        const std::size_t n = std::min<std::size_t>(info.size(), block->bufferSize);
        std::copy_n(info.begin(), n, block->buffer);  // an empty block has no data to copy from
        block->bytesUsed = static_cast<std::uint32_t>(n);
        return RUR_SYNC_OK;
    }
    static std::int32_t writeAppInfo(std::uint8_t handle, const RurAppInfo* block)
    {
        Handheld* h = call("writeAppInfo");
        if (!isOpen(h, handle) || block == nullptr || block->buffer == nullptr || block->bytesUsed > block->bufferSize)
            return RUR_SYNC_FAILED;
        // The stored block is replaced as a whole, so a shorter one leaves no old bytes behind.
        h->open_->appInfo.assign(block->buffer, block->buffer + block->bytesUsed);
        return RUR_SYNC_OK;
    }
    static std::int32_t purgeRecords(std::uint8_t handle)
    {
        Handheld* h = call("purge");
        if (!isOpen(h, handle))
            return RUR_SYNC_FAILED;
        // Old index entries would point past the end of the emptied list, so the index is rebuilt
        // before another write can use it.
        h->open_->records.clear();
        h->indexRecords();
        return RUR_SYNC_OK;
    }
    static std::int32_t writeRecord(const RurRecord* record)
    {
        Handheld* h = call("writeRecord");
        // Ids run from 1 to 0xFFFFFF and categories from 0 to 15; anything else is refused before
        // the write is counted.
        if (record == nullptr || !isOpen(h, record->database) || record->buffer == nullptr ||
            record->bytesUsed > record->bufferSize || record->category > 15 || record->recordId == 0 ||
            record->recordId > 0xFFFFFF)
            return RUR_SYNC_FAILED;
        // Makes the write whose count equals `failWrite_` fail before anything is stored. Calls
        // refused above don't advance the count.
        if (++h->writes_ == h->failWrite_)
            return RUR_SYNC_FAILED;
        conduit::PdbRecord stored;
        stored.attributes = conduit::kRecordDirty;
        stored.category = static_cast<std::uint8_t>(record->category);
        stored.uniqueId = record->recordId;
        stored.data.assign(record->buffer, record->buffer + record->bytesUsed);
        // A record of the same id is replaced; found by its id, not by reading every record.
        const auto [at, fresh] = h->recordAt_.try_emplace(stored.uniqueId, h->open_->records.size());
        // The index was offered the position a new record would take: with three records stored, a
        // new id maps to 3 and push_back puts it there. For a known id try_emplace keeps the old
        // position, and the record is overwritten in place.
        if (!fresh)
            h->open_->records[at->second] = std::move(stored);
        else
            h->open_->records.push_back(std::move(stored));
        return RUR_SYNC_OK;
    }
    static void logAdd(const char* text, std::int32_t activity)
    {
        if (Handheld* h = call("log"); h != nullptr)
            h->addLine(activity, text != nullptr ? text : "");
    }
};

// The slash is added only to a folder that is not empty, as an empty one would otherwise turn into
// the root directory.
Handheld::Handheld(std::string folder) : folder_(std::move(folder))
{
    if (!folder_.empty() && folder_.back() != '/')
        folder_ += '/';
}

// Maps each unique id to its position in the list. With no database open the index is left empty.
void Handheld::indexRecords()
{
    recordAt_.clear();
    if (open_)
        for (std::size_t i = 0; i < open_->records.size(); ++i)
            recordAt_.try_emplace(open_->records[i].uniqueId, i);  // the first of an id is the one replaced
}

Handheld::~Handheld()
{
    // A different Handheld may have become active since, and its services must keep working.
    if (active == this)
        active = nullptr;
}

// Gives a name its position plus one, leaving 0 free as the invalid number. Asking again for the
// same name returns the same number, and new names go to the end, so earlier numbers stay valid.
std::uint32_t Handheld::RemoteDatabase(const std::string& name)
{
    for (std::size_t i = 0; i < remotes_.size(); ++i)
        if (remotes_[i] == name)
            return static_cast<std::uint32_t>(i + 1);
    remotes_.push_back(name);
    return static_cast<std::uint32_t>(remotes_.size());
}

// The table is shared by all Handheld objects; each call only redirects it to this one, so the
// latest caller receives the services' work. The entries must stay in the order of RurSyncHost's
// members, with its size first.
const RurSyncHost& Handheld::Services()
{
    static const RurSyncHost services{sizeof(RurSyncHost),       &Access::registerConduit, &Access::unregisterConduit,
                                      &Access::openDatabase,     &Access::createDatabase,  &Access::closeDatabase,
                                      &Access::readAppInfo,      &Access::writeAppInfo,    &Access::purgeRecords,
                                      &Access::writeRecord,      &Access::logAdd};
    active = this;
    return services;
}

void Handheld::addLine(int activity, const std::string& text)
{
    log_.push_back(std::to_string(activity) + ": " + text);
    // Flushing after each line lets a reader of the output see it at once, even through a pipe.
    if (echo_) {
        std::printf("%s\n", log_.back().c_str());
        std::fflush(stdout);
    }
}

}  // namespace hotsync
