// Secret masking for log lines: a small SQL tokenizer that knows literals, quoted names and
// comments, and the statement shapes through which the program writes secret columns.
#include "base/journal/log_mask.h"

#include "platform/data/dialect_bytes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>

namespace journal {
namespace {

// Replaces the values that a statement gives to secret columns, or compares them with, by '***',
// and keeps what it hid so that other text can be scrubbed of it. The statement is cut into tokens
// that carry byte offsets, and the Masker's passes walk these and collect spans to hide. Passes
// may mark the same bytes twice; build sorts and joins the spans before it cuts the text. The list
// of hidden values it returns is what scrubHiddenValues expects.
enum class Kind { Word, QuotedName, Literal, Punct };

// The range [begin, end) counts bytes of the tokenized text, quotes included, so a span made from
// tokens can be cut straight out of it.
struct Token {
    Kind kind;
    std::size_t begin;
    std::size_t end;
};

// Skips a run delimited by `close`, where a doubled `close` stands for itself; unterminated
// runs end with the text.
std::size_t skipDelimited(std::string_view s, std::size_t i, char close)
{
    // Expects i on the opening delimiter and returns the index just past the closing one: 6 for
    // 'a''b' starting at 0.
    ++i;
    while (i < s.size()) {
        if (s[i] == close) {
            // A closing square bracket has no doubled form, so the first one ends the name.
            if (close != ']' && i + 1 < s.size() && s[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

// White space and comments yield no token, so a comment between a column and its "=" does not hide
// the pair from the passes. A literal is taken whole, so "--" or a bracket inside it is never read
// as syntax. An unterminated literal becomes one token up to the end of the text.
std::vector<Token> tokenize(std::string_view s)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        const char next = i + 1 < s.size() ? s[i + 1] : '\0';
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '-' && next == '-') {
            const std::size_t end = s.find('\n', i);
            i = end == std::string_view::npos ? s.size() : end + 1;
        } else if (c == '/' && next == '*') {
            const std::size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
        } else if (c == '\'') {
            const std::size_t end = skipDelimited(s, i, '\'');
            tokens.push_back({Kind::Literal, i, end});
            i = end;
        } else if (c == '"' || c == '`' || c == '[') {
            const std::size_t end = skipDelimited(s, i, c == '[' ? ']' : c);
            tokens.push_back({Kind::QuotedName, i, end});
            i = end;
        } else if (data::isIdentifierByte(static_cast<unsigned char>(c))) {
            std::size_t end = i;
            while (end < s.size() && data::isIdentifierByte(static_cast<unsigned char>(s[end])))
                ++end;
            tokens.push_back({Kind::Word, i, end});
            i = end;
        } else {
            // A two-character operator must stay one token: maskComparisons looks for the value
            // directly after the operator, and for "<=" split in two it would find "=" there.
            static constexpr std::array<std::string_view, 6> kPairs = {"<>", "!=", "<=", ">=", "==", "||"};
            const std::string_view two = s.substr(i, 2);
            const bool pair = std::find(kPairs.begin(), kPairs.end(), two) != kPairs.end();
            tokens.push_back({Kind::Punct, i, i + (pair ? 2 : 1)});
            i += pair ? 2 : 1;
        }
    }
    return tokens;
}

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The inner text of a quoted literal, with doubled apostrophes undone.
std::string literalContent(std::string_view literal)
{
    std::string out;
    // Starts behind the opening apostrophe and stops at the first single one: 'it''s' gives it's.
    // An unterminated literal gives all the rest.
    for (std::size_t i = 1; i < literal.size(); ++i) {
        if (literal[i] == '\'') {
            if (i + 1 < literal.size() && literal[i + 1] == '\'') {
                out += '\'';
                ++i;
                continue;
            }
            break;
        }
        out += literal[i];
    }
    return out;
}

// Works on a view of the caller's statement, which must outlive it. The passes only append to
// spans_, so one object serves one run.
class Masker {
public:
    explicit Masker(std::string_view s) : s_(s), t_(tokenize(s)) {}

    MaskedStatement run()
    {
        if (isWord(0, "UPDATE"))
            maskAssignments();
        else if (isWord(0, "INSERT") || isWord(0, "REPLACE"))
            maskInsertValues();
        // Runs for every kind of statement, after the pass for its shape, because a WHERE clause
        // can name a secret too. An assignment also looks like a comparison here; the span marked
        // twice is folded in build.
        maskComparisons();
        return build();
    }

private:
    struct ColumnRef {
        std::string name;  // last part, upper case, without quotes
        std::size_t next;  // index of the token after it
    };

    std::string_view text(const Token& t) const { return s_.substr(t.begin, t.end - t.begin); }
    bool isPunct(std::size_t i, std::string_view p) const
    {
        return i < t_.size() && t_[i].kind == Kind::Punct && text(t_[i]) == p;
    }
    bool isWord(std::size_t i, std::string_view w) const
    {
        return i < t_.size() && t_[i].kind == Kind::Word && upper(text(t_[i])) == w;
    }
    // A value is a literal or a word that starts with a digit, that is, a number. Column names and
    // NULL do not count.
    bool isValueToken(std::size_t i) const
    {
        return i < t_.size() &&
               (t_[i].kind == Kind::Literal ||
                (t_[i].kind == Kind::Word && std::isdigit(static_cast<unsigned char>(s_[t_[i].begin]))));
    }

    std::string nameOf(const Token& t) const
    {
        std::string_view raw = text(t);
        // An unterminated quote at the very end of the text is a token of one byte, with no pair
        // of quotes to take off.
        if (t.kind == Kind::QuotedName && raw.size() >= 2)
            raw = raw.substr(1, raw.size() - 2);
        return upper(raw);
    }

    // name ( '.' name )*
    std::optional<ColumnRef> columnRef(std::size_t i) const
    {
        auto isName = [this](std::size_t k) {
            return k < t_.size() && (t_[k].kind == Kind::Word || t_[k].kind == Kind::QuotedName);
        };
        if (!isName(i))
            return std::nullopt;
        // Only the last part decides: for main.users.pwd the name is PWD, and next is the index
        // behind it. A dot without a name after it is left for the caller to see.
        while (isPunct(i + 1, ".") && isName(i + 2))
            i += 2;
        return ColumnRef{nameOf(t_[i]), i + 1};
    }

    // The end (exclusive) of an expression starting at i: the first comma or closing bracket
    // at its own level, or one of the stop words at its own level.
    std::size_t expressionEnd(std::size_t i, bool stopAtClauseWords) const
    {
        static constexpr std::array<std::string_view, 5> kClauseWords = {"WHERE", "FROM", "ORDER", "LIMIT",
                                                                          "RETURNING"};
        int depth = 0;
        for (; i < t_.size(); ++i) {
            // The depth is lowered only when the token is a closing bracket, and one met at depth
            // 0 belongs to the surrounding list. In "coalesce('a', 'b'), x" the comma inside the
            // call is at depth 1 and is passed; the second one ends the expression.
            if (isPunct(i, "("))
                ++depth;
            else if (isPunct(i, ")") && depth-- == 0)
                return i;
            else if (depth == 0 && isPunct(i, ","))
                return i;
            else if (depth == 0 && stopAtClauseWords && t_[i].kind == Kind::Word &&
                     std::find(kClauseWords.begin(), kClauseWords.end(), upper(text(t_[i]))) != kClauseWords.end())
                return i;
        }
        return i;
    }

    std::optional<std::size_t> findAtTopLevel(std::size_t from, std::string_view word) const
    {
        // Words inside brackets are passed over, so a subquery cannot supply the keyword that is
        // looked for.
        int depth = 0;
        for (std::size_t i = from; i < t_.size(); ++i) {
            if (isPunct(i, "("))
                ++depth;
            else if (isPunct(i, ")"))
                --depth;
            else if (depth == 0 && isWord(i, word))
                return i;
        }
        return std::nullopt;
    }

    // Hides the expression of tokens [first, end) unless it is a bare NULL.
    void maskExpression(std::size_t first, std::size_t end)
    {
        // A bare NULL holds no secret and stays readable. Anything longer is hidden as one span
        // from its first token to its last, so 'a' || 'b' becomes a single '***'.
        if (first >= end || (end - first == 1 && isWord(first, "NULL")))
            return;
        spans_.emplace_back(t_[first].begin, t_[end - 1].end);
    }

    void maskAssignments()
    {
        // The search begins after the verb and passes whatever stands before SET, such as "OR
        // IGNORE" and the table name.
        const auto set = findAtTopLevel(1, "SET");
        if (!set)
            return;
        std::size_t i = *set + 1;
        while (const auto ref = columnRef(i)) {
            if (!isPunct(ref->next, "="))
                return;
            // The clause words end the last assignment. In "SET name = 'a', pwd = 'b' WHERE id =
            // 3" the first expression ends at the comma, the second at WHERE, and only 'b' is
            // hidden.
            const std::size_t end = expressionEnd(ref->next + 1, true);
            if (isSecretColumn(ref->name))
                maskExpression(ref->next + 1, end);
            if (!isPunct(end, ","))
                return;
            i = end + 1;
        }
    }

    void maskInsertValues()
    {
        const auto into = findAtTopLevel(1, "INTO");
        if (!into)
            return;
        const auto table = columnRef(*into + 1);
        if (!table)
            return;
        std::size_t i = table->next;
        // Steps over AS and the alias, so that i stands on the column list or on VALUES.
        if (isWord(i, "AS"))
            i += 2;
        // One flag for each listed column, in list order; the values of a row are matched to it by
        // position.
        std::vector<bool> secret;
        const bool named = isPunct(i, "(");
        if (named) {
            ++i;
            while (const auto column = columnRef(i)) {
                secret.push_back(isSecretColumn(column->name));
                i = column->next;
                if (!isPunct(i, ","))
                    break;
                ++i;
            }
            // A column list that does not end in a bracket was not understood, so no position can
            // be relied on and every value from here on is hidden.
            if (!isPunct(i, ")"))
                return maskAllValuesFrom(i);
            ++i;
        }
        if (!isWord(i, "VALUES")) {
            // Values from a SELECT cannot be matched to the columns.
            if (!named || std::find(secret.begin(), secret.end(), true) != secret.end())
                maskAllValuesFrom(i);
            return;
        }
        ++i;
        while (isPunct(i, "(")) {
            // Positions start again with each row. For columns (name, pwd) and the rows ('a',
            // 'b'), ('c', NULL) only 'b' is hidden.
            std::size_t position = 0;
            std::size_t first = i + 1;
            for (;;) {
                const std::size_t end = expressionEnd(first, false);
                // Without a column list nothing tells which value is secret, so each one except a
                // bare NULL is hidden.
                if (!named || (position < secret.size() && secret[position]))
                    maskExpression(first, end);
                ++position;
                if (!isPunct(end, ",")) {
                    // In a row cut off by the end of the text this lies past the last token;
                    // isPunct checks the range, so the loops simply end.
                    i = end + 1;
                    break;
                }
                first = end + 1;
            }
            if (!isPunct(i, ","))
                return;
            ++i;
        }
    }

    void maskAllValuesFrom(std::size_t i)
    {
        for (; i < t_.size(); ++i)
            if (isValueToken(i))
                spans_.emplace_back(t_[i].begin, t_[i].end);
    }

    // "secret = 'x'", "secret LIKE 'x'" and the other comparisons, wherever they stand.
    void maskComparisons()
    {
        static constexpr std::array<std::string_view, 8> kOperators = {"=", "==", "<>", "!=", "<", ">", "<=", ">="};
        for (std::size_t i = 0; i < t_.size(); ++i) {
            // A dotted name is met again at each of its parts, so t.pwd = 'x' marks the same
            // literal twice.
            const auto ref = columnRef(i);
            if (!ref || !isSecretColumn(ref->name))
                continue;
            std::size_t op = ref->next;
            const bool comparison = (op < t_.size() && t_[op].kind == Kind::Punct &&
                                     std::find(kOperators.begin(), kOperators.end(), text(t_[op])) != kOperators.end()) ||
                                    isWord(op, "LIKE") || isWord(op, "GLOB");
            if (comparison && isValueToken(op + 1))
                spans_.emplace_back(t_[op + 1].begin, t_[op + 1].end);
        }
    }

    MaskedStatement build()
    {
        // Ordered by their start, the spans can be joined in one sweep, in which at is the end of
        // the last hidden one.
        std::sort(spans_.begin(), spans_.end());
        MaskedStatement out;
        std::size_t at = 0;
        for (std::size_t k = 0; k < spans_.size(); ++k) {
            auto [begin, end] = spans_[k];
            if (end <= at)
                continue;  // inside a span already hidden
            begin = std::max(begin, at);
            // Spans that overlap become one, so their bytes get a single mask and no part between
            // them is copied out.
            while (k + 1 < spans_.size() && spans_[k + 1].first < end)
                end = std::max(end, spans_[++k].second);
            out.text.append(s_.substr(at, begin - at));
            out.text += "'***'";
            const std::string_view hidden = s_.substr(begin, end - begin);
            out.hidden.emplace_back(hidden);
            // Other text may quote a value without its apostrophes, so the content of each literal
            // is kept beside the raw text: 'it''s' adds both 'it''s' and it's.
            for (const Token& t : tokenize(hidden))
                if (t.kind == Kind::Literal)
                    out.hidden.push_back(literalContent(hidden.substr(t.begin, t.end - t.begin)));
            at = end;
        }
        out.text.append(s_.substr(at));
        return out;
    }

    std::string_view s_;
    std::vector<Token> t_;
    std::vector<std::pair<std::size_t, std::size_t>> spans_;
};

}  // namespace

bool isSecretColumn(std::string_view name)
{
    std::string folded;
    for (char c : name)
        if (c != '"' && c != '`' && c != '[' && c != ']')
            folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Quotes are gone by now, so "t"."Pwd" has become T.PWD and is judged as PWD.
    if (const std::size_t dot = folded.rfind('.'); dot != std::string::npos)
        folded.erase(0, dot + 1);
    static constexpr std::array<std::string_view, 3> kExact = {"CCARDNUMBER", "CCARDVALID", "BANK_ACCOUNT"};
    // These match anywhere in the name, so USER_PASSWORD_HASH is secret, while the names above
    // must match as a whole.
    static constexpr std::array<std::string_view, 3> kContained = {"PASSWORD", "PASSWD", "PWD"};
    if (std::find(kExact.begin(), kExact.end(), folded) != kExact.end())
        return true;
    return std::any_of(kContained.begin(), kContained.end(),
                       [&folded](std::string_view part) { return folded.find(part) != std::string::npos; });
}

MaskedStatement maskSecretValues(std::string_view statement)
{
    return Masker(statement).run();
}

std::string scrubHiddenValues(std::string text, const std::vector<std::string>& hidden)
{
    for (const std::string& value : hidden) {
        // Every occurrence is replaced, so a value of one or two characters would blot out
        // unrelated text. The literal 'a' is still found with its apostrophes, which make it three
        // long.
        if (value.size() < 3)
            continue;
        // The search goes on behind the three asterisks just written, so it ends even when the
        // value itself is made of asterisks.
        for (std::size_t at = text.find(value); at != std::string::npos; at = text.find(value, at + 3))
            text.replace(at, value.size(), "***");
    }
    return text;
}

}  // namespace journal
