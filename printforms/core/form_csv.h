// The form printer's reader of data files: the header line gives the column names, the fields of
// all later lines form one stream that is cut into records of as many fields as the header has.
// Values are looked up by column name (ASCII case ignored) in the current record.
#pragma once

#include "platform/win/file_read.h"
#include "printforms/core/form_log.h"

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

    // The value of the column in the current record; empty (and a warning line) when there are
    // no items, no such column or no such record.
    std::string GetField(std::string_view column) const;
    // The same for data record `record` (0 the first), without moving.
    std::string FieldOfRecord(int record, std::string_view column) const;
    void MoveNext();
    bool IsLast() const;

    // Why the file was not read (its problem None when it was); without content.
    const win::FileRead& Refusal() const { return refusal_; }

    int ColumnCount() const { return columnCount_; }
    int Position() const { return position_; }
    const std::vector<std::string>& Items() const { return items_; }
    // The index of the column in the header, or -1.
    int ColumnIndex(std::string_view column) const;

    // Splits one text at the separator and at CR outside double quotes, dropping the quotes.
    static void Split(std::string_view text, char separator, std::vector<std::string>& out);
    // The separator a blank stands for.
    static char LocaleSeparator();

private:
    std::string fieldAt(int first, std::string_view column) const;

    const FormLog& log_;
    win::FileRead refusal_;
    int columnCount_ = 0;
    std::vector<std::string> items_;
    int position_ = 0;
};

}  // namespace formcore
