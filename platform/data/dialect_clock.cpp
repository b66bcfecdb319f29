// now() and today(): the clock they read, their texts, one time per run of a statement (the
// trace marks where a run starts; the first call in it reads the clock, later calls and the
// triggers it fires reuse that time), and the replacement of their calls by literal times.
#include "platform/data/dialect.h"
#include "platform/data/dialect_bytes.h"
#include "platform/data/dialect_clock.h"
#include "platform/win/clock.h"

#include <sqlite3.h>

#include <cstring>
#include <ctime>
#include <memory>

namespace data {
namespace {

// Local time of a moment with its milliseconds.
void localTime(std::chrono::system_clock::time_point moment, std::tm& tm, int& milliseconds) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
    auto seconds = ms / 1000;
    auto rest = ms % 1000;
    if (rest < 0) {  // before 1970 the division rounds toward zero
        --seconds;
        rest += 1000;
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    milliseconds = static_cast<int>(rest);
    localtime_r(&t, &tm);
}

// Writes the value's last `width` digits at `at`.
char* putDigits(char* at, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return at + width;
}

// "YYYY-MM-DD", with " hh:mm:ss.mmm" when `withTime`, written digit by digit: every change of
// the program writes one. A time point of the system clock lies within the years 1677 to 2262.
std::string localText(const std::tm& tm, int milliseconds, bool withTime) {
    char text[23];
    char* at = putDigits(text, tm.tm_year + 1900, 4);
    *at++ = '-';
    at = putDigits(at, tm.tm_mon + 1, 2);
    *at++ = '-';
    at = putDigits(at, tm.tm_mday, 2);
    if (withTime) {
        *at++ = ' ';
        at = putDigits(at, tm.tm_hour, 2);
        *at++ = ':';
        at = putDigits(at, tm.tm_min, 2);
        *at++ = ':';
        at = putDigits(at, tm.tm_sec, 2);
        *at++ = '.';
        at = putDigits(at, milliseconds, 3);
    }
    return std::string(text, at);
}

// The time of the statement running on one connection.
struct StatementTime {
    bool taken = false;
    std::chrono::system_clock::time_point moment;

    std::chrono::system_clock::time_point get() {
        if (!taken) {
            moment = dialectNow();
            taken = true;
        }
        return moment;
    }
};

using SharedTime = std::shared_ptr<StatementTime>;

// A run of a statement starts: the next now() or today() reads the clock again. A trigger's
// program reports its own text ("-- TRIGGER name") and keeps the time of its statement.
int traceStatement(unsigned type, void* context, void* statement, void* text) {
    if (type != SQLITE_TRACE_STMT || !statement || !text)
        return 0;
    const char* own = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (own && (own == text || std::strcmp(own, static_cast<const char*>(text)) == 0))
        static_cast<StatementTime*>(context)->taken = false;
    return 0;
}

StatementTime& timeOf(sqlite3_context* ctx) {
    return **static_cast<SharedTime*>(sqlite3_user_data(ctx));
}

void nowFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    const std::string text = timestampText(timeOf(ctx).get());
    sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void todayFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    const std::string text = dateText(timeOf(ctx).get());
    sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool sameWord(std::string_view word, std::string_view lower) {
    if (word.size() != lower.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        char c = word[k];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        if (c != lower[k])
            return false;
    }
    return true;
}

// Index after the literal starting at sql[i] (its quote). Inside, '' is a quote and a
// backslash escape of a backslash ("\\") hides nothing else; \xHH holds no quote.
std::size_t endOfLiteral(std::string_view sql, std::size_t i) {
    ++i;
    while (i < sql.size()) {
        if (sql[i] == '\'') {
            if (i + 1 < sql.size() && sql[i + 1] == '\'') {
                i += 2;
                continue;
            }
            return i + 1;
        }
        i += sql[i] == '\\' && i + 1 < sql.size() && sql[i + 1] == '\\' ? 2 : 1;
    }
    return i;
}

std::size_t endAfter(std::string_view sql, std::size_t from, std::string_view end) {
    const std::size_t stop = sql.find(end, from);
    return stop == std::string_view::npos ? sql.size() : stop + end.size();
}

// Index after "( )", "()" or "(*)" starting at sql[i] (blanks allowed), 0 when there is none.
std::size_t endOfEmptyArguments(std::string_view sql, std::size_t i) {
    auto skipBlanks = [&] {
        while (i < sql.size() && isBlank(sql[i]))
            ++i;
    };
    skipBlanks();
    if (i >= sql.size() || sql[i] != '(')
        return 0;
    ++i;
    skipBlanks();
    if (i < sql.size() && sql[i] == '*') {
        ++i;
        skipBlanks();
    }
    return i < sql.size() && sql[i] == ')' ? i + 1 : 0;
}

struct ClockCall {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool today = false;
};

// Calls found(call) for each call of now() or today() in the statement, in order, until it
// returns false.
template <class Found>
void forEachClockCall(std::string_view sql, Found&& found) {
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (c == '\'') {
            i = endOfLiteral(sql, i);
        } else if (c == '"' || c == '`') {
            i = endAfter(sql, i + 1, std::string_view(&sql[i], 1));
        } else if (c == '[') {
            i = endAfter(sql, i + 1, "]");
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            i = endAfter(sql, i + 2, "\n");
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            i = endAfter(sql, i + 2, "*/");
        } else if (isIdentifierByte(static_cast<unsigned char>(c))) {
            const std::size_t begin = i;
            while (i < sql.size() && isIdentifierByte(static_cast<unsigned char>(sql[i])))
                ++i;
            const std::string_view word = sql.substr(begin, i - begin);
            const bool qualified = begin > 0 && sql[begin - 1] == '.';  // a column "t.now", not a call
            const bool now = sameWord(word, "now");
            if (!qualified && (now || sameWord(word, "today"))) {
                if (const std::size_t end = endOfEmptyArguments(sql, i); end != 0) {
                    if (!found(ClockCall{begin, end, !now}))
                        return;
                    i = end;
                }
            }
        } else {
            ++i;
        }
    }
}

}  // namespace

std::chrono::system_clock::time_point dialectNow() { return win::ProgramClock().WallNow(); }

std::string timestampText(std::chrono::system_clock::time_point moment) {
    std::tm tm{};
    int ms = 0;
    localTime(moment, tm, ms);
    return localText(tm, ms, true);
}

std::string dateText(std::chrono::system_clock::time_point moment) {
    std::tm tm{};
    int ms = 0;
    localTime(moment, tm, ms);
    return localText(tm, ms, false);
}

bool callsClockFunctions(std::string_view sql) {
    bool calls = false;
    forEachClockCall(sql, [&calls](const ClockCall&) {
        calls = true;
        return false;  // the first call answers the question
    });
    return calls;
}

bool fixClockCallsInto(std::string_view sql, std::chrono::system_clock::time_point moment, std::string& out) {
    std::size_t copied = 0;  // 0 until the first call, which ends after its start
    std::string now, today;  // the literals, made at the first call that needs them
    forEachClockCall(sql, [&](const ClockCall& call) {
        if (copied == 0) {
            out.clear();
            out.reserve(sql.size() + 32);
        }
        std::string& literal = call.today ? today : now;
        if (literal.empty())
            literal = "'" + (call.today ? dateText(moment) : timestampText(moment)) + "'";
        out.append(sql.substr(copied, call.begin - copied));
        out += literal;
        copied = call.end;
        return true;
    });
    if (copied == 0)
        return false;
    out.append(sql.substr(copied));
    return true;
}

std::string fixClockCalls(std::string_view sql, std::chrono::system_clock::time_point moment) {
    std::string out;
    return fixClockCallsInto(sql, moment, out) ? out : std::string(sql);
}

bool registerClockFunctions(sqlite3* db) {
    const auto shared = std::make_shared<StatementTime>();
    // Each function holds the connection's time; SQLite drops the holders when it closes.
    for (const auto& [name, fn] : {std::pair{"now", &nowFunction}, std::pair{"today", &todayFunction}}) {
        auto* holder = new SharedTime(shared);
        if (sqlite3_create_function_v2(db, name, 0, SQLITE_UTF8, holder, fn, nullptr, nullptr,
                                       [](void* p) { delete static_cast<SharedTime*>(p); }) != SQLITE_OK)
            return false;  // SQLite has called the destructor on the holder already
    }
    // The functions' holders keep the time alive for as long as the connection is open, and
    // the trace ends with the connection.
    return sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceStatement, shared.get()) == SQLITE_OK;
}

}  // namespace data
