// Reading and addressing the records of a form printer data file.
#include "printforms/core/form_csv.h"

#include "base/text/list_separator.h"
#include "platform/win/file_read.h"
#include "printforms/core/form_text.h"

#include <algorithm>

namespace formcore {

namespace {

// The next line of the text from `at` on, without its LF and the CR before it; false at the end.
bool nextLine(std::string_view text, std::size_t& at, std::string_view& line)
{
    if (at >= text.size())
        return false;
    const std::size_t end = std::min(text.find('\n', at), text.size());
    line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return true;
}

}  // namespace

char FormCsv::LocaleSeparator()
{
    const std::string separator = apptext::GetListSeparator();
    return separator.empty() ? ',' : separator[0];
}

void FormCsv::Split(std::string_view text, char separator, std::vector<std::string>& out)
{
    bool quoted = false;
    std::string field;
    for (char c : text) {
        if (!quoted && (c == separator || c == '\r')) {
            out.push_back(std::move(field));
            field.clear();
        } else if (c == '"') {
            quoted = !quoted;
        } else {
            field += c;
        }
    }
    out.push_back(std::move(field));
}

FormCsv::FormCsv(const FormLog& log, const std::string& path, char separator) : log_(log)
{
    if (separator == ' ')
        separator = LocaleSeparator();
    log_.Log(kLogTrace, "TCsv.Create", path + ", " + std::string(1, separator));
    // Only a regular file is read, of the size a form's data has at most, and the open never
    // waits (a named pipe would hold it).
    win::FileRead file = win::readRegularFile(path, win::kFormDataFile);
    if (file.ok()) {
        std::size_t at = 0;
        std::string_view line;
        if (nextLine(file.content, at, line)) {
            Split(line, separator, items_);
            columnCount_ = static_cast<int>(items_.size());
            std::string rest;
            while (nextLine(file.content, at, line)) {
                rest += line;
                rest += '\r';
            }
            if (!rest.empty())
                Split(rest, separator, items_);
            while (items_.size() % static_cast<std::size_t>(columnCount_) != 0)
                items_.pop_back();
        }
    } else if (file.error != 0) {
        log_.Log(kLogError, "TCsv.Create", "Error #" + std::to_string(file.error) + " occured while accessing csv file");
    } else if (file.problem != win::ReadProblem::Empty) {
        log_.Log(kLogError, "TCsv.Create", path + " " + win::readProblemText(file));
    }
    file.content.clear();
    refusal_ = std::move(file);
    position_ = columnCount_;
}

int FormCsv::ColumnIndex(std::string_view column) const
{
    for (int i = 0; i < columnCount_; ++i)
        if (EqualsIgnoringAsciiCase(items_[static_cast<std::size_t>(i)], column))
            return i;
    return -1;
}

std::string FormCsv::fieldAt(int first, std::string_view column) const
{
    if (items_.empty()) {
        log_.Log(kLogWarning, "TCsv.GetField", "Database is empty");
        return {};
    }
    const int index = ColumnIndex(column);
    if (index < 0) {
        log_.Log(kLogWarning, "TCsv.GetField", "Specified column not found");
        return {};
    }
    const long long at = static_cast<long long>(first) + index;
    if (first >= columnCount_ && at < static_cast<long long>(items_.size()))
        return items_[static_cast<std::size_t>(at)];
    log_.Log(kLogWarning, "TCsv.GetField", "No more datasets available");
    return {};
}

std::string FormCsv::GetField(std::string_view column) const
{
    log_.Log(kLogTrace, "TCsv.GetField", column);
    return fieldAt(position_, column);
}

std::string FormCsv::FieldOfRecord(int record, std::string_view column) const
{
    log_.Log(kLogTrace, "TCsv.GetField", column);
    const long long first = (static_cast<long long>(record) + 1) * columnCount_;
    return fieldAt(record < 0 || first > 0x7fffffff ? -1 : static_cast<int>(first), column);
}

FormCsv::~FormCsv()
{
    try {
        log_.Log(kLogTrace, "TCsv.Free", "");
    } catch (const FormError&) {
        // A log that cannot be written must not stop the release.
    }
}

void FormCsv::MoveNext()
{
    log_.Log(kLogTrace, "TCsv.MoveNext", "");
    if (static_cast<long long>(position_) + columnCount_ < static_cast<long long>(items_.size()))
        position_ += columnCount_;
    else
        log_.Log(kLogWarning, "TCsv.MoveNext", "Pointer is already at end of the database");
}

bool FormCsv::IsLast() const
{
    return static_cast<long long>(items_.size()) - columnCount_ == position_;
}

}  // namespace formcore
