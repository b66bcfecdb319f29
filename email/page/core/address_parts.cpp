// Splitting of stored and mailed address texts, and the names an address entry shows.
#include "email/page/core/address_parts.h"

namespace emailpage {

namespace {

// Cuts stored person fields and mail header texts into single addresses, and joins names into
// display texts. Person fields go from PersonAddresses through addUsable, which splits, trims and
// filters; header lists have a scanner of their own because quoted text may contain separators.
// The two display functions share joined, which leaves out empty pieces. Nothing here keeps state
// between calls.
std::vector<std::string> splitAt(std::string_view text, std::string_view separators)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (separators.find(c) != std::string_view::npos) {
            if (!part.empty())
                parts.push_back(std::move(part));
            // After the move the string's content is unspecified, so it is cleared before the next
            // part starts.
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

void addUsable(std::vector<std::string>& into, std::string_view text, std::string_view separators)
{
    for (const std::string& raw : splitAt(text, separators)) {
        std::string part = trimmed(raw);
        if (part.size() > 2 && part.find('@') != std::string::npos && part.find('.') != std::string::npos)
            into.push_back(std::move(part));
    }
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string text;
    for (const std::string& part : parts) {
        if (part.empty())
            continue;
        if (!text.empty())
            text += separator;
        text += part;
    }
    return text;
}

}  // namespace

std::vector<std::string> PersonAddresses(std::string_view email, std::string_view freeField1)
{
    std::vector<std::string> addresses;
    addUsable(addresses, email, ",; ");
    // EMAIL's addresses come first and duplicates stay: an address held in both fields is returned
    // twice.
    addUsable(addresses, freeField1, ", ");
    return addresses;
}

std::vector<std::string> HeaderListAddresses(std::string_view text)
{
    std::vector<std::string> parts;
    std::string part;
    char quote = 0;
    auto finish = [&] {
        if (part.size() > 3 && part.find('@') != std::string::npos)
            parts.push_back(part);
        part.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            // A backslash that ends the text has no character to take and is kept as it is.
            if (c == '\\' && i + 1 < text.size())
                part += text[++i];
            else if (c == quote)
                quote = 0;
            else
                part += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ',' || c == ';' || c == ' ') {
            finish();
        } else {
            part += c;
        }
    }
    // Takes the part after the last separator; with an unclosed quote that part runs to the end of
    // the text.
    finish();
    return parts;
}

std::string ResolvedEntryText(const std::string& company, const std::string& surname,
                              const std::string& firstName, const std::string& address)
{
    std::string text = joined({company, surname, firstName}, ", ");
    return text.empty() ? address : text;
}

std::string PersonLabelText(const std::string& company, const std::vector<std::string>& nameParts)
{
    const std::string name = joined(nameParts, " ");
    // Without a name the company stands alone, so no comma trails it; with both empty the result
    // is empty.
    if (name.empty())
        return company;
    return company.empty() ? name : company + ", " + name;
}

}  // namespace emailpage
