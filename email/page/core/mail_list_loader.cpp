// The load of an address's mails and the thread that runs it.
#include "email/page/core/mail_list_loader.h"

#include "email/page/core/email_page_statements.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "records/address/core/worker_thread.h"

namespace emailpage {

namespace {

// Loads the archived mails of one address on a worker thread and reports progress through a
// callback. Start creates a Run whose thread calls LoadMails: first the persons' addresses are
// matched to EmailAdr ids, then the mails linked to those ids are read. Both stages write into a
// LoadResult shared with the caller, whose lists are accessed under its mutex. The database
// connection outlives a run and is passed to the next one, so two runs must not use it at the same
// time.
void log4(const apptext::LogSink& log, const std::string& text)
{
    apptext::writeLog(log, text, 4);
}

void post(const LoadReport& report, int event, std::intptr_t value)
{
    if (report)
        report(event, value);
}

// The address list: every usable address of every person with its EmailAdr rows.
bool buildAddressList(WTransaction& connection, const LoadRequest& request, LoadResult& result,
                      const std::function<bool()>& stopped, const LoadReport& report, const apptext::LogSink& log)
{
    log4(log, "EmailForm::BuildEmailAddrList - start");
    {
        // The old list is emptied before the first exit, so a failed or stopped load leaves no
        // addresses of an earlier one. The block ends the lock before the queries run.
        std::lock_guard lock(result.mutex);
        result.addresses.clear();
    }
    if (request.addressId == 0 || stopped())
        return false;
    post(report, UE_EMAIL_PROGRESS, 0);
    WQuery persons(&connection);
    persons.SetSQL(kAddressListSql);
    persons.SetParameter(1, request.addressId);
    if (!persons.Open())
        return false;
    std::vector<AddressEntry> entries;
    for (bool row = persons.MoveFirst(); row && !persons.IsEOF() && !stopped(); row = persons.MoveNext()) {
        // One person can give several entries, each with the same person id and names; the
        // EmailAdr id stays 0 until the lookup below.
        for (std::string& address : PersonAddresses(persons.GetString(2), persons.GetString(3)))
            entries.push_back({static_cast<std::uint32_t>(persons.GetLong(1)), std::move(address), 0,
                               persons.GetString(4), persons.GetString(5)});
    }
    persons.Close();
    // The loop also ends on a stop, and a partly read list must not go on to the lookups.
    if (stopped())
        return false;
    if (entries.empty()) {
        log4(log, "EmailForm::BuildEmailAddrList - no email addresses found for this address (1)");
        return false;
    }
    log4(log, "EmailForm::BuildEmailAddrList - " + std::to_string(entries.size()) + " addresses found");
    std::vector<AddressEntry> found;
    WQuery lookup(&connection);
    for (const AddressEntry& entry : entries) {
        if (stopped())
            return false;
        // A failed lookup costs just this address; the others are still tried.
        if (!lookup.Open(EmailAdrIdSql(entry.address)))
            continue;
        // Makes one entry for each matching row: an address with three EmailAdr rows gives three
        // entries, one without a row gives none.
        for (bool row = lookup.MoveFirst(); row && !lookup.IsEOF(); row = lookup.MoveNext()) {
            AddressEntry copy = entry;
            copy.emailAdrId = static_cast<std::uint32_t>(lookup.GetLong(1));
            found.push_back(std::move(copy));
        }
        lookup.Close();
    }
    if (found.empty()) {
        log4(log, "EmailForm::BuildEmailAddrList - none of these email addresses is linked to an archived email");
        return false;
    }
    // The list was built in a local vector, so the lock covers the hand-over and not the queries.
    std::lock_guard lock(result.mutex);
    result.addresses = std::move(found);
    log4(log, "EmailForm::BuildEmailAddrList - done");
    return true;
}

// Reads the mails for the ids found by buildAddressList, which therefore has to succeed first.
// Rows are collected in a local batch and moved to the shared list in groups, so a reader can show
// the first mails while later ones are still being fetched.
bool buildMailList(WTransaction& connection, const LoadRequest& request, LoadResult& result,
                   const std::function<bool()>& stopped, const LoadReport& report, const apptext::LogSink& log)
{
    log4(log, "EmailForm::BuildEmailList - start");
    post(report, UE_EMAIL_PROGRESS, 1);
    std::vector<std::uint32_t> ids;
    {
        std::lock_guard lock(result.mutex);
        result.mails.clear();
        for (const AddressEntry& entry : result.addresses)
            ids.push_back(entry.emailAdrId);
    }
    const std::string sql = MailListSql(request.fromId, request.toId, request.ccId, ids);
    if (stopped() || sql.empty())
        return false;
    WQuery mails(&connection);
    if (!mails.Open(sql)) {
        // A stop can interrupt the query and make Open fail; that is expected and not logged as an
        // error.
        if (!stopped())
            apptext::writeLog(log, "EmailForm::BuildEmailList - failed to open query (1), sql = " + sql, 1);
        return false;
    }
    std::vector<EmailSortable> batch;
    std::size_t count = 0;
    {
        std::lock_guard lock(result.mutex);
        // A negative row count is raised to 0, since converting it to size_t would ask for an
        // enormous reservation.
        result.mails.reserve(static_cast<std::size_t>(std::max<std::int64_t>(mails.GetRowCount(), 0)));
    }
    auto flush = [&] {
        std::lock_guard lock(result.mutex);
        for (EmailSortable& mail : batch)
            result.mails.push_back(std::move(mail));
        batch.clear();
    };
    for (bool row = mails.MoveFirst(); row && !mails.IsEOF() && !stopped(); row = mails.MoveNext()) {
        EmailSortable mail;
        mail.id = static_cast<std::uint32_t>(mails.GetLong(1));
        mail.SetDate(mails.GetString(2));
        mail.subject = mails.GetString(3);
        mail.from = mails.GetString(4);
        mail.to = mails.GetString(5);
        mail.cc = mails.GetString(6);
        batch.push_back(std::move(mail));
        // The batch is flushed before the event is posted, so whoever handles the event finds the
        // announced rows in the list.
        if (++count % kProgressRows == 0) {
            flush();
            post(report, UE_EMAIL_PROGRESS, 1);
        }
    }
    // Delivers the rows since the last full group, including those read before a stop.
    flush();
    mails.Close();
    log4(log, "EmailForm::BuildEmailList - " + std::to_string(count) + " emails found");
    if (count == 0 || stopped())
        return false;
    post(report, UE_EMAIL_PROGRESS, 3);
    log4(log, "EmailForm::BuildEmailList - done");
    return true;
}

}  // namespace

// Runs the two stages in order on an open connection and in the calling thread. False covers a
// stop and an empty outcome as well as a failed query.
bool LoadMails(WTransaction& connection, const LoadRequest& request, LoadResult& result,
               const std::function<bool()>& stopped, const LoadReport& report, const apptext::LogSink& log)
{
    if (!buildAddressList(connection, request, result, stopped, report, log)) {
        log4(log, "EmailForm::LoadEmailThread - thread ended, failed to build EmailAddrList");
        return false;
    }
    return buildMailList(connection, request, result, stopped, report, log);
}

// Everything one load needs, held by shared pointers or by value, so that a thread still running
// after the loader has let go of it keeps valid data.
struct MailListLoader::Run {
    std::shared_ptr<addresscore::WorkerSignals> signals;
    // The loader's read-only connection, kept from one load to the next so that its page cache
    // stays warm; used by one run at a time.
    std::shared_ptr<WTransaction> transaction;
    addresscore::DatabaseLocation location;
    LoadRequest request;
    std::shared_ptr<LoadResult> result = std::make_shared<LoadResult>();
    LoadReport report;

    void run()
    {
        auto log = [this](std::string_view text, int level) { signals->Log(text, level); };
        auto stopped = [this] { return signals->StopRequested(); };
        auto send = [this](int event, std::intptr_t value) { signals->Report([&] { report(event, value); }); };
        log("EmailForm::LoadEmailThread - thread started", 4);
        transaction->ClearInterrupt();  // the stop of the load before, if it came after its end
        // Location and access mode are set just before connecting; a connection still open from
        // the previous load keeps its own.
        if (!transaction->IsConnected()) {
            location.ApplyTo(*transaction);
            transaction->SetAccessMode(WTransaction::AccessMode::ReadOnly);
        }
        bool loaded = false;
        if (transaction->IsConnected() || transaction->Connect())
            loaded = LoadMails(*transaction, request, *result, stopped, send, log);
        else
            log("EmailForm::LoadEmailThread - cannot connect to the address database", 1);
        // A stopped load sends no UE_EMAIL_LOADED, so the receiver must not wait for that event
        // after asking for a stop.
        if (stopped()) {
            log("EmailForm::LoadEmailThread - thread ended, load aborted", 4);
            return;
        }
        log(loaded ? "EmailForm::LoadEmailThread - thread ended, emails loaded"
                   : "EmailForm::LoadEmailThread - thread ended, failed to load emails",
            4);
        std::size_t count = 0;
        {
            std::lock_guard lock(result->mutex);
            count = result->mails.size();
        }
        // Sent after a failed load too, with the number of mails in the list, which is 0 when
        // connecting failed. The lock is released before the report is made.
        send(UE_EMAIL_LOADED, static_cast<std::intptr_t>(count));
    }
};

// Keeps the current run and the reusable connection together; Start copies the connection pointer
// into each new run.
struct MailListLoader::Thread {
    addresscore::WorkerThread thread;
    std::shared_ptr<Run> run;
    std::shared_ptr<WTransaction> connection = std::make_shared<WTransaction>();
};

MailListLoader::MailListLoader(addresscore::DatabaseLocation location, apptext::LogSink log)
    : location_(std::move(location)), log_(std::move(log)), thread_(std::make_unique<Thread>())
{
}

bool MailListLoader::IsRunning() const
{
    return thread_->thread.IsRunning();
}

MailListLoader::~MailListLoader()
{
    Stop(true);
}

// Returns the result object while the load is still filling it, so the caller must lock its mutex
// to read the lists. Null means that no run was started.
std::shared_ptr<LoadResult> MailListLoader::Start(const LoadRequest& request, LoadReport report)
{
    const bool started = addresscore::StartWorkerRun(thread_->thread, thread_->run, log_, [&] {
        auto run = std::make_shared<Run>();
        run->location = location_;
        run->transaction = thread_->connection;
        run->request = request;
        run->report = std::move(report);
        return run;
    });
    return started ? thread_->run->result : nullptr;
}

void MailListLoader::Stop(bool wait, std::chrono::milliseconds timeout)
{
    std::shared_ptr<Run>& run_ = thread_->run;
    if (!run_)
        return;
    // Only asks for the stop and keeps the run, so a later waiting call can still end the thread
    // properly.
    if (!wait) {
        apptext::writeLog(log_, "EmailForm::TerminateLoadEmails - not waiting for thread", 4);
        run_->signals->RequestStop();
        return;
    }
    if (thread_->thread.IsRunning())
        apptext::writeLog(log_, "EmailForm::TerminateLoadEmails - waiting for thread", 4);
    // The callback interrupts the connection because a thread inside a long query does not get to
    // its stop checks. It holds its own pointer to the run.
    const bool ended = thread_->thread.Stop(timeout, [run = run_] { run->transaction->Interrupt(); });
    if (!ended) {
        apptext::writeLog(log_, "EmailForm::TerminateLoadEmails - the load thread did not end in time; it is left "
                                "to end by itself",
                          2);
        // The next load gets a fresh connection, as the unfinished thread may still be using the
        // old one.
        thread_->connection = std::make_shared<WTransaction>();  // the one it holds stays its own
    }
    // Drops the loader's share of the run; a result already handed out by Start lives on with its
    // holder.
    run_.reset();
}

}  // namespace emailpage
