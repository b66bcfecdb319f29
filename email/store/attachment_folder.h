// The attachment store: "<attachment folder>/<mail id>/<name>". One helper builds a mail's
// folder for the store and the e-mail page alike; the writer puts one mail's files there and
// takes them back when the mail cannot be stored. While a mail's files wait for its commit, a
// record beside its folder ("<attachment folder>/.saving-<mail id>") names them, held by the
// writer (platform/win/held_file.h), so that files of a save whose process was killed are told
// from those of a save still running and are taken back at the next download or import.
#pragma once

#include "email/store/attachment_file.h"
#include "platform/win/held_file.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace emailstore {

// "<attachment folder>/<mail id>/", whether or not the folder ends in "/" (or "\").
std::string MailAttachmentFolder(std::string_view attachmentFolder, std::uint32_t mailId);

// The folder setting the user typed: blanks trimmed on both sides, a final "/" appended when
// missing; empty (storing switched off) for blanks only.
std::string AttachmentFolderSetting(std::string_view typed);

class MailFolderWriter {
public:
    MailFolderWriter() = default;
    MailFolderWriter(const MailFolderWriter&) = delete;
    MailFolderWriter& operator=(const MailFolderWriter&) = delete;
    // Leaves what was written; call Discard to take it back.
    ~MailFolderWriter() = default;

    // Makes the mail's folder, and the attachment folder when it is missing, with the private
    // folder mode (win::newFolderMode); an existing real folder is used, a symbolic link or
    // another kind of file is refused. False with errno set.
    bool Open(std::string_view attachmentFolder, std::uint32_t mailId);
    const std::string& Folder() const { return folder_; }

    // Writes the attachment under a safe, unique base name of its own path (fallback
    // "Attachment_<n>" with n counting from 1). False with the file's path in file and errno set.
    bool Write(const HEmailAttachmentFile& attachment, std::string& file, const apptext::LogSink& log = {});

    // Removes the files written and the folder when this writer made it.
    void Discard();
    // The mail was stored: its files stay, the record of the unfinished save goes.
    void Finish();

    // Takes back what every save of the attachment folder left unfinished when its process
    // ended: of a mail that `stored` does not find, the files its record names and then its
    // folder when it is empty; then the record. The records of saves still running stay. False
    // when a file of such a save stays (errno set); its record then stays for the next try.
    static bool RemoveUnfinished(std::string_view attachmentFolder,
                                 const std::function<bool(std::uint32_t mailId)>& stored);

private:
    bool record(const std::string& line);
    bool openFolder();

    std::string folder_;
    win::HeldFile record_;
    bool madeFolder_ = false;
    std::set<std::string> taken_;
    std::vector<std::string> written_;
};

}  // namespace emailstore
