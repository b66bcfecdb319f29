// The print-data file read record by record.
#include "writer/core/print_data_reader.h"

#include "platform/win/file_read.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace writer {

namespace {

// Reads records of double-quoted values from a file or a text through one buffer, so that a large
// file need not be held whole. Opening finds the header line, takes the separator from the first
// record and splits the column names; only then can records be read. Each read moves the position
// past one record and checks its number of values against the columns. The searching helpers fetch
// more bytes when needed and note read errors and overlong records, which the fault text then puts
// before the parser's own complaint.
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kChunk = 256u << 10;

// Yields one part more than there are separators: "a;b;" gives "a", "b" and an empty part. The
// separator must not be empty, or it would be found at the same place forever; readHeader refuses
// an empty one first.
std::vector<std::string> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

}  // namespace

// The lengths are compared first, as the name need not end in a null byte and a mere prefix must
// not match. Of columns that differ only in case the first wins; -1 means none.
int ColumnIndex(const std::vector<std::string>& columns, std::string_view name)
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].size() == name.size() && strncasecmp(columns[i].c_str(), name.data(), name.size()) == 0)
            return static_cast<int>(i);
    return -1;
}

PrintDataReader::~PrintDataReader()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool PrintDataReader::OpenFile(const std::string& path, std::string_view fallbackSeparator, std::string& reason)
{
    win::ReadProblem problem = win::ReadProblem::None;
    int error = 0;
    fd_ = win::openRegularFile(path, &problem, &error);
    if (fd_ < 0) {
        reason = "the print data " + path + " " + win::readProblemText(problem, error);
        return false;
    }
    name_ = path + ": ";
    return readHeader(fallbackSeparator, reason);
}

bool PrintDataReader::OpenText(std::string_view text, std::string_view fallbackSeparator, std::string& reason)
{
    buffer_.assign(text);
    // With the end already marked, readMore returns before it touches the descriptor, which a text
    // does not have.
    eof_ = true;
    mostHeld_ = buffer_.size();
    return readHeader(fallbackSeparator, reason);
}

// False means the end or a failed read; error_ tells them apart. Appending can move the buffer, so
// views into it do not outlive a call, while positions do.
bool PrintDataReader::readMore()
{
    if (eof_)
        return false;
    const std::size_t old = buffer_.size();
    buffer_.resize(old + kChunk);
    ssize_t got = 0;
    do
        got = ::read(fd_, buffer_.data() + old, kChunk);
    while (got < 0 && errno == EINTR);
    if (got <= 0) {
        if (got < 0)
            error_ = errno;
        eof_ = true;
        buffer_.resize(old);
        return false;
    }
    buffer_.resize(old + static_cast<std::size_t>(got));
    mostHeld_ = std::max(mostHeld_, buffer_.capacity());
    return true;
}

bool PrintDataReader::haveUpTo(std::size_t end)
{
    while (buffer_.size() < end)
        if (!readMore())
            return false;
    return true;
}

std::size_t PrintDataReader::find(char c, std::size_t from)
{
    for (;;) {
        const std::size_t at = buffer_.find(c, from);
        if (at != std::string::npos)
            return at;
        // The search goes on where the held bytes ended, so none is scanned twice. The limit below
        // stops a missing quote from drawing the rest of a huge file into memory.
        from = buffer_.size();
        if (buffer_.size() - recordStart_ > kMaxRecordBytes) {
            overlong_ = true;
            return std::string::npos;
        }
        if (!readMore())
            return std::string::npos;
    }
}

std::string PrintDataReader::fault(const std::string& what) const
{
    // A failed read or an overlong record also makes values look unclosed, so these causes are
    // told first.
    if (error_ != 0)
        return name_ + "the print data could not be read: " + std::strerror(error_);
    if (overlong_)
        return name_ + "line " + std::to_string(line_) + ": a record is longer than " +
               std::to_string(kMaxRecordBytes >> 20) + " MB";
    return name_ + (what.starts_with("the ") ? what : "line " + std::to_string(line_) + ": " + what);
}

bool PrintDataReader::readHeader(std::string_view fallbackSeparator, std::string& reason)
{
    recordStart_ = 0;
    std::size_t headerEnd = std::string::npos;
    for (std::size_t from = 0;;) {
        const std::size_t cr = find('\r', from);
        if (cr == std::string::npos)
            break;
        // The carriage return may be the last byte held, so the next one is fetched before the
        // test. A lone carriage return stays part of the header.
        if (haveUpTo(cr + 2) && buffer_[cr + 1] == '\n') {
            headerEnd = cr;
            break;
        }
        from = cr + 1;
    }
    if (headerEnd == std::string::npos || headerEnd == 0) {
        reason = fault("the print data has no header line");
        return false;
    }
    at_ = headerEnd + kLineEnd.size();

    // The separator stands between the first record's first two values.
    separator_ = std::string(fallbackSeparator);
    // For a record starting "Ann";"Bo" the closing quote is at offset 4 and the next at 6, which
    // leaves the semicolon. A single value before the line end, or two quotes side by side, tell
    // nothing, and the fallback stays.
    if (haveUpTo(at_ + 1) && buffer_[at_] == '"') {
        const std::size_t close = find('"', at_ + 1);
        if (close != std::string::npos) {
            haveUpTo(close + 1 + kLineEnd.size());
            if (buffer_.compare(close + 1, kLineEnd.size(), kLineEnd) != 0) {
                const std::size_t next = find('"', close + 1);
                if (next != std::string::npos && next > close + 1)
                    separator_ = buffer_.substr(close + 1, next - close - 1);
            }
        }
    }
    // A search that ran too long here only means that the fallback is used; Read meets the record
    // again and reports it with its line.
    overlong_ = false;
    if (error_ != 0 || separator_.empty()) {
        reason = fault("the print data has no separator");
        return false;
    }
    columns_ = split(std::string_view(buffer_).substr(0, headerEnd), separator_);
    // Nothing has been dropped from the buffer yet, so this position is also the offset in the
    // file that Rewind seeks to.
    firstRecord_ = at_;
    return true;
}

PrintDataReader::Next PrintDataReader::Read(std::vector<std::string>& record, std::string& reason)
{
    // What was read before this record is no longer needed.
    if (at_ >= kChunk) {
        buffer_.erase(0, at_);
        at_ = 0;
    }
    recordStart_ = at_;
    if (!haveUpTo(at_ + 1)) {
        // The end is a proper end only after a record; data with a header alone is a fault.
        if (error_ == 0 && records_ > 0)
            return Next::End;
        reason = fault("the print data holds no record");
        return Next::Fault;
    }
    const auto faulty = [&](const std::string& what) {
        reason = fault(what);
        return Next::Fault;
    };
    std::size_t count = 0;
    for (;;) {
        if (buffer_[at_] != '"')
            return faulty("a value does not begin with a double quote");
        // Quotes inside values have no escape: the next one closes the value, and what follows
        // must be the separator or the line end.
        const std::size_t close = find('"', at_ + 1);
        if (close == std::string::npos)
            return faulty("a value is not closed");
        const std::string_view value = std::string_view(buffer_).substr(at_ + 1, close - at_ - 1);
        // The caller's strings are reused to spare allocations; leftovers of a longer record are
        // cut off by the resize after the loop.
        if (count < record.size())
            record[count].assign(value);
        else
            record.emplace_back(value);
        ++count;
        // Line breaks inside values count for the line numbers of later faults.
        line_ += static_cast<std::size_t>(std::count(value.begin(), value.end(), '\n'));
        at_ = close + 1;
        haveUpTo(at_ + kLineEnd.size());
        if (buffer_.compare(at_, kLineEnd.size(), kLineEnd) == 0) {
            at_ += kLineEnd.size();
            break;
        }
        if (at_ == buffer_.size() && error_ == 0)
            break;  // a last line without its line end (as the e-mail print writes it)
        // One byte beyond the separator is required, as the next turn reads it unchecked; a
        // separator at the very end of the data is therefore a fault.
        haveUpTo(at_ + separator_.size() + 1);
        if (buffer_.compare(at_, separator_.size(), separator_) != 0 || at_ + separator_.size() >= buffer_.size())
            return faulty("a value is not followed by the separator or the line end");
        at_ += separator_.size();
    }
    record.resize(count);
    if (count != columns_.size())
        return faulty(std::to_string(count) + " values for " + std::to_string(columns_.size()) + " columns");
    ++line_;
    ++records_;
    return Next::Record;
}

bool PrintDataReader::Rewind(std::string& reason)
{
    line_ = 2;
    records_ = 0;
    overlong_ = false;
    if (fd_ < 0) {
        at_ = firstRecord_;
        return true;
    }
    if (::lseek(fd_, static_cast<off_t>(firstRecord_), SEEK_SET) < 0) {
        reason = name_ + "the print data could not be read again: " + std::strerror(errno);
        return false;
    }
    // Bytes held from the old position must go, and the end and error marks with them, or readMore
    // would refuse to read again.
    buffer_.clear();
    at_ = 0;
    eof_ = false;
    error_ = 0;
    return true;
}

// Collects from where the reader stands; after a fault, data keeps the records read before it.
bool ReadAllRecords(PrintDataReader& reader, PrintData& data, std::string& reason)
{
    data.columns = reader.columns();
    data.records.clear();
    for (;;) {
        std::vector<std::string> record;
        switch (reader.Read(record, reason)) {
        case PrintDataReader::Next::Record: data.records.push_back(std::move(record)); break;
        case PrintDataReader::Next::End: return true;
        case PrintDataReader::Next::Fault: return false;
        }
    }
}

bool ParsePrintData(std::string_view text, std::string_view fallbackSeparator, PrintData& data, std::string& reason)
{
    data = PrintData();
    PrintDataReader reader;
    return reader.OpenText(text, fallbackSeparator, reason) && ReadAllRecords(reader, data, reason);
}

}  // namespace writer
