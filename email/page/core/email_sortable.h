// One row of the e-mail page's mail list and its order: the ten sort codes, the title clicks
// that choose them and the indicator each column title shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace emailpage {

// Date of a mail as the page keeps it; compared field by field.
struct MailDate {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    auto operator<=>(const MailDate&) const = default;
};

struct EmailSortable {
    std::uint32_t id = 0;
    MailDate date;
    std::string from, to, cc, subject;

    // Reads "YYYY-MM-DD hh:mm:ss[.fff]"; a text below 17 characters changes nothing (false).
    // A piece that is not a number reads as 0.
    bool SetDate(std::string_view text);
    // The date through a message pattern with %1 year, %2 month, %3 day, %4 hour, %5 minute.
    std::string GetDateText(const std::string& format) const;
};

inline constexpr int kDefaultSortCode = 3;

// A code outside 0..9 read from the settings counts as the default.
int CheckedSortCode(long long code);

// Negative, 0 or positive: 0/1 id, 2/3 date, 4/5 sender, 6/7 recipients, 8/9 subject, even
// codes ascending; texts compare in the language's order (data::CompareTexts), as the lists
// read from the database sort. Other codes: all equal.
int Compare(const EmailSortable& a, const EmailSortable& b, int sortCode);
void SortMails(std::vector<EmailSortable>& mails, int sortCode);

// The code after a click on the title of column c (0 date .. 3 subject): the first click sorts
// ascending, the next on the same title descending; a column beyond the fourth gives 3.
int SortCodeAfterTitleClick(int sortCode, int column);
// The column (0 date .. 3 subject) whose title shows the sort mark of the code, and whether it
// sorts ascending (" >>") or descending (" <<"); column -1 when the code sorts by no column.
struct SortMark {
    int column = -1;
    bool ascending = true;
};
SortMark SortMarkOf(int sortCode);

}  // namespace emailpage
