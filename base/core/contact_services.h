// What the forms of the main program ask of the main window: the central write path, the rights
// test, record ids, the current record, the debug log, the settings and the popup list. Contact
// implements it and hands itself to each page it makes; a page hands it on to the dialogs it
// opens. So a page or dialog can also run beside a small stand-in in its tests.
#pragma once

#include "base/core/kept_texts.h"
#include "base/core/record_leave.h"
#include "base/journal/statement_secrets.h"
#include "base/journal/taken_back.h"
#include "platform/win/registry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class WForm;
class WTransaction;
namespace apprights {
struct LoginInfo;
}

// Why a change was refused for its journal: the journal's folder and the errno of the failed
// file step.
struct JournalRefusalCause {
    std::string directory;
    int error = 0;
    // Refused by the local database itself (read-only, moved, full): why, in the user's words
    // (apptext::DatabaseFailureReason), and `directory` names the database file.
    std::string databaseReason;
};

// The owner user and owner group of a record: what a rights test judges.
struct RecordOwner {
    int userId = 0;
    int groupId = 0;
    bool operator==(const RecordOwner&) const = default;
};

namespace journal {
struct BoundChange;
}

class ContactServices {
public:
    virtual ~ContactServices() = default;

    // Central write path: executes one statement on the local database and, with
    // synchronisation on, journals it. False leaves the database unchanged.
    virtual bool UpdateDB(const std::string& statement) = 0;
    // Several statements as one unit: all are executed and journalled, or none.
    virtual bool UpdateDBBatch(const std::vector<std::string>& statements) = 0;
    // The same for statements the program built itself, with what their builder states about
    // secret values in them (journal::Secrets), so the write path need not search them for
    // their log lines. Here: as UpdateDB and UpdateDBBatch.
    virtual bool UpdateBuilt(const std::string& statement, journal::Secrets secrets)
    {
        (void)secrets;
        return UpdateDB(statement);
    }
    virtual bool UpdateBuiltBatch(const std::vector<std::string>& statements, journal::Secrets secrets)
    {
        (void)secrets;
        return UpdateDBBatch(statements);
    }
    // A statement the program built, given also with bound values (journal::BoundChange), so
    // the write path may run a prepared form while it logs and journals the literal one. Here:
    // as UpdateBuilt.
    virtual bool UpdateBound(const std::string& statement, const journal::BoundChange& bound, journal::Secrets secrets)
    {
        (void)bound;
        return UpdateBuilt(statement, secrets);
    }
    // A batch of such statements, each also given with bound values, as one all-or-nothing
    // unit that runs the bound forms. Here: the statements, as UpdateBuiltBatch.
    virtual bool UpdateBoundBatch(const std::vector<std::string>& statements,
                                  const std::vector<journal::BoundChange>& bound, journal::Secrets secrets)
    {
        (void)bound;
        return UpdateBuiltBatch(statements, secrets);
    }
    // An open batch over several calls: BeginBatch, UpdateDB for each statement, then
    // CommitBatch or RollbackBatch; the same all-or-nothing unit. A false BeginBatch means no
    // batch is open (the default: the services offer none), and the caller writes otherwise.
    virtual bool BeginBatch() { return false; }
    virtual bool CommitBatch() { return false; }
    virtual void RollbackBatch() {}
    // Writes the statements of one edit of a field: one alone, several as one unit, so a change
    // that cannot be stored is stored in no part and told once. True when there was nothing to
    // write.
    bool WriteEdit(const std::vector<std::string>& statements)
    {
        if (statements.empty())
            return true;
        return statements.size() == 1 ? UpdateDB(statements.front()) : UpdateDBBatch(statements);
    }
    // The main connection "Contact::transaction_1".
    virtual WTransaction* GetTransaction() = 0;
    // The next free id of table.column in this database copy's range; 0 on failure.
    virtual unsigned GetNextId(const std::string& table, const std::string& column) = 0;
    // The first of `count` free ids in a row, for a batch of inserts; 0 when there is no such
    // run, and the caller then draws its ids one by one.
    virtual unsigned GetNextIds(const std::string& table, const std::string& column, unsigned count)
    {
        return count == 1 ? GetNextId(table, column) : 0;
    }
    // This installation's client number (SyncClientId, 0 without one): it selects the range.
    virtual int GetSyncClientId() const { return 0; }
    // Whether the last GetNextId or GetNextIds that gave no id has told the user why itself (the
    // id was there, but its journal refused the raise of the id mark, and the box of that
    // refusal has been shown); false after one that gave an id.
    virtual bool NoNewIdTold() const { return false; }
    // How many changes refused for their journal the user was told of (at once, after the event
    // that left a box, or in the question of a way out): a caller whose write failed shows no
    // box of its own when the count grew meanwhile. Here: none.
    virtual std::uint64_t JournalRefusalsTold() const { return 0; }

    // A run that writes many rows (a hand-over of the found addresses, status flags, history
    // entries, an import) holds the refusals of the journal while it runs (JournalRefusalHold):
    // a change or id refused because its journal file cannot be written then shows no box of its
    // own, and JournalRefusalHeld is true from the first such refusal on. The run stops there,
    // tries none of its rows again one by one (the journal would refuse each of them), and tells
    // the refusal by one box with the text of TakeJournalRefusal. A refusal still held when the
    // last hold ends is told by the box of a single change. Here: nothing is refused so.
    virtual void HoldJournalRefusals(bool hold) { (void)hold; }
    // The kind of run whose batches are written from now on (empty: none), kept in the record of
    // each batch being committed, so that the take-back of a batch a crash cut can say what it
    // took back. Here: not kept.
    virtual void NameRun(const std::string& kind) { (void)kind; }
    virtual bool JournalRefusalHeld() const { return false; }
    // The text that tells the refusal held: the journal's folder, why and what to do, and the
    // `unwritten` rows of the run that were not saved; the refusal is no longer held then.
    // Empty when none is held.
    virtual std::string TakeJournalRefusal(std::int64_t unwritten)
    {
        (void)unwritten;
        return {};
    }
    // The refusal held, for a run that tells it in a box of its own words (the mails not
    // archived); counted as told, and no longer held then. nullopt when none is held.
    virtual std::optional<JournalRefusalCause> TakeJournalRefusalCause() { return std::nullopt; }

    // Rights test on the current record's owner user and group; operations as in
    // base/rights/user_rights.h (1 read, 2 edit, 3 create, 4 delete, 6 administrator).
    virtual bool CheckUserRight(int operation) = 0;
    // The same test on a record named by its owner, whatever the current record is now: an
    // edit taken while one address was shown is judged on that address even when the record
    // cursor moved before the edit is saved. Judges the login of GetCurrentLogin; nobody
    // logged in may do nothing.
    virtual bool CheckUserRightOn(int operation, RecordOwner owner);
    virtual bool IsLoggedIn() const = 0;
    virtual int GetUserId() const = 0;
    virtual int GetDefaultGroupId() const = 0;

    // Leaving a record over the caller's own edits (record_leave.h): `save` saves them once and
    // gives those still kept, `discard` drops them. The main window asks its question and, while
    // `save` runs, tells a change the journal refuses in that question instead of a box of its
    // own. `asker`: the window that asks, over which the question stands (a dialog that starts a
    // way out); null: the main window. Here: saved once, and the way out goes on.
    virtual bool LeaveEdits(const std::function<std::vector<KeptEdit>()>& save, const std::function<void()>& discard,
                            WForm* asker = nullptr)
    {
        (void)discard;
        (void)asker;
        save();
        return true;
    }
    // The same over every page of the main window, before the current record changes or the
    // window, the user or the language goes. True: go on; false: the user stays on the record.
    // `asker` as for LeaveEdits.
    virtual bool MayLeaveRecord(WForm* asker = nullptr)
    {
        (void)asker;
        return true;
    }
    // The same before another person of the current address is made (a new person): the texts of
    // the person's page and the pages after it are asked about; the address's stay kept.
    virtual bool MayLeavePerson() { return true; }
    // A command deleted records (an address, a person, a history entry): every text the pages
    // keep for a record that no longer exists is dropped, so no later save writes it after the
    // delete (deleted_records.h); a current person deleted is current no more (person 0, the
    // address's default person, takes its place). The command calls it once its delete is
    // stored, before it makes another record current. Here: the pages keep no texts.
    virtual void DropTextsOfDeletedRecords() {}
    // An entry a page cannot take (a birth date that is no date) was told and stays in its box to
    // be corrected: the way out of the record that runs meanwhile stops without a question, and
    // the record stays shown. Here: nothing stops.
    virtual void StayForEntry() {}
    // True while a way out of a record runs (LeaveEdits or MayLeaveRecord, its question
    // included): the saves it runs are the only ones of the texts it decides on.
    virtual bool LeavingRecord() const { return false; }
    // The texts the record pages keep because their saves could not be stored, one for each
    // column of a record, shared by every page that shows the column.
    KeptTexts& KeptColumns() { return keptColumns_; }
    // True while a change refused for its journal by the save of the box the current event left
    // waits to be told: a command of that event that would open windows stops there, as its own
    // changes would be refused the same way. Here: always told at once.
    virtual bool RefusalWaits() const { return false; }
    // Runs the save of a box the user left. A change the journal refuses in it is told once the
    // event that left the box is handled, and not at all when a way out of the record that runs
    // meanwhile tells it in its question (the click that left the box also chose another row).
    // Here: told at once.
    virtual void SaveLeftBox(const std::function<void()>& save) { save(); }

    // The current record. Making another address or person current is a way out of the record
    // shown: the main window asks about a text that cannot be stored (MayLeaveRecord) before
    // the record changes, whichever page or window changes it. False when the user stays: the
    // record shown stays current, and the caller shows no other one.
    virtual bool SetAddressId(int addressId) = 0;
    virtual int GetAddressId() const = 0;
    // The person an address and person id name: the person, or for person 0 the address's
    // default person (0 when it has none or there is no connection).
    int PersonNamed(int addressId, int personId);
    // Whether the address and person name the current record, so that making them current is no
    // way out of it: the same address and the same person, person 0 naming the default person
    // on either side; another person of the address is another record.
    bool IsCurrentRecord(int addressId, int personId);
    virtual bool SetPersonId(int personId) = 0;
    virtual int GetPersonId() const = 0;
    virtual void SetOwner(int ownerUserId, int ownerGroupId) = 0;
    virtual int GetOwnerUserId() const = 0;
    virtual int GetOwnerGroupId() const = 0;
    // The current record's owner, to be kept with an edit until it is saved.
    RecordOwner GetOwner() const { return {GetOwnerUserId(), GetOwnerGroupId()}; }
    // A record chosen in a window beside the pages (the birthday list) becomes the current one,
    // address, person and owner as one change, and the page on screen shows it at once, so that
    // no command of that page acts on a record it does not show. False when the user stays on
    // the record shown (an edit that cannot be stored, MayLeaveRecord), which stays current.
    virtual bool ShowRecord(int addressId, int personId, RecordOwner owner);

    // Debug log, from any thread: 0 fatal, 1 error, 2 warning, 3 important, 4 trace.
    virtual void WriteDebugLog(std::string_view text, int level) = 0;
    // Activity that keeps the idle watchdog from restarting the program.
    virtual void ResetIdleTimer() = 0;
    // leaving false: a modal box or dialog opens; true: it closed.
    virtual bool ModalBusy(bool leaving) = 0;
    virtual void RegisterPopup(WForm* form) = 0;
    virtual void UnregisterPopup(WForm* form) = 0;
    virtual bool SetClipboardText(const std::string& text) = 0;

    // Primary language id of the interface: 7 German, otherwise English.
    virtual int GetPrimaryLanguage() const = 0;
    virtual win::Hive GetRegistryRoot() const = 0;
    virtual const std::string& GetProductKey() const = 0;
    virtual const std::string& GetSettingsKey() const = 0;
    virtual const std::string& GetProgramDirectory() const = 0;
    virtual int GetDatabaseVersion() const = 0;

    // The main window as owner of boxes that name none; null where there is none.
    virtual WForm* GetMainWindow() { return nullptr; }
    // The login state with the user's rights and groups; null counts as nobody logged in.
    virtual const apprights::LoginInfo* GetCurrentLogin() const { return nullptr; }
    // Whether the product and settings keys may be written (the program's registry access).
    virtual bool IsRegistryWritable() const { return true; }

private:
    KeptTexts keptColumns_;
};

// Holds the services' journal refusals while it lives (ContactServices::HoldJournalRefusals), and
// names the run for the records of its batches (ContactServices::NameRun): one of
// journal::runkind.
namespace runkind = journal::runkind;

class JournalRefusalHold {
public:
    JournalRefusalHold(ContactServices& services, const char* runKind) : services_(services)
    {
        services_.HoldJournalRefusals(true);
        services_.NameRun(runKind);
    }
    ~JournalRefusalHold()
    {
        services_.NameRun({});
        services_.HoldJournalRefusals(false);
    }
    JournalRefusalHold(const JournalRefusalHold&) = delete;
    JournalRefusalHold& operator=(const JournalRefusalHold&) = delete;

    // True once a change or id of the run was refused for its journal: the run stops.
    bool Refused() const { return services_.JournalRefusalHeld(); }
    // The text of the one box that tells it, with the rows not written (TakeJournalRefusal).
    std::string Take(std::int64_t unwritten) { return services_.TakeJournalRefusal(unwritten); }

private:
    ContactServices& services_;
};

// Watches the writes of one command from its making on: a command whose write failed tells that
// by a box of its own ("... could not be saved") only when the user has not been told already
// that the journal refused the write (JournalRefusalsTold grew meanwhile: the refusal's box was
// shown, is posted, or is told by the question of a way out). One failed write, one box.
class JournalRefusalWatch {
public:
    explicit JournalRefusalWatch(const ContactServices& services)
        : services_(services), toldBefore_(services.JournalRefusalsTold())
    {
    }
    // True when a refusal of the journal has been told since the watch was made.
    bool Told() const { return services_.JournalRefusalsTold() != toldBefore_; }

private:
    const ContactServices& services_;
    std::uint64_t toldBefore_;
};

// The text of the box that refuses a new record because GetNextId gave no id, on the thread that
// asked for it: an invalid client number, or its range used up, is named with what to do;
// another cause (a failed read or write) is in the log, which the text points to. Empty when the
// user has been told already (NoNewIdTold): the caller then shows no second box.
std::string NoNewIdText(const ContactServices& services);
