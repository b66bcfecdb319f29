// The CSV grammar of the import: decoding of the file's bytes and splitting into records.
#include "tools/csvimport/core/csv_reader.h"

#include "platform/win/cp1252.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace csvimport {

CsvText DecodeCsvBytes(std::string_view bytes)
{
    CsvText result;
    bytes = win::withoutByteOrderMark(bytes);
    result.wasWindows1252 = !win::isUtf8(bytes);
    result.text = result.wasWindows1252 ? win::utf8OrCp1252ToUtf8(bytes) : std::string(bytes);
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
// Bytes read between two looks at Cancel: a few milliseconds of reading.
constexpr std::uint64_t kBytesPerCancelTest = 4 * 1024 * 1024;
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
    // A pass that read the whole file decides how every record of the next one is read.
    if (atEnd_ && !readFailed_ && !wasCancelled_)
        fileEncoding_ = evidence_.encoding();
    buffer_.clear();
    pos_ = 0;
    atStart_ = true;
    atEnd_ = false;
    readFailed_ = false;
    inLongRecord_ = false;
    carry_.clear();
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
    if (cancelled_ && readSinceCancelTest_ >= kBytesPerCancelTest) {
        readSinceCancelTest_ = 0;
        if (cancelled_()) {
            buffer_.clear();
            pos_ = 0;
            atEnd_ = wasCancelled_ = true;
            return false;
        }
    }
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
    readSinceCancelTest_ += static_cast<std::uint64_t>(got);
    if (atStart_) {
        atStart_ = false;
        // The byte-order mark is no text (a file of a mark split over two reads has none).
        pos_ = buffer_.size() - win::withoutByteOrderMark(buffer_).size();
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

CsvFileReader::ScanStop CsvFileReader::Scan(std::size_t room, const Sink& take)
{
    // The boundary of the record as CsvRecordReader draws it: a quote opens only at a field's
    // start, and a doubled quote inside keeps the field open.
    while (room > 0) {
        if (pos_ >= buffer_.size() && !Fill())
            return wasCancelled_ ? ScanStop::Cancelled : ScanStop::FileEnd;
        const std::size_t from = pos_;
        const std::size_t end = pos_ + std::min(room, buffer_.size() - pos_);
        for (; pos_ < end; ++pos_) {
            const char byte = buffer_[pos_];
            if (state_.quoted) {
                if (state_.quoteSeen) {
                    state_.quoteSeen = false;
                    if (byte != '"')
                        state_.quoted = false;
                } else if (byte == '"') {
                    state_.quoteSeen = true;
                }
            }
            if (state_.quoted)
                continue;
            if (byte == '\n' || byte == '\r') {
                take(std::string_view(buffer_).substr(from, pos_ - from));
                ++pos_;
                if (byte == '\r' && Peek() == '\n')
                    ++pos_;
                return ScanStop::RecordEnd;
            }
            if (separators_.find(byte) != std::string::npos) {
                state_.atFieldStart = true;
            } else {
                state_.quoted = byte == '"' && state_.atFieldStart;
                state_.atFieldStart = false;
            }
        }
        take(std::string_view(buffer_).substr(from, pos_ - from));
        room -= pos_ - from;
    }
    return ScanStop::Full;
}

bool CsvFileReader::NextRaw(std::string& raw, bool& complete, bool& tooLong)
{
    raw.clear();
    complete = true;
    tooLong = false;
    if (inLongRecord_ && ReadRest(nullptr).cancelled)
        return false;
    int c = Peek();
    while (c == '\n' || c == '\r') {
        ++pos_;
        c = Peek();
    }
    if (c < 0)
        return false;
    state_ = ScanState{};
    switch (Scan(maxRecordBytes_ + 1, [&raw](std::string_view part) { raw += part; })) {
    case ScanStop::Cancelled:
        return false;  // a record cut short by Cancel is no record
    case ScanStop::RecordEnd:
        return true;
    case ScanStop::FileEnd:
        complete = !state_.quoted || state_.quoteSeen;
        return true;
    case ScanStop::Full:
        break;
    }
    // Longer than the limit: its first part ends before the character the limit cuts, and the
    // rest waits for ReadRest.
    std::size_t cut = maxRecordBytes_;
    while (cut > 0 && raw.size() - cut < 4 && (static_cast<unsigned char>(raw[cut]) & 0xC0) == 0x80)
        --cut;
    carry_.assign(raw, cut);
    raw.resize(cut);
    inLongRecord_ = tooLong = true;
    complete = false;
    return true;
}

CsvFileReader::Rest CsvFileReader::ReadRest(const Sink& take)
{
    Rest rest;
    if (!inLongRecord_)
        return rest;
    inLongRecord_ = false;
    // Decoded as its first part was; a character the reads cut waits for the next part.
    win::Utf8OrCp1252Decoder decoder(longRecordEncoding_);
    const auto pass = [&take](const std::string& text) {
        if (take && !text.empty())
            take(text);
    };
    const Sink give = [&](std::string_view part) {
        if (take)
            pass(decoder.take(part));
    };
    give(carry_);
    carry_.clear();
    const ScanStop stop = Scan(std::string::npos, give);
    if (take)
        pass(decoder.finish());
    rest.cancelled = stop == ScanStop::Cancelled;
    rest.complete = stop == ScanStop::RecordEnd || (stop == ScanStop::FileEnd && (!state_.quoted || state_.quoteSeen));
    return rest;
}

bool CsvFileReader::Skip()
{
    std::string raw;
    bool complete = true;
    bool tooLong = false;
    if (!NextRaw(raw, complete, tooLong))
        return false;
    // The evidence says UTF-8 exactly while every record it was given was.
    evidence_.add(raw);
    sawNonUtf8_ = sawNonUtf8_ || evidence_.encoding() != win::TextEncoding::Utf8;
    return !tooLong || !ReadRest(nullptr).cancelled;
}

std::optional<CsvRecord> CsvFileReader::Next()
{
    std::string raw;
    bool complete = true;
    bool tooLong = false;
    if (!NextRaw(raw, complete, tooLong))
        return std::nullopt;
    // Read as the whole file is, once a pass has seen it, else as the record alone decides; a
    // record that is UTF-8 throughout, as nearly all are, is taken as it is unless the file is
    // code page 1252.
    const bool utf8 = win::isUtf8(raw);
    sawNonUtf8_ = sawNonUtf8_ || !utf8;
    const win::TextEncoding encoding =
        fileEncoding_ ? *fileEncoding_ : utf8 ? win::TextEncoding::Utf8 : win::textEncodingOf(raw);
    longRecordEncoding_ = encoding;
    std::string text = utf8 && encoding != win::TextEncoding::Cp1252 ? std::move(raw) : win::decodeText(raw, encoding);
    if (tooLong) {
        // Not split: its values are never used.
        CsvRecord record;
        record.raw = std::move(text);
        record.complete = false;
        record.tooLong = true;
        return record;
    }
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
