// The mail list's rows, their date text and the ten sort orders.
#include "email/page/core/email_sortable.h"

#include "platform/data/text_collation.h"
#include "platform/win/format_message.h"

#include <algorithm>
#include <charconv>

namespace emailpage {

namespace {

// Parses mail dates, formats them and orders mails by a single integer code. Half the code selects
// the field and its lowest bit the direction; Compare, the title clicks and the sort mark all rely
// on that layout. This helper reads one fixed-width number and gives 0 when the text is too short
// or the piece is not made up of digits alone.
unsigned piece(std::string_view text, std::size_t at, std::size_t length)
{
    if (at + length > text.size())
        return 0;
    unsigned value = 0;
    const char* first = text.data() + at;
    const auto [end, error] = std::from_chars(first, first + length, value);
    return error == std::errc() && end == first + length ? value : 0;
}

}  // namespace

bool EmailSortable::SetDate(std::string_view text)
{
    if (text.size() < 17)
        return false;
    // The separators are skipped unchecked. A text of 17 characters reaches just past the minutes,
    // so its seconds read as 0.
    date = {piece(text, 0, 4), piece(text, 5, 2), piece(text, 8, 2),
            piece(text, 11, 2), piece(text, 14, 2), piece(text, 17, 2)};
    return true;
}

std::string EmailSortable::GetDateText(const std::string& format) const
{
    return win::formatMessage(format, {date.year, date.month, date.day, date.hour, date.minute});
}

int CheckedSortCode(long long code)
{
    return code >= 0 && code <= 9 ? static_cast<int>(code) : kDefaultSortCode;
}

int Compare(const EmailSortable& a, const EmailSortable& b, int sortCode)
{
    int result = 0;
    switch (sortCode / 2) {
    case 0:
        result = a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
        break;
    case 1:
        result = a.date < b.date ? -1 : a.date > b.date ? 1 : 0;
        break;
    case 2:
        result = data::CompareTexts(a.from, b.from);
        break;
    case 3:
        result = data::CompareTexts(a.to, b.to);
        break;
    case 4:
        result = data::CompareTexts(a.subject, b.subject);
        break;
    default:
        return 0;
    }
    // Needed for -1, which integer division turns into 0 and so into the id case above.
    if (sortCode < 0)
        return 0;
    return sortCode % 2 == 0 ? result : -result;
}

void SortMails(std::vector<EmailSortable>& mails, int sortCode)
{
    // std::sort does not keep the order of equal mails, so mails with the same key may change
    // places between sorts.
    std::sort(mails.begin(), mails.end(),
              [sortCode](const EmailSortable& a, const EmailSortable& b) { return Compare(a, b, sortCode) < 0; });
}

int SortCodeAfterTitleClick(int sortCode, int column)
{
    if (column < 0 || column > 3)
        return kDefaultSortCode;
    // Codes 0 and 1 belong to the id, hence the offset of 2: column 1 gives 4, a second click 5,
    // and a third 4 again.
    const int ascending = 2 * column + 2;
    return sortCode == ascending ? ascending + 1 : ascending;
}

SortMark SortMarkOf(int sortCode)
{
    if (sortCode < 2 || sortCode > 9)
        return {};
    // Reverses the title click formula: code 7 gives column (7 - 2) / 2 = 2, descending.
    return {(sortCode - 2) / 2, sortCode % 2 == 0};
}

}  // namespace emailpage
