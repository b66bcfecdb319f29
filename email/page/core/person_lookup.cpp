// The persons behind a shown mail's addresses and the thread that looks them up.
#include "email/page/core/person_lookup.h"

#include "email/page/core/email_page_statements.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "records/address/core/worker_thread.h"

#include <algorithm>
#include <chrono>

namespace emailpage {

// Finds the persons behind a mail's addresses on a worker thread and spreads them over the mail's
// entries. Start packs the addresses, the callback and a copy of the database location into a Run,
// whose run() opens its own connection, fills the result through ReadPersonsHolding and hands it
// to done. ResolveEntries needs no database: it matches the rows read against the entries. Drop
// and Stop both end the current run and differ in how long they wait for it.
bool ReadPersonsHolding(WTransaction& connection, const std::vector<std::string>& addresses,
                        std::vector<PersonRow>& persons)
{
    persons.clear();
    const std::string sql = ContactNamesSql(addresses);
    // No addresses give no statement; that counts as success with no persons, not as a failure.
    if (sql.empty())
        return true;
    WQuery query(&connection);
    if (!query.Open(sql))
        return false;
    for (bool row = query.MoveFirst(); row && !query.IsEOF(); row = query.MoveNext()) {
        PersonRow person;
        // The columns are read by position, so these numbers must follow the select list of
        // ContactNamesSql.
        person.company = query.GetString(1);
        person.surname = query.GetString(2);
        person.firstName = query.GetString(3);
        person.personId = static_cast<std::uint32_t>(query.GetLong(4));
        person.email = query.GetString(5);
        person.freeField1 = query.GetString(6);
        persons.push_back(std::move(person));
    }
    query.Close();
    return true;
}

// The rows come from one statement for all addresses and don't say which address they matched, so
// each row is tested again for each entry. Texts and entries are appended in pairs: the text at an
// index belongs to the entry at the same index. An address held by persons 200 and 201 gives two
// neighbouring entries in the order of the rows.
ResolvedList ResolveEntries(const std::vector<AddressEntry>& entries, const std::vector<PersonRow>& persons)
{
    ResolvedList list;
    for (const AddressEntry& entry : entries) {
        bool any = false;
        for (const PersonRow& found : persons) {
            if (!HoldsAddress(found.email, entry.address) && !HoldsAddress(found.freeField1, entry.address))
                continue;
            // The copy keeps the mail's own address and the entry's other fields; only the
            // person's id and names are replaced.
            AddressEntry person = entry;
            person.personId = found.personId;
            person.surname = found.surname;
            person.firstName = found.firstName;
            list.texts.push_back(ResolvedEntryText(found.company, person.surname, person.firstName, entry.address));
            list.entries.push_back(std::move(person));
            any = true;
        }
        if (!any) {
            list.texts.push_back(entry.address);
            list.entries.push_back(entry);
        }
    }
    return list;
}

// Addresses are compared exactly, so two spellings that differ in letter case both stay in the
// list.
std::vector<std::string> DistinctAddresses(const std::vector<std::vector<AddressEntry>>& lists)
{
    std::vector<std::string> addresses;
    for (const auto& entries : lists)
        for (const AddressEntry& entry : entries)
            if (std::find(addresses.begin(), addresses.end(), entry.address) == addresses.end())
                addresses.push_back(entry.address);
    return addresses;
}

// Holds what a lookup works with, apart from the PersonLookup, so that a run left to end by itself
// does not use that object's members.
struct PersonLookup::Run {
    std::shared_ptr<addresscore::WorkerSignals> signals;
    WTransaction transaction;
    addresscore::DatabaseLocation location;
    std::vector<std::string> addresses;
    Done done;
    std::shared_ptr<PersonLookupResult> result = std::make_shared<PersonLookupResult>();

    void run()
    {
        signals->Log("EmailForm::ResolveEntries - start", 4);
        location.ApplyTo(transaction);
        transaction.SetAccessMode(WTransaction::AccessMode::ReadOnly);
        const bool connected = transaction.Connect();
        // A stop that came before the connection was open found nothing to interrupt: the flag
        // is asked once more before the statement, which reads every person.
        if (connected && signals->StopRequested()) {
            transaction.Disconnect();
            signals->Log("EmailForm::ResolveEntries - stopped before reading", 4);
            return;
        }
        if (connected)
            result->ok = ReadPersonsHolding(transaction, addresses, result->persons) && !signals->StopRequested();
        else
            signals->Log("EmailForm::ResolveEntries - cannot connect to the address database", 1);
        transaction.Disconnect();
        if (signals->StopRequested()) {
            signals->Log("EmailForm::ResolveEntries - stopped", 4);
            return;
        }
        // Counted before the report: once done has the shared result, its receiver may already be
        // using it on another thread. A failed connection or statement gets here too and is
        // delivered with ok false; only a stopped run delivers nothing.
        const std::size_t found = result->persons.size();
        signals->Report([this] { done(result); });
        signals->Log("EmailForm::ResolveEntries - " + std::to_string(found) + " persons found", 4);
    }
};

struct PersonLookup::Thread {
    addresscore::WorkerThread thread;
    std::shared_ptr<Run> run;
};

PersonLookup::PersonLookup(addresscore::DatabaseLocation location, apptext::LogSink log)
    : location_(std::move(location)), log_(std::move(log)), thread_(std::make_unique<Thread>())
{
}

PersonLookup::~PersonLookup()
{
    Stop();
}

// After this no run is held, so a later Stop returns at once and does not wait for the dropped
// lookup.
void PersonLookup::Drop()
{
    // The lookup is interrupted but not waited for: it ends by itself with its own connection
    // and result, and delivers nothing.
    if (thread_->run && !addresscore::StopWorkerRun(thread_->thread, thread_->run, std::chrono::milliseconds(0)))
        apptext::writeLog(log_, "EmailForm::ResolveEntries - the lookup for the mail shown before is left to end", 4);
    thread_->run.reset();
}

bool PersonLookup::Start(std::uint32_t mailId, std::vector<std::string> addresses, Done done)
{
    Drop();
    // The lambda takes the parameters by reference and moves them into the run, so it is good for
    // one call, made before Start returns.
    return addresscore::StartWorkerRun(thread_->thread, thread_->run, log_, [&] {
        auto run = std::make_shared<Run>();
        run->location = location_;
        run->addresses = std::move(addresses);
        run->done = std::move(done);
        // Lets the receiver tell which mail the persons belong to.
        run->result->mailId = mailId;
        return run;
    });
}

void PersonLookup::Stop()
{
    if (!thread_->run)
        return;
    if (!addresscore::StopWorkerRun(thread_->thread, thread_->run, std::chrono::milliseconds(10000)))
        apptext::writeLog(log_, "EmailForm::ResolveEntries - the lookup did not end in time; it is left to end by itself",
                          2);
    thread_->run.reset();
}

bool PersonLookup::IsRunning() const
{
    return thread_->thread.IsRunning();
}

}  // namespace emailpage
