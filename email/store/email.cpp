// The mail record, its save as one unit, and the archive's process-wide state.
#include "email/store/email.h"

#include "base/core/contact_services.h"
#include "base/text/failure_reason.h"
#include "base/text/sql_escape.h"
#include "email/store/attachment_folder.h"
#include "email/store/email_address.h"
#include "email/store/log_text.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/registry.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <cstdlib>
#include <thread>

namespace emailstore {

namespace {

// Turns a collected mail into one archive entry and holds the state that saves share. Save runs
// under saveLock: it refuses unaccepted senders and known message ids, draws ids, gathers insert
// statements, writes the attachment files and then hands the statements to the writer as one
// batch. The thread that called SetMainWindow uses guiWriter and other threads use workerWriter,
// so SetMainWindow comes first and ConnectDB before a save on another thread. Where both locks are
// held, saveLock is taken before listLock; keep that order, or two threads can block each other.
struct ProcessState {
    std::recursive_mutex saveLock;  // checks, ids, statements and commit of one save; the caches
    std::mutex listLock;            // the two address lists
    EmailEnvironment environment;
    // Until SetMainWindow runs this equals no running thread, so callers are sent to workerWriter.
    std::thread::id guiThread;
    std::vector<std::string> own, mustBeFrom;
    std::unique_ptr<MailWriter> guiWriter, workerWriter;
    // Zero means not known yet. The order must match kFields and lists in Save, which use the same
    // index.
    std::array<std::uint32_t, 3> headerFieldIds{};  // FROM, TO, CC
};

ProcessState& state()
{
    // Built on the first call, and only once even when several threads arrive together.
    static ProcessState instance;
    return instance;
}

void log(const std::string& text, int level)
{
    // Without services, before SetMainWindow or after ResetProcessState, the line is dropped.
    if (ContactServices* services = state().environment.services)
        services->WriteDebugLog(text, level);
}

const apptext::LogSink& logSink()
{
    // Static because callers get a reference. It captures nothing and reaches the services through
    // log on each call, so it follows a later SetMainWindow.
    static const apptext::LogSink sink = [](std::string_view text, int level) { log(std::string(text), level); };
    return sink;
}

std::string uiText(const std::string& tag)
{
    const auto& lookup = state().environment.uiText;
    return lookup ? lookup(tag) : tag;
}

bool onGuiThread() { return std::this_thread::get_id() == state().guiThread; }

// The writer of the calling thread; null when the worker connection is not open.
MailWriter* writer()
{
    return onGuiThread() ? state().guiWriter.get() : state().workerWriter.get();
}

void addUnique(std::vector<std::string>& list, std::string& address)
{
    address = LowerAscii(TrimBlanks(address));
    if (!address.empty() && std::find(list.begin(), list.end(), address) == list.end())
        list.push_back(address);
}

bool listed(const std::vector<std::string>& list, const std::string& entry)
{
    return std::find(list.begin(), list.end(), entry) != list.end();
}

// The first column of the first row of a lookup.
struct Lookup {
    // Tells a query that failed from one that found nothing. Save stops when the message-id query
    // did not open, and RemoveUnfinishedSaves then keeps the files.
    bool opened = false;
    bool found = false;
    std::uint32_t id = 0;
};

Lookup firstId(WTransaction& connection, const std::string& sql)
{
    Lookup result;
    WQuery query(&connection);
    if (!query.Open(sql))
        return result;
    result.opened = true;
    // Columns are read from 1 here. A NULL in the first row counts as not found, like an empty
    // result.
    if (query.MoveFirst() && !query.IsNull(1)) {
        result.found = true;
        result.id = static_cast<std::uint32_t>(std::strtoul(query.GetString(1).c_str(), nullptr, 10));
    }
    return result;
}

std::string dateText(const MailDateTime& d, bool withMilliseconds)
{
    char text[40];
    // 5 March 2024, 7:08:09 gives "2024-03-05 07:08:09", and with milliseconds "2024-03-05
    // 07:08:09.000"; the fraction is constant.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d%s", d.year, d.month, d.day, d.hour, d.minute,
                  d.second, withMilliseconds ? ".000" : "");
    return text;
}

}  // namespace

// The three adders work on a copy of the own list taken under listLock, so a SetAddressLists on
// another thread cannot change it while a value is parsed.
bool Email::AddFrom(const std::string& value) { return AddAddresses(from_, value, OwnAddressList(), logSink()); }
bool Email::AddTo(const std::string& value) { return AddAddresses(to_, value, OwnAddressList(), logSink()); }
bool Email::AddCC(const std::string& value) { return AddAddresses(cc_, value, OwnAddressList(), logSink()); }

void Email::AddSenderHeader(const std::string& value)
{
    if (TrimBlanks(value).empty())
        return;
    // Unlike AddAddresses this does not drop own addresses, so an own address can still satisfy
    // the sender check in Save. Repeats are dropped, also within one value.
    for (const std::string& address : ParseHeader4EmailAddr(value, logSink()))
        if (!listed(senders_, address))
            senders_.push_back(address);
}

std::string Email::GetFrom() const { return JoinList(from_); }
std::string Email::GetTo() const { return JoinList(to_); }

bool Email::SetDate(const std::string& text)
{
    if (const auto parsed = ParseMailDate(text)) {
        date_ = *parsed;
        return true;
    }
    // The date is set on failure too, so the mail row gets a usable createdate even when the
    // caller ignores the result.
    date_ = CurrentLocalTime();
    return false;
}

// Used where the writer gave up, on a zero id or a failed batch. The code depends on whether the
// writer hands over a journal refusal; the other failures in Save return their code directly and
// leave journalRefusal_ empty.
SaveResult Email::failed(MailWriter& out, std::string& errorText)
{
    errorText = uiText("email_saveerror");
    journalRefusal_ = out.TakeJournalRefusal();
    return journalRefusal_ ? SaveCode::JournalRefused : SaveCode::Failed;
}

SaveResult Email::Save(std::string& errorText, bool checkSender)
{
    errorText.clear();
    journalRefusal_.reset();
    ProcessState& s = state();
    // Held until the return, so no other save in this process can store the same message id
    // between the lookup below and the commit.
    std::lock_guard lock(s.saveLock);
    MailWriter* out = writer();
    if (out == nullptr || out->Connection() == nullptr) {
        log("Email::Save - no database connection", 1);
        errorText = uiText("email_saveerror");
        return SaveCode::Failed;
    }
    WTransaction& connection = *out->Connection();
    // One copy serves both the sender check and the reduction of the From list, so both see the
    // same addresses.
    const std::vector<std::string> mustBeFrom = MustBeFromList();

    // With the check on and an empty accepted list any_of gives false, so the mail is refused.
    if (checkSender) {
        // Only the sender headers count: an address that reached the From list from Reply-To,
        // Return-Path or a forwarded paragraph never lets a mail pass, and a mail whose sender
        // headers hold no address fails.
        const bool valid = std::any_of(senders_.begin(), senders_.end(),
                                       [&](const std::string& a) { return listed(mustBeFrom, a); });
        if (!valid) {
            log("Email::CheckValid - invalid, sender not in MustBeFromList", 4);
            errorText = uiText("email_senderinvalid");
            return SaveCode::SenderRefused;
        }
    }
    const std::string escapedId = apptext::EscapeSqlString(messageId_, std::string::npos);
    // A mail without a message id cannot be recognised again: saving it twice makes two entries.
    if (!messageId_.empty()) {
        const std::string sql = "select emailid from email where MessageID = '" + escapedId + "'";
        const Lookup found = firstId(connection, sql);
        // When the lookup fails it is unknown whether the mail is archived, so the save ends
        // rather than risk a duplicate.
        if (!found.opened) {
            log("Email::CheckMessageID - failed to open query: " + LogSafe(sql, kTraceLength), 1);
            errorText = uiText("email_saveerror");
            return SaveCode::Failed;
        }
        if (found.found) {
            log("Email::CheckMessageID - email already archived", 4);
            errorText = uiText("email_alreadysaved");
            return SaveCode::AlreadyArchived;
        }
    }

    // Nothing here runs before WriteBatch. The order counts: a header field, mail or address row
    // stands before the relations that name its id.
    std::vector<std::string> statements;
    // Header-field ids: cached, looked up, or made within this mail's unit.
    static constexpr std::array<const char*, 3> kFields{"FROM", "TO", "CC"};
    // Work on a copy. Ids drawn below have no row until the batch commits, and a failed save must
    // not leave them in the cache.
    std::array<std::uint32_t, 3> fieldIds = s.headerFieldIds;
    bool madeField = false;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (fieldIds[i] != 0)
            continue;
        const Lookup found = firstId(connection, std::string("select EmailHeaderFieldID from EmailHeaderField where "
                                                             "HeaderField like '") + kFields[i] + "'");
        if (!found.opened)
            log("Email::GetHeaderFieldID - open query failed", 1);
        if (found.found) {
            fieldIds[i] = found.id;
            continue;
        }
        // Every id is drawn: ids of rows not yet written are above the installation's id marks.
        fieldIds[i] = out->NextId("EmailHeaderField", "EmailHeaderFieldID");
        // Zero is the writer's sign that no id could be drawn.
        if (fieldIds[i] == 0) {
            log("Email::GetHeaderFieldID - failed to create new entry", 1);
            return failed(*out, errorText);
        }
        statements.push_back("insert into EmailHeaderField (EmailHeaderFieldID, HeaderField) values (" +
                             std::to_string(fieldIds[i]) + ", '" + kFields[i] + "')");
        madeField = true;
    }

    // Reduce the From list: forwarding addresses go when a real sender stays, then recipients.
    if (from_.size() > 1) {
        std::vector<std::string> reduced;
        for (const std::string& a : from_)
            if (!listed(mustBeFrom, a))
                reduced.push_back(a);
        if (!reduced.empty())
            from_ = reduced;
    }
    // Tested again because the step above may have left one address; a single sender stays even
    // when it is also a recipient.
    if (from_.size() > 1)
        std::erase_if(from_, [&](const std::string& a) { return listed(to_, a); });

    // Drawn only after the checks, so a refused or known mail uses up no mail id. The same number
    // keys the mail row, its relations and the attachment folder writer.
    mailId_ = out->NextId("email", "emailid");
    if (mailId_ == 0) {
        log("Email::Save - no mail id available", 1);
        return failed(*out, errorText);
    }

    // The values are joined into the SQL text, so each text from the mail must pass through
    // EscapeSqlString first; a bare quote would end the literal.
    statements.push_back("insert into email (emailid, createdate, text_ascii, text_html, messageid, subject) values (" +
                         std::to_string(mailId_) + ", '" + dateText(date_, true) + "', '" +
                         apptext::EscapeSqlString(textAscii_, std::string::npos) + "', '" +
                         apptext::EscapeSqlString(textHtml_, std::string::npos) + "', '" + escapedId + "', '" +
                         apptext::EscapeSqlString(subject_, std::string::npos) + "')");

    // Relations in From, To, CC order; addresses new to the archive are made in the same unit.
    std::vector<std::pair<std::string, std::uint32_t>> madeAddresses;
    // Same order as kFields, since field below picks both the list and its header-field id.
    const std::array<const std::vector<std::string>*, 3> lists{&from_, &to_, &cc_};
    for (std::size_t field = 0; field < lists.size(); ++field) {
        for (const std::string& address : *lists[field]) {
            // The escaped text is the key for madeAddresses, the query and the insert alike, so
            // addresses are compared in the form in which they are written.
            const std::string escaped = apptext::EscapeSqlString(address, 512);
            std::uint32_t id = 0;
            for (const auto& [made, madeId] : madeAddresses)
                if (made == escaped)
                    id = madeId;
            if (id == 0) {
                const Lookup found = firstId(connection, "select EmailAdrID from EmailAdr where Adresse = '" + escaped + "'");
                if (!found.opened)
                    log("Email::GetEmailAddrID - failed to open query", 1);
                if (found.found) {
                    id = found.id;
                } else {
                    id = out->NextId("EmailAdr", "EmailAdrID");
                    if (id == 0) {
                        log("Email::GetEmailAddrID - failed to create emailadr in database", 1);
                        // No collected statement has run and no file exists yet, so there is
                        // nothing to take back.
                        return failed(*out, errorText);
                    }
                    madeAddresses.emplace_back(escaped, id);
                    statements.push_back("insert into emailadr (emailadrid, adresse) values (" + std::to_string(id) +
                                         ", '" + escaped + "')");
                }
            }
            statements.push_back("insert into EmailAdrRel (EmailID, EmailAdrID, EmailHeaderFieldID) values (" +
                                 std::to_string(mailId_) + ", " + std::to_string(id) + ", " +
                                 std::to_string(fieldIds[field]) + ")");
        }
    }

    // Attachment files first; they go again when the unit does not commit.
    MailFolderWriter files;
    const std::string attachmentPath = GetAttachmentPath();
    if (!attachments_.empty() && !attachmentPath.empty()) {
        if (!files.Open(attachmentPath, mailId_)) {
            // Copied at once, because the logging and text building that follow may overwrite
            // errno.
            const int error = errno;
            log("Email::Save - failed to create directory: " + files.Folder() + " message from system: " +
                    std::strerror(error),
                1);
            errorText = uiText("email_createdirerror") + "\r\n" + files.Folder() + "\r\n" +
                        apptext::SystemFailureReason(error, uiText);
            return SaveCode::Failed;
        }
        for (const HEmailAttachmentFile& attachment : attachments_) {
            std::string file;
            // Write also fills file, which the log line and the user's message name on failure.
            if (!files.Write(attachment, file, logSink())) {
                const int error = errno;
                // Takes back the attachments already written for this mail; errno is saved first
                // because removing files may change it.
                files.Discard();
                log("Email::Save - failed to save attachment: " + file + " message from system: " + std::strerror(error),
                    1);
                errorText = uiText("email_savefileerror") + "\r\n" + file + "\r\n" +
                            apptext::SystemFailureReason(error, uiText);
                return SaveCode::Failed;
            }
        }
    }

    // The point of decision: before it the files can still be discarded, after it the mail counts
    // as stored.
    if (!out->WriteBatch(statements)) {
        files.Discard();
        log("Email::Save - error while saving mail, debug output follows", 1);
        log("Email::Write2Log\r\nFROM: " + LogSafe(JoinList(from_)) + "\r\nCC: " + LogSafe(JoinList(cc_)) +
                "\r\nTO: " + LogSafe(JoinList(to_)) + "\r\nSubject: " + LogSafe(subject_, kTraceLength) +
                "\r\nTextBody: " + LogSafe(textAscii_, kTraceLength) + "\r\nDate: " + dateText(date_, false),
            4);
        return failed(*out, errorText);
    }
    // Must follow the successful batch. It is also reached when Open was not called, for a mail
    // without attachments or with saving switched off.
    files.Finish();
    // Three attachments and an empty path give 3; the mail is stored all the same and only the log
    // and this count tell of the loss.
    attachmentsNotKept_ = attachmentPath.empty() ? attachments_.size() : 0;
    if (attachmentsNotKept_ > 0)
        log("Email::Save - saving attachments is switched off, attachments not kept: " +
                std::to_string(attachmentsNotKept_),
            2);
    // The rows behind these ids are committed now, so later saves may skip the lookup.
    s.headerFieldIds = fieldIds;
    // The callback runs with saveLock still held. The mutex is recursive, so a callback on this
    // thread may enter the archive again, but one that waits for another thread's save would
    // block.
    if (madeField && s.environment.lookupListChanged)
        s.environment.lookupListChanged(QID_EMAIL_HEADERFIELD);
    errorText = "OK";
    return SaveCode::Stored;
}

// Must be called on the GUI thread, since the calling thread is recorded as such. Waits for a
// running save before it replaces the environment.
bool Email::SetMainWindow(EmailEnvironment environment)
{
    ProcessState& s = state();
    std::lock_guard lock(s.saveLock);
    s.environment = std::move(environment);
    s.guiThread = std::this_thread::get_id();
    // Made from the environment just stored, so the move must come first. Without services the
    // writer is null and saves on this thread report no database connection.
    s.guiWriter = s.environment.services ? MakeServicesWriter(*s.environment.services) : nullptr;
    return true;
}

void Email::AddOwnAddress(std::string& address)
{
    std::lock_guard lock(state().listLock);
    addUnique(state().own, address);
}

void Email::AddMustBeFrom(std::string& address)
{
    std::lock_guard lock(state().listLock);
    addUnique(state().mustBeFrom, address);
}

void Email::ClearOwnAddresses()
{
    std::lock_guard lock(state().listLock);
    state().own.clear();
}

void Email::ClearMustBeFrom()
{
    std::lock_guard lock(state().listLock);
    state().mustBeFrom.clear();
}

void Email::SetAddressLists(std::vector<std::string> own, std::vector<std::string> mustBeFrom)
{
    // Filled before the lock is taken, so readers wait only for the swaps. Being declared before
    // the lock, the vectors with the old contents are freed after it is released.
    std::vector<std::string> ownList, mustList;
    for (std::string& a : own)
        addUnique(ownList, a);
    for (std::string& a : mustBeFrom)
        addUnique(mustList, a);
    std::lock_guard lock(state().listLock);
    state().own.swap(ownList);
    state().mustBeFrom.swap(mustList);
}

std::vector<std::string> Email::OwnAddressList()
{
    std::lock_guard lock(state().listLock);
    // The copy is made while the lock is held, so callers can walk it without locking.
    return state().own;
}

std::vector<std::string> Email::MustBeFromList()
{
    std::lock_guard lock(state().listLock);
    return state().mustBeFrom;
}

bool Email::ConnectDB()
{
    ProcessState& s = state();
    std::lock_guard lock(s.saveLock);
    ContactServices* services = s.environment.services;
    if (services == nullptr)
        return false;
    // Checked before the test for an open writer, so a too old database gives false even when the
    // worker connection exists.
    if (services->GetDatabaseVersion() < 7) {
        log("Email::ConnectDB - need DB version 7", 2);
        return false;
    }
    // One connection serves all non-GUI threads; a second call keeps it.
    if (s.workerWriter)
        return true;
    // An unset opener and one that returns null end in the same failure below.
    if (s.environment.openWorkerWriter)
        s.workerWriter = s.environment.openWorkerWriter();
    if (!s.workerWriter) {
        log("Email::ConnectDB - failed to connect to database (1)", 1);
        return false;
    }
    return true;
}

void Email::DisconnectDB()
{
    // Waits for a running save, which would otherwise lose its writer halfway.
    std::lock_guard lock(state().saveLock);
    state().workerWriter.reset();
}

bool Email::RemoveUnfinishedSaves()
{
    ProcessState& s = state();
    // Keeps saves of this process out while folders are examined: a save between writing its files
    // and its commit would look unfinished.
    std::lock_guard lock(s.saveLock);
    const std::string attachmentPath = GetAttachmentPath();
    // No folder is in use, so there is nothing to take back and this counts as success.
    if (attachmentPath.empty())
        return true;
    MailWriter* out = writer();
    if (out == nullptr || out->Connection() == nullptr) {
        log("Email::RemoveUnfinishedSaves - no database connection", 1);
        return false;
    }
    WTransaction& connection = *out->Connection();
    // A mail that cannot be looked up counts as stored: its files stay.
    const auto stored = [&connection](std::uint32_t mailId) {
        const Lookup found = firstId(connection, "select emailid from email where emailid = " + std::to_string(mailId));
        return !found.opened || found.found;
    };
    if (MailFolderWriter::RemoveUnfinished(attachmentPath, stored))
        return true;
    log("Email::RemoveUnfinishedSaves - files of an unfinished save stay in " + attachmentPath + ": " +
            std::strerror(errno),
        2);
    return false;
}

std::string Email::GetAttachmentPath()
{
    ContactServices* services = state().environment.services;
    // Without services the path is empty, which Save treats like saving switched off.
    return services == nullptr ? std::string() : GetAttachmentPath(*services);
}

std::string Email::GetAttachmentPath(const ContactServices& services)
{
    // Attachments are part of the mail: they are kept unless the installation said "0".
    const win::RegistryKey key(services.GetRegistryRoot(), services.GetProductKey());
    const auto flag = key.text("EmailArchive_SaveAttachments");
    // A missing or empty value keeps attachments, as does "1". "0" switches them off, and so does
    // text without a leading number, because atoi gives 0 for it. This wins over a folder that is
    // still set.
    if (flag && !flag->empty() && std::atoi(flag->c_str()) == 0)
        return {};
    const std::string folder = key.text("EmailArchive_AttachmentPath").value_or(std::string());
    return folder.empty() ? DefaultAttachmentFolder(services) : folder;
}

std::string Email::DefaultAttachmentFolder(const ContactServices& services)
{
    // No separator is added, so the program directory must end with one: "C:/App/" gives
    // "C:/App/Attachments/".
    return services.GetProgramDirectory() + "Attachments/";
}

bool Email::SetAttachmentPath(const std::string& directory)
{
    ContactServices* services = state().environment.services;
    // The key is created before it is opened below, so the first setting on a new installation has
    // a place to go.
    if (services == nullptr || win::regCreateKey(services->GetRegistryRoot(), services->GetProductKey()) != win::RegStatus::Ok) {
        log("Email::SetAttachmentPath - failed to open registry key", 2);
        return false;
    }
    const win::RegistryKey key(services->GetRegistryRoot(), services->GetProductKey());
    bool ok = false;
    if (!directory.empty()) {
        // The folder is written only when the flag was; if the second write fails the flag stays
        // at "1" and the result is false.
        ok = key.setText("EmailArchive_SaveAttachments", "1") == win::RegStatus::Ok &&
             key.setText("EmailArchive_AttachmentPath", directory) == win::RegStatus::Ok;
    } else {
        ok = key.setText("EmailArchive_SaveAttachments", "0") == win::RegStatus::Ok;
        // Tried even when the flag could not be written. A value that was not there counts as
        // success, as the wanted state is reached.
        const win::RegStatus removed = key.deleteValue("EmailArchive_AttachmentPath");
        ok = ok && (removed == win::RegStatus::Ok || removed == win::RegStatus::NotFound);
    }
    if (!ok)
        log("Email::SetAttachmentPath - failed to write into registry", 1);
    return ok;
}

void Email::ResetProcessState()
{
    ProcessState& s = state();
    std::lock_guard lock(s.saveLock);
    // The writers go before the environment whose services and opener they came from. guiThread
    // keeps its value, but with both writers gone a save reports no connection.
    s.workerWriter.reset();
    s.guiWriter.reset();
    s.environment = {};
    s.headerFieldIds = {};
    // Takes listLock while saveLock is held, the same order as in Save.
    SetAddressLists({}, {});
}

}  // namespace emailstore
