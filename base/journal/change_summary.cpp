// Reading the kind, table and fields of a journalled statement, skipping its values.
#include "base/journal/change_summary.h"

#include "base/rights/id_mark_table.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace journal {
namespace {

// A small reader of the statement's words: identifiers (plain, quoted or bracketed) in lower
// case, literals and parentheses skipped whole.
class Words {
public:
    explicit Words(std::string_view text) : text_(text) {}

    // The next word or punctuation; empty at the end. A literal reads as "'", a parenthesised
    // part as "(".
    std::string next()
    {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
            ++at_;
        if (at_ >= text_.size())
            return {};
        const char c = text_[at_];
        if (c == '\'') {
            skipQuoted('\'');
            return "'";
        }
        if (c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            const std::size_t start = ++at_;
            while (at_ < text_.size() && text_[at_] != close)
                ++at_;
            std::string word = lower(text_.substr(start, at_ - start));
            if (at_ < text_.size())
                ++at_;
            return word;
        }
        if (c == '(') {
            int depth = 0;
            while (at_ < text_.size()) {
                const char d = text_[at_];
                if (d == '\'') {
                    skipQuoted('\'');
                    continue;
                }
                ++at_;
                if (d == '(')
                    ++depth;
                else if (d == ')' && --depth == 0)
                    break;
            }
            return "(";
        }
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            const std::size_t start = at_;
            while (at_ < text_.size() &&
                   (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_' || text_[at_] == '.'))
                ++at_;
            return lower(text_.substr(start, at_ - start));
        }
        ++at_;
        return std::string(1, c);
    }

private:
    void skipQuoted(char quote)
    {
        ++at_;
        while (at_ < text_.size()) {
            if (text_[at_] == quote) {
                if (at_ + 1 < text_.size() && text_[at_ + 1] == quote) {
                    at_ += 2;
                    continue;
                }
                ++at_;
                return;
            }
            ++at_;
        }
    }

    static std::string lower(std::string_view word)
    {
        std::string out(word);
        for (char& c : out)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// A name as the notice shows it: without the schema ("main.address" is "address").
std::string tableName(std::string word)
{
    const std::size_t dot = word.rfind('.');
    return dot == std::string::npos ? word : word.substr(dot + 1);
}

// The row a condition names by its id, "<...id> = <number>" first after the WHERE; 0 otherwise.
std::int64_t rowOf(Words& words)
{
    const std::string column = words.next();
    if (column.size() < 2 || column.compare(column.size() - 2, 2, "id") != 0 || words.next() != "=")
        return 0;
    const std::string number = words.next();
    if (number.empty() || number.size() > 18 || number.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const std::string after = words.next();
    if (!after.empty() && after != "and")
        return 0;
    return std::stoll(number);
}

// The change date an edit of a record gives its address along with it: no change of its own.
bool onlyChangeDate(const ChangeSummary& change)
{
    return change.verb == ChangeSummary::Verb::Update && change.fields == std::vector<std::string>{"datechanged"};
}

}  // namespace

std::optional<ChangeSummary> summarizeEdit(const std::vector<std::string>& statements)
{
    std::vector<ChangeSummary> parts;
    for (const std::string& statement : statements)
        parts.push_back(summarizeChange(statement));
    // A new record: an address made with its person, or a person of its own.
    for (const char* table : {"address", "person"})
        for (const ChangeSummary& part : parts)
            if (part.verb == ChangeSummary::Verb::Insert && part.table == table)
                return ChangeSummary{ChangeSummary::Verb::Insert, table, {}, 0};
    // Otherwise the fields of one record.
    std::optional<ChangeSummary> edit;
    for (const ChangeSummary& part : parts) {
        if (onlyChangeDate(part))
            continue;
        if (part.verb != ChangeSummary::Verb::Update || part.row == 0)
            return std::nullopt;
        if (!edit) {
            edit = part;
            continue;
        }
        if (edit->table != part.table || edit->row != part.row)
            return std::nullopt;
        for (const std::string& field : part.fields)
            if (std::find(edit->fields.begin(), edit->fields.end(), field) == edit->fields.end())
                edit->fields.push_back(field);
    }
    return edit;
}

ChangeSummary summarizeChange(std::string_view statement)
{
    ChangeSummary summary;
    Words words(statement);
    std::string verb = words.next();
    if (verb == "insert" || verb == "replace") {
        std::string word = words.next();
        while (!word.empty() && word != "into")
            word = words.next();  // "or replace", "or ignore"
        summary.table = tableName(words.next());
        summary.verb = summary.table == apprights::kIdMarkTable ? ChangeSummary::Verb::IdMark
                                                                 : ChangeSummary::Verb::Insert;
        if (summary.table.empty())
            summary.verb = ChangeSummary::Verb::Other;
        return summary;
    }
    if (verb == "delete") {
        if (words.next() == "from")
            summary.table = tableName(words.next());
        summary.verb = summary.table.empty() ? ChangeSummary::Verb::Other : ChangeSummary::Verb::Delete;
        if (words.next() == "where")
            summary.row = rowOf(words);
        return summary;
    }
    if (verb == "update") {
        std::string word = words.next();
        if (word == "or") {
            words.next();
            word = words.next();
        }
        summary.table = tableName(word);
        if (words.next() != "set" || summary.table.empty()) {
            summary.table.clear();
            return summary;
        }
        summary.verb = summary.table == apprights::kIdMarkTable ? ChangeSummary::Verb::IdMark
                                                                 : ChangeSummary::Verb::Update;
        // Each "field = value" up to the first comma or the WHERE at the top level.
        bool expectField = true;
        for (word = words.next(); !word.empty() && word != "where" && word != "from" && word != "returning";
             word = words.next()) {
            if (expectField) {
                summary.fields.push_back(word);
                expectField = false;
            } else if (word == ",") {
                expectField = true;
            }
        }
        if (word == "where")
            summary.row = rowOf(words);
        return summary;
    }
    return summary;
}

}  // namespace journal
