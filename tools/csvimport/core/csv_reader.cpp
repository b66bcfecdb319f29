// The CSV grammar of the import: decoding of the file's bytes and splitting into records.
#include "tools/csvimport/core/csv_reader.h"

#include "platform/win/text_codec.h"

#include <cerrno>

#include <unistd.h>

namespace csvimport {

namespace {

// Code points of 0x80 to 0x9F in Windows-1252; 0 where the code page has no character, which
// keeps the byte's Latin-1 meaning.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsValidUtf8(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = win::decodeUtf8Step(text, pos, &code);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

}  // namespace

CsvText DecodeCsvBytes(std::string_view bytes)
{
    CsvText result;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (IsValidUtf8(bytes)) {
        result.text.assign(bytes);
        return result;
    }
    result.wasWindows1252 = true;
    result.text.reserve(bytes.size() + bytes.size() / 8);
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x80)
            result.text += byte;
        else if (value < 0xA0 && kWindows1252High[value - 0x80] != 0)
            AppendUtf8(result.text, kWindows1252High[value - 0x80]);
        else
            AppendUtf8(result.text, value);
    }
    return result;
}

CsvRecordReader::CsvRecordReader(std::string_view text, std::string separators)
    : text_(text), separators_(std::move(separators))
{
}

std::optional<CsvRecord> CsvRecordReader::Next()
{
    // Blank lines between records are no records.
    while (pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\r'))
        ++pos_;
    if (pos_ >= text_.size())
        return std::nullopt;

    CsvRecord record;
    const std::size_t start = pos_;
    std::string field;
    bool atFieldStart = true;
    bool quoted = false;
    std::size_t end = text_.size();
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (quoted) {
            if (c == '"') {
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
                    field += '"';
                    pos_ += 2;
                    continue;
                }
                quoted = false;
            } else {
                field += c;
            }
            ++pos_;
            continue;
        }
        if (c == '\n' || c == '\r') {
            end = pos_;
            pos_ += (c == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ? 2 : 1;
            break;
        }
        if (IsSeparator(c)) {
            record.fields.push_back(std::move(field));
            field.clear();
            atFieldStart = true;
            ++pos_;
            continue;
        }
        if (c == '"' && atFieldStart)
            quoted = true;
        else
            field += c;  // text after a closing quote stays part of the value
        atFieldStart = false;
        ++pos_;
    }
    record.endsWithSeparator = atFieldStart && !record.fields.empty();
    record.fields.push_back(std::move(field));
    record.complete = !quoted;
    record.raw.assign(text_.substr(start, end - start));
    return record;
}

namespace {
constexpr std::size_t kReadChunk = 64 * 1024;
}

CsvFileReader::CsvFileReader(std::string separators, std::size_t maxRecordBytes)
    : separators_(std::move(separators)), maxRecordBytes_(maxRecordBytes)
{
}

CsvFileReader::~CsvFileReader()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool CsvFileReader::Open(const std::string& path, win::FileRead* problem)
{
    win::FileRead refused;
    fd_ = win::openRegularFile(path, &refused.problem, &refused.error);
    if (fd_ < 0) {
        if (problem)
            *problem = std::move(refused);
        return false;
    }
    return Rewind();
}

bool CsvFileReader::Rewind()
{
    buffer_.clear();
    pos_ = 0;
    atStart_ = true;
    atEnd_ = false;
    readFailed_ = false;
    if (fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
        atEnd_ = readFailed_ = true;
        return false;
    }
    return true;
}

bool CsvFileReader::Fill()
{
    if (atEnd_ || fd_ < 0)
        return false;
    buffer_.resize(kReadChunk);
    ssize_t got = 0;
    do
        got = ::read(fd_, buffer_.data(), buffer_.size());
    while (got < 0 && errno == EINTR);
    pos_ = 0;
    if (got <= 0) {
        buffer_.clear();
        atEnd_ = true;
        readFailed_ = got < 0;
        return false;
    }
    buffer_.resize(static_cast<std::size_t>(got));
    if (atStart_) {
        atStart_ = false;
        // The byte-order mark is no text (a file of a mark split over two reads has none).
        if (buffer_.starts_with("\xEF\xBB\xBF"))
            pos_ = 3;
        if (pos_ >= buffer_.size())
            return Fill();
    }
    return true;
}

int CsvFileReader::Peek()
{
    if (pos_ >= buffer_.size() && !Fill())
        return -1;
    return static_cast<unsigned char>(buffer_[pos_]);
}

bool CsvFileReader::FirstLineEmpty()
{
    const int c = Peek();
    return c < 0 || c == '\n' || c == '\r';
}

bool CsvFileReader::NextRaw(std::string& raw, bool& complete)
{
    raw.clear();
    complete = true;
    int c = Peek();
    while (c == '\n' || c == '\r') {
        ++pos_;
        c = Peek();
    }
    if (c < 0)
        return false;
    // The boundary of the record as CsvRecordReader draws it: a quote opens only at a field's
    // start, and a doubled quote inside keeps the field open.
    bool atFieldStart = true;
    bool quoted = false;
    bool quoteSeen = false;  // a quote inside a quoted field, which the next byte decides on
    while ((c = Peek()) >= 0) {
        const char byte = static_cast<char>(c);
        if (quoted) {
            if (quoteSeen) {
                quoteSeen = false;
                if (byte != '"')
                    quoted = false;
            } else if (byte == '"') {
                quoteSeen = true;
            }
        }
        if (!quoted) {
            if (byte == '\n' || byte == '\r') {
                ++pos_;
                if (byte == '\r' && Peek() == '\n')
                    ++pos_;
                return true;
            }
            if (separators_.find(byte) != std::string::npos) {
                atFieldStart = true;
            } else {
                quoted = byte == '"' && atFieldStart;
                atFieldStart = false;
            }
        }
        raw += byte;
        ++pos_;
        if (raw.size() >= maxRecordBytes_) {
            // Too long for a record: it ends here, and its line is passed over.
            complete = false;
            while ((c = Peek()) >= 0 && c != '\n' && c != '\r')
                ++pos_;
            // Not inside a character: the bytes of a UTF-8 character cut in two are dropped.
            std::size_t lead = raw.size() - 1;
            while (lead > 0 && raw.size() - lead < 4 && (static_cast<unsigned char>(raw[lead]) & 0xC0) == 0x80)
                --lead;
            const auto first = static_cast<unsigned char>(raw[lead]);
            const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
            if (raw.size() - lead < length)
                raw.resize(lead);
            return true;
        }
    }
    complete = !quoted || quoteSeen;
    return true;
}

bool CsvFileReader::Skip()
{
    std::string raw;
    bool complete = true;
    if (!NextRaw(raw, complete))
        return false;
    sawNonUtf8_ = sawNonUtf8_ || !IsValidUtf8(raw);
    return true;
}

std::optional<CsvRecord> CsvFileReader::Next()
{
    std::string raw;
    bool complete = true;
    if (!NextRaw(raw, complete))
        return std::nullopt;
    const bool utf8 = IsValidUtf8(raw);
    sawNonUtf8_ = sawNonUtf8_ || !utf8;
    std::string text = utf8 || !windows1252_ ? std::move(raw) : DecodeCsvBytes(raw).text;
    CsvRecordReader reader(text, separators_);
    std::optional<CsvRecord> record = reader.Next();
    if (!record)
        record.emplace();
    record->complete = record->complete && complete;
    record->raw = std::move(text);
    return record;
}

std::string TrimBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace csvimport
