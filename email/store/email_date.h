// The date of a mail from the texts its headers carry: the mail header layout, the German and
// the English long layout of a forwarded header.
#pragma once

#include <ctime>
#include <optional>
#include <string_view>

namespace emailstore {

struct MailDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool operator==(const MailDateTime&) const = default;
};

// The date of the text by the first layout that fits and gives a valid date (years 1985 to
// 2050, a day within its month); nullopt when none does.
std::optional<MailDateTime> ParseMailDate(std::string_view text);

// The local time now (the dialect clock, which tests set).
MailDateTime CurrentLocalTime();
// The local time of a moment.
MailDateTime LocalTimeOf(std::time_t moment);

}  // namespace emailstore
