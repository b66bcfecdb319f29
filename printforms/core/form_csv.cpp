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

void FormCsv::readValues(std::string_view text, char separator)
{
    // One pass over the file: the header's values are the column names, every later line's
    // values follow in one stream (a line end outside quotes ends a value, inside it is a CR).
    bool quoted = false;
    bool header = true;
    bool dataLines = false;
    auto endValue = [&] { ends_.push_back(values_.size()); };
    std::size_t at = 0;
    std::string_view line;
    while (nextLine(text, at, line)) {
        for (const char c : line) {
            if (!quoted && (c == separator || c == '\r'))
                endValue();
            else if (c == '"')
                quoted = !quoted;
            else
                values_ += c;
        }
        if (header) {
            // The header's quotes end with its line.
            endValue();
            columnCount_ = static_cast<int>(ends_.size());
            header = false;
            quoted = false;
            continue;
        }
        dataLines = true;
        if (quoted)
            values_ += '\r';
        else
            endValue();
    }
    if (dataLines)
        endValue();  // the value after the last line end
    ends_.resize(ends_.size() - ends_.size() % static_cast<std::size_t>(std::max(columnCount_, 1)));
    values_.resize(ends_.empty() ? 0 : ends_.back());
    values_.shrink_to_fit();
    ends_.shrink_to_fit();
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
        values_.reserve(file.content.size());
        readValues(file.content, separator);
    } else if (file.error != 0) {
        log_.Log(kLogError, "TCsv.Create", "Error #" + std::to_string(file.error) + " occured while accessing csv file");
    } else if (file.problem != win::ReadProblem::Empty) {
        log_.Log(kLogError, "TCsv.Create", path + " " + win::readProblemText(file));
    }
    file.content.clear();
    file.content.shrink_to_fit();
    refusal_ = std::move(file);
    position_ = columnCount_;
}

std::string_view FormCsv::Item(std::size_t index) const
{
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(values_).substr(begin, ends_[index] - begin);
}

void FormCsv::warnOnce(const char* text, std::string_view key) const
{
    if (warned_.insert(std::string(text) + '\x1f' + AsciiUpper(key)).second)
        log_.Log(kLogWarning, "TCsv.GetField", text);
}

int FormCsv::ColumnIndex(std::string_view column) const
{
    for (int i = 0; i < columnCount_; ++i)
        if (EqualsIgnoringAsciiCase(Item(static_cast<std::size_t>(i)), column))
            return i;
    return -1;
}

std::string FormCsv::fieldAt(int first, std::string_view column) const
{
    if (ends_.empty()) {
        warnOnce("Database is empty", {});
        return {};
    }
    const int index = ColumnIndex(column);
    if (index < 0) {
        warnOnce("Specified column not found", column);
        return {};
    }
    const long long at = static_cast<long long>(first) + index;
    if (first >= columnCount_ && at < static_cast<long long>(ends_.size()))
        return std::string(Item(static_cast<std::size_t>(at)));
    warnOnce("No more datasets available", column);
    return {};
}

std::string FormCsv::GetField(std::string_view column) const
{
    log_.Log(kLogTrace, "TCsv.GetField", column);
    return fieldAt(position_, column);
}

std::string FormCsv::FieldOfRecord(int record, std::string_view column) const
{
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
    if (static_cast<long long>(position_) + columnCount_ < static_cast<long long>(ends_.size()))
        position_ += columnCount_;
    else
        log_.Log(kLogWarning, "TCsv.MoveNext", "Pointer is already at end of the database");
}

bool FormCsv::IsLast() const
{
    return static_cast<long long>(ends_.size()) - columnCount_ == position_;
}

}  // namespace formcore
