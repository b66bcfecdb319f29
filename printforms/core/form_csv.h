// The form printer's reader of data files: the header line gives the column names, the fields of
// all later lines form one stream that is cut into records of as many fields as the header has.
// Values are looked up by column name (ASCII case ignored) in the current record. The values are
// kept in one text, cut out of the file's own text where it was read, with one byte for the length
// of each (five for a value of 255 bytes or more) and a mark every 64 values: since every value
// but the last ends at a byte of the file, the data take at most about twice the file's size,
// whatever its shape (many empty values, short lines or one long value).
// A byte-order mark at the file's start is dropped. A file that is not UTF-8 throughout comes
// from an older Windows program, or holds a stray byte of one: its values are kept as the file's
// bytes and turned into UTF-8 when asked for, in the way the shared rule of
// platform/win/cp1252.h decides for the whole file.
#pragma once

#include "platform/win/cp1252.h"
#include "platform/win/file_read.h"
#include "printforms/core/form_log.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace formcore {

class FormCsv {
public:
    // Reads the whole file, a regular file of at most the size of a form's data (an empty or
    // refused one gives no items). A blank separator stands for the list separator of the user's
    // locale, the same one the print-data export writes with. Errors are logged, never thrown
    // past the log's own; the caller tells the user through Refusal.
    FormCsv(const FormLog& log, const std::string& path, char separator = ' ');
    ~FormCsv();
    FormCsv(const FormCsv&) = delete;
    FormCsv& operator=(const FormCsv&) = delete;

    // The value of the column in the current record; empty (and a warning line, once for each
    // cause and column) when there are no items, no such column or no such record.
    std::string GetField(std::string_view column) const;
    // The same for data record `record` (0 the first), without moving and without a trace line:
    // a form asks it for every field of every record.
    std::string FieldOfRecord(int record, std::string_view column) const;
    void MoveNext();
    bool IsLast() const;

    // Why the file was not read (its problem None when it was); without content.
    const win::FileRead& Refusal() const { return refusal_; }

    int ColumnCount() const { return columnCount_; }
    int Position() const { return position_; }
    // The values, the header's names first, then record after record; an item holds the bytes
    // of the file (some of them code page 1252 when the file is not UTF-8).
    std::size_t ItemCount() const { return count_; }
    std::string_view Item(std::size_t index) const;
    // The index of the column in the header, or -1.
    int ColumnIndex(std::string_view column) const;

    // The separator a blank stands for.
    static char LocaleSeparator();

    // The bytes the reader holds for the values (their text, lengths and marks).
    std::size_t HeldBytes() const;

private:
    std::string fieldAt(int first, std::string_view column) const;
    // The item's text as UTF-8.
    std::string textOf(std::size_t index) const;
    // The file is not UTF-8 throughout: its values are decoded, its header's names kept decoded.
    bool notUtf8() const { return encoding_ != win::TextEncoding::Utf8; }
    // Logs the warning the first time it comes for this key.
    void warnOnce(const char* text, std::string_view key) const;
    // Cuts the file's text into values as Split does, a line end standing for a CR, and keeps
    // them in that text's own memory.
    void readValues(std::string&& text, char separator);
    void appendLength(std::size_t length);
    // The length at lengths_[at], `at` moved past it.
    std::size_t lengthAt(std::size_t& at) const;

    // Where a value whose index is a multiple of kMarkStep begins in text_ and in lengths_.
    struct Mark {
        std::uint32_t text = 0;
        std::uint32_t length = 0;
    };
    static constexpr std::size_t kMarkStep = 64;

    const FormLog& log_;
    win::FileRead refusal_;
    int columnCount_ = 0;
    std::string text_;                    // the values one after the other
    std::vector<unsigned char> lengths_;  // each value's length: a byte below 255, else 255 and four bytes
    std::vector<Mark> marks_;
    std::size_t count_ = 0;               // the values
    win::TextEncoding encoding_ = win::TextEncoding::Utf8;  // of the whole file
    std::vector<std::string> columns_;    // the header's names as UTF-8, for a file not UTF-8 only
    int position_ = 0;
    mutable std::set<std::string> warned_;
};

}  // namespace formcore
