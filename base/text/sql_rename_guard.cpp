// The token scan behind the rename rules of SQL texts.
#include "base/text/sql_rename_guard.h"

#include "base/text/sql_escape.h"
#include "platform/data/keywords.h"

#include <vector>

namespace apptext {

namespace {

enum class TokenKind { Name, QuotedName, Literal, Symbol };

struct Token {
    TokenKind kind;
    std::string text;  // names in lower case, quoted names without their quotes
};

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = asciiLower(c);
    return out;
}

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool isNameCharacter(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '$';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool isKeyword(std::string_view word)
{
    return data::isSqlKeyword(word);
}

// The text up to the closing character (a doubled one stands for itself); returns the position
// after the closing character, or the end.
std::size_t readQuoted(std::string_view sql, std::size_t at, char close, std::string& text)
{
    std::size_t i = at + 1;
    while (i < sql.size()) {
        if (sql[i] == close) {
            if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
                text += close;
                i += 2;
                continue;
            }
            return i + 1;
        }
        text += sql[i++];
    }
    return i;
}

std::vector<Token> tokenize(std::string_view sql)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (isSpace(c)) {
            ++i;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            while (i < sql.size() && sql[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const std::size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else if (c == '\'') {
            std::string text;
            i = readQuoted(sql, i, '\'', text);
            tokens.push_back({TokenKind::Literal, std::move(text)});
        } else if (c == '"' || c == '`' || c == '[') {
            std::string text;
            i = readQuoted(sql, i, c == '[' ? ']' : c, text);
            tokens.push_back({TokenKind::QuotedName, lowered(text)});
        } else if (isNameStart(c)) {
            const std::size_t start = i;
            while (i < sql.size() && isNameCharacter(sql[i]))
                ++i;
            tokens.push_back({TokenKind::Name, lowered(sql.substr(start, i - start))});
        } else if (c >= '0' && c <= '9') {
            const std::size_t start = i;
            while (i < sql.size() && (isNameCharacter(sql[i]) || sql[i] == '.'))
                ++i;
            tokens.push_back({TokenKind::Literal, std::string(sql.substr(start, i - start))});
        } else {
            tokens.push_back({TokenKind::Symbol, std::string(1, c)});
            ++i;
        }
    }
    return tokens;
}

bool isSymbol(const Token& token, char symbol)
{
    return token.kind == TokenKind::Symbol && token.text.size() == 1 && token.text[0] == symbol;
}

// A name token that is not an SQL keyword (quoted names never are).
bool isPlainName(const Token& token)
{
    return token.kind == TokenKind::QuotedName || (token.kind == TokenKind::Name && !isKeyword(token.text));
}

// Keywords that end a FROM list at its own depth.
bool endsFromList(const std::string& word)
{
    for (std::string_view end : {"where", "group", "order", "having", "limit", "union", "except", "intersect",
                                 "window", "set", "values", "returning", "select"}) {
        if (word == end)
            return true;
    }
    return false;
}

// The first character after the position that is not white space, or '\0'.
char nextCharacter(std::string_view sql, std::size_t at)
{
    while (at < sql.size() && isSpace(sql[at]))
        ++at;
    return at < sql.size() ? sql[at] : '\0';
}

}  // namespace

std::set<std::string> SqlRelationNames(std::string_view sql)
{
    const std::vector<Token> tokens = tokenize(sql);
    std::set<std::string> names;
    int depth = 0;
    std::vector<int> fromLists;  // depths at which a FROM list is open
    bool expectTable = false;    // the next name is a table
    bool expectAlias = false;    // the next plain name is the alias of the table before it
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        const bool name = token.kind == TokenKind::Name || token.kind == TokenKind::QuotedName;
        if (name && i + 1 < tokens.size() && isSymbol(tokens[i + 1], '.'))
            names.insert(token.text);  // a qualifier: a table, an alias or a schema

        if (isSymbol(token, '.')) {
            continue;  // "schema.table" stays in the state of its first name
        } else if (isSymbol(token, '(')) {
            ++depth;
            expectTable = expectAlias = false;
        } else if (isSymbol(token, ')')) {
            while (!fromLists.empty() && fromLists.back() >= depth)
                fromLists.pop_back();
            --depth;
            // "FROM (SELECT ...) alias": the alias follows the closing parenthesis.
            expectAlias = !fromLists.empty() && fromLists.back() == depth;
        } else if (isSymbol(token, ',')) {
            expectTable = !fromLists.empty() && fromLists.back() == depth;
            expectAlias = false;
        } else if (token.kind == TokenKind::Name && isKeyword(token.text)) {
            if (token.text == "from" || token.text == "join" || token.text == "into" || token.text == "update") {
                expectTable = true;
                if (token.text == "from")
                    fromLists.push_back(depth);
            } else if (token.text == "as") {
                continue;  // "table AS alias" keeps waiting for the alias
            } else {
                if (endsFromList(token.text) && !fromLists.empty() && fromLists.back() == depth)
                    fromLists.pop_back();
                expectTable = false;
            }
            expectAlias = false;
        } else if (name && expectTable) {
            names.insert(token.text);
            expectTable = false;
            expectAlias = true;
        } else if (isPlainName(token) && expectAlias) {
            names.insert(token.text);
            expectAlias = false;
        } else {
            expectTable = expectAlias = false;
        }
    }
    return names;
}

std::optional<std::string> SqlRenameRefusal(std::string_view sql, std::size_t at, std::string_view oldText,
                                            std::string_view newText)
{
    if (!IsPlainIdentifier(newText))
        return "the new text is not a plain identifier";
    if (!IsPlainIdentifier(oldText))
        return "the old text is not a plain identifier";
    if (isKeyword(oldText) || isKeyword(newText))
        return "an SQL keyword cannot be renamed or be a new name";
    const std::size_t end = at + oldText.size();
    if ((at > 0 && isNameCharacter(sql[at - 1])) || (end < sql.size() && isNameCharacter(sql[end])))
        return "the old text is part of a longer name";
    const char next = nextCharacter(sql, end);
    if (next == '.' || next == '(')
        return "the old text names a table or a function";
    const std::set<std::string> relations = SqlRelationNames(sql);
    if (relations.contains(lowered(oldText)) || relations.contains(lowered(newText)))
        return "table names cannot be renamed or be a new name";
    return std::nullopt;
}

}  // namespace apptext
