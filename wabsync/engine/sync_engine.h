// The working half of rur.wabsync: one run mirrors every contact person of every address that
// one user may read into the address book, and keeps the four status groups whose members are
// the persons of the addresses carrying each status flag. Entries the mirror did not make are
// read and never changed. The user name "DeleteAll" removes every entry of the mirror instead.
//
// A run's progress (status, step total, step done, message key) is read by the frame from
// another thread at any time; the run reads the stop flag before every item.
#pragma once

#include "base/text/log_sink.h"
#include "wabsync/engine/distribution_list.h"
#include "wabsync/engine/owner_condition.h"
#include "wabsync/protocol/shared_block.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class WTransaction;

namespace wabsync {

class SyncWAB {
public:
    struct Services {
        AddressBook* book = nullptr;
        // Opens the address database read-only; null with the reason logged when it cannot.
        std::function<std::unique_ptr<WTransaction>()> openDatabase;
        apptext::LogSink log;
        DistributionList::RenameLookup renames;
        // Writes the time of a completed run (`WabSync_LastUpload`); false when it cannot.
        std::function<bool(const std::string& userName)> setSyncTime;
    };

    explicit SyncWAB(Services services);

    // The whole run on the calling thread: the user's rights, then the steps. A failure of any
    // kind ends with status 12 and a message key; never throws.
    void Run(const std::string& userName, const std::atomic<bool>& stop);

    std::int32_t GetSyncStatus() const { return status_.load(); }
    std::int32_t GetSyncTotal() const { return total_.load(); }
    std::int32_t GetSyncCurrent() const { return current_.load(); }
    // The files of the address book the run's reading skipped because they cannot be read.
    std::int32_t GetSyncSkipped() const { return skipped_.load(); }
    std::string GetSyncMessageKey() const;

    // Steps, public for the tests; each gives false when it fails or finds the stop flag set.
    void SetUserName(const std::string& userName);
    bool Synchronize(const std::atomic<bool>& stop);
    bool LoadWABContacts(const std::atomic<bool>& stop);
    bool PurgeQortarvoData(const std::atomic<bool>& stop);
    bool DeleteQortarvoData(const std::atomic<bool>& stop);
    bool LoadQortarvoData(const std::atomic<bool>& stop);
    bool UpdateWAB(const std::atomic<bool>& stop);
    void ReleaseResources();

    WABContact* FindContactByEntryID(std::string_view entryId) const;
    WABContact* FindContactByPersonId(std::uint32_t personId) const;
    WABContact* CreateWABContact(std::uint32_t personId);
    DistributionList* FindGroup(std::string_view statusName) const;
    DistributionList* CreateWABGroup(std::string_view statusName);

    const ReadRights& rights() const { return rights_; }
    std::uint32_t userId() const { return userId_; }
    const std::vector<std::uint32_t>& groupIds() const { return groupIds_; }
    const std::vector<std::unique_ptr<WABContact>>& contacts() const { return contacts_; }
    const std::vector<std::unique_ptr<DistributionList>>& groups() const { return groups_; }

private:
    void log(std::string_view text, int level) const { apptext::writeLog(services_.log, text, level); }
    void setStatus(WabSyncStatus status) { status_ = static_cast<std::int32_t>(status); }
    void setKey(std::string_view key);
    // A step's start: its log line ("<step> - start"), the status the control window shows, and
    // the key of its status text.
    void beginStep(std::string_view step, WabSyncStatus status, std::string_view key)
    {
        log(std::string(step) + " - start", 4);
        setStatus(status);
        setKey(key);
    }
    bool isDeleteAll() const;
    std::unique_ptr<WTransaction> openDatabase();
    bool readUser(WTransaction& connection);
    void reindexContacts();

    Services services_;
    std::atomic<std::int32_t> status_{static_cast<std::int32_t>(WabSyncStatus::Idle)};
    std::atomic<std::int32_t> total_{0};
    std::atomic<std::int32_t> current_{0};
    std::atomic<std::int32_t> skipped_{0};
    mutable std::mutex keyMutex_;
    std::string key_;

    std::string userName_;
    ReadRights rights_;
    std::uint32_t userId_ = 0;
    std::vector<std::uint32_t> groupIds_;
    std::vector<std::unique_ptr<WABContact>> contacts_;
    std::vector<std::unique_ptr<DistributionList>> groups_;
    // The first contact in list order for each entry id and each person id.
    std::unordered_map<std::string, WABContact*> byEntryId_;
    std::unordered_map<std::uint32_t, WABContact*> byPersonId_;
};

}  // namespace wabsync
