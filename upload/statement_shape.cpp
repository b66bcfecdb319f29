// Reading the shape of an insert or an update from the words of a journal statement.
#include "upload/statement_shape.h"

#include "upload/statement_text.h"

#include <cctype>
#include <charconv>
#include <strings.h>

namespace upload {

namespace {

struct Word {
    enum class Kind { Name, Number, Literal, Symbol } kind;
    std::string text;  // a name without its quotes
    int depth = 0;     // of parentheses around it; an opening or closing one counts as outside
};

bool isNameByte(char c, bool first)
{
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) != 0 || c == '_' || u >= 0x80 || (!first && (std::isdigit(u) != 0 || c == '$'));
}

// The words of a stretch of code, appended to `words`; `depth` follows its parentheses.
void splitCode(std::string_view code, int& depth, std::vector<Word>& words)
{
    std::size_t i = 0;
    while (i < code.size()) {
        const char c = code[i];
        const std::size_t start = i;
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            ++i;
            continue;
        }
        if (isNameByte(c, true)) {
            while (i < code.size() && isNameByte(code[i], false))
                ++i;
            words.push_back({Word::Kind::Name, std::string(code.substr(start, i - start)), depth});
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            while (i < code.size() && (std::isalnum(static_cast<unsigned char>(code[i])) != 0 || code[i] == '.'))
                ++i;
            words.push_back({Word::Kind::Number, std::string(code.substr(start, i - start)), depth});
            continue;
        }
        static constexpr std::string_view kPairs[] = {"==", "<=", ">=", "<>", "!=", "||", "<<", ">>"};
        std::size_t length = 1;
        for (const std::string_view pair : kPairs)
            if (code.substr(i, 2) == pair)
                length = 2;
        if (c == ')')
            --depth;
        words.push_back({Word::Kind::Symbol, std::string(code.substr(i, length)), depth});
        if (c == '(')
            ++depth;
        i += length;
    }
}

// A few keywords, any case.
using Keywords = std::vector<std::string_view>;

bool isOneOf(const Word& word, const Keywords& keywords)
{
    if (word.kind != Word::Kind::Name)
        return false;
    for (const std::string_view keyword : keywords)
        if (word.text.size() == keyword.size() && strncasecmp(word.text.c_str(), keyword.data(), keyword.size()) == 0)
            return true;
    return false;
}

std::vector<Word> wordsOf(std::string_view statement)
{
    std::vector<Word> words;
    int depth = 0;
    scanSql(journalStatementAsRun(statement), [&](SqlStretch kind, std::string_view text) {
        if (kind == SqlStretch::Code) {
            splitCode(text, depth, words);
        } else if (kind == SqlStretch::Quoted) {
            const bool literal = text.front() == '\'';
            const std::string_view inner = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view();
            words.push_back({literal ? Word::Kind::Literal : Word::Kind::Name, std::string(inner), depth});
        }
    });
    return words;
}

// Reads the words one after another.
class Reader {
public:
    explicit Reader(std::vector<Word> words) : words_(std::move(words))
    {
        // Separators at the end are no part of the statement.
        while (!words_.empty() && words_.back().kind == Word::Kind::Symbol && words_.back().text == ";")
            words_.pop_back();
    }

    bool atEnd() const { return at_ >= words_.size(); }
    const Word* peek() const { return atEnd() ? nullptr : &words_[at_]; }
    std::size_t position() const { return at_; }
    void moveTo(std::size_t at) { at_ = at; }

    // Takes the keyword (any case) when it is next.
    bool keyword(std::string_view word)
    {
        const Word* next = peek();
        if (!next || !isOneOf(*next, {word}))
            return false;
        ++at_;
        return true;
    }

    bool symbol(std::string_view text)
    {
        const Word* next = peek();
        if (!next || next->kind != Word::Kind::Symbol || next->text != text)
            return false;
        ++at_;
        return true;
    }

    std::optional<std::string> name()
    {
        const Word* next = peek();
        if (!next || next->kind != Word::Kind::Name || next->text.empty())
            return std::nullopt;
        ++at_;
        return next->text;
    }

    // "<name>" or "<schema>.<name>": the name.
    std::optional<std::string> qualifiedName()
    {
        std::optional<std::string> first = name();
        if (!first)
            return std::nullopt;
        const std::size_t after = at_;
        if (symbol(".")) {
            if (std::optional<std::string> second = name())
                return second;
            at_ = after;
        }
        return first;
    }

    // A whole number, with its sign.
    std::optional<std::int64_t> number()
    {
        const std::size_t start = at_;
        const bool negative = symbol("-");
        if (!negative)
            symbol("+");
        const Word* next = peek();
        std::int64_t value = 0;
        if (next && next->kind == Word::Kind::Number) {
            const char* end = next->text.data() + next->text.size();
            const auto [stop, error] = std::from_chars(next->text.data(), end, value);
            if (error == std::errc() && stop == end) {
                ++at_;
                return negative ? -value : value;
            }
        }
        at_ = start;
        return std::nullopt;
    }

    // Moves to the next word at this depth that is one of the keywords, or to the end.
    void skipToKeyword(const Keywords& stops, int depth)
    {
        while (!atEnd() && !(words_[at_].depth == depth && isOneOf(words_[at_], stops)))
            ++at_;
    }

    // Moves past the rest of one item of a list at this depth: up to its comma, the closing
    // parenthesis of the list, or one of the keywords at this depth.
    void skipItem(int depth, const Keywords& stops = {})
    {
        while (!atEnd() && !endsItem(depth, stops))
            ++at_;
    }

    // Whether the next word ends an item of a list at this depth.
    bool endsItem(int depth, const Keywords& stops = {}) const
    {
        const Word* next = peek();
        return !next || next->depth < depth ||
               (next->depth == depth && ((next->kind == Word::Kind::Symbol && next->text == ",") ||
                                         isOneOf(*next, stops)));
    }

private:
    std::vector<Word> words_;
    std::size_t at_ = 0;
};

// What may follow the assignments of an update.
const Keywords kAfterAssignments = {"from", "where", "returning", "order", "limit"};

// "<column> = <number>" as a whole item of the assignments; the reader is left at the item's end.
std::optional<std::pair<std::string, std::int64_t>> assignment(Reader& reader)
{
    std::optional<std::pair<std::string, std::int64_t>> found;
    if (std::optional<std::string> column = reader.name(); column && reader.symbol("="))
        if (const std::optional<std::int64_t> value = reader.number(); value && reader.endsItem(0, kAfterAssignments))
            found = std::pair{*column, *value};
    reader.skipItem(0, kAfterAssignments);
    return found;
}

void readUpdate(Reader& reader, StatementShape& shape)
{
    if (reader.keyword("or"))
        reader.name();
    std::optional<std::string> table = reader.qualifiedName();
    if (!table)
        return;
    // An alias or an index clause may stand before "set".
    while (!reader.atEnd() && !reader.keyword("set")) {
        if (!reader.name())
            return;
    }
    if (reader.atEnd())
        return;
    shape.kind = StatementShape::Kind::Update;
    shape.table = *table;
    do {
        if (auto pair = assignment(reader))
            shape.numbers.push_back(std::move(*pair));
    } while (reader.symbol(","));
    // A join of other rows ("from ...") decides which rows change; the key is read all the same.
    reader.skipToKeyword({"where", "returning", "order", "limit"}, 0);
    if (!reader.keyword("where"))
        return;
    const std::size_t start = reader.position();
    std::optional<std::string> first = reader.name();
    if (first && reader.symbol(".")) {
        // "<table>.<column>" names the updated table's column only.
        if (strcasecmp(first->c_str(), table->c_str()) != 0)
            return;
    } else {
        reader.moveTo(start);
    }
    std::optional<std::string> column = reader.name();
    if (!column || !(reader.symbol("=") || reader.symbol("==")))
        return;
    const std::optional<std::int64_t> value = reader.number();
    if (value && reader.atEnd())
        shape.key = std::pair{*column, *value};
}

void readInsert(Reader& reader, StatementShape& shape)
{
    if (reader.keyword("or"))
        reader.name();
    if (!reader.keyword("into"))
        return;
    std::optional<std::string> table = reader.qualifiedName();
    if (!table)
        return;
    shape.kind = StatementShape::Kind::Insert;
    shape.table = *table;
    if (reader.keyword("as"))
        reader.name();
    std::vector<std::string> columns;
    if (!reader.symbol("("))
        return;
    do {
        std::optional<std::string> column = reader.name();
        if (!column || !reader.endsItem(1))
            return;
        columns.push_back(*column);
    } while (reader.symbol(","));
    if (!reader.symbol(")") || !reader.keyword("values") || !reader.symbol("("))
        return;
    std::vector<std::pair<std::string, std::int64_t>> numbers;
    std::size_t index = 0;
    do {
        const std::optional<std::int64_t> value = reader.number();
        if (value && reader.endsItem(1) && index < columns.size())
            numbers.emplace_back(columns[index], *value);
        else
            reader.skipItem(1);
        ++index;
    } while (reader.symbol(","));
    // One row of values, and nothing after it that could change what is stored.
    if (reader.symbol(")") && reader.atEnd() && index == columns.size())
        shape.numbers = std::move(numbers);
}

}  // namespace

std::optional<std::int64_t> StatementShape::numberOf(std::string_view column) const
{
    for (const auto& [name, value] : numbers)
        if (name.size() == column.size() && strncasecmp(name.c_str(), column.data(), column.size()) == 0)
            return value;
    return std::nullopt;
}

StatementShape readStatementShape(std::string_view statement)
{
    StatementShape shape;
    Reader reader(wordsOf(statement));
    if (reader.keyword("update"))
        readUpdate(reader, shape);
    else if (reader.keyword("insert") || reader.keyword("replace"))
        readInsert(reader, shape);
    return shape;
}

bool isVacuum(std::string_view statement)
{
    std::size_t i = 0;
    while (i < statement.size()) {
        if (std::isspace(static_cast<unsigned char>(statement[i])) != 0) {
            ++i;
        } else if (statement.substr(i, 2) == "--") {
            const std::size_t end = statement.find('\n', i);
            i = end == std::string_view::npos ? statement.size() : end + 1;
        } else if (statement.substr(i, 2) == "/*") {
            const std::size_t end = statement.find("*/", i + 2);
            i = end == std::string_view::npos ? statement.size() : end + 2;
        } else {
            break;
        }
    }
    constexpr std::string_view kVacuum = "vacuum";
    const std::string_view word = statement.substr(i, kVacuum.size());
    return word.size() == kVacuum.size() && strncasecmp(word.data(), kVacuum.data(), kVacuum.size()) == 0 &&
           (i + kVacuum.size() == statement.size() || !isNameByte(statement[i + kVacuum.size()], false));
}

}  // namespace upload
