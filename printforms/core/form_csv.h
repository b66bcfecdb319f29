// The form printer's reader of data files: the header line gives the column names, the fields of
// all later lines form one stream that is cut into records of as many fields as the header has.
// Values are looked up by column name (ASCII case ignored) in the current record. The values are
// kept in one text with the end of each, so the data take little more memory than the file.
#pragma once

#include "platform/win/file_read.h"
#include "printforms/core/form_log.h"

#include <cstddef>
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
    // The values, the header's names first, then record after record.
    std::size_t ItemCount() const { return ends_.size(); }
    std::string_view Item(std::size_t index) const;
    // The index of the column in the header, or -1.
    int ColumnIndex(std::string_view column) const;

    // The separator a blank stands for.
    static char LocaleSeparator();

private:
    std::string fieldAt(int first, std::string_view column) const;
    // Logs the warning the first time it comes for this key.
    void warnOnce(const char* text, std::string_view key) const;
    // Cuts the text into values as Split does, a line end standing for a CR.
    void readValues(std::string_view text, char separator);

    const FormLog& log_;
    win::FileRead refusal_;
    int columnCount_ = 0;
    std::string values_;              // the values one after the other
    std::vector<std::size_t> ends_;   // where each value ends in values_
    int position_ = 0;
    mutable std::set<std::string> warned_;
};

}  // namespace formcore
