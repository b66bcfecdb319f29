// Statement translation: the string-literal escapes and the owner prefix of the programs'
// SQL dialect become standard SQL that SQLite prepares. Only those two things change;
// the statement text the callers log and journal stays as they wrote it.
#include "platform/data/dialect.h"
#include "platform/data/dialect_bytes.h"

#include "platform/win/cp1252.h"
#include "platform/win/text_codec.h"

namespace data {
namespace {

bool equalsNoCase(std::string_view text, std::size_t at, std::string_view word) {
    if (at + word.size() > text.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        char c = text[at + k];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        if (c != word[k])
            return false;
    }
    return true;
}

// Appends bytes written as escapes to a literal: their UTF-8 sequences as they are, every other
// byte as the code-page character it stood for in code-page files (U+FFFD for one that had none).
void appendEscapedBytes(std::string& out, const std::string& bytes) {
    out += win::utf8OrCp1252ToUtf8(bytes);
}

// Copies the literal starting at sql[i] (the opening quote) to out, resolving escapes.
// Returns the index after the closing quote, or sql.size() for an unterminated literal.
std::size_t translateLiteral(std::string_view sql, std::size_t i, std::string& out) {
    out += '\'';
    ++i;
    std::string pendingBytes;  // consecutive \xHH escapes of bytes 0x80 and above
    auto flush = [&] {
        if (!pendingBytes.empty()) {
            appendEscapedBytes(out, pendingBytes);
            pendingBytes.clear();
        }
    };
    while (i < sql.size()) {
        char c = sql[i];
        if (c == '\'') {
            flush();
            if (i + 1 < sql.size() && sql[i + 1] == '\'') {
                out += "''";
                i += 2;
                continue;
            }
            out += '\'';
            return i + 1;
        }
        if (c == '\\' && i + 1 < sql.size()) {
            char next = sql[i + 1];
            if ((next == 'x' || next == 'X') && i + 3 < sql.size() && win::hexDigitValue(sql[i + 2]) >= 0 &&
                win::hexDigitValue(sql[i + 3]) >= 0) {
                int value = win::hexDigitValue(sql[i + 2]) * 16 + win::hexDigitValue(sql[i + 3]);
                if (value >= 0x80) {
                    pendingBytes += static_cast<char>(value);
                    i += 4;
                    continue;
                }
                flush();
                if (value == 0x27)
                    out += "''";
                else if (value == 0)
                    out.append(sql.substr(i, 4));  // a NUL cannot stand in a literal: kept as written
                else
                    out += static_cast<char>(value);
                i += 4;
                continue;
            }
            if (next == '\\' || next == 'n') {
                flush();
                out += next == 'n' ? '\n' : '\\';
                i += 2;
                continue;
            }
        }
        // Any other backslash is an ordinary character, also before the closing quote.
        flush();
        out += c;
        ++i;
    }
    flush();
    return i;
}

// Copies a construct that is never rewritten (quoted identifier, comment) up to its end.
std::size_t copyUntil(std::string_view sql, std::size_t i, std::size_t from, std::string_view end,
                      std::string& out) {
    std::size_t stop = sql.find(end, from);
    stop = stop == std::string_view::npos ? sql.size() : stop + end.size();
    out.append(sql.substr(i, stop - i));
    return stop;
}

// Length of an owner prefix ("DBA." or "\"DBA\".") starting at sql[i], 0 when there is none.
std::size_t ownerPrefixAt(std::string_view sql, std::size_t i) {
    if (i > 0) {
        unsigned char before = static_cast<unsigned char>(sql[i - 1]);
        if (isIdentifierByte(before) || before == '.' || before == '"')
            return 0;
    }
    if (equalsNoCase(sql, i, "dba."))
        return 4;
    if (equalsNoCase(sql, i, "\"dba\"."))
        return 6;
    return 0;
}

}  // namespace

bool needsTranslation(std::string_view sql) {
    for (std::size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        if (c == '\\')
            return true;
        if ((c == 'd' || c == 'D' || c == '"') && ownerPrefixAt(sql, i) != 0)
            return true;
    }
    return false;
}

std::string translateStatement(std::string_view sql) {
    if (!needsTranslation(sql))
        return std::string(sql);
    std::string out;
    out.reserve(sql.size());
    std::size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        if (c == '\'') {
            i = translateLiteral(sql, i, out);
        } else if (std::size_t prefix = ownerPrefixAt(sql, i); prefix != 0) {
            i += prefix;
        } else if (c == '"') {
            i = copyUntil(sql, i, i + 1, "\"", out);
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            i = copyUntil(sql, i, i + 2, "\n", out);
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            i = copyUntil(sql, i, i + 2, "*/", out);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace data
