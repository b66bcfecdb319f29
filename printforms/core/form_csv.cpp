// Reading and addressing the records of a form printer data file.
#include "printforms/core/form_csv.h"

#include "base/text/list_separator.h"
#include "platform/win/cp1252.h"
#include "platform/win/file_read.h"
#include "printforms/core/form_text.h"

#include <algorithm>
#include <cstring>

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

namespace {

constexpr unsigned char kLongLength = 255;

// Walks the values of the text in one pass: the header's values are the column names, every
// later line's values follow in one stream (a line end outside quotes ends a value, inside it is
// a CR). Each character of a value goes to put, each value's end to end, which answers whether
// to go on. headerValues is the number of the header's values. A value never puts more
// characters than the text held up to where it was read, so put may write into the text itself.
template <class Put, class End>
void splitValues(std::string_view text, char separator, std::size_t& headerValues, Put&& put, End&& end)
{
    bool quoted = false;
    bool header = true;
    bool dataLines = false;
    std::size_t values = 0;
    const auto endValue = [&] {
        ++values;
        return end();
    };
    std::size_t at = 0;
    std::string_view line;
    while (nextLine(text, at, line)) {
        for (const char c : line) {
            if (!quoted && (c == separator || c == '\r')) {
                if (!endValue())
                    return;
            } else if (c == '"') {
                quoted = !quoted;
            } else {
                put(c);
            }
        }
        if (header) {
            // The header's quotes end with its line.
            if (!endValue())
                return;
            headerValues = values;
            header = false;
            quoted = false;
            continue;
        }
        dataLines = true;
        if (quoted)
            put('\r');
        else if (!endValue())
            return;
    }
    if (dataLines)
        endValue();  // the value after the last line end
}

}  // namespace

void FormCsv::appendLength(std::size_t length)
{
    if (length < kLongLength) {
        lengths_.push_back(static_cast<unsigned char>(length));
        return;
    }
    lengths_.push_back(kLongLength);
    const auto value = static_cast<std::uint32_t>(length);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    lengths_.insert(lengths_.end(), bytes, bytes + sizeof value);
}

std::size_t FormCsv::lengthAt(std::size_t& at) const
{
    const unsigned char first = lengths_[at++];
    if (first < kLongLength)
        return first;
    std::uint32_t value = 0;
    std::memcpy(&value, &lengths_[at], sizeof value);
    at += sizeof value;
    return value;
}

void FormCsv::readValues(std::string&& text, char separator)
{
    // A first pass counts the values and their length bytes, so each list is made once at its
    // size; the values of an incomplete last record are dropped.
    std::size_t header = 0, values = 0, lengthBytes = 0, length = 0;
    splitValues(
        text, separator, header, [&](char) { ++length; },
        [&] {
            ++values;
            lengthBytes += length < kLongLength ? 1 : 1 + sizeof(std::uint32_t);
            length = 0;
            return true;
        });
    const std::size_t kept = values - values % std::max<std::size_t>(header, 1);
    if (kept == 0)
        return;
    columnCount_ = static_cast<int>(header);
    lengths_.reserve(lengthBytes);
    marks_.reserve(kept / kMarkStep + 1);

    // The second pass writes the values over the text they were read from.
    std::size_t written = 0, start = 0;
    splitValues(
        text, separator, header, [&](char c) { text[written++] = c; },
        [&] {
            if (count_ % kMarkStep == 0)
                marks_.push_back(Mark{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(lengths_.size())});
            appendLength(written - start);
            start = written;
            return ++count_ < kept;
        });
    text.resize(written);
    text_ = std::move(text);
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
        // A byte-order mark is no part of the first column's name. The splitting needs no
        // decoding, since the separators, quotes and line ends are the same bytes in UTF-8 and in
        // the code page, and no UTF-8 sequence holds one of them.
        file.content.erase(0, file.content.size() - win::withoutByteOrderMark(file.content).size());
        encoding_ = win::textEncodingOf(file.content);
        readValues(std::move(file.content), separator);
        if (notUtf8())
            for (int i = 0; i < columnCount_; ++i)
                columns_.push_back(textOf(static_cast<std::size_t>(i)));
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
    const Mark& mark = marks_[index / kMarkStep];
    std::size_t begin = mark.text;
    std::size_t at = mark.length;
    for (std::size_t skipped = index - index % kMarkStep; skipped < index; ++skipped)
        begin += lengthAt(at);
    return std::string_view(text_).substr(begin, lengthAt(at));
}

std::string FormCsv::textOf(std::size_t index) const
{
    // Each value in the way decided for the whole file.
    return notUtf8() ? win::decodeText(Item(index), encoding_) : std::string(Item(index));
}

std::size_t FormCsv::HeldBytes() const
{
    std::size_t columns = columns_.capacity() * sizeof(std::string);
    for (const std::string& name : columns_)
        columns += name.capacity();
    return text_.capacity() + lengths_.capacity() + marks_.capacity() * sizeof(Mark) + columns;
}

void FormCsv::warnOnce(const char* text, std::string_view key) const
{
    if (warned_.insert(std::string(text) + '\x1f' + AsciiUpper(key)).second)
        log_.Log(kLogWarning, "TCsv.GetField", text);
}

int FormCsv::ColumnIndex(std::string_view column) const
{
    for (int i = 0; i < columnCount_; ++i)
        if (EqualsIgnoringAsciiCase(notUtf8() ? std::string_view(columns_[static_cast<std::size_t>(i)])
                                                 : Item(static_cast<std::size_t>(i)),
                                    column))
            return i;
    return -1;
}

std::string FormCsv::fieldAt(int first, std::string_view column) const
{
    if (count_ == 0) {
        warnOnce("Database is empty", {});
        return {};
    }
    const int index = ColumnIndex(column);
    if (index < 0) {
        warnOnce("Specified column not found", column);
        return {};
    }
    const long long at = static_cast<long long>(first) + index;
    if (first >= columnCount_ && at < static_cast<long long>(count_))
        return textOf(static_cast<std::size_t>(at));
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
    if (static_cast<long long>(position_) + columnCount_ < static_cast<long long>(count_))
        position_ += columnCount_;
    else
        log_.Log(kLogWarning, "TCsv.MoveNext", "Pointer is already at end of the database");
}

bool FormCsv::IsLast() const
{
    return static_cast<long long>(count_) - columnCount_ == position_;
}

}  // namespace formcore
