// GMime parsing a mail into the row the floor stores.
#include "email/tests/floor/gmime_floor.h"

#include <gmime/gmime.h>

#include <cctype>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace mailfloor {

namespace {

// Turns the raw bytes of a mail into a MailRow: subject, id, date, lower-case addresses, body
// texts and attachments. ParseMail reads the headers itself and then has visit called for the
// parts of the body, with a Walk carrying the row, the attachment folder and the files written so
// far. StartGMime has to run before the first ParseMail, since GMime needs its initialisation.
// Objects from a "new" or "construct" call are released here, while what the getters return
// belongs to the message and is valid until that is released.
std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void addresses(InternetAddressList* list, std::vector<std::string>& out)
{
    if (list == nullptr)
        return;
    const int n = internet_address_list_length(list);
    for (int i = 0; i < n; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(address))
            out.push_back(lower(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address))));
        else if (INTERNET_ADDRESS_IS_GROUP(address))
            addresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out);
    }
}

// The decoded content of a part, in memory.
std::string decoded(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (content == nullptr)
        return {};
    GMimeStream* memory = g_mime_stream_mem_new();
    // Writing through the wrapper undoes the transfer encoding, such as base64.
    g_mime_data_wrapper_write_to_stream(content, memory);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
    // Copies by length, so zero bytes survive, and must happen before the unref below frees the
    // array.
    std::string text(reinterpret_cast<const char*>(bytes->data), bytes->len);
    g_object_unref(memory);
    return text;
}

// Falls back to the unchanged bytes when no charset is given or the conversion fails, so the
// result is not guaranteed to be valid UTF-8.
std::string utf8(const std::string& bytes, const char* charset)
{
    if (charset == nullptr || g_ascii_strcasecmp(charset, "utf-8") == 0 || g_ascii_strcasecmp(charset, "us-ascii") == 0)
        return bytes;
    gsize written = 0;
    gchar* converted = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", charset, nullptr, &written,
                                 nullptr);
    if (converted == nullptr)
        return bytes;
    std::string text(converted, written);
    g_free(converted);
    return text;
}

bool writeFile(const std::string& path, GMimePart* part)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    GMimeStream* file = g_mime_stream_fs_new(fd);  // closes the descriptor with the stream
    bool written = true;
    // A part without content leaves an empty file and counts as written. The flush comes before
    // the stream is released so that a late write error still shows in the result.
    if (GMimeDataWrapper* content = g_mime_part_get_content(part))
        written = g_mime_data_wrapper_write_to_stream(content, file) >= 0 && g_mime_stream_flush(file) == 0;
    g_object_unref(file);
    return written;
}

// Holds references, so it must not outlive the row and the folder string passed to ParseMail.
struct Walk {
    MailRow& row;
    const std::string& folder;
    std::vector<std::string> files;
};

void visit(GMimeObject* /*parent*/, GMimeObject* part, gpointer data)
{
    Walk& walk = *static_cast<Walk*>(data);
    // Containers and embedded messages are not GMimeParts and are skipped;
    // g_mime_multipart_foreach descends into nested multiparts itself.
    if (!GMIME_IS_PART(part))
        return;
    GMimePart* leaf = GMIME_PART(part);
    GMimeContentType* type = g_mime_object_get_content_type(part);
    // Anything that is not text counts as an attachment, even an inline image/png; a text part
    // does so only when its disposition says attachment.
    const bool attachment = g_mime_part_is_attachment(leaf) || !g_mime_content_type_is_type(type, "text", "*");
    if (!attachment) {
        const bool html = g_mime_content_type_is_type(type, "text", "html");
        std::string& target = html ? walk.row.html : walk.row.text;
        // The first non-empty text of each kind wins, so a second text/plain part is dropped.
        if (target.empty())
            target = utf8(decoded(leaf), g_mime_content_type_get_parameter(type, "charset"));
        return;
    }
    const char* given = g_mime_part_get_filename(leaf);
    // The number keeps equal names apart: two parts called a.txt become 1-a.txt and 2-a.txt, and a
    // part with no name becomes, say, 3-attachment.
    const std::string name = std::to_string(walk.files.size() + walk.row.attachments.size() + 1) + "-" +
                             (given ? given : "attachment");
    // Without a folder the content goes into the row; with one it goes to disk and the row gets no
    // attachment entry.
    if (walk.folder.empty()) {
        walk.row.attachments.push_back({name, decoded(leaf)});
    } else {
        walk.files.push_back(walk.folder + "/" + name);
        writeFile(walk.files.back(), leaf);
    }
}

}  // namespace

void StartGMime()
{
    // A static local is initialised once even with several threads calling, so repeated calls do
    // nothing.
    static const bool started = [] {
        g_mime_init();
        return true;
    }();
    (void)started;
}

// Returns false before touching the row if no message could be built. Addresses are appended, so a
// reused row keeps its earlier ones.
bool ParseMail(const std::string& raw, MailRow& row, const std::string& attachmentFolder)
{
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(raw.data(), raw.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    if (message == nullptr)
        return false;
    const char* subject = g_mime_message_get_subject(message);
    row.subject = subject ? subject : "";
    const char* id = g_mime_message_get_message_id(message);
    row.messageId = id ? std::string("<") + id + ">" : std::string();
    addresses(g_mime_message_get_from(message), row.from);
    addresses(g_mime_message_get_to(message), row.to);
    addresses(g_mime_message_get_cc(message), row.cc);
    if (GDateTime* date = g_mime_message_get_date(message)) {
        // Formats the time in the mail's own offset, with no change to UTC; the milliseconds are a
        // fixed .000. A mail without a date leaves createDate as it was.
        gchar* text = g_date_time_format(date, "%Y-%m-%d %H:%M:%S.000");
        row.createDate = text;
        g_free(text);
    }
    Walk walk{row, attachmentFolder, {}};
    if (GMimeObject* body = g_mime_message_get_mime_part(message)) {
        // A mail with a single part has no multipart to walk, so visit is called on it directly.
        if (GMIME_IS_MULTIPART(body))
            g_mime_multipart_foreach(GMIME_MULTIPART(body), visit, &walk);
        else
            visit(nullptr, body, &walk);
    }
    g_object_unref(message);
    // The files last just for the duration of the parse and are removed once the whole body has
    // been visited.
    for (const std::string& file : walk.files)
        ::unlink(file.c_str());
    return true;
}

}  // namespace mailfloor
