// Decoding of one mail: the MIME structure, transfer encodings, character sets and parameters
// come from GMime; what is stored (text parts, attachment names, the line end before a
// delimiter, the forwarded header block) follows the archive's own rules.
#include "email/mime/hpop3.h"

#include "base/text/text_functions.h"
#include "email/mime/charset_text.h"
#include "email/mime/header_lookup.h"
#include "email/mime/mime_library.h"
#include "email/store/attachment_file.h"
#include "email/store/attachment_names.h"
#include "email/store/email_address.h"
#include "email/store/log_text.h"
#include "platform/win/file_modes.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace emailmime {

using emailstore::kTraceLength;
using emailstore::LogSafe;

namespace {

// Nesting deeper than this is not walked; the parts above it are kept.
constexpr int kMaxDepth = 64;

// GObject references released at the end of a scope.
template <typename T>
struct Owned {
    // Null is allowed, as when the parser builds no message; the destructor then releases nothing.
    T* object = nullptr;
    explicit Owned(T* o) : object(o) {}
    ~Owned()
    {
        if (object)
            g_object_unref(object);
    }
    // A copy would hold the same pointer without a reference of its own, and the object would be
    // released twice.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
};

// Drops whole CRLF pairs from the front, so "\r\n\r\nHi" becomes "Hi"; a lone "\n" stays. The loop
// ends at the end of the text, where compare sees an empty rest instead of throwing.
std::string removeLeadingLineBreaks(std::string text)
{
    std::size_t at = 0;
    while (text.compare(at, 2, "\r\n") == 0)
        at += 2;
    return text.erase(0, at);
}

// The extension a name of this type must end with; empty for none.
std::string extensionOf(const std::string& mimeType)
{
    // Expects the lower-case type that mimeTypeOf returns. The slash is part of the match:
    // "application/pdf" counts, "application/x-pdf" does not.
    if (mimeType.find("/pdf") != std::string::npos)
        return ".pdf";
    if (mimeType == "image/gif")
        return ".gif";
    if (mimeType == "image/jpg" || mimeType == "image/jpeg")
        return ".jpg";
    if (mimeType == "image/png")
        return ".png";
    return {};
}

// The file name of an attachment as its header gives it, decoded, or empty: RFC 2231 texts,
// encoded words and raw 8-bit bytes are read by the archive's own rules for charset labels
// (charset_text.h), not in GMime's reading of them.
std::string headerFileName(GMimeObject* object)
{
    GMimeHeaderList* headers = g_mime_object_get_header_list(object);
    // Content-Disposition is tried in both notations before Content-Type is looked at, so a name
    // there wins over the "name" of the type.
    for (const auto& [field, parameter] : {std::pair{"Content-Disposition", "filename"}, std::pair{"Content-Type", "name"}}) {
        GMimeHeader* header = headers ? g_mime_header_list_get_header(headers, field) : nullptr;
        const char* raw = header ? g_mime_header_get_raw_value(header) : nullptr;
        if (!raw)
            continue;
        // The extended notation goes first. It yields nothing for a plain filename="plain.txt",
        // which ParameterValue then reads.
        if (std::string name = ExtendedParameter(raw, parameter); !name.empty())
            return name;
        std::string name = ParameterValue(raw, parameter);
        if (name.size() > 2 && name.front() == '"')
            name = name.substr(1, name.size() - 2);
        if (!name.empty())
            return DecodeEncodedWords(name);
    }
    return {};
}

std::string mimeTypeOf(GMimeObject* object)
{
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (type == nullptr)
        return "text/plain";
    // GMime returns a newly allocated string here, so it is copied into out and then freed with
    // g_free.
    gchar* text = g_mime_content_type_get_mime_type(type);
    std::string out = text ? emailstore::LowerAscii(text) : std::string("text/plain");
    g_free(text);
    return out;
}

}  // namespace

// The walk over one mail's parts.
struct PartWalker {
    // The results go straight into the private members of this object, which the caller has
    // emptied beforehand.
    HPOP3& mail;
    std::string lineEnd;
    // Counts attachments in mail order, including those that are lost later, so a nameless third
    // attachment is "Attachment_3" even if the second could not be written.
    int attachmentNumber = 0;

    // Visits the parts depth first with a stack of its own, so nesting in the mail does not use up
    // the call stack. A message part is no multipart: it goes to leaf whole, and its inner parts
    // are not walked. The object pointers are borrowed from the message that ParseMessage keeps
    // alive until the walk is over.
    void walk(GMimeObject* root)
    {
        struct Item {
            GMimeObject* object;
            bool inMultipart;
            int depth;
        };
        std::vector<Item> stack{{root, false, 0}};
        while (!stack.empty()) {
            const Item item = stack.back();
            stack.pop_back();
            if (GMIME_IS_MULTIPART(item.object)) {
                // The root has depth 0. A multipart at depth 64 is dropped with all it contains,
                // while a single part at that depth is still handled.
                if (item.depth >= kMaxDepth) {
                    mail.log("HPOP3::ProcessMultiPart - nesting too deep, inner parts left out", 2);
                    continue;
                }
                GMimeMultipart* multipart = GMIME_MULTIPART(item.object);
                const int count = g_mime_multipart_get_count(multipart);
                mail.log("HPOP3::ProcessMultiPart, aBoundary = \r\n" +
                             LogSafe(g_mime_multipart_get_boundary(multipart) ? g_mime_multipart_get_boundary(multipart) : ""),
                         4);
                // Pushed last to first, because the stack hands out the newest entry first: parts
                // A, B, C are pushed as C, B, A and visited as A, B, C. The order matters for the
                // attachment numbers and for the test of plain_ in leaf.
                for (int i = count - 1; i >= 0; --i)
                    stack.push_back({g_mime_multipart_get_part(multipart, i), true, item.depth + 1});
                continue;
            }
            leaf(item.object, item.inMultipart);
        }
    }

    // Chooses between stored text and an attachment file. A part without a Content-Type counts as
    // text only while no plain text has been stored; after that it becomes an attachment with an
    // empty type, which adds no extension to its name.
    void leaf(GMimeObject* object, bool inMultipart)
    {
        const bool hasType = g_mime_object_get_header(object, "Content-Type") != nullptr;
        std::string type = mimeTypeOf(object);
        const char* dispositionValue = g_mime_object_get_disposition(object);
        const std::string disposition = dispositionValue ? emailstore::LowerAscii(dispositionValue) : std::string();
        if (!hasType && mail.plain_.empty())
            mail.log("HPOP3::ProcessUniPart - unknown type - assuming text/plain", 2);
        const bool textType = (type == "text/plain" || type == "text/html") && (hasType || mail.plain_.empty());
        // Only a disposition that begins with "attachment" turns a text part into a file; "inline"
        // or a missing disposition leaves it as text.
        if (GMIME_IS_PART(object) && textType && disposition.rfind("attachment", 0) != 0) {
            textPart(GMIME_PART(object), type == "text/html", inMultipart);
            return;
        }
        attachment(object, hasType ? type : std::string());
    }

    // Puts the part's content, with its transfer encoding undone, into bytes. A part without
    // content is a success and leaves bytes untouched, so the caller passes in an empty string.
    bool decoded(GMimePart* part, std::string& bytes)
    {
        GMimeDataWrapper* content = g_mime_part_get_content(part);
        if (content == nullptr)
            return true;
        GMimeStream* raw = g_mime_data_wrapper_get_stream(content);
        // The limit is checked on the stored, still encoded data, before decoding takes any
        // memory.
        if (raw != nullptr && g_mime_stream_length(raw) > static_cast<gint64>(emailstore::kMaxMailBytes)) {
            mail.log("HPOP3::ProcessUniPart - part too large, left out", 2);
            return false;
        }
        Owned<GMimeStream> memory(g_mime_stream_mem_new());
        if (g_mime_data_wrapper_write_to_stream(content, memory.object) < 0)
            return false;
        // The array belongs to the memory stream and goes away with it at the end of the scope,
        // hence the copy.
        GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.object));
        bytes.assign(reinterpret_cast<const char*>(array->data), array->len);
        return true;
    }

    // There is one text for each kind, so a later part of the same kind replaces the earlier one.
    // If decoding fails, the stored text stays as it was.
    void textPart(GMimePart* part, bool html, bool inMultipart)
    {
        std::string bytes;
        if (!decoded(part, bytes))
            return;
        const char* charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
        std::string text = CharsetToUtf8(bytes, charset ? charset : "");
        // The line end before the next delimiter belongs to the part's text.
        if (inMultipart && g_mime_part_get_content_encoding(part) != GMIME_CONTENT_ENCODING_BASE64)
            text += lineEnd;
        // Runs after the line end was added: an empty part in a multipart is "\r\n" at this point
        // and becomes empty again, which leaf relies on when it tests plain_.
        text = removeLeadingLineBreaks(std::move(text));
        (html ? mail.html_ : mail.plain_) = std::move(text);
        mail.log("HPOP3::ProcessUniPart, aPart = \r\n" + LogSafe(html ? mail.html_ : mail.plain_, kTraceLength), 4);
        if (!html)
            mail.parseBody();
    }

    // Finds a name in steps: the header by the archive's rules, then GMime's reading, then the
    // numbered fallback. A failure at any later step puts the name into lostAttachments_ and the
    // walk goes on with the next part.
    void attachment(GMimeObject* object, const std::string& type)
    {
        ++attachmentNumber;
        const char* given = GMIME_IS_PART(object) ? g_mime_part_get_filename(GMIME_PART(object))
                                                  : g_mime_object_get_content_disposition_parameter(object, "filename");
        std::string name = headerFileName(object);
        if (name.empty() && given)
            name = emailstore::ToUtf8(given);
        name = emailstore::LastPathComponent(name);
        // The test for an empty name has to come before SafeBaseName fills in the fallback. A
        // nameless attached mail thus becomes "Attachment_1.eml", while one with a name keeps it
        // without an added extension.
        const std::string extension = GMIME_IS_MESSAGE_PART(object) && name.empty() ? ".eml" : extensionOf(type);
        name = emailstore::SafeBaseName(name, "Attachment_" + std::to_string(attachmentNumber));
        // A PDF named "scan" becomes "scan.pdf", and "scan.PDF" stays as it is. The lengthened
        // name goes through SafeBaseName once more.
        if (!extension.empty() && !emailstore::EndsWithNoCase(name, extension))
            name = emailstore::SafeBaseName(name + extension, "Attachment_" + std::to_string(attachmentNumber));
        // Comes after the extension was added, so that the names compared are the final ones.
        name = emailstore::UniqueName(name, mail.takenNames_);
        if (mail.folder_.Path().empty()) {
            mail.log("HPOP3::ProcessBinaryPart - no download folder, attachment left out: " + LogSafe(name), 2);
            mail.lostAttachments_.push_back(name);
            return;
        }
        const std::string path = mail.folder_.Path() + name;
        const int fd = win::createNewFile(path, O_WRONLY);
        if (fd < 0) {
            mail.log("HPOP3::ProcessBinaryPart - failed to open file: " + LogSafe(path), 2);
            mail.lostAttachments_.push_back(name);
            return;
        }
        // The stream takes over the descriptor and closes it when released, so there is no close
        // on any path below.
        Owned<GMimeStream> file(g_mime_stream_fs_new(fd));
        // Stays false for a part that is too large and for an object that is neither kind, so both
        // end in the clean-up below.
        bool written = false;
        // An attached mail is written with its own header and its parts still encoded, while an
        // ordinary part is written decoded. Missing content counts as written and leaves an empty
        // file.
        if (GMIME_IS_MESSAGE_PART(object)) {
            GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            written = inner == nullptr || g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, file.object) >= 0;
        } else if (GMIME_IS_PART(object)) {
            GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
            GMimeStream* raw = content ? g_mime_data_wrapper_get_stream(content) : nullptr;
            if (raw != nullptr && g_mime_stream_length(raw) > static_cast<gint64>(emailstore::kMaxMailBytes))
                mail.log("HPOP3::ProcessBinaryPart - part too large, left out: " + LogSafe(name), 2);
            else
                written = content == nullptr || g_mime_data_wrapper_write_to_stream(content, file.object) >= 0;
        }
        // An error that shows up only at the flush still makes the attachment count as lost.
        if (written)
            written = g_mime_stream_flush(file.object) == 0;
        // Removes the incomplete file by name while the stream still has it open; the descriptor
        // is closed at the end of the scope.
        if (!written) {
            ::unlink(path.c_str());
            mail.log("HPOP3::ProcessBinaryPart - failed to write file: " + LogSafe(path), 2);
            mail.lostAttachments_.push_back(name);
            return;
        }
        // Reached only after a complete write, so every path in the list stands for a finished
        // file.
        mail.attachments_.push_back(path);
    }
};

std::string CPop3Message::GetHeaderItem(const std::string& name, int occurrence) const
{
    // Searches only the header part, so a body line beginning with "To:" is not taken for a field.
    return HeaderValue(HeaderPart(text_), name, occurrence);
}

std::string CPop3Message::GetHeader() const { return std::string(HeaderPart(text_)); }
std::string CPop3Message::GetBody() const { return std::string(BodyPart(text_)); }

std::string CPop3Message::GetReplyAddress() const
{
    // The order is the preference; a field that is present but empty is passed over like a missing
    // one.
    for (const char* field : {"Reply-To", "From", "Sender", "Return-Path"}) {
        std::string value = GetHeaderItem(field);
        if (!value.empty())
            return value;
    }
    return {};
}

bool CPop3Message::LoadFromFile(const std::string& path, const apptext::LogSink& log)
{
    // Cleared before anything can fail, so a failed load does not leave the previous mail's text
    // behind.
    text_.clear();
    fileProblem_ = {};
    if (path.empty()) {
        apptext::writeLog(log, "CPop3Message::LoadFromFile - file name missing", 2);
        fileProblem_.problem = win::ReadProblem::Missing;
        return false;
    }
    win::FileRead file = win::readRegularFile(path, emailstore::kMaxMailBytes);
    if (!file.ok()) {
        apptext::writeLog(log, "CPop3Message::LoadFromFile - the file " + win::readProblemText(file) + ": " + path, 2);
        fileProblem_.problem = file.problem;
        fileProblem_.error = file.error;
        return false;
    }
    if (file.content.empty()) {
        apptext::writeLog(log, "CPop3Message::LoadFromFile - file empty: " + path, 2);
        return false;
    }
    text_ = std::move(file.content);
    return true;
}

// The library must be started before any GMime call. Without a sink argument, a warning sink set
// earlier stays in place.
HPOP3::HPOP3(apptext::LogSink log) : log_(std::move(log)) { InitMimeLibrary(); }

HPOP3::~HPOP3() = default;

bool HPOP3::SetDownloadPath(const std::string& folder)
{
    downloadFolder_ = folder;
    if (!folder_.Create(folder)) {
        log("HPOP3::SetDownloadPath - failed to create directory: " + folder, 1);
        return false;
    }
    return true;
}

// Clears what belongs to one mail and keeps the user name and the log. ParseMessage does not call
// it and only appends to the attachment lists, so the load methods run it first. The taken names
// are cleared together with the folder they refer to.
void HPOP3::reset()
{
    plain_.clear();
    html_.clear();
    embeddedHeader_.clear();
    embeddedHeaderEnd_ = 0;
    attachments_.clear();
    lostAttachments_.clear();
    takenNames_.clear();
    folder_.Empty();
}

bool HPOP3::LoadFromFile(const std::string& path)
{
    reset();
    fileProblem_ = {};
    if (!message_.LoadFromFile(path, log_)) {
        fileProblem_ = message_.FileProblem();
        return false;
    }
    return ParseMessage();
}

bool HPOP3::LoadFromText(std::string text)
{
    reset();
    message_.SetText(std::move(text));
    return ParseMessage();
}

bool HPOP3::ParseMessage()
{
    const std::string& raw = message_.Text();
    if (raw.empty())
        return false;
    Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.data(), raw.size()));
    Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.object));
    Owned<GMimeMessage> message(g_mime_parser_construct_message(parser.object, nullptr));
    if (message.object == nullptr) {
        log("HPOP3::ParseMessage - the mail cannot be decoded", 2);
        return false;
    }
    // The message keeps ownership of this object, so it is not wrapped in Owned; that would
    // release a reference not held here.
    GMimeObject* body = g_mime_message_get_mime_part(message.object);
    if (body == nullptr) {
        log("HPOP3::ParseMessage - the mail has no body", 2);
        return false;
    }
    // A single CRLF anywhere in the raw mail selects "\r\n" for all parts; otherwise "\n" is used.
    PartWalker walker{*this, raw.find("\r\n") != std::string::npos ? "\r\n" : "\n"};
    walker.walk(body);
    // True means that the mail was walked, not that every attachment was written; LostAttachments
    // tells about those.
    return true;
}

// Looks in the plain text for the header block of a forwarded mail and records the block and the
// offset of its end. The text is split at empty lines, and the first paragraph that begins with a
// known header start is the block.
void HPOP3::parseBody()
{
    plain_ = removeLeadingLineBreaks(std::move(plain_));
    if (plain_.empty())
        return;
    const std::string to = emailstore::LowerAscii(message_.GetHeaderItem("to"));
    const std::string user = emailstore::LowerAscii(userName_);
    // The user name may stand anywhere in the To value. An empty one needs its own test, because
    // find would report it in every text.
    if (user.empty() || to.find(user) == std::string::npos) {
        log("HPOP3::ParseBody - not a forward", 4);
        return;
    }
    log("HPOP3::ParseBody - this is a forward, parse body for header", 4);
    // Compared as beginnings and without regard to case: "Von: Anna" matches "VON:", and
    // "-----Original Message-----" matches its shorter entry.
    static constexpr std::array<const char*, 19> kStarts{
        "TO:",          "FROM:",       "DATE:",      "CC:",        "BCC:",      "SENDER:", "MESSAGE-ID:",
        "REPLY-TO:",    "SUBJECT:",    "RESENT-FROM:", "RESENT-TO:", "RESENT-CC:", "VON:",  "AN:",
        "-----Urspr",   "----- Urspr", "-----Original Message", "----- Original Message", "---- Original Message"};
    // Together with length this gives the offset in plain_. In "Hi\r\n\r\n\r\nFrom: a\r\n\r\nText"
    // the second paragraph loses one line break, so removed is 1; length is 2 + 7 + 4 = 13, and
    // the block ends at 13 + 2 * 1 = 15.
    std::size_t removed = 0;
    std::size_t length = 0;
    const std::vector<std::string> paragraphs = apptext::SplitString(plain_, "\r\n\r\n");
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        log("HPOP3::ParseBody - BodyPart[" + std::to_string(i) + "] = \r\n" + LogSafe(paragraphs[i], kTraceLength), 4);
        std::string paragraph = paragraphs[i];
        std::size_t at = 0;
        while (paragraph.compare(at, 2, "\r\n") == 0) {
            at += 2;
            ++removed;
        }
        paragraph.erase(0, at);
        // Added before empty paragraphs are skipped, since their separators also take up room; the
        // 4 is the "\r\n\r\n" that the split took out.
        length += paragraph.size() + (i > 0 ? 4 : 0);
        if (paragraph.empty())
            continue;
        for (const char* start : kStarts) {
            if (StartsWithNoCase(paragraph, start)) {
                embeddedHeader_ = paragraph;
                // Greater than zero whenever a block was found, as the paragraph is not empty;
                // GetTextAscii reads 0 as no block.
                embeddedHeaderEnd_ = length + 2 * removed;
                log("HPOP3::ParseBody - Header found, offset = " + std::to_string(embeddedHeaderEnd_) +
                        ", Header = \r\n" + LogSafe(paragraph, kTraceLength),
                    4);
                return;
            }
        }
    }
    log("HPOP3::ParseBody - no header in body found", 4);
}

std::string HPOP3::embedded(const char* name) const
{
    return embeddedHeader_.empty() ? std::string() : HeaderValue(embeddedHeader_, name, 0, true);
}

namespace {

// Joins the values that are not empty with ", ": "", "a", "", "b" gives "a, b". Equal values are
// not merged, so an address found in two fields appears twice.
std::string joined(std::initializer_list<std::string> values)
{
    std::string out;
    bool first = true;
    for (const std::string& value : values) {
        if (first)
            out = value;
        else if (!value.empty())
            out += (out.empty() ? "" : ", ") + value;
        first = false;
    }
    return out;
}

}  // namespace

std::string HPOP3::GetFrom() const { return message_.GetHeaderItem("From"); }
std::string HPOP3::GetTo() const { return message_.GetHeaderItem("To"); }
std::string HPOP3::GetCC() const { return message_.GetHeaderItem("CC"); }
std::string HPOP3::GetSender() const { return message_.GetHeaderItem("Sender"); }
// Encoded words are decoded here, after HeaderText has joined the folded lines; the address
// getters return their values undecoded.
std::string HPOP3::GetSubject() const { return DecodeEncodedWords(HeaderText(HeaderPart(message_.Text()), "Subject")); }
std::string HPOP3::GetDate() const { return message_.GetHeaderItem("Date"); }
std::string HPOP3::GetMessageID() const { return emailstore::ToUtf8(message_.GetHeaderItem("Message-ID")); }

std::string HPOP3::GetResentFrom() const
{
    // The mail's own field comes first, then those of the quoted block, including the German label
    // "Von".
    return joined({message_.GetHeaderItem("Resent-From"), embedded("From"), embedded("Resent-From"), embedded("Von")});
}

std::string HPOP3::GetResentCC() const
{
    return joined({message_.GetHeaderItem("Resent-CC"), embedded("CC"), embedded("Resent-CC")});
}

std::string HPOP3::GetResentTo() const
{
    return joined({message_.GetHeaderItem("Resent-To"), embedded("To"), embedded("Resent-To"), embedded("An")});
}

std::string HPOP3::GetResentReplyTo() const
{
    return joined({message_.GetHeaderItem("Resent-Reply-To"), embedded("Reply-To"), embedded("Resent-Reply-To")});
}

std::string HPOP3::GetResentDate() const
{
    // Takes the first value that is not empty instead of joining them; the quoted block's plain
    // "Date" is the last resort.
    for (std::string value : {message_.GetHeaderItem("Resent-Date"), embedded("Resent-Date"), embedded("Gesendet"),
                              embedded("Sent"), embedded("Date")})
        if (!value.empty())
            return value;
    return {};
}

std::string HPOP3::GetTextAscii(bool afterHeader) const
{
    if (!afterHeader || embeddedHeaderEnd_ == 0)
        return plain_;
    // substr throws for a start beyond the end; a block that ends exactly at the end of the text
    // gives an empty rest.
    if (embeddedHeaderEnd_ > plain_.size())
        return {};
    return plain_.substr(embeddedHeaderEnd_);
}

std::string HPOP3::GetAttachmentFileName(int index) const
{
    // A negative index has to be refused before the cast, which would turn it into a huge one.
    if (index < 0 || index >= GetAttachmentCount())
        return {};
    return attachments_[static_cast<std::size_t>(index)];
}

}  // namespace emailmime
