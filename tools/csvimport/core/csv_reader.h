// Reading CSV files: the text of the file (UTF-8, or Windows-1252 when it is not valid UTF-8,
// a byte-order mark dropped) and its records. A field that begins with a double quote is quoted:
// a doubled quote inside stands for one quote, separators and line breaks inside are kept, and
// the field ends at the next single quote. Every other character, the apostrophe included, is
// ordinary. A quoted field still open at the end of the file makes that record incomplete.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace csvimport {

struct CsvText {
    std::string text;        // UTF-8, without byte-order mark
    bool wasWindows1252 = false;
};

// The file's bytes as UTF-8 text.
CsvText DecodeCsvBytes(std::string_view bytes);

struct CsvRecord {
    std::string raw;                  // the record as it stands in the file, without its line end
    std::vector<std::string> fields;  // the values, quotes removed
    bool complete = true;             // false: a quoted field was still open at the end of the file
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

// The fields of one line (the first record of the text), without reading further records.
std::vector<std::string> SplitFirstRecord(std::string_view text, const std::string& separators);

// Blanks (0x20 only) removed at both ends.
std::string TrimBlanks(std::string_view text);

}  // namespace csvimport
