// EmailDownload: the archive settings, the mail download on its own thread (optional dial-up,
// one POP3 session, every mail retrieved, stored and then deleted on the server) with its
// status code, counters and last 200 status lines, the turn of one decoded mail into a stored
// one, and the import of mail files.
#pragma once

#include "email/archive/archive_summary.h"
#include "email/archive/ras_dial.h"
#include "email/mime/hpop3.h"
#include "email/store/email.h"
#include "platform/net/cancel_token.h"
#include "platform/win/clock.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace emailpop3 {
class Pop3Mailbox;
struct Pop3Limits;
}

class ContactServices;

namespace emailmsg {
struct MsgMessage;
}

namespace emailarchive {

struct DownloadHooks {
    // UI text of a tag; the tag itself when unset.
    std::function<std::string(const std::string&)> uiText;
    // Shows a message box on the GUI thread and waits for it to close.
    std::function<void(const std::string& caption, const std::string& text)> showMessage;
    // Posts the box to the main window (user event 113) from another thread.
    std::function<void(const std::string& caption, const std::string& text)> postMessage;
    // Posts user event 119 to the main window (a download completed).
    std::function<void()> downloadComplete;
    // The main window's caption (the failed hang-up's box).
    std::function<std::string()> windowCaption;
    // The dial-up service; the platform's (none) when null.
    DialUpBackend* dialUp = nullptr;
    // The clock of the session's waits; the program clock when null.
    win::Clock* clock = nullptr;
    // Session limits other than the defaults (tests).
    std::function<void(emailpop3::Pop3Limits&)> adjustLimits;
};

// Status codes of a download.
enum DownloadStatus { kStatusUnknown, kStatusFailed, kStatusOk, kStatusDialing, kStatusDownloading,
                      kStatusDisconnecting, kStatusStarting, kStatusStopping };

// What the status window shows (user event 116).
struct DownloadState {
    int current = 0, total = 0, archived = 0, status = 0;
    bool running = false;
    std::string statusText, lastDownload;
};

// The status window's side: called with the controller's lock held, from any thread; the
// receiver posts what it gets to its own thread and returns at once.
class DownloadStatusReceiver {
public:
    virtual ~DownloadStatusReceiver() = default;
    virtual void OnDownloadState(const DownloadState& state) = 0;  // event 116
    virtual void OnStatusLine(const std::string& line) = 0;        // event 117
};

inline constexpr std::size_t kStatusLineCount = 200;

class EmailDownload {
public:
    // Made on the GUI thread at the main window's first show; fills the address lists.
    EmailDownload(ContactServices& services, DownloadHooks hooks);
    // Stops a running download: its waits end at once, the session closes without QUIT, and
    // the thread is waited for (never killed).
    virtual ~EmailDownload();
    EmailDownload(const EmailDownload&) = delete;
    EmailDownload& operator=(const EmailDownload&) = delete;

    bool GetIsActivated() const;
    bool GetUseExistingNetwork() const;
    std::string GetRASConnection() const;
    std::string GetRASUsername() const;
    // The stored passwords; false (with a log line, never the value) when a protected value
    // cannot be opened. legacy tells that the value was stored in the clear.
    bool GetRASPassword(std::string& password, bool* legacy = nullptr) const;
    bool GetPOP3Password(std::string& password, bool* legacy = nullptr) const;
    std::string GetPOP3Server() const;
    int GetPOP3Port() const;
    bool GetDownloadAutomatic() const;
    std::string GetPOP3Username() const;
    int GetSenderAddressCount() const;
    std::string GetSenderAddress(int index) const;
    // Stores a password protected; false when it cannot.
    bool SetProtectedPassword(const std::string& valueName, const std::string& password) const;

    // Starts a download thread; false when one runs. lowPriority: the automatic download of the
    // start, nice 19 for that thread (its summary speaks only of mails that no page shows).
    bool Start(bool lowPriority);
    // Asks the run to stop and waits for its thread. Without a time-out the current mail is
    // finished first; with one, every wait for the server ends at once.
    bool Stop(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // Sets the abort flag and returns at once.
    void SetAbort();
    bool IsRunning() const { return running_.load(); }
    int GetStatus() const;
    void SetStatusWindow(DownloadStatusReceiver* receiver);
    // The last status lines, oldest first (at most 200).
    std::vector<std::string> GetStatusLines() const;
    void NotifyStatusWindow();
    std::string GetStatusMessage(int status) const;
    std::string GetLastDownloadMessage() const;
    void AddStatusLine(const std::string& tag, const std::string& extra = {});
    // Builds both lists of the mail store from the settings and swaps them in.
    void FillAddressLists();

    // Fills an Email from the decoded mail and saves it; on failure the save-failure box (on
    // the GUI thread shown, on another thread posted). The result says why a mail was refused.
    emailstore::SaveResult ProcessMail(const emailmime::HPOP3& mail, std::string& errorText, bool checkSender);
    // Imports each file (".msg" or Internet mail); true when every one was imported.
    bool LoadFromFile(const std::vector<std::string>& paths);
    // The folder the decoders make their private folders in.
    std::string DownloadFolder() const;
    // The mails stored by the imports of files since the last call, or by the last download, and
    // how they came; the record is handed over once (a second call finds it empty).
    ArchiveReport TakeArchiveReport();

private:
    std::string setting(const std::string& name) const;
    std::string text(const std::string& tag) const;
    void log(const std::string& line, int level) const;
    bool importMailFile(const std::string& path);
    bool flag(const std::string& name, const char* getter) const;
    bool password(const std::string& name, std::string& value, bool* legacy) const;
    void setStatus(int status);
    void setCounter(int DownloadState::*counter, int value);
    void run();
    bool receiveMails();
    bool downloadAll(emailpop3::Pop3Mailbox& box, int count);
    // Stores mail n of the session; true when it may be deleted on the server.
    bool archiveMail(emailpop3::Pop3Mailbox& box, int n);
    // Writes the raw mail into "failed/" of the download folder; the file's name there
    // ("failed/<time>-<n>.eml"), or empty when it could not be written.
    std::string keepFailedMail(const std::string& raw, int n);
    // ProcessMail without its box: fills email from the decoded mail and saves it. A mail
    // without Message-ID is recognised again by standInId, when one is given.
    emailstore::SaveResult storeMail(const emailmime::HPOP3& mail, const std::string& standInId,
                                     std::string& errorText, bool checkSender, emailstore::Email& email);
    bool importMsgFile(const std::string& path);
    bool saveMsgMessage(const emailmsg::MsgMessage& message);
    // The box on the GUI thread; from another thread posted to the main window.
    void showMessage(const std::string& caption, const std::string& message) const;
    // A mail that could not be archived: an imported file's box at once; a downloaded mail
    // recorded for the run's one box.
    void reportSaveFailure(const emailstore::Email& email, const std::string& errorText, const char* where);
    // The box of a file that was not imported: why it could not be read (missing, a folder, too
    // large, ...), or, when it was read, that it cannot be read as a mail.
    void reportUnreadableFile(const std::string& path, const win::FileRead& problem);
    // A mail left out because attachment files could not be written (which: the mail's number
    // in the mailbox or the file's path): a status line, a log line and the count of the
    // summary; an imported file's box at once.
    void reportLostAttachments(const emailmime::HPOP3& mail, const std::string& which);
    // The status line of a stored mail whose attachments were not kept (saving switched off).
    void reportAttachmentsNotKept(const emailstore::Email& email);
    // A mail whose change the journal refused (the save's result and its mail): recorded with
    // its cause for the run's one box, and true; false for any other result. The run stops
    // there and tries no further mail.
    bool refusedByJournal(const emailstore::SaveResult& result, const emailstore::Email& email);
    // Whether a refusal of the journal stopped the run, or the import of the files not yet
    // reported; adds `more` mails to the ones not archived.
    bool stoppedByJournal(int more = 0);
    // True when the run's report has a failure to tell also after a failed run: the journal's
    // refusal, or mails that could not be archived.
    bool reportWaits();
    // Starts the record of stored mails for a run, and adds a stored mail to it. Imports of files
    // add to a record of files not yet taken: the files of one drop arrive one by one.
    void beginArchiveReport(ArchiveSource source);
    void recordArchived(const emailstore::Email& email);

    ContactServices& services_;
    DownloadHooks hooks_;
    std::thread::id guiThread_;
    std::unique_ptr<DialUpBackend> defaultDialUp_;

    mutable std::recursive_mutex lock_;
    DownloadState state_;
    ArchiveReport report_;
    std::deque<std::string> lines_;
    DownloadStatusReceiver* receiver_ = nullptr;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> abort_{false};
    std::unique_ptr<net::CancelToken> cancel_;
    bool lowPriority_ = false;
};

}  // namespace emailarchive
