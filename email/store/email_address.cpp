// Extraction of mail addresses from header values and the add-list rule.
#include "email/store/email_address.h"

#include "email/store/log_text.h"

#include <algorithm>

namespace emailstore {

// Finds the plain addresses in a header value and adds them to a mail's list.
// ParseHeader4EmailAddr cuts the value at commas and lets addressOfPiece pick at most one address
// from each piece; AddAddresses then filters the result against the list and the own addresses.
// Addresses are compared byte for byte, so the lists passed in must already be in the lower-case
// form that the parser gives.
std::string LowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

namespace {

std::vector<std::string> cut(std::string_view text, std::string_view separators)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    // Empty words are dropped: "a,,b" gives a and b. At the last word end is text.size(), so start
    // moves one past it and the loop stops.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
        if (end > start)
            words.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && LowerAscii(text.substr(0, prefix.size())) == LowerAscii(prefix);
}

std::string addressOfPiece(std::string_view piece)
{
    if (piece.empty() || piece.find('@') == std::string_view::npos)
        return {};
    for (std::string word : cut(piece, "<> ")) {
        word = TrimBlanks(word);
        if (word.empty() || word.front() == '"' || word.find('@') == std::string::npos)
            continue;
        if (word.find_first_of("()=?") != std::string::npos)
            continue;
        if (word.find('\'') != std::string::npos) {
            if (word.size() > 2 && word.front() == '\'' && word.back() == '\'')
                word = word.substr(1, word.size() - 2);
            if (word.find('\'') != std::string::npos)
                continue;
        }
        if (startsWithNoCase(word, "[mailto:"))
            word = word.size() > 9 ? word.substr(8, word.size() - 9) : std::string();
        return word;
    }
    return {};
}

}  // namespace

std::vector<std::string> ParseHeader4EmailAddr(std::string_view value, const apptext::LogSink& log)
{
    std::string_view text = value;
    // Quotes around the whole value come off before the cut, since a piece starting with one would
    // be skipped as a quoted name. A lone quote is left.
    if (text.size() > 1 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    std::vector<std::string> result;
    for (const std::string& piece : cut(text, ",")) {
        const std::string address = addressOfPiece(TrimBlanks(piece));
        if (!address.empty())
            result.push_back(LowerAscii(address));
    }
    if (result.empty())
        apptext::writeLog(log, "Email::ParseHeader4EmailAddr - no email address found in string: " + LogSafe(value, kTraceLength), 2);
    return result;
}

bool AddAddresses(std::vector<std::string>& list, std::string_view value, const std::vector<std::string>& own,
                  const apptext::LogSink& log)
{
    if (TrimBlanks(value).empty())
        return false;
    // Compared with the list as it was: a repeat inside the one value stays a repeat.
    const std::size_t before = list.size();
    for (const std::string& address : ParseHeader4EmailAddr(value, log)) {
        // Only the first before entries are searched, so entries pushed in this loop do not count.
        if (std::find(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(before), address) !=
            list.begin() + static_cast<std::ptrdiff_t>(before))
            continue;
        if (std::find(own.begin(), own.end(), address) != own.end())
            continue;
        list.push_back(address);
    }
    return true;
}

std::string JoinList(const std::vector<std::string>& list)
{
    std::string out;
    for (const std::string& entry : list) {
        if (!out.empty())
            out += ", ";
        out += entry;
    }
    return out;
}

}  // namespace emailstore
