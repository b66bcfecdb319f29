// The header line of a CSV file and the separator fallback.
#include "tools/csvimport/core/csv_header.h"

#include "platform/win/file_read.h"
#include "tools/csvimport/core/csv_reader.h"

namespace csvimport {

HeaderRead SplitHeader(const std::string& text, const std::string& separator)
{
    HeaderRead result;
    result.separator = separator;
    // A file that begins with a line end has an empty first line.
    if (text.empty() || text[0] == '\n' || text[0] == '\r') {
        result.status = HeaderRead::Status::Empty;
        return result;
    }
    result.fields = SplitFirstRecord(text, separator);
    if (result.fields.size() == 1) {
        const std::string other = separator == ";" ? "," : ";";
        std::vector<std::string> second = SplitFirstRecord(text, other);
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
    win::FileRead file = win::readRegularFile(path);
    if (!file.ok()) {
        result.status = HeaderRead::Status::OpenError;
        result.fileProblem = std::move(file);
        return result;
    }
    const CsvText text = DecodeCsvBytes(file.content);
    result = SplitHeader(text.text, separator);
    result.wasWindows1252 = text.wasWindows1252;
    return result;
}

}  // namespace csvimport
