// Reading CSV files: the text of the file (UTF-8 or Windows-1252 as the shared rule of
// platform/win/cp1252.h decides, for the whole file once a pass has read it; a byte-order mark
// dropped) and its records. A field that begins with a double quote is quoted:
// a doubled quote inside stands for one quote, separators and line breaks inside are kept, and
// the field ends at the next single quote. Every other character, the apostrophe included, is
// ordinary. A quoted field still open at the end of the file makes that record incomplete.
#pragma once

#include "platform/win/cp1252.h"
#include "platform/win/file_read.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace csvimport {

struct CsvText {
    std::string text;              // UTF-8, without byte-order mark
    bool wasWindows1252 = false;  // some of its bytes were not UTF-8
};

// The file's bytes as UTF-8 text.
CsvText DecodeCsvBytes(std::string_view bytes);

struct CsvRecord {
    std::string raw;                  // the record as it stands in the file, without its line end
    std::vector<std::string> fields;  // the values, quotes removed
    bool complete = true;             // false: a quoted field was still open at the end of the file
    bool endsWithSeparator = false;   // the last field is the empty one after a final separator
    // Longer than the file reader's limit: raw holds its first part only, fields nothing, and
    // the rest is read through CsvFileReader::ReadRest.
    bool tooLong = false;
};

// Reads the records of a text one by one. separators is a set of characters, each of which
// ends a field outside quotes. A line end is LF, CR LF or a lone CR.
class CsvRecordReader {
public:
    CsvRecordReader(std::string_view text, std::string separators);
    // The next record, blank lines skipped; nothing at the end of the text.
    std::optional<CsvRecord> Next();
    bool AtEnd() const { return pos_ >= text_.size(); }

private:
    bool IsSeparator(char c) const { return separators_.find(c) != std::string::npos; }
    std::string_view text_;
    std::string separators_;
    std::size_t pos_ = 0;
};

// Reads the records of a file one by one through a small buffer, so a file of any size is read
// with memory that does not grow with it. The grammar is that of CsvRecordReader. A record longer
// than the reader's limit comes as its first part (tooLong, not split into fields); its end is
// found by the quoting rules as for any record, so a long quoted value with line breaks stays
// one record and nothing after it changes. Each record is UTF-8 text: its UTF-8 sequences as
// they stand, every other byte read as Windows-1252.
class CsvFileReader {
public:
    using Sink = std::function<void(std::string_view)>;
    // What became of the rest of a record that was too long.
    struct Rest {
        bool complete = true;    // false: a quoted field was still open at the end of the file
        bool cancelled = false;  // Cancel was given before its end
    };

    CsvFileReader(std::string separators, std::size_t maxRecordBytes);
    ~CsvFileReader();
    CsvFileReader(const CsvFileReader&) = delete;
    CsvFileReader& operator=(const CsvFileReader&) = delete;

    // Opens a regular file (a folder or a named pipe is refused without waiting); the reason
    // in *problem when it cannot.
    bool Open(const std::string& path, win::FileRead* problem);
    // Back to the first record, for a second pass; after a pass of Skip over the whole file,
    // every record is read in the way decided for the file.
    bool Rewind();
    // Asked after every few megabytes read; when it answers true the reader stops as at the end
    // of the file (no record cut short is given) and Cancelled() tells it.
    void SetCancelTest(std::function<bool()> cancelled) { cancelled_ = std::move(cancelled); }
    bool Cancelled() const { return wasCancelled_; }

    // True when the file's first line is empty (the file included).
    bool FirstLineEmpty();
    // The next record, blank lines skipped; nothing at the end of the file or on a read error.
    std::optional<CsvRecord> Next();
    // Passes over the next record as Next would read it, a long one whole; false at the end.
    bool Skip();
    // The rest of the record Next gave as too long, up to its end, in parts to `take` (UTF-8
    // text as its first part was given); nothing is held. Next and Skip pass over it when this
    // is not called.
    Rest ReadRest(const Sink& take);
    // Some record passed so far was not valid UTF-8 (its stray bytes read as Windows-1252).
    bool SawNonUtf8() const { return sawNonUtf8_; }
    // A read of the file failed (the records before it were read).
    bool ReadFailed() const { return readFailed_; }

private:
    enum class ScanStop { RecordEnd, FileEnd, Full, Cancelled };
    // Where the scan of a record stands by the quoting rules.
    struct ScanState {
        bool atFieldStart = true;
        bool quoted = false;
        bool quoteSeen = false;  // a quote inside a quoted field, which the next byte decides on
    };
    // The bytes of the next record and whether its quotes closed; false at the end. A record
    // longer than the limit gives its first part and sets tooLong.
    bool NextRaw(std::string& raw, bool& complete, bool& tooLong);
    // Takes the bytes of the current record from the read position on, in parts to `take`, until
    // its end (its line end passed over), the end of the file, or `room` bytes.
    ScanStop Scan(std::size_t room, const Sink& take);
    bool Fill();
    // The next byte, or -1 at the end.
    int Peek();

    std::string separators_;
    std::size_t maxRecordBytes_;
    int fd_ = -1;
    std::string buffer_;
    std::size_t pos_ = 0;
    bool atStart_ = true;
    bool atEnd_ = false;
    bool readFailed_ = false;
    bool sawNonUtf8_ = false;
    win::TextEncodingEvidence evidence_;               // of the records passed over by Skip
    std::optional<win::TextEncoding> fileEncoding_;    // the whole file's, once a pass has read it
    win::TextEncoding longRecordEncoding_ = win::TextEncoding::Utf8WithStrayBytes;  // of the last record Next gave
    ScanState state_;
    bool inLongRecord_ = false;  // a too long record was given and its rest is not read yet
    std::string carry_;          // the bytes of a character cut at the limit, first of the rest
    std::function<bool()> cancelled_;
    std::uint64_t readSinceCancelTest_ = 0;
    bool wasCancelled_ = false;
};

// Blanks (0x20 only) removed at both ends.
std::string TrimBlanks(std::string_view text);

}  // namespace csvimport
