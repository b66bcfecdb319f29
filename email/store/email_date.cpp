// The three date layouts of mail headers and forwarded header blocks.
#include "email/store/email_date.h"

#include "platform/data/dialect.h"

#include <array>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

namespace emailstore {

namespace {

// Words cut at the separators; with quotes, text in double or single quotes is one word.
std::vector<std::string> words(std::string_view text, std::string_view separators, bool quotes)
{
    // Runs of separators such as ", " give no empty words, so the word indexes the layouts rely on
    // stay fixed.
    std::vector<std::string> out;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Separators inside quotes belong to the word, and text touching the quotes joins it: ab"c
        // d"e becomes the one word abc de. A quote without its partner runs to the end of the
        // text.
        if (quotes && (c == '"' || c == '\'')) {
            std::string quoted;
            std::size_t j = i + 1;
            for (; j < text.size() && text[j] != c; ++j) {
                // A backslash escapes only the quote in use or another backslash; before other
                // characters it stays in the word.
                if (text[j] == '\\' && j + 1 < text.size() && (text[j + 1] == c || text[j + 1] == '\\'))
                    ++j;
                quoted += text[j];
            }
            word += quoted;
            inWord = true;
            i = j;
            continue;
        }
        if (separators.find(c) != std::string_view::npos) {
            if (inWord && !word.empty())
                out.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (!word.empty())
        out.push_back(word);
    return out;
}

// Upper case of ASCII letters and of the German umlauts in UTF-8.
std::string upper(std::string_view text)
{
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        char& c = out[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (static_cast<unsigned char>(c) == 0xC3 && i + 1 < out.size()) {
            // Taking 0x20 off the second byte gives the capital: ä is C3 A4 and becomes C3 84,
            // which is Ä.
            auto& next = reinterpret_cast<unsigned char&>(out[i + 1]);
            if (next == 0xA4 || next == 0xB6 || next == 0xBC)  // ä ö ü
                next = static_cast<unsigned char>(next - 0x20);
            ++i;
        }
    }
    return out;
}

// A word without leading digits gives 0, which valid() refuses as a year or a day.
int number(const std::string& word) { return std::atoi(word.c_str()); }

// Gives 1 to 12, or 0 for an unknown name, which valid() then refuses. Only the word is converted,
// so the names must already be in upper case.
int monthOf(const std::string& word, const std::array<const char*, 12>& names)
{
    const std::string up = upper(word);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (up == names[i])
            return static_cast<int>(i) + 1;
    return 0;
}

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool valid(const MailDateTime& d)
{
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month has to be in range before it indexes the table below.
    if (d.year < 1985 || d.year > 2050 || d.month < 1 || d.month > 12)
        return false;
    // For February 2004 this is 28 + 1 = 29, so the 29th passes and the 30th does not.
    const int last = days[static_cast<std::size_t>(d.month - 1)] + (d.month == 2 && leap(d.year) ? 1 : 0);
    return d.day >= 1 && d.day <= last && d.hour >= 0 && d.hour <= 23 && d.minute >= 0 && d.minute <= 59 &&
           d.second >= 0 && d.second <= 59;
}

constexpr std::array<const char*, 12> kShortMonths{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// März is held with the bytes C3 84, which is what upper() makes of its ä.
constexpr std::array<const char*, 12> kGermanMonths{"JANUAR", "FEBRUAR", "M\xC3\x84RZ", "APRIL",
                                                    "MAI",    "JUNI",    "JULI",        "AUGUST",
                                                    "SEPTEMBER", "OKTOBER", "NOVEMBER", "DEZEMBER"};
constexpr std::array<const char*, 12> kEnglishMonths{"JANUARY", "FEBRUARY", "MARCH",     "APRIL",
                                                     "MAY",     "JUNE",     "JULY",      "AUGUST",
                                                     "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

std::optional<MailDateTime> headerLayout(std::string_view text)
{
    // 24 is the length of "Tue, 1 Jan 1985 00:00:00", a one-digit day and no zone.
    if (text.size() < 24)
        return std::nullopt;
    const auto w = words(text, " ,:", true);
    if (w.size() < 7)
        return std::nullopt;
    // "Tue, 15 Nov 2005 08:12:31 +0100" splits into Tue, 15, Nov, 2005, 08, 12, 31, +0100. The
    // weekday is not compared with the date, and the zone is not applied: the time stays as
    // written.
    MailDateTime d{number(w[3]), monthOf(w[2], kShortMonths), number(w[1]), number(w[4]), number(w[5]), number(w[6])};
    return valid(d) ? std::optional(d) : std::nullopt;
}

bool amPm(const std::vector<std::string>& w) { return w.size() >= 7 && (w[6] == "AM" || w[6] == "PM"); }

std::optional<MailDateTime> germanLayout(std::string_view text)
{
    const auto w = words(text, " ,.:", false);
    // AM or PM as the seventh word marks an English text, which is left to englishLayout().
    if (w.size() < 6 || amPm(w))
        return std::nullopt;
    MailDateTime d{number(w[3]), monthOf(w[2], kGermanMonths), number(w[1]), number(w[4]), number(w[5]), 0};
    return valid(d) ? std::optional(d) : std::nullopt;
}

std::optional<MailDateTime> englishLayout(std::string_view text)
{
    const auto w = words(text, " ,.:", false);
    if (w.size() < 6)
        return std::nullopt;
    // Month and day stand the other way round than in the German layout, and seconds are set to 0
    // in both.
    MailDateTime d{number(w[3]), monthOf(w[1], kEnglishMonths), number(w[2]), number(w[4]), number(w[5]), 0};
    if (amPm(w)) {
        // 1:15 PM becomes 13:15 and 12:15 AM becomes 0:15, while 12:15 PM is already right and
        // stays.
        if (w[6] == "PM" && d.hour >= 1 && d.hour <= 11)
            d.hour += 12;
        else if (w[6] == "AM" && d.hour == 12)
            d.hour = 0;
    }
    return valid(d) ? std::optional(d) : std::nullopt;
}

}  // namespace

std::optional<MailDateTime> ParseMailDate(std::string_view text)
{
    // A layout that does not fit, or gives an invalid date, passes the text on to the next one.
    if (auto d = headerLayout(text))
        return d;
    if (auto d = germanLayout(text))
        return d;
    return englishLayout(text);
}

MailDateTime CurrentLocalTime()
{
    // Uses the same conversion as any other moment, so both follow the same time zone rules.
    return LocalTimeOf(std::chrono::system_clock::to_time_t(data::dialectNow()));
}

MailDateTime LocalTimeOf(std::time_t moment)
{
    // localtime_r fills this local struct, so threads share no buffer. It counts years from 1900
    // and months from 0: 105 and 10 mean November 2005.
    std::tm local{};
    ::localtime_r(&moment, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace emailstore
