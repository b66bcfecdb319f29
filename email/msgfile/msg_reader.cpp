// Reads an Outlook message file over libgsf's compound-file reader: the "__substg1.0_<tag>"
// streams of the properties, the fixed entries of "__properties_version1.0" and the
// "__attach_version1.0_#NNNNNNNN" storages.
#include "email/msgfile/msg_reader.h"

#include "email/store/attachment_file.h"
#include "email/store/attachment_names.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

#include <cstdio>
#include <ctime>
#include <memory>

namespace emailmsg {
namespace {

constexpr std::uint16_t kString8 = 0x001E;
constexpr std::uint16_t kUnicode = 0x001F;
constexpr std::uint16_t kBinary = 0x0102;
constexpr std::uint16_t kObject = 0x000D;

constexpr std::uint16_t PR_SUBJECT = 0x0037;
constexpr std::uint16_t PR_SENDER_EMAIL_ADDRESS = 0x0C1F;
constexpr std::uint16_t PR_DISPLAY_CC = 0x0E03;
constexpr std::uint16_t PR_DISPLAY_TO = 0x0E04;
constexpr std::uint16_t PR_BODY = 0x1000;
constexpr std::uint16_t PR_BODY_HTML = 0x1013;
constexpr std::uint16_t PR_INTERNET_MESSAGE_ID = 0x1035;
constexpr std::uint16_t PR_CREATION_TIME = 0x3007;
constexpr std::uint16_t PR_INTERNET_CPID = 0x3FDE;
constexpr std::uint16_t PR_MESSAGE_CODEPAGE = 0x3FFD;
constexpr std::uint16_t PR_ATTACH_NUM = 0x0E21;
constexpr std::uint16_t PR_ATTACH_DATA = 0x3701;
constexpr std::uint16_t PR_ATTACH_FILENAME = 0x3704;
constexpr std::uint16_t PR_ATTACH_LONG_FILENAME = 0x3707;
constexpr std::uint16_t kTypeLong = 0x0003;
constexpr std::uint16_t kTypeTime = 0x0040;

// Header bytes before the fixed entries of a properties stream.
constexpr std::size_t kMessageHeader = 32;
constexpr std::size_t kAttachmentHeader = 8;

struct Unref {
    void operator()(void* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
using InputPtr = std::unique_ptr<GsfInput, Unref>;

std::uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }

std::uint64_t le64(const unsigned char* p) { return le32(p) | (std::uint64_t(le32(p + 4)) << 32); }

bool isStorage(GsfInput* input) { return GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0; }

InputPtr child(GsfInfile* storage, const std::string& name)
{
    return InputPtr(gsf_infile_child_by_name(storage, name.c_str()));
}

std::string streamName(std::uint16_t id, std::uint16_t type)
{
    char name[32];
    std::snprintf(name, sizeof name, "__substg1.0_%04X%04X", unsigned(id), unsigned(type));
    return name;
}

// The whole stream, or nullopt when it is a storage, too large or cannot be read.
std::optional<std::vector<unsigned char>> readStream(GsfInput* input)
{
    if (!input || isStorage(input))
        return std::nullopt;
    const gsf_off_t size = gsf_input_size(input);
    if (size < 0 || static_cast<std::uint64_t>(size) > emailstore::kMaxMailBytes)
        return std::nullopt;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    if (size > 0 && gsf_input_read(input, bytes.size(), bytes.data()) == nullptr)
        return std::nullopt;
    return bytes;
}

std::string utf16ToUtf8(const std::vector<unsigned char>& bytes)
{
    std::size_t units = bytes.size() / 2;
    std::vector<gunichar2> text(units);
    for (std::size_t i = 0; i < units; ++i)
        text[i] = static_cast<gunichar2>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    std::size_t end = 0;
    while (end < units && text[end] != 0)
        ++end;
    glong written = 0;
    gchar* utf8 = g_utf16_to_utf8(text.data(), static_cast<glong>(end), nullptr, &written, nullptr);
    if (!utf8) {
        // Unpaired surrogates: keep what decodes, unit by unit.
        std::string result;
        for (std::size_t i = 0; i < end; ++i) {
            if (text[i] >= 0xD800 && text[i] <= 0xDFFF)
                continue;
            char buffer[8];
            result.append(buffer, static_cast<std::size_t>(g_unichar_to_utf8(text[i], buffer)));
        }
        return result;
    }
    std::string result(utf8, static_cast<std::size_t>(written));
    g_free(utf8);
    return result;
}

std::string charsetOf(std::uint32_t codePage)
{
    if (codePage == 65001)
        return "UTF-8";
    if (codePage == 20127)
        return "ASCII";
    if (codePage >= 28591 && codePage <= 28599)
        return "ISO-8859-" + std::to_string(codePage - 28590);
    if (codePage == 28605)
        return "ISO-8859-15";
    if (codePage == 20866)
        return "KOI8-R";
    if (codePage == 50220)
        return "ISO-2022-JP";
    if (codePage == 51932)
        return "EUC-JP";
    if (codePage == 936)
        return "GBK";
    if (codePage == 950)
        return "BIG5";
    return "CP" + std::to_string(codePage);
}

class MessageReader {
public:
    MessageReader(GsfInfile* root, const apptext::LogSink& log) : root_(root), log_(log) {}

    bool read(MsgMessage& message)
    {
        const auto properties = fixedProperties(root_, kMessageHeader);
        // A compound file without a single property (another program's document) is no message.
        if ((!properties || properties->size() < 16) && !hasAnyProperty())
            return false;
        codePage_ = longProperty(properties, PR_MESSAGE_CODEPAGE).value_or(0);
        if (codePage_ == 0)
            codePage_ = longProperty(properties, PR_INTERNET_CPID).value_or(0);
        message.senderAddress = text(root_, PR_SENDER_EMAIL_ADDRESS);
        message.displayCc = text(root_, PR_DISPLAY_CC);
        message.displayTo = text(root_, PR_DISPLAY_TO);
        message.subject = text(root_, PR_SUBJECT);
        message.body = text(root_, PR_BODY);
        message.bodyHtml = html();
        message.messageId = text(root_, PR_INTERNET_MESSAGE_ID);
        message.creationTime = creationTime(properties);
        readAttachments(message);
        return true;
    }

private:
    using Entries = std::optional<std::vector<unsigned char>>;

    void log(const std::string& line, int level) const { apptext::writeLog(log_, line, level); }

    bool hasAnyProperty() const
    {
        const int count = gsf_infile_num_children(root_);
        for (int i = 0; i < count; ++i) {
            const char* name = gsf_infile_name_by_index(root_, i);
            if (name && std::string_view(name).starts_with("__substg1.0_"))
                return true;
        }
        return false;
    }

    Entries fixedProperties(GsfInfile* storage, std::size_t header) const
    {
        InputPtr stream = child(storage, "__properties_version1.0");
        auto bytes = readStream(stream.get());
        if (!bytes || bytes->size() < header)
            return std::nullopt;
        bytes->erase(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(header));
        return bytes;
    }

    // The 8-byte value of a fixed entry.
    static std::optional<std::uint64_t> fixedValue(const Entries& entries, std::uint16_t id, std::uint16_t type)
    {
        if (!entries)
            return std::nullopt;
        for (std::size_t at = 0; at + 16 <= entries->size(); at += 16) {
            const std::uint32_t tag = le32(entries->data() + at);
            if (tag == ((std::uint32_t(id) << 16) | type))
                return le64(entries->data() + at + 8);
        }
        return std::nullopt;
    }

    static std::optional<std::uint32_t> longProperty(const Entries& entries, std::uint16_t id)
    {
        if (auto value = fixedValue(entries, id, kTypeLong))
            return static_cast<std::uint32_t>(*value);
        return std::nullopt;
    }

    static std::optional<emailstore::MailDateTime> creationTime(const Entries& entries)
    {
        const auto fileTime = fixedValue(entries, PR_CREATION_TIME, kTypeTime);
        // 100-nanosecond steps since 1601-01-01 UTC.
        constexpr std::uint64_t kEpochDifference = 116444736000000000ull;
        if (!fileTime || *fileTime < kEpochDifference)
            return std::nullopt;
        const std::uint64_t seconds = (*fileTime - kEpochDifference) / 10000000ull;
        if (seconds > 253402300799ull)  // beyond the year 9999
            return std::nullopt;
        return emailstore::LocalTimeOf(static_cast<std::time_t>(seconds));
    }

    std::string text(GsfInfile* storage, std::uint16_t id) const
    {
        if (InputPtr unicode = child(storage, streamName(id, kUnicode))) {
            if (auto bytes = readStream(unicode.get()))
                return utf16ToUtf8(*bytes);
        }
        if (InputPtr eightBit = child(storage, streamName(id, kString8))) {
            if (auto bytes = readStream(eightBit.get())) {
                std::string raw(bytes->begin(), bytes->end());
                raw.resize(raw.find('\0') == std::string::npos ? raw.size() : raw.find('\0'));
                return CodePageToUtf8(raw, codePage_);
            }
        }
        return {};
    }

    std::string html() const
    {
        if (InputPtr binary = child(root_, streamName(PR_BODY_HTML, kBinary))) {
            if (auto bytes = readStream(binary.get())) {
                std::string raw(bytes->begin(), bytes->end());
                return CodePageToUtf8(raw, codePage_);
            }
        }
        return text(root_, PR_BODY_HTML);
    }

    void readAttachments(MsgMessage& message) const
    {
        const int count = gsf_infile_num_children(root_);
        for (int i = 0; i < count; ++i) {
            const char* name = gsf_infile_name_by_index(root_, i);
            if (!name || !std::string_view(name).starts_with("__attach_version1.0_#"))
                continue;
            InputPtr storage(gsf_infile_child_by_index(root_, i));
            MsgAttachment attachment;
            if (readAttachment(storage.get(), attachment))
                message.attachments.push_back(std::move(attachment));
        }
    }

    bool readAttachment(GsfInput* input, MsgAttachment& attachment) const
    {
        if (!input || !isStorage(input)) {
            log("EmailDownload::ReadIMessageAttachment - failed to open attachment", 2);
            return false;
        }
        GsfInfile* storage = GSF_INFILE(input);
        const auto properties = fixedProperties(storage, kAttachmentHeader);
        const auto number = longProperty(properties, PR_ATTACH_NUM);
        if (!number) {
            log("EmailDownload::ReadIMessageAttachment - failed to retrieve PR_ATTACH_NUM", 2);
            return false;
        }
        attachment.number = *number;
        attachment.longName = text(storage, PR_ATTACH_LONG_FILENAME);
        attachment.shortName = text(storage, PR_ATTACH_FILENAME);
        if (InputPtr embedded = child(storage, streamName(PR_ATTACH_DATA, kObject))) {
            log("EmailDownload::ReadIMessageAttachment - embedded message skipped", 2);
            return false;
        }
        InputPtr data = child(storage, streamName(PR_ATTACH_DATA, kBinary));
        auto bytes = readStream(data.get());
        if (!bytes) {
            log("EmailDownload::ReadIMessageAttachment - failed to open stream in attachment", 2);
            return false;
        }
        attachment.data = std::move(*bytes);
        return true;
    }

    GsfInfile* root_;
    const apptext::LogSink& log_;
    std::uint32_t codePage_ = 0;
};

}  // namespace

std::string CodePageToUtf8(const std::string& bytes, std::uint32_t codePage)
{
    if (codePage != 0 && codePage != 1252) {
        const std::string charset = charsetOf(codePage);
        gsize written = 0;
        gchar* converted = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", charset.c_str(), nullptr,
                                     &written, nullptr);
        if (converted) {
            std::string result(converted, written);
            g_free(converted);
            return result;
        }
    }
    gsize written = 0;
    gchar* converted =
        g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", "CP1252", nullptr, &written, nullptr);
    if (converted) {
        std::string result(converted, written);
        g_free(converted);
        return result;
    }
    // Bytes 1252 leaves undefined: the shared reading of unknown text.
    return emailstore::ToUtf8(bytes);
}

MsgReadResult ReadMsgFile(const std::string& path, MsgMessage& message, const apptext::LogSink& log)
{
    message = MsgMessage();
    GError* error = nullptr;
    InputPtr input(gsf_input_stdio_new(path.c_str(), &error));
    if (error)
        g_clear_error(&error);
    if (!input)
        return MsgReadResult::CannotOpen;
    std::unique_ptr<GsfInfile, Unref> root(gsf_infile_msole_new(input.get(), &error));
    if (error)
        g_clear_error(&error);
    if (!root)
        return MsgReadResult::CannotOpen;
    MessageReader reader(root.get(), log);
    return reader.read(message) ? MsgReadResult::Ok : MsgReadResult::NotAMessage;
}

}  // namespace emailmsg
