// Reading the print-data file as the export writes it: a header of column names joined by the
// list separator, then one line per record of double-quoted values (which hold no double quote
// but may hold separators and line breaks), every line ending in CR LF.
//
// The file is read in a stream: a buffer of some hundred kilobytes and the record being read,
// however many records the file holds, so a list of a million rows is printed in the memory of
// a few. A record longer than kMaxRecordBytes is refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace writer {

inline constexpr std::size_t kMaxRecordBytes = 16u << 20;

// The index of the column, names compared without regard to case; -1 when there is none.
int ColumnIndex(const std::vector<std::string>& columns, std::string_view name);

// The records one after the other, as often as the caller rewinds.
class PrintDataReader {
public:
    PrintDataReader() = default;
    ~PrintDataReader();
    PrintDataReader(const PrintDataReader&) = delete;
    PrintDataReader& operator=(const PrintDataReader&) = delete;

    // Opens the file and reads its header. The separator is taken from the first record (the
    // text between its first two values); `fallbackSeparator` serves for files of one column.
    // False with the reason: what is wrong with the file, or with its text (after the file's
    // path, with the line). The reasons of Read and Rewind name the file as well.
    bool OpenFile(const std::string& path, std::string_view fallbackSeparator, std::string& reason);
    // The same over a text in memory.
    bool OpenText(std::string_view text, std::string_view fallbackSeparator, std::string& reason);

    const std::vector<std::string>& columns() const { return columns_; }

    enum class Next { Record, End, Fault };
    // The next record, one value per column, into `record` (whose strings are reused). End
    // after the last record; Fault with the reason (and the line) when the text is not such a
    // file or holds no record.
    Next Read(std::vector<std::string>& record, std::string& reason);

    // Back to the first record; false with the reason when the file cannot be read again.
    bool Rewind(std::string& reason);

    // How many records Read has returned since the open or the last rewind.
    std::size_t recordsRead() const { return records_; }
    // The most bytes the reader held at once since it was opened.
    std::size_t mostBytesHeld() const { return mostHeld_; }

private:
    // Appends the next piece of the file to the buffer; false at its end or on a failure.
    bool readMore();
    // Makes the buffer hold the data up to `end`, reading more as needed; false when the data
    // ends before.
    bool haveUpTo(std::size_t end);
    // The offset of `c` in the buffer from `from` on, reading more as needed; npos when the data
    // ends first or the record grows longer than kMaxRecordBytes.
    std::size_t find(char c, std::size_t from);
    bool readHeader(std::string_view fallbackSeparator, std::string& reason);
    // The reason of a fault at the current line; a failed read or a record too long say so
    // in place of `what`.
    std::string fault(const std::string& what) const;

    int fd_ = -1;
    std::string name_;  // the file's path and ": " before the reasons; empty for a text
    bool eof_ = false;
    std::string buffer_;
    std::size_t at_ = 0;           // the next byte to parse in buffer_
    std::size_t recordStart_ = 0;  // where the record being read starts in buffer_
    std::size_t firstRecord_ = 0;  // the offset of the first record in the data
    int error_ = 0;                // errno of a failed read
    bool overlong_ = false;        // the record being read grew longer than kMaxRecordBytes
    std::size_t mostHeld_ = 0;
    std::string separator_;
    std::vector<std::string> columns_;
    std::size_t line_ = 2;
    std::size_t records_ = 0;
};

// All records held at once, for a document merged whole.
struct PrintData {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> records;
};

// Reads the rest of the records (all of them after an open or a rewind).
bool ReadAllRecords(PrintDataReader& reader, PrintData& data, std::string& reason);

// Parses the whole text; false with the reason (and the line) when the text is not such a file
// or holds no record.
bool ParsePrintData(std::string_view text, std::string_view fallbackSeparator, PrintData& data, std::string& reason);

}  // namespace writer
