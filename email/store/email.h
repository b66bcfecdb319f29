// Email: the record of one mail on its way into the archive, and the process-wide state of the
// archive (the main window's services, the worker connection, the own and sender address
// lists, the header-field and mail id caches). Save stores one mail as one unit: its new
// addresses, the mail row and its relations in one batch, its attachment files written before
// the batch commits and removed when it fails.
#pragma once

#include "email/store/attachment_file.h"
#include "email/store/email_date.h"
#include "email/store/mail_writer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ContactServices;

namespace emailstore {

// Query id that user event 118 carries when a header-field row was made.
inline constexpr int QID_EMAIL_HEADERFIELD = 45;

// What the main window hands the archive.
struct EmailEnvironment {
    ContactServices* services = nullptr;
    // Opens the worker connection (Email::ConnectDB); null when it cannot.
    std::function<std::unique_ptr<MailWriter>()> openWorkerWriter;
    // UI text of a tag in the current language; the tag itself when unset.
    std::function<std::string(const std::string&)> uiText;
    // User event 118 with the query id, posted to the main window.
    std::function<void(int queryId)> lookupListChanged;
};

// How a save ended; converts to true only for a stored mail. JournalRefused: the journal of
// the synchronisation refused the mail's change (Email::JournalRefusal tells why).
enum class SaveCode { Stored, Failed, AlreadyArchived, SenderRefused, JournalRefused };
class SaveResult {
public:
    SaveResult(SaveCode code) : code_(code) {}
    operator bool() const { return code_ == SaveCode::Stored; }
    SaveCode Code() const { return code_; }

private:
    SaveCode code_;
};

class Email {
public:
    Email() = default;
    virtual ~Email() = default;

    // Add the addresses of one header value to the list (own addresses and repeats left out);
    // false for a blank value.
    bool AddFrom(const std::string& value);
    bool AddTo(const std::string& value);
    bool AddCC(const std::string& value);
    // A header that names the mail's sender (its own From, Sender or Resent-From): the
    // sender check compares these addresses with the accepted senders.
    void AddSenderHeader(const std::string& value);

    std::string GetFrom() const;
    std::string GetTo() const;
    const std::string& GetSubject() const { return subject_; }
    const std::vector<std::string>& FromList() const { return from_; }
    const std::vector<std::string>& ToList() const { return to_; }
    const std::vector<std::string>& CCList() const { return cc_; }

    void SetSubject(const std::string& text) { subject_ = text; }
    void SetTextAscii(const std::string& text) { textAscii_ = text; }
    void SetTextHtml(const std::string& text) { textHtml_ = text; }
    void SetMessageID(const std::string& text) { messageId_ = text; }
    // True when a layout gave a valid date; otherwise the date is now and the result false.
    bool SetDate(const std::string& text);
    void SetDateTime(const MailDateTime& date) { date_ = date; }
    const MailDateTime& GetDate() const { return date_; }
    void AddAttachment(const HEmailAttachmentFile& attachment) { attachments_.push_back(attachment); }
    std::uint32_t GetMailId() const { return mailId_; }
    // After a save: how many attachments were not written because the installation switched
    // saving attachments off.
    std::size_t AttachmentsNotKept() const { return attachmentsNotKept_; }
    // After a save refused for its journal: the journal's folder and why.
    const std::optional<JournalRefusalCause>& JournalRefusal() const { return journalRefusal_; }

    // Checks and stores the mail; errorText is "OK" or the text that tells the user why not.
    // The result tells a refused sender and an already archived mail from other failures.
    virtual SaveResult Save(std::string& errorText, bool checkSender);

    // Process-wide operations.
    static bool SetMainWindow(EmailEnvironment environment);
    static void AddOwnAddress(std::string& address);
    static void AddMustBeFrom(std::string& address);
    static void ClearOwnAddresses();
    static void ClearMustBeFrom();
    // Both lists at once, built aside and swapped in.
    static void SetAddressLists(std::vector<std::string> own, std::vector<std::string> mustBeFrom);
    static std::vector<std::string> OwnAddressList();
    static std::vector<std::string> MustBeFromList();
    // The worker connection of the calling non-GUI thread's saves.
    static bool ConnectDB();
    static void DisconnectDB();
    // Takes back the attachment files of every save whose process ended before its mail was
    // stored (MailFolderWriter::RemoveUnfinished), looking the mails up on the calling thread's
    // connection; the download and the import of mail files call it before they store. False,
    // logged, when a file stays.
    static bool RemoveUnfinishedSaves();
    // The folder of the mails' attachment folders: the one set, else the program's own
    // (DefaultAttachmentFolder); empty only when saving attachments was switched off ("0").
    static std::string GetAttachmentPath();
    // The same, read through the given services (the e-mail page reads with its own).
    static std::string GetAttachmentPath(const ContactServices& services);
    // "<program directory>Attachments/": where attachments go unless a folder is set.
    static std::string DefaultAttachmentFolder(const ContactServices& services);
    static bool SetAttachmentPath(const std::string& directory);
    // Forgets the process-wide state (tests start each case afresh).
    static void ResetProcessState();

private:
    // A write that failed: the save-error text, and JournalRefused when the journal refused it.
    SaveResult failed(MailWriter& out, std::string& errorText);

    std::vector<std::string> from_, cc_, to_, senders_;
    std::vector<HEmailAttachmentFile> attachments_;
    std::string subject_, textAscii_, textHtml_, messageId_;
    MailDateTime date_{};
    std::uint32_t mailId_ = 0;
    std::size_t attachmentsNotKept_ = 0;
    std::optional<JournalRefusalCause> journalRefusal_;
};

}  // namespace emailstore
