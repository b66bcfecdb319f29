// HPOP3 (decoding side) and CPop3Message: one mail's raw text, decoded into a plain and an HTML
// text, attachment files in a private folder, and the header values the mail store needs,
// including those of a forwarded mail's header block quoted in its text.
#pragma once

#include "base/text/log_sink.h"
#include "email/mime/download_folder.h"
#include "platform/win/file_read.h"

#include <set>
#include <string>
#include <vector>

namespace emailmime {

class CPop3Message {
public:
    // The n-th value of a field of the mail header.
    std::string GetHeaderItem(const std::string& name, int occurrence = 0) const;
    std::string GetHeader() const;
    std::string GetBody() const;
    // The first non-empty of Reply-To, From, Sender, Return-Path.
    std::string GetReplyAddress() const;
    // Reads the whole file (at most the size limit); false with a level-2 line when it cannot.
    bool LoadFromFile(const std::string& path, const apptext::LogSink& log);
    // Why the last LoadFromFile could not read the file (problem None when it could, also for
    // an empty file); no content.
    const win::FileRead& FileProblem() const { return fileProblem_; }
    void SetText(std::string text) { text_ = std::move(text); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
    win::FileRead fileProblem_;
};

class HPOP3 {
public:
    explicit HPOP3(apptext::LogSink log = {});
    ~HPOP3();
    HPOP3(const HPOP3&) = delete;
    HPOP3& operator=(const HPOP3&) = delete;

    // The download folder; the attachment files go into a private folder made below it.
    bool SetDownloadPath(const std::string& folder);
    // The mailbox user name; a mail to it is tested for a forwarded header block.
    void SetUserName(const std::string& name) { userName_ = name; }

    bool LoadFromFile(const std::string& path);
    // Why the last LoadFromFile could not read its file; problem None when the file was read (a
    // failure then lies in its content).
    const win::FileRead& FileProblem() const { return fileProblem_; }
    // Takes the raw mail text (a retrieved mail) and decodes it.
    bool LoadFromText(std::string text);
    // Decodes the current mail; false when it holds nothing that could be decoded.
    bool ParseMessage();

    std::string GetReplyAddress() const { return message_.GetReplyAddress(); }
    std::string GetFrom() const;
    std::string GetTo() const;
    std::string GetCC() const;
    std::string GetSender() const;
    std::string GetSubject() const;
    std::string GetResentFrom() const;
    std::string GetResentCC() const;
    std::string GetResentTo() const;
    std::string GetResentReplyTo() const;
    std::string GetDate() const;
    std::string GetResentDate() const;
    // The Message-ID as written, angle brackets included.
    std::string GetMessageID() const;
    // The plain text; afterHeader: from the end of a forwarded header block on.
    std::string GetTextAscii(bool afterHeader) const;
    const std::string& GetTextHtml() const { return html_; }
    const std::string& GetEmbeddedHeader() const { return embeddedHeader_; }
    int GetAttachmentCount() const { return static_cast<int>(attachments_.size()); }
    std::string GetAttachmentFileName(int index) const;
    // The names of the attachments whose files could not be written (no download folder, a
    // folder this account cannot write, a full disk): the mail is not whole without them.
    const std::vector<std::string>& LostAttachments() const { return lostAttachments_; }
    const CPop3Message& Message() const { return message_; }

private:
    friend struct PartWalker;
    void reset();
    void parseBody();
    std::string embedded(const char* name) const;
    void log(const std::string& text, int level) const { apptext::writeLog(log_, text, level); }

    apptext::LogSink log_;
    std::string userName_;
    std::string downloadFolder_;
    PrivateFolder folder_;
    CPop3Message message_;
    win::FileRead fileProblem_;
    std::string plain_, html_;
    std::string embeddedHeader_;
    std::size_t embeddedHeaderEnd_ = 0;
    std::vector<std::string> attachments_;
    std::vector<std::string> lostAttachments_;
    std::set<std::string> takenNames_;
};

}  // namespace emailmime
