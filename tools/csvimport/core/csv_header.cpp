// The header line of a CSV file and the separator fallback.
#include "tools/csvimport/core/csv_header.h"

#include "platform/win/file_read.h"
#include "tools/csvimport/core/csv_reader.h"

namespace csvimport {

namespace {

// The header's names: a separator at the end of the line names no further column.
std::vector<std::string> SplitHeaderNames(const std::string& text, const std::string& separator)
{
    CsvRecordReader reader(text, separator);
    std::optional<CsvRecord> record = reader.Next();
    if (!record)
        return {};
    if (record->endsWithSeparator)
        record->fields.pop_back();
    return std::move(record->fields);
}

}  // namespace

HeaderRead SplitHeader(const std::string& text, const std::string& separator)
{
    HeaderRead result;
    result.separator = separator;
    // A file that begins with a line end has an empty first line.
    if (text.empty() || text[0] == '\n' || text[0] == '\r') {
        result.status = HeaderRead::Status::Empty;
        return result;
    }
    result.fields = SplitHeaderNames(text, separator);
    if (result.fields.size() == 1) {
        const std::string other = separator == ";" ? "," : ";";
        std::vector<std::string> second = SplitHeaderNames(text, other);
        if (second.size() > 1) {
            result.fields = std::move(second);
            result.separator = other;
            result.separatorChanged = true;
        }
    }
    if (result.fields.empty()) {
        result.status = HeaderRead::Status::Empty;
        return result;
    }
    for (const std::string& field : result.fields)
        result.emptyNames += TrimBlanks(field).empty();
    result.status = HeaderRead::Status::Ok;
    return result;
}

HeaderRead ReadHeader(const std::string& path, const std::string& separator)
{
    HeaderRead result;
    result.separator = separator;
    if (path.empty())
        return result;
    // Only the first line is read: a file of gigabytes opens as fast as a small one.
    CsvFileReader reader(separator, kHeaderBytes);
    if (!reader.Open(path, &result.fileProblem)) {
        result.status = HeaderRead::Status::OpenError;
        return result;
    }
    if (reader.FirstLineEmpty()) {
        result.status = HeaderRead::Status::Empty;
        return result;
    }
    std::optional<CsvRecord> first = reader.Next();
    if (!first) {
        result.status = HeaderRead::Status::Empty;
        return result;
    }
    result = SplitHeader(first->raw, separator);
    result.wasWindows1252 = reader.SawNonUtf8();
    return result;
}

}  // namespace csvimport
