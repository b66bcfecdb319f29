// Mail-file import and the turn of a decoded mail into a stored one.
#include "email/archive/email_download.h"

#include "base/core/contact_services.h"
#include "base/text/file_problem_text.h"
#include "email/mime/download_folder.h"
#include "email/msgfile/msg_reader.h"
#include "email/store/attachment_names.h"
#include "email/store/email.h"
#include "email/store/email_address.h"
#include "email/store/log_text.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"

#include <cstdlib>

#include <unistd.h>

namespace emailarchive {

using emailstore::LogSafe;

// Turns mail files and decoded mails into stored mails and gathers what has to be told to the
// user. LoadFromFile sends each path to the .msg reader or the mail-file reader; both fill an
// emailstore::Email, save it and record, count or report it by the result. The download thread
// shares storeMail and report_, which lock_ guards. The constructing thread is remembered as the
// GUI thread, and the reporting methods compare against it to choose between a box at once and an
// entry in the report. Construction fills the address lists before it may start an automatic run.
EmailDownload::EmailDownload(ContactServices& services, DownloadHooks hooks)
    : services_(services), hooks_(std::move(hooks)), guiThread_(std::this_thread::get_id())
{
    emailmime::RemoveStaleFolders(DownloadFolder());
    FillAddressLists();
    if (GetDownloadAutomatic())
        Start(true);
}

std::string EmailDownload::setting(const std::string& name) const
{
    const win::RegistryKey key(services_.GetRegistryRoot(), services_.GetProductKey());
    // Callers cannot tell a missing value from an empty one.
    return key.text(name).value_or(std::string());
}

// Without a uiText hook the tag itself serves as the text.
std::string EmailDownload::text(const std::string& tag) const { return hooks_.uiText ? hooks_.uiText(tag) : tag; }

void EmailDownload::log(const std::string& line, int level) const { services_.WriteDebugLog(line, level); }

void EmailDownload::FillAddressLists()
{
    std::vector<std::string> senders;
    const int count = GetSenderAddressCount();
    // The count comes from the registry, so the cap bounds the work for a wrong, huge value; zero
    // or less reads nothing.
    for (int i = 0; i < count && i < 10000; ++i)
        senders.push_back(GetSenderAddress(i));
    emailstore::Email::SetAddressLists({GetPOP3Username()}, std::move(senders));
}

// The name is appended without a separator, so the program directory has to end in one for the
// folder to lie inside it.
std::string EmailDownload::DownloadFolder() const { return services_.GetProgramDirectory() + "download"; }

// Stores a mail without a substitute id and reports a failure itself. A refusal by the journal is
// booked by refusedByJournal and therefore does not appear among the failed saves too.
emailstore::SaveResult EmailDownload::ProcessMail(const emailmime::HPOP3& mail, std::string& errorText, bool checkSender)
{
    emailstore::Email email;
    const emailstore::SaveResult result = storeMail(mail, {}, errorText, checkSender, email);
    if (!result && !refusedByJournal(result, email))
        reportSaveFailure(email, errorText, "EmailDownload::ProcessMail");
    return result;
}

// Fills the caller's Email from the decoded mail, saves it and records a success in the report.
// The Email belongs to the caller so that after a failure its addresses, subject and journal
// refusal are still at hand; telling the failure is left to the caller.
emailstore::SaveResult EmailDownload::storeMail(const emailmime::HPOP3& mail, const std::string& standInId,
                                                std::string& errorText, bool checkSender, emailstore::Email& email)
{
    errorText.clear();
    // Reply addresses are added as senders here, but the loop for the sender headers below leaves
    // them out.
    for (const std::string& value : {mail.GetReplyAddress(), mail.GetFrom(), mail.GetResentReplyTo(), mail.GetResentFrom()})
        email.AddFrom(value);
    email.AddCC(mail.GetCC());
    email.AddCC(mail.GetResentCC());
    email.AddTo(mail.GetTo());
    email.AddTo(mail.GetResentTo());
    // Only the mail's own sender headers can make it pass the sender check.
    for (const std::string& value : {mail.GetFrom(), mail.GetSender(), mail.Message().GetHeaderItem("Resent-From")})
        email.AddSenderHeader(value);
    email.SetSubject(mail.GetSubject());
    email.SetTextAscii(mail.GetTextAscii(true));
    email.SetTextHtml(mail.GetTextHtml());
    // The date of a resent mail comes first; the ordinary date is tried only when SetDate does not
    // accept that one.
    if (!email.SetDate(mail.GetResentDate()))
        email.SetDate(mail.GetDate());
    const std::string messageId = mail.GetMessageID();
    // archiveMail passes "sha256:" and the digest of the raw bytes, so a mail without Message-ID
    // gets the same id when it is fetched again. ProcessMail passes an empty one.
    email.SetMessageID(messageId.empty() ? standInId : messageId);
    for (int i = 0; i < mail.GetAttachmentCount(); ++i) {
        emailstore::HEmailAttachmentFile file;
        if (file.LoadFromFile(mail.GetAttachmentFileName(i), true, [this](std::string_view t, int l) { log(std::string(t), l); }))
            email.AddAttachment(file);
    }
    const emailstore::SaveResult result = email.Save(errorText, checkSender);
    if (result) {
        // A save can succeed although attachments were not kept; this gives a status line, and the
        // mail still counts as archived.
        reportAttachmentsNotKept(email);
        recordArchived(email);
    }
    return result;
}

// Tells whether the journal caused a failed save and, if so, books it. Each call that returns true
// adds one to notArchived, so it may be asked only once for a failed save.
bool EmailDownload::refusedByJournal(const emailstore::SaveResult& result, const emailstore::Email& email)
{
    // A refusal code without a cause counts as an ordinary failure, because the cause is
    // dereferenced next.
    if (result.Code() != emailstore::SaveCode::JournalRefused || !email.JournalRefusal())
        return false;
    const JournalRefusalCause& cause = *email.JournalRefusal();
    log("EmailDownload::ProcessMail - the journal refused the mail in " + LogSafe(cause.directory) +
            ", the run stops",
        1);
    AddStatusLine("emaildownload_msg_journalrefused", cause.directory);
    std::lock_guard lock(lock_);
    // The first cause stays for the report, while the count below grows with each refusal.
    if (!report_.journalRefused)
        report_.journalRefused = cause;
    ++report_.notArchived;
    return true;
}

// Tells whether a failed run still has something for the user's box. The run asks only after a
// failure, since setStatus calls downloadComplete itself for kStatusOk. Lost attachments alone do
// not make it true.
bool EmailDownload::reportWaits()
{
    std::lock_guard lock(lock_);
    return report_.journalRefused || !report_.refused.empty();
}

// After a refusal, adds the mails that will no longer be tried and tells the caller to stop. The
// refused mail itself is already counted by refusedByJournal: with 10 mails and a refusal at the
// 4th, downloadAll passes 6 and the count becomes 7. Without a refusal nothing changes.
bool EmailDownload::stoppedByJournal(int more)
{
    std::lock_guard lock(lock_);
    if (!report_.journalRefused)
        return false;
    report_.notArchived += more;
    return true;
}

void EmailDownload::beginArchiveReport(ArchiveSource source)
{
    std::lock_guard lock(lock_);
    // A download starts with an empty report. An import that follows an import continues the
    // report not yet taken, so files of one drop arriving in several calls share it, and a refusal
    // booked in an earlier call still stops them.
    if (source != ArchiveSource::Files || report_.source != ArchiveSource::Files) {
        report_ = {};
        report_.source = source;
    }
}

void EmailDownload::recordArchived(const emailstore::Email& email)
{
    std::lock_guard lock(lock_);
    report_.mails.push_back({email.FromList(), email.ToList(), email.CCList()});
}

ArchiveReport EmailDownload::TakeArchiveReport()
{
    std::lock_guard lock(lock_);
    ArchiveReport taken = std::move(report_);
    // Resetting also drops a journal refusal, so the next import is tried again. The source is put
    // back because beginArchiveReport compares it with the next one.
    report_ = {};
    report_.source = taken.source;
    return taken;
}

void EmailDownload::reportUnreadableFile(const std::string& path, const win::FileRead& problem)
{
    const std::string cause = apptext::FileProblemText(problem.problem, problem.error, emailstore::kMaxMailBytes,
                                                       [this](const std::string& tag) { return text(tag); });
    // Without a cause text the box says that the file is no mail file; otherwise it names the
    // cause.
    showMessage(text("emaildownload_caption"),
                cause.empty() ? win::formatMessage(text("emaildownload_notamailfile"), {path})
                              : win::formatMessage(text("emaildownload_filenotread"), {path, cause}));
}

void EmailDownload::reportAttachmentsNotKept(const emailstore::Email& email)
{
    if (email.AttachmentsNotKept() > 0)
        AddStatusLine("emaildownload_attachmentsnotkept", std::to_string(email.AttachmentsNotKept()));
}

// Tells that a mail is not archived because attachments could not be written. Both callers return
// right after it without saving, so the mail stays in the mailbox or in its file. The text in
// which is a mail number for a download and the path for an import.
void EmailDownload::reportLostAttachments(const emailmime::HPOP3& mail, const std::string& which)
{
    std::string names;
    for (const std::string& name : mail.LostAttachments())
        names += (names.empty() ? "" : ", ") + name;
    const std::string folder = DownloadFolder();
    log("EmailDownload::ProcessMail - attachments could not be written below " + LogSafe(folder) + ", mail " +
            LogSafe(which) + " not archived: " + LogSafe(names),
        1);
    AddStatusLine("emaildownload_msg_attachmentlost", which + ": " + names);
    // A file the user dropped is told at once; a downloaded mail in the run's summary.
    if (std::this_thread::get_id() == guiThread_) {
        showMessage(text("emaildownload_caption"),
                    win::formatMessage(text("emaildownload_attachmentlost_file"), {which, names, folder}));
        // The box has already told it, so it is not counted for the summary as well.
        return;
    }
    std::lock_guard lock(lock_);
    ++report_.attachmentsLost;
    report_.downloadFolder = folder;
}

void EmailDownload::reportSaveFailure(const emailstore::Email& email, const std::string& errorText,
                                      const char* where)
{
    log(std::string(where) + " - failed to save mail, ErrorMsg: " + LogSafe(errorText, emailstore::kTraceLength), 4);
    // A file the user imports is told at once; a downloaded mail in the run's one box, in the
    // mailbox's order.
    if (std::this_thread::get_id() != guiThread_) {
        std::lock_guard lock(lock_);
        // An entry here makes reportWaits true, so a run that ends as failed still calls
        // downloadComplete.
        report_.refused.push_back({email.GetFrom(), email.GetTo(), email.GetSubject(), errorText});
        return;
    }
    showMessage(text("emaildownload_caption"), win::formatMessage(text("emaildownload_showerrors"),
                                                                  {email.GetFrom(), email.GetTo(), email.GetSubject(), errorText}));
}

bool EmailDownload::importMailFile(const std::string& path)
{
    emailmime::HPOP3 mail([this](std::string_view t, int l) { log(std::string(t), l); });
    mail.SetUserName(GetPOP3Username());
    mail.SetDownloadPath(DownloadFolder());
    log("EmailDownload::LoadFromFile - FileName = " + LogSafe(path), 4);
    if (!mail.LoadFromFile(path)) {
        log("EmailDownload::LoadFromFile - not an e-mail, not imported: " + LogSafe(path), 2);
        reportUnreadableFile(path, mail.FileProblem());
        return false;
    }
    // storeMail does not look at the lost attachments, so the mail has to be turned away here or
    // it would be stored incomplete.
    if (!mail.LostAttachments().empty()) {
        reportLostAttachments(mail, path);
        return false;
    }
    std::string error;
    // The sender check is off for an imported file; a downloaded mail is saved with it on.
    return ProcessMail(mail, error, false);
}

bool EmailDownload::importMsgFile(const std::string& path)
{
    const apptext::LogSink sink = [this](std::string_view t, int l) { log(std::string(t), l); };
    // Only a regular file goes to the message reader; anything else is refused with its kind.
    win::FileRead refused;
    // The descriptor serves this check alone and is closed at once, since ReadMsgFile takes the
    // path. When opening fails, the reason stays in refused for the message below.
    if (const int fd = win::openRegularFile(path, &refused.problem, &refused.error); fd >= 0)
        ::close(fd);
    emailmsg::MsgMessage message;
    // A file refused above becomes CannotOpen without a call of the reader, so both cases share
    // one report.
    const emailmsg::MsgReadResult result =
        refused.ok() ? emailmsg::ReadMsgFile(path, message, sink) : emailmsg::MsgReadResult::CannotOpen;
    if (result == emailmsg::MsgReadResult::CannotOpen) {
        log("EmailDownload::LoadFromFile - failed to open file: " + LogSafe(path), 2);
        reportUnreadableFile(path, refused);
        return false;
    }
    bool saved = false;
    if (result == emailmsg::MsgReadResult::NotAMessage) {
        log("EmailDownload::LoadFromIStorage - OpenIMsgOnIStg failed", 2);
        showMessage(text("emaildownload_caption"), text("emaildownload_failopenistorage"));
    } else {
        saved = saveMsgMessage(message);
    }
    if (!saved)
        log("EmailDownload::LoadFromFile - failed to import file: " + LogSafe(path), 2);
    return saved;
}

// The counterpart of storeMail for a .msg file: it takes the displayed recipient lists, saves
// without the sender check and has no substitute id for a missing message id. It reports its own
// failures, so importMsgFile only adds a log line.
bool EmailDownload::saveMsgMessage(const emailmsg::MsgMessage& message)
{
    emailstore::Email email;
    email.AddFrom(message.senderAddress);
    email.AddSenderHeader(message.senderAddress);
    email.AddCC(message.displayCc);
    email.AddTo(message.displayTo);
    email.SetSubject(message.subject);
    email.SetTextAscii(message.body);
    email.SetTextHtml(message.bodyHtml);
    // A message without creation time is stored at the time of its import.
    email.SetDateTime(message.creationTime.value_or(emailstore::CurrentLocalTime()));
    email.SetMessageID(message.messageId);
    for (const emailmsg::MsgAttachment& part : message.attachments) {
        emailstore::HEmailAttachmentFile file;
        file.LoadFromBytes(part.data);
        // The long name wins over the short one; a part with neither gets a made name, for number
        // 2 "Attachment_2".
        file.SetFilePath(!part.longName.empty()    ? part.longName
                         : !part.shortName.empty() ? part.shortName
                                                   : "Attachment_" + std::to_string(part.number));
        email.AddAttachment(file);
    }
    std::string errorText;
    const emailstore::SaveResult result = email.Save(errorText, false);
    if (result) {
        reportAttachmentsNotKept(email);
        recordArchived(email);
        return true;
    }
    if (!refusedByJournal(result, email))
        reportSaveFailure(email, errorText, "EmailDownload::LoadFromIStorage");
    return false;
}

// Chooses the hook by thread: the GUI thread shows the box directly, any other thread hands it to
// postMessage. If the hook for that thread is not set, the message is dropped.
void EmailDownload::showMessage(const std::string& caption, const std::string& message) const
{
    if (std::this_thread::get_id() == guiThread_) {
        if (hooks_.showMessage)
            hooks_.showMessage(caption, message);
    } else if (hooks_.postMessage) {
        hooks_.postMessage(caption, message);
    }
}

// Imports the files in the given order and returns true only if each one was stored; an empty list
// gives true. An unreadable file or a failed save does not stop the ones after it, only a refusal
// by the journal does.
bool EmailDownload::LoadFromFile(const std::vector<std::string>& paths)
{
    beginArchiveReport(ArchiveSource::Files);
    // What an earlier import or download that was killed left half stored goes first.
    emailstore::Email::RemoveUnfinishedSaves();
    // A file the journal refuses stops the import: it and every file after it, also those of
    // the same drop that arrive later, are told in the one box of the report.
    const JournalRefusalHold held(services_, runkind::kMailImport);
    bool all = true;
    for (const std::string& path : paths) {
        if (stoppedByJournal(1)) {
            all = false;
            // The loop goes on instead of ending, so that each remaining file is counted: with
            // five paths and a refusal at the second, notArchived grows by 1 and then by 3, to 4.
            continue;
        }
        bool imported = false;
        // The ending alone, in upper or lower case, chooses the reader; a file with any other name
        // is tried as a mail file.
        if (emailstore::EndsWithNoCase(path, ".msg")) {
            imported = importMsgFile(path);
        } else {
            imported = importMailFile(path);
        }
        all = all && imported;
    }
    return all;
}

}  // namespace emailarchive
