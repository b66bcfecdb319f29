// The download run on its own thread: start, stop without ever killing the thread, the status
// code and lines, and the POP3 session that stores each mail before it is deleted.
#include "email/archive/email_download.h"

#include "base/core/contact_services.h"
#include "base/text/field_rename_tables.h"
#include "email/pop3/pop3_mailbox.h"
#include "email/store/email.h"
#include "platform/secret/digest.h"
#include "platform/win/date_display.h"
#include "platform/win/file_modes.h"
#include "platform/win/files.h"
#include "platform/win/format_message.h"
#include "platform/win/oledate.h"
#include "platform/win/registry.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace emailarchive {

namespace {

// Characters of a status text sent to the status window.
constexpr std::size_t kLineLength = 119;
constexpr int kMaxFailedRetrievals = 10;

// Writes the whole new file at once, with the mode of a new file of its folder (the owner's, or
// the group's too in a shared installation, whose every account may import it).
bool writeNewFile(const std::string& path, const std::string& data)
{
    const int fd = win::createNewFile(path, O_WRONLY);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    const bool ok = done == data.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok)
        ::unlink(path.c_str());
    return ok;
}

}  // namespace

EmailDownload::~EmailDownload()
{
    Stop(std::chrono::milliseconds(1000));
    std::lock_guard lock(lock_);
    lines_.clear();
}

int EmailDownload::GetStatus() const
{
    std::lock_guard lock(lock_);
    return state_.status;
}

bool EmailDownload::Start(bool lowPriority)
{
    std::thread ended;
    {
        std::lock_guard lock(lock_);
        if (running_.load()) {
            log("EmailDownload::Start - already running, cannot start", 1);
            return false;
        }
        ended = std::move(thread_);
    }
    // A run that ended by itself may still be making its last report, which takes the lock:
    // its thread is waited for with the lock free.
    if (ended.joinable()) {
        log("EmailDownload::Start - waiting for the thread of the last run", 4);
        ended.join();
    }
    std::lock_guard lock(lock_);
    if (running_.load() || thread_.joinable()) {
        log("EmailDownload::Start - already running, cannot start", 1);
        return false;
    }
    abort_ = false;
    cancel_ = std::make_unique<net::CancelToken>();
    lowPriority_ = lowPriority;
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return true;
}

bool EmailDownload::Stop(std::optional<std::chrono::milliseconds> timeout)
{
    {
        std::lock_guard lock(lock_);
        if (!thread_.joinable())
            return true;
    }
    if (running_.load()) {
        abort_ = true;
        AddStatusLine("emaildownload_msg_userabort");
        // With a time-out nothing waits for the server any more; the session closes without
        // QUIT. The thread itself is always waited for.
        if (timeout && cancel_)
            cancel_->Cancel();
    }
    std::thread ending;
    {
        std::lock_guard lock(lock_);
        ending = std::move(thread_);
    }
    if (ending.joinable()) {
        ending.join();
        if (timeout)
            log("EmailDownload::Stop - waits of the download cancelled, thread ended and waited for", 2);
    }
    NotifyStatusWindow();
    return true;
}

void EmailDownload::SetAbort() { abort_ = true; }

void EmailDownload::SetStatusWindow(DownloadStatusReceiver* receiver)
{
    std::lock_guard lock(lock_);
    receiver_ = receiver;
}

std::vector<std::string> EmailDownload::GetStatusLines() const
{
    std::lock_guard lock(lock_);
    return {lines_.begin(), lines_.end()};
}

std::string EmailDownload::GetStatusMessage(int status) const
{
    static const char* const kTags[] = {"emaildownload_status_unknown",     "emaildownload_status_failed",
                                        "emaildownload_status_ok",          "emaildownload_status_dialing",
                                        "emaildownload_status_downloading", "emaildownload_status_discon",
                                        "emaildownload_status_starting",    "emaildownload_status_stopping"};
    if (status < 0 || status > kStatusStopping) {
        log("EmailDownload::GetStatusMessage - status invalid", 1);
        return text("emaildownload_status_invalid");
    }
    if (status == kStatusDownloading) {
        std::lock_guard lock(lock_);
        return win::formatMessage(text(kTags[status]), {state_.current, state_.total});
    }
    return text(kTags[status]);
}

std::string EmailDownload::GetLastDownloadMessage() const
{
    const win::RegistryKey key(services_.GetRegistryRoot(), services_.GetProductKey());
    if (!key.exists()) {
        log("EmailDownload::GetLastDownloadMessage - failed to open registry", 1);
        return {};
    }
    const std::string last = key.text("EmailArchive_LastDownload").value_or("");
    if (last.empty())
        return text("emaildownload_nodownload");
    const int archived = std::atoi(key.text("EmailArchive_NumArchived").value_or("0").c_str());
    return " " + win::displayDateNumber(std::atof(last.c_str()), services_.GetPrimaryLanguage()) +
           win::formatMessage(" - %1!d! ", {archived}) +
           text(archived == 1 ? "emaildownload_narchived_one" : "emaildownload_narchived");
}

void EmailDownload::NotifyStatusWindow()
{
    std::lock_guard lock(lock_);
    if (receiver_ == nullptr)
        return;
    DownloadState state = state_;
    state.running = running_.load();
    state.statusText = apptext::FirstCharacters(GetStatusMessage(state_.status), kLineLength);
    state.lastDownload = apptext::FirstCharacters(GetLastDownloadMessage(), kLineLength);
    receiver_->OnDownloadState(state);
}

void EmailDownload::AddStatusLine(const std::string& tag, const std::string& extra)
{
    std::string line;
    if (tag == "---") {
        line = std::string(46, '-');
    } else {
        const win::SystemTime now = win::localTimeNow();
        line = win::formatMessage("%1!02d!.%2!02d!.%3!04d! %4!02d!:%5!02d!:%6!02d! - %7!s!",
                                  {now.day, now.month, now.year, now.hour, now.minute, now.second, text(tag)});
        if (!extra.empty())
            line += " " + extra;
    }
    std::lock_guard lock(lock_);
    if (lines_.size() >= kStatusLineCount)
        lines_.pop_front();
    lines_.push_back(line);
    // Sent whole: the window breaks a long line over several.
    if (receiver_ != nullptr)
        receiver_->OnStatusLine(line);
}

void EmailDownload::setStatus(int status)
{
    {
        std::lock_guard lock(lock_);
        state_.status = status;
        if (status == kStatusOk && hooks_.downloadComplete)
            hooks_.downloadComplete();
    }
    NotifyStatusWindow();
}

void EmailDownload::setCounter(int DownloadState::*counter, int value)
{
    {
        std::lock_guard lock(lock_);
        state_.*counter = value;
    }
    NotifyStatusWindow();
}

void EmailDownload::run()
{
    if (lowPriority_)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
    log("EmailDownload::EmailDownloadThread - thread started", 4);
    beginArchiveReport(lowPriority_ ? ArchiveSource::AutomaticDownload : ArchiveSource::Download);
    AddStatusLine("---");
    setStatus(kStatusStarting);
    AddStatusLine("emaildownload_msg_started");
    FillAddressLists();
    AddStatusLine("emaildownload_msg_connectdb");
    if (!emailstore::Email::ConnectDB()) {
        AddStatusLine("emaildownload_msg_condbfail");
        setStatus(kStatusFailed);
    } else {
        // What an earlier run or import that was killed left half stored goes first.
        emailstore::Email::RemoveUnfinishedSaves();
        if (!GetIsActivated()) {
            log("EmailDownload::EmailDownloadThread - email archivation not activated", 2);
            AddStatusLine("emaildownload_msg_notactivated");
            setStatus(kStatusFailed);
        } else {
            bool connected = true;
            std::unique_ptr<HRasDial> dial;
            if (!GetUseExistingNetwork()) {
                AddStatusLine("emaildownload_msg_dialing");
                setStatus(kStatusDialing);
                if (!hooks_.dialUp && !defaultDialUp_)
                    defaultDialUp_ = MakeDefaultDialUpBackend();
                dial = std::make_unique<HRasDial>(
                    hooks_.dialUp ? *hooks_.dialUp : *defaultDialUp_, [this](std::string_view t, int l) { log(std::string(t), l); },
                    hooks_.uiText, [this](const std::string& error) {
                        // The user is asked to end the connection by hand.
                        AddStatusLine("emaildownload_msg_hangupfailed", error);
                        if (hooks_.postMessage)
                            hooks_.postMessage(hooks_.windowCaption ? hooks_.windowCaption() : text("hras_caption"),
                                               text("hras_hangupmanual"));
                    });
                std::string rasPassword;
                GetRASPassword(rasPassword);
                dial->SetEntry(GetRASConnection(), GetRASUsername(), rasPassword);
                connected = dial->SetConnected(true, cancel_.get());
                if (!connected) {
                    AddStatusLine("emaildownload_msg_dialfailed", dial->ErrorText());
                    setStatus(kStatusFailed);
                }
            }
            if (connected) {
                const bool result = !abort_ && receiveMails();
                if (dial) {
                    // A line made by the run is always hung up, also after a stop.
                    setStatus(kStatusDisconnecting);
                    AddStatusLine("emaildownload_msg_hangup");
                    dial->SetConnected(false);
                    dial.reset();
                }
                if (result) {
                    setStatus(kStatusOk);
                    AddStatusLine("emaildownload_msg_complete");
                    const win::RegistryKey key(services_.GetRegistryRoot(), services_.GetProductKey());
                    char number[64];
                    std::snprintf(number, sizeof number, "%f", win::SystemTimeToVariantTimeMs(win::GetLocalTimeMs()));
                    key.setText("EmailArchive_LastDownload", number);
                    key.setText("EmailArchive_NumArchived", std::to_string(state_.archived));
                } else {
                    setStatus(kStatusFailed);
                    AddStatusLine("emaildownload_msg_downfailed");
                    // The one box of a refusal of the journal, or of the mails that could not
                    // be archived, goes with the run's report.
                    if (reportWaits() && hooks_.downloadComplete)
                        hooks_.downloadComplete();
                }
            }
        }
        emailstore::Email::DisconnectDB();
    }
    // Idle before the last report: a Start may come at any moment from here on, and it waits
    // for this thread only with the lock free.
    running_ = false;
    log("EmailDownload::EmailDownloadThread - thread ended", 4);
    NotifyStatusWindow();
}

bool EmailDownload::receiveMails()
{
    emailpop3::Pop3Mailbox box([this](std::string_view t, int l) { log(std::string(t), l); }, hooks_.clock,
                               cancel_.get());
    emailpop3::Pop3Limits limits;
    if (hooks_.adjustLimits)
        hooks_.adjustLimits(limits);
    box.Connection().SetLimits(limits);
    box.SetUserName(GetPOP3Username());
    box.SetServer(GetPOP3Server());
    box.SetPort(GetPOP3Port());
    std::string secretText;
    bool legacy = false;
    const bool passwordRead = GetPOP3Password(secretText, &legacy);
    box.SetPassword(secretText);
    box.SetDownloadPath(DownloadFolder());
    AddStatusLine("emaildownload_msg_pop3connect");
    std::string error;
    if (!passwordRead || !box.Connect(error)) {
        AddStatusLine("emaildownload_msg_pop3con_failed", passwordRead ? error : text("emaildownload_passwordunreadable"));
        log("EmailDownload::ReceiveMails - failed to connect to POP3 server", 2);
        return false;
    }
    if (legacy && win::regHiveWritable(services_.GetRegistryRoot()))
        SetProtectedPassword("EmailArchive_POP3Password", secretText);
    if (abort_) {
        box.Disconnect();
        return false;
    }
    const std::int64_t count = box.GetMailCount();
    if (count < 0) {
        box.Disconnect();
        return false;
    }
    setCounter(&DownloadState::total, static_cast<int>(count));
    setCounter(&DownloadState::current, 0);
    {
        std::lock_guard lock(lock_);
        state_.archived = 0;
    }
    if (count == 0) {
        AddStatusLine("emaildownload_openbox", text("emaildownload_nomails"));
        box.Disconnect();
        return true;
    }
    AddStatusLine("emaildownload_openbox", win::formatMessage(text("emaildownload_nmails"), {static_cast<int>(count)}));
    if (abort_) {
        box.Disconnect();
        return false;
    }
    if (emailstore::Email::MustBeFromList().empty()) {
        // No accepted sender: every mail would be refused; they stay on the server.
        AddStatusLine("emaildownload_msg_nosenders");
        box.Disconnect();
        return false;
    }
    const bool ok = downloadAll(box, static_cast<int>(count));
    box.Disconnect();
    return ok;
}

bool EmailDownload::downloadAll(emailpop3::Pop3Mailbox& box, int count)
{
    setStatus(kStatusDownloading);
    AddStatusLine("emaildownload_msg_downloading");
    int errors = 0;
    for (int i = 1; i <= count; ++i) {
        if (abort_)
            break;
        if (errors > kMaxFailedRetrievals) {
            AddStatusLine("emaildownload_msg_maxerrors");
            log("EmailDownload::ReceiveMails - aborted: to many errors", 1);
            break;
        }
        setCounter(&DownloadState::current, i);
        std::int64_t size = 0;
        if (box.TooLarge(i, size)) {
            // Its reply would end the session: it stays on the server and the run goes on.
            AddStatusLine("emaildownload_msg_toolarge",
                          win::formatMessage(text("emaildownload_mailsize"), {i, std::to_string(size)}));
            log("EmailDownload::ReceiveMails - mail " + std::to_string(i) + " of " + std::to_string(size) +
                    " bytes is larger than a reply may be, left on the server",
                2);
            continue;
        }
        const emailpop3::Retrieval got = box.RetrieveMessage(i, false);
        if (got == emailpop3::Retrieval::NotRetrieved) {
            log("EmailDownload::ReceiveMails - failed while receiving mails", 1);
            AddStatusLine("emaildownload_msg_failload1");
            ++errors;
            if (cancel_ && cancel_->Cancelled())
                return false;
            if (!box.Connection().Connected()) {
                // No further mail can be fetched, and the deletions of this session are lost.
                AddStatusLine("emaildownload_msg_sessionlost", win::formatMessage(text("emaildownload_mailnumber"), {i}));
                log("EmailDownload::ReceiveMails - session lost at mail " + std::to_string(i) + ", run not finished", 1);
                return false;
            }
            continue;
        }
        bool remove = false;
        if (got == emailpop3::Retrieval::Decoded) {
            remove = archiveMail(box, i);
            // The journal refused it: this mail and the ones after it stay in the mailbox.
            if (stoppedByJournal(count - i))
                return false;
        } else {
            log("EmailDownload::ReceiveMails - failed while receiving mails", 1);
            const std::string kept = keepFailedMail(box.RawText(), i);
            AddStatusLine("emaildownload_msg_failload1");
            if (!kept.empty())
                AddStatusLine("emaildownload_msg_mailkept", kept);
            remove = !kept.empty();
            ++errors;
        }
        if (remove)
            box.DeleteMessage(i);
    }
    return !abort_ && errors <= kMaxFailedRetrievals;
}

bool EmailDownload::archiveMail(emailpop3::Pop3Mailbox& box, int n)
{
    if (!box.Mail().LostAttachments().empty()) {
        // Stored without its attachments the mail would be incomplete in the archive and gone
        // from the mailbox: it stays there for a later run.
        reportLostAttachments(box.Mail(), win::formatMessage(text("emaildownload_mailnumber"), {n}));
        return false;
    }
    // A mail without Message-ID is known again by its bytes: POP3 deletes only at QUIT, so a
    // run that ends without it brings the same mails again.
    const std::string digest = secret::Sha256Hex(box.RawText());
    const std::string standInId = digest.empty() ? std::string() : "sha256:" + digest;
    emailstore::Email email;
    std::string error;
    const emailstore::SaveResult saved = storeMail(box.Mail(), standInId, error, true, email);
    if (saved) {
        std::lock_guard lock(lock_);
        ++state_.archived;
        return true;
    }
    if (refusedByJournal(saved, email))
        return false;
    AddStatusLine("emaildownload_msg_savefail", error);
    if (saved.Code() == emailstore::SaveCode::AlreadyArchived) {
        // A mail an earlier run stored but could not delete (a run killed or cut off before
        // the session ended): removed like a stored one and counted in the run's summary.
        std::lock_guard lock(lock_);
        ++report_.alreadyArchived;
        return true;
    }
    const bool settled = saved.Code() == emailstore::SaveCode::SenderRefused;
    std::string kept;
    if (!settled) {
        // Kept before the box goes out, so that the box can name the file.
        kept = keepFailedMail(box.RawText(), n);
        if (!kept.empty()) {
            AddStatusLine("emaildownload_msg_mailkept", kept);
            error += "\r\n\r\n" + text("emaildownload_keptas") + " " + DownloadFolder() + "/" + kept;
        }
    }
    reportSaveFailure(email, error, "EmailDownload::ProcessMail");
    return settled || !kept.empty();
}

std::string EmailDownload::keepFailedMail(const std::string& raw, int n)
{
    const std::string folder = DownloadFolder() + "/failed";
    win::createDirectories(folder);
    const win::SystemTime now = win::localTimeNow();
    const std::string name = "failed/" + win::formatMessage("%1!04d!%2!02d!%3!02d!-%4!02d!%5!02d!%6!02d!-%7!d!.eml",
                                                            {now.year, now.month, now.day, now.hour, now.minute,
                                                             now.second, n});
    const std::string path = DownloadFolder() + "/" + name;
    if (raw.empty() || !writeNewFile(path, raw)) {
        log("EmailDownload::ReceiveMails - failed mail could not be kept: " + path, 1);
        return {};
    }
    log("EmailDownload::ReceiveMails - mail " + std::to_string(n) + " kept in " + path, 2);
    return name;
}

}  // namespace emailarchive
