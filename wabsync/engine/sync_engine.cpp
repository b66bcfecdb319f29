// The steps of one run of the address-book mirror.
#include "wabsync/engine/sync_engine.h"

#include "platform/data/wforward_query.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/case_fold.h"
#include "wabsync/protocol/message_keys.h"

#include <algorithm>
#include <exception>

namespace wabsync {

namespace {

// The default display names of the status groups, in the order of kStatusNames.
constexpr std::string_view kDefaultGroupNames[] = {"Neue Adresse", "Serienbrief, allgemein", "Serienbrief, einmal",
                                                   "Aktueller Vorgang"};

// Joins all errors into one log text, each with its SQL state and native code; an empty list gives
// an empty text.
std::string errorsOf(const WDataErrorList& errors)
{
    std::string text;
    for (const WDataError& e : errors)
        text += e.Message + " native error: " + e.SqlState + " " + std::to_string(e.NativeCode) + " ";
    return text;
}

// Caps a count for the 32-bit progress values: 3,000,000,000 gives 2,147,483,647 and not a
// negative number.
std::int32_t clampCount(std::size_t count)
{
    return count > 0x7fffffffu ? 0x7fffffff : static_cast<std::int32_t>(count);
}

}  // namespace

SyncWAB::SyncWAB(Services services) : services_(std::move(services)), key_(lm::kNotInit)
{
}

// Gives a copy made under the lock, so a reader on another thread never meets the string while
// setKey is assigning it.
std::string SyncWAB::GetSyncMessageKey() const
{
    std::lock_guard lock(keyMutex_);
    return key_;
}

void SyncWAB::setKey(std::string_view key)
{
    std::lock_guard lock(keyMutex_);
    key_ = key;
}

// The reserved user name, compared without regard to case, switches the run to removing the
// mirror's entries.
bool SyncWAB::isDeleteAll() const
{
    return win::compareFolded(userName_, kDeleteAllUserName) == 0;
}

// Carries out a whole run: look up the user, synchronize, release the memory. Exceptions end here
// and become a failed status, because one that leaves a thread's function would terminate the
// process.
void SyncWAB::Run(const std::string& userName, const std::atomic<bool>& stop)
{
    log("SyncThread - thread starting", 4);
    try {
        SetUserName(userName);
        Synchronize(stop);
    } catch (const std::exception& e) {
        log(std::string("SyncThread - exception: ") + e.what(), 1);
        // An exception after a stop request is reported as the abort the user asked for, not as a
        // database error.
        setKey(stop ? lm::kSyncAborted : lm::kDatabaseError);
        setStatus(WabSyncStatus::Failed);
    } catch (...) {
        log("SyncThread - exception", 1);
        setKey(stop ? lm::kSyncAborted : lm::kDatabaseError);
        setStatus(WabSyncStatus::Failed);
    }
    ReleaseResources();
    log("SyncThread - thread terminating normally", 4);
}

// Opens a connection that the caller then owns. A service without the function counts as a failed
// opening. The message key is set here on both outcomes, so a caller that wants another message
// must set its own afterwards.
std::unique_ptr<WTransaction> SyncWAB::openDatabase()
{
    setKey(lm::kDatabaseOpen);
    std::unique_ptr<WTransaction> connection = services_.openDatabase ? services_.openDatabase() : nullptr;
    if (!connection) {
        log("SyncWAB::OpenDatabase - open database failed", 1);
        setKey(lm::kDbOpenFailed);
        return nullptr;
    }
    log("SyncWAB::OpenDatabase - database opened", 4);
    setKey(lm::kDbOpened);
    return connection;
}

void SyncWAB::SetUserName(const std::string& userName)
{
    userName_ = userName;
    log("SyncWAB::SetUserName - start: UserName = " + userName_, 4);
    // Rights, id and groups of an earlier run are cleared first, so no way out of this method
    // leaves them to the next user.
    rights_ = {};
    userId_ = 0;
    groupIds_.clear();
    if (userName_.empty()) {
        log("SyncWAB::SetUserName - user name empty", 4);
        return;
    }
    if (isDeleteAll())
        return;  // no user to look up: the run removes the mirror's entries
    std::unique_ptr<WTransaction> connection = openDatabase();
    if (!connection) {
        log("SyncWAB::SetUserName - OpenDatabase failed", 1);
        return;
    }
    if (!readUser(*connection)) {
        // The run then fails at its first check, and says why.
        rights_ = {};
        // With the name empty, Synchronize starts with a false result and runs none of its steps.
        userName_.clear();
        setKey(lm::kDatabaseError);
    }
}

// The user's id, read rights and groups. False only for a database error.
bool SyncWAB::readUser(WTransaction& connection)
{
    WQuery user(&connection);
    // "=" and a bound value: a name with "%" or "_" matches only itself.
    user.SetSQL("SELECT USERID, RIGHTOWNREAD, RIGHTGROUPREAD, RIGHTALLREAD FROM KONTAKTUSER WHERE USERNAME = ?");
    user.SetParameter(1, WDataValue(userName_));
    if (!user.Open()) {
        log("SyncWAB::SetUserName - failed to open query for user: " + errorsOf(user.GetErrors()), 1);
        return false;
    }
    log("SyncWAB::SetUserName - query QortarvoUser opened", 4);
    if (user.IsEOF()) {
        log("SyncWAB::SetUserName - user not found in database", 4);
        setKey(lm::kUserInvalid);
        // An unknown user is no database error. The rights stay empty, and LoadQortarvoData later
        // refuses the run.
        return true;
    }
    log("SyncWAB::SetUserName - user found in database", 4);
    userId_ = static_cast<std::uint32_t>(user.GetLong(1));
    log("SyncWAB::SetUserName - UserId = " + std::to_string(userId_), 4);
    // The numbers are the one-based positions in the SELECT above; any value but 0 grants the
    // right.
    rights_.own = user.GetLong(2) != 0;
    rights_.group = user.GetLong(3) != 0;
    rights_.all = user.GetLong(4) != 0;
    user.Close();
    if (!rights_.any()) {
        log("SyncWAB::SetUserName - user has no read access", 4);
        setKey(lm::kUserNoAccess);
        return true;
    }
    WQuery groups(&connection);
    groups.SetSQL("SELECT GROUPID FROM GROUP_USER_REL WHERE USERID = ?");
    groups.SetParameter(1, WDataValue(static_cast<std::int64_t>(userId_)));
    if (!groups.Open()) {
        log("SyncWAB::SetUserName - failed to open query for groups: " + errorsOf(groups.GetErrors()), 1);
        return false;
    }
    log("SyncWAB::SetUserName - query Qortarvo_GU_Rel opened, sql = " + groups.GetSQL(), 4);
    if (groups.IsEOF()) {
        log("SyncWAB::SetUserName - user not in any group", 4);
        // Belonging to no group is valid: groupIds_ stays empty and ownerCondition leaves the
        // group part out.
        return true;
    }
    log("SyncWAB::SetUserName - user is member of one or more groups", 4);
    for (bool row = groups.MoveFirst(); row; row = groups.MoveNext()) {
        groupIds_.push_back(static_cast<std::uint32_t>(groups.GetLong(1)));
        log("SyncWAB::SetUserName - member in group: " + std::to_string(groupIds_.back()), 4);
    }
    log("SyncWAB::SetUserName - finished", 4);
    return true;
}

// Runs the steps in a fixed order: read the address book, drop foreign entries from memory, mark
// the rest for deletion, clear the mark for each person the database still has, then write. Up to
// the last step the changes exist only in the contact and group objects.
bool SyncWAB::Synchronize(const std::atomic<bool>& stop)
{
    log("SyncWAB::Synchronize - start", 4);
    skipped_ = 0;
    bool ok = !userName_.empty();
    try {
        // The chain stops at the first step that fails. This matters most after
        // DeleteQortarvoData: if reading the database fails, UpdateWAB is not reached and the
        // delete marks have no effect. For the delete-all user the reading is skipped, so the
        // marks stay set.
        ok = ok && LoadWABContacts(stop) && PurgeQortarvoData(stop) && DeleteQortarvoData(stop) &&
             (isDeleteAll() || LoadQortarvoData(stop)) && UpdateWAB(stop);
    } catch (...) {
        if (stop) {
            setKey(lm::kSyncAborted);
            log("SyncWAB::Synchronize - synchronization aborted", 4);
        }
        // Passed on so that Run logs the exception and sets the failed status.
        throw;
    }
    if (ok) {
        // The time is stored before the run is told complete: whoever reads the end reads the
        // time of this run. The counts of the last step stay, so the end shows what that step did.
        if (services_.setSyncTime)
            services_.setSyncTime(userName_);
        setStatus(WabSyncStatus::SyncCompleted);
    } else {
        setStatus(WabSyncStatus::Failed);
    }
    // Set last, so it replaces the key that the interrupted step left behind.
    if (stop) {
        setKey(lm::kSyncAborted);
        log("SyncWAB::Synchronize - synchronization aborted", 4);
    }
    return ok;
}

// Works in two passes: first a contact or group object for each entry, then the members of the
// groups. The second pass looks contacts up by entry id and so needs the index built between them.
bool SyncWAB::LoadWABContacts(const std::atomic<bool>& stop)
{
    beginStep("SyncWAB::LoadWABContacts", WabSyncStatus::ReadingWab, lm::kLoadingWab);
    // Objects left from an earlier run would otherwise stand beside the newly loaded ones.
    ReleaseResources();
    std::string error;
    if (!services_.book || !services_.book->load(&error)) {
        log("SyncWAB::LoadWABContacts - failed to open PAB: " + error, 1);
        setKey(lm::kWabFailAccess);
        return false;
    }
    for (const std::string& problem : services_.book->problems())
        log("SyncWAB::LoadWABContacts - entry left out: " + problem, 1);
    // Entries the address book could not read are counted as skipped; they do not fail the run.
    skipped_ = clampCount(services_.book->problems().size());
    const std::vector<const Entry*> entries = services_.book->entries();
    total_ = clampCount(entries.size());
    current_ = 0;
    log("SyncWAB::LoadWABContacts - RowCount = " + std::to_string(entries.size()), 4);
    for (const Entry* entry : entries) {
        if (stop)
            return false;
        ++current_;
        if (entry->damaged)
            log("SyncWAB::LoadWABContacts - damaged entry of the program, written anew: " + entry->entryId, 2);
        // The object gets its own copy of the entry, so the setters do not alter what the address
        // book holds.
        if (entry->kind == EntryKind::MailUser)
            contacts_.push_back(std::make_unique<WABContact>(*entry));
        else
            groups_.push_back(std::make_unique<DistributionList>(*entry));
    }
    reindexContacts();
    log("SyncWAB::LoadWABContacts - " + std::to_string(contacts_.size()) + " contacts loaded from WAB", 4);

    setStatus(WabSyncStatus::ReadingGroups);
    setKey(lm::kReadGroups);
    for (const auto& group : groups_) {
        if (stop)
            return false;
        const std::vector<std::string>& members = group->entry().members;
        current_ = 0;
        total_ = clampCount(members.size());
        for (const std::string& id : members) {
            if (stop)
                return false;
            ++current_;
            // Only the mirror's own contacts take part in the status lists; every other member
            // stays in the group as it is.
            WABContact* contact = FindContactByEntryID(id);
            // The member is scheduled for removal at once. It stays only if LoadQortarvoData finds
            // its person with the status flag set and adds it again.
            if (contact && contact->IsLinkedToPerson())
                group->AddLoadedMember(contact, true);
            else
                group->KeepForeignMember(id);
        }
        log("SyncWAB::LoadWABContacts - " + std::to_string(members.size()) + " contacts in distribution list", 4);
    }
    return !stop;
}

// Rebuilds both lookups from contacts_. They hold plain pointers, so this must follow each removal
// from that list.
void SyncWAB::reindexContacts()
{
    byEntryId_.clear();
    byPersonId_.clear();
    byEntryId_.reserve(contacts_.size());
    byPersonId_.reserve(contacts_.size());
    for (const auto& contact : contacts_) {
        if (!contact->GetEntryID().empty())
            byEntryId_.try_emplace(contact->GetEntryID(), contact.get());
        // The first contact of a person id wins. If two entries carry "P42", the database row
        // finds only the first; the second keeps its delete mark and UpdateWAB removes it.
        if (const std::uint32_t id = contact->GetPersonId(); id != 0)
            byPersonId_.try_emplace(id, contact.get());
    }
}

// Drops from memory what the program did not make, so that later steps cannot change or delete it;
// the entries themselves stay in the address book.
bool SyncWAB::PurgeQortarvoData(const std::atomic<bool>& stop)
{
    beginStep("SyncWAB::PurgeQortarvoData", WabSyncStatus::Purging, lm::kPurging);
    total_ = clampCount(contacts_.size());
    current_ = 0;
    std::vector<std::unique_ptr<WABContact>> kept;
    kept.reserve(contacts_.size());
    std::size_t purged = 0;
    for (auto& contact : contacts_) {
        // A stop in this loop leaves emptied pointers in contacts_. No later step runs then, and
        // ReleaseResources only clears the list.
        if (stop)
            return false;
        ++current_;
        // Groups hold pointers to linked contacts only, since other members were kept by id.
        // Destroying the unlinked ones therefore leaves no group with a dangling pointer.
        if (contact->IsLinkedToPerson())
            kept.push_back(std::move(contact));
        else
            ++purged;
    }
    contacts_ = std::move(kept);
    // Until this call the lookups still point to the contacts just destroyed.
    reindexContacts();
    log("SyncWAB::PurgeQortarvoData - " + std::to_string(purged) + " contacts purged", 4);

    std::vector<std::unique_ptr<DistributionList>> keptGroups;
    std::size_t groupsPurged = 0;
    for (auto& group : groups_) {
        if (stop)
            return false;
        if (group->IsStatusGroup())
            keptGroups.push_back(std::move(group));
        else
            ++groupsPurged;
    }
    groups_ = std::move(keptGroups);
    // A status name without a group gets a new one, because LoadQortarvoData fails when one is
    // missing. The index i ties each status name to its default display name, so both arrays must
    // keep the same order.
    for (std::size_t i = 0; i < std::size(kStatusNames); ++i) {
        if (!FindGroup(kStatusNames[i])) {
            if (DistributionList* group = CreateWABGroup(kStatusNames[i]))
                group->SetDisplayName(kDefaultGroupNames[i]);
        }
    }
    setKey(lm::kPurgingOk);
    log("SyncWAB::PurgeQortarvoData - " + std::to_string(groupsPurged) + " groups purged", 4);
    return true;
}

// Marks every linked contact as to be deleted. LoadQortarvoData takes the mark back for each
// person it reads, so what is still marked at the end is no longer in the database or no longer
// readable for this user.
bool SyncWAB::DeleteQortarvoData(const std::atomic<bool>& stop)
{
    beginStep("SyncWAB::DeleteQortarvoData", WabSyncStatus::SetDelete, lm::kSetDelete);
    total_ = clampCount(contacts_.size());
    current_ = 0;
    for (const auto& contact : contacts_) {
        if (stop)
            return false;
        ++current_;
        contact->SetDelete(true);
    }
    // In an ordinary run the groups carry no delete mark; only their members change.
    if (isDeleteAll()) {
        for (const auto& group : groups_) {
            if (stop)
                return false;
            group->SetDelete(true);
        }
    }
    setKey(lm::kSetDeleteOk);
    log("SyncWAB::DeleteQortarvoData - completed", 4);
    return true;
}

// Brings the contacts and status groups in memory in line with the database rows the user may
// read. It returns true only if all rows were read, because UpdateWAB removes each contact that is
// still marked.
bool SyncWAB::LoadQortarvoData(const std::atomic<bool>& stop)
{
    beginStep("SyncWAB::LoadQortarvoData", WabSyncStatus::ReadingDatabase, lm::kReadingDatabase);
    // A user without rights must fail here: going on would reach UpdateWAB with every contact
    // still marked for deletion.
    if (!rights_.any()) {
        log("SyncWAB::LoadQortarvoData - user name invalid or user has no read access", 2);
        setKey(lm::kNoAccess);
        return false;
    }
    // The groups are looked up once, before the rows. The pointers stay valid because groups_ does
    // not change during the loop.
    DistributionList* statusGroups[std::size(kStatusNames)] = {};
    for (std::size_t i = 0; i < std::size(kStatusNames); ++i) {
        statusGroups[i] = FindGroup(kStatusNames[i]);
        if (!statusGroups[i]) {
            log("SyncWAB::LoadQortarvoData - lists are not created", 1);
            setKey(lm::kListMissing);
            return false;
        }
    }
    const std::optional<std::string> condition = ownerCondition(rights_, userId_, groupIds_);
    // Unlike missing rights, this counts as success: no mark is taken back, and UpdateWAB removes
    // the contacts mirrored earlier.
    if (!condition) {
        // Group read without any group: the rights give no address, so nothing is mirrored.
        log("SyncWAB::LoadQortarvoData - user is in no group, no address readable", 4);
        total_ = 0;
        current_ = 0;
        setKey(lm::kReadDatabase);
        log("SyncWAB::LoadQortarvoData - completed: 0 contacts loaded from DB", 4);
        return true;
    }
    std::unique_ptr<WTransaction> connection = openDatabase();
    if (!connection)
        return false;
    if (stop)
        return false;
    // The rows are read one at a time, none held: their count first, for the progress and so
    // that the list of contacts and its index grow once.
    WQuery count(connection.get());
    if (!count.Open(addressCountStatement(*condition))) {
        log("SyncWAB::LoadQortarvoData - open database query failed: " + errorsOf(count.GetErrors()), 1);
        setKey(lm::kDatabaseError);
        return false;
    }
    // A negative count is raised to 0 before the cast, since -1 as an unsigned size would become a
    // huge number.
    total_ = clampCount(static_cast<std::size_t>(std::max<std::int64_t>(count.GetLong(1), 0)));
    count.Close();
    WForwardQuery query(connection.get());
    if (!query.Open(addressStatement(*condition))) {
        log("SyncWAB::LoadQortarvoData - open database query failed: " + errorsOf(query.GetErrors()), 1);
        setKey(lm::kDatabaseError);
        return false;
    }
    // Each row creates at most one contact, so the row count is enough room even if every person
    // is new.
    contacts_.reserve(contacts_.size() + static_cast<std::size_t>(total_.load()));
    byPersonId_.reserve(contacts_.size() + static_cast<std::size_t>(total_.load()));
    current_ = 0;
    setKey(lm::kReadingDatabase);
    std::int64_t rows = 0;
    // Takes zero-based positions while the query counts from 1: text(2) reads column 3, the
    // customer number. The GetLong calls below use the one-based number directly.
    const auto text = [&](int column) { return query.GetString(column + 1); };
    while (query.Next()) {
        if (stop)
            return false;
        ++current_;
        ++rows;
        const std::int64_t personId = query.GetLong(1);
        // Person ids are kept as unsigned 32-bit numbers and 0 means "not linked", so a row
        // outside 1 to 4294967295 is passed over. It still counts for the progress.
        if (personId <= 0 || personId > 0xffffffffLL)
            continue;
        // An existing contact is reused, so it keeps its entry id and the properties not set
        // below.
        WABContact* contact = FindContactByPersonId(static_cast<std::uint32_t>(personId));
        if (!contact)
            contact = CreateWABContact(static_cast<std::uint32_t>(personId));
        if (!contact)
            continue;
        contact->SetDelete(false);
        // The positions follow the column list of addressStatement. An equal text records no
        // change, so a contact whose row matches its entry is not written again.
        contact->TakeText(PropTag::PR_CUSTOMER_ID, text(2));
        contact->TakeText(PropTag::PR_COMPANY_NAME, text(3));
        contact->TakeText(PropTag::PR_GIVEN_NAME, text(11));
        contact->TakeText(PropTag::PR_SURNAME, text(12));
        contact->TakeText(PropTag::PR_EMAIL_ADDRESS, text(13));
        contact->TakeText(PropTag::PR_COMMENT, text(4));
        contact->TakeText(PropTag::PR_ORGANIZATIONAL_ID_NUMBER, text(19));
        contact->TakeText(PropTag::PR_POSTAL_CODE, text(5));
        contact->TakeText(PropTag::PR_STATE_OR_PROVINCE, text(20));
        contact->TakeText(PropTag::PR_STREET_ADDRESS, text(21));
        contact->TakeText(PropTag::PR_LOCALITY, text(9));
        contact->TakeText(PropTag::PR_BUSINESS_TELEPHONE_NUMBER, text(14));
        contact->TakeText(PropTag::PR_HOME_TELEPHONE_NUMBER, text(15));
        contact->TakeText(PropTag::PR_BUSINESS_FAX_NUMBER, text(17));
        contact->TakeText(PropTag::PR_BUSINESS_HOME_PAGE, text(7));
        contact->TakeText(PropTag::PR_DEPARTMENT_NAME, text(8));
        contact->TakeText(PropTag::PR_MOBILE_TELEPHONE_NUMBER, text(16));
        contact->TakeText(PropTag::PR_COUNTRY, text(10));
        // The birthday needs its own setter, because the text may carry a time or be no valid
        // date.
        contact->SetBirthday(text(18), services_.log);
        for (std::size_t i = 0; i < std::size(kStatusNames); ++i) {
            // The flags are columns 23 to 26, in the order of kStatusNames: i = 2 reads column 25,
            // statusmailingonce. A member read earlier whose flag is 0 is not added again and so
            // leaves the group.
            if (query.GetLong(static_cast<int>(23 + i)) != 0)
                statusGroups[i]->AddMember(contact);
        }
    }
    // A read that broke off must not pass for the end of the rows: the contacts of the unread rows
    // still carry the delete mark, and UpdateWAB would remove them.
    if (!query.GetErrors().empty()) {
        log("SyncWAB::LoadQortarvoData - reading the database failed: " + errorsOf(query.GetErrors()), 1);
        setKey(lm::kDatabaseError);
        return false;
    }
    query.Close();
    // The connection is given up before the address book is written, so it is not held during that
    // step.
    connection.reset();
    if (stop)
        return false;
    log("SyncWAB::LoadQortarvoData - completed: " + std::to_string(rows) + " contacts loaded from DB", 4);
    setKey(lm::kReadDatabase);
    return true;
}

// Writes contacts first, then groups. An entry the address book refuses is logged and the rest go
// on; only a stop makes the step return false.
bool SyncWAB::UpdateWAB(const std::atomic<bool>& stop)
{
    log("SyncWAB::UpdateWAB - start", 4);
    // The pointer was tested in LoadWABContacts, without whose success this step is not reached.
    AddressBook& book = *services_.book;
    // Entries are made durable in batches; whatever way the step ends, what it wrote is on disk.
    book.expectEntries(contacts_.size() + groups_.size());
    book.beginBatch();
    bool flushed = false;
    const auto flush = [&] {
        std::string error;
        if (!book.flush(&error))
            log("SyncWAB::UpdateWAB - failed to put the written entries in place: " + error, 1);
        // Set after a failed flush too, so the guard below does not try a second time.
        flushed = true;
    };
    // The destructor flushes when a stop or an exception leaves the method early. It refers to
    // flushed, which is declared before it and so outlives it.
    struct FlushAtEnd {
        const std::function<void()> flush;
        const bool& flushed;
        ~FlushAtEnd()
        {
            if (!flushed)
                flush();
        }
    } flushAtEnd{flush, flushed};

    setStatus(WabSyncStatus::UpdatingContacts);
    setKey(lm::kWriteChanges);
    total_ = clampCount(contacts_.size());
    current_ = 0;
    // A group can list only contacts that have an entry id, and a new contact has none before it
    // is created.
    for (const auto& contact : contacts_) {
        if (stop)
            return false;
        ++current_;
        if (!contact->UpdateWAB(book, services_.log))
            log("SyncWAB::UpdateWAB - failed to update entry in WAB", 1);
    }
    // Every contact is in place before a group names it; the batch's flush at the end makes
    // contacts and groups durable together.
    if (std::string error; !book.putInPlace(&error))
        log("SyncWAB::UpdateWAB - failed to put the written entries in place: " + error, 1);
    setStatus(WabSyncStatus::UpdatingGroups);
    setKey(lm::kWriteGroups);
    current_ = 0;
    total_ = clampCount(groups_.size());
    for (const auto& group : groups_) {
        if (stop)
            return false;
        ++current_;
        group->UpdateWAB(book, [&stop] { return stop.load(); }, services_.renames, services_.log);
    }
    // Catches a stop that came during the last group, which the test at the top of the loop would
    // miss.
    if (stop)
        return false;
    // Called before the success key is set, so the message does not appear while entries still
    // wait to be put in place.
    flush();
    setKey(isDeleteAll() ? lm::kDeleteWabOk : lm::kWriteWabOk);
    log("SyncWAB::UpdateWAB - completed", 4);
    return true;
}

// Called before loading and at the end of each run; with nothing held it returns without a log
// line.
void SyncWAB::ReleaseResources()
{
    if (contacts_.empty() && groups_.empty())
        return;
    log("SyncWAB::ReleaseResources - start", 4);
    // The lookups hold plain pointers into contacts_, so they are emptied before the contacts go.
    byEntryId_.clear();
    byPersonId_.clear();
    // Groups refer to contacts: they go first.
    const std::size_t groups = groups_.size();
    groups_.clear();
    const std::size_t contacts = contacts_.size();
    contacts_.clear();
    log("SyncWAB::ReleaseResources - " + std::to_string(contacts) + " WABContact objects deleted", 4);
    log("SyncWAB::ReleaseResources - " + std::to_string(groups) + " DistributionList objects deleted", 4);
    log("SyncWAB::ReleaseResources - finished", 4);
}

// Gives null for an unknown id; LoadWABContacts then keeps that member as a foreign one.
WABContact* SyncWAB::FindContactByEntryID(std::string_view entryId) const
{
    const auto it = byEntryId_.find(std::string(entryId));
    return it == byEntryId_.end() ? nullptr : it->second;
}

WABContact* SyncWAB::FindContactByPersonId(std::uint32_t personId) const
{
    const auto it = byPersonId_.find(personId);
    return it == byPersonId_.end() ? nullptr : it->second;
}

// Adds a new contact that contacts_ owns; the returned pointer stays valid when the list grows,
// because the list moves only the owning pointers. The contact is not in byEntryId_, as it has no
// entry id yet.
WABContact* SyncWAB::CreateWABContact(std::uint32_t personId)
{
    if (personId == 0) {
        log("SyncWAB::CreateWABContact - parameter error", 1);
        return nullptr;
    }
    auto contact = std::make_unique<WABContact>();
    contact->SetPersonId(personId);
    WABContact* created = contact.get();
    contacts_.push_back(std::move(contact));
    // A later row with the same person id then finds this contact and does not create a second
    // one.
    byPersonId_.try_emplace(personId, created);
    return created;
}

// Compares the first word of each group's comment, without regard to case; if two groups carry the
// same status name, the first is used.
DistributionList* SyncWAB::FindGroup(std::string_view statusName) const
{
    for (const auto& group : groups_) {
        if (win::compareFolded(group->GetStatusName(), statusName) == 0)
            return group.get();
    }
    return nullptr;
}

// The new group exists only in memory until UpdateWAB, and groups_ owns it. Its display name is
// left to the caller; if it stays empty, DistributionList::UpdateWAB falls back to the status
// name.
DistributionList* SyncWAB::CreateWABGroup(std::string_view statusName)
{
    if (statusName.empty()) {
        log("SyncWAB::CreateWABGroup - parameter error", 1);
        return nullptr;
    }
    auto group = std::make_unique<DistributionList>();
    group->SetStatusName(statusName);
    groups_.push_back(std::move(group));
    return groups_.back().get();
}

}  // namespace wabsync
