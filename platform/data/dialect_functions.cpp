// The functions of the SQL dialect that the programs' statements call, registered on a
// SQLite connection: like() with the dialect's meaning, now(), today(), day(), month(), year(),
// repeat() and the aggregate list(); beside them the language order of texts (LOCALE). SQLite's own date(), length(), count() and max() already
// behave as the statements expect on the stored texts, so they are not replaced.
#include "platform/data/dialect.h"
#include "platform/data/dialect_clock.h"
#include "platform/data/dialect_like.h"
#include "platform/data/text_collation.h"

#include <sqlite3.h>

#include <string>

namespace data {
namespace {

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int k = 0; k < argc; ++k)
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL)
            return;  // NULL, as every comparison with NULL
    std::optional<char32_t> escape;
    if (argc == 3) {
        const char* e = reinterpret_cast<const char*>(sqlite3_value_text(argv[2]));
        std::string_view escapeText = e ? e : "";
        std::size_t i = 0;
        if (!escapeText.empty())
            escape = decodeUtf8(escapeText, i);
        if (escapeText.empty() || i != escapeText.size()) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    // The compiled pattern is kept with the statement while the pattern argument is constant.
    auto* compiled = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    if (!compiled) {
        const char* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        int pn = sqlite3_value_bytes(argv[0]);
        if (pn > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
            sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
            return;
        }
        compiled = new LikePattern(std::string_view(p ? p : "", static_cast<std::size_t>(pn)), escape);
        sqlite3_set_auxdata(ctx, 0, compiled, [](void* d) { delete static_cast<LikePattern*>(d); });
        compiled = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
        if (!compiled) {  // SQLite could not keep it and has already freed it
            sqlite3_result_error_nomem(ctx);
            return;
        }
    }
    const char* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    int tn = sqlite3_value_bytes(argv[1]);
    sqlite3_result_int(ctx, compiled->matches(std::string_view(t ? t : "", static_cast<std::size_t>(tn))));
}

// Reads the "YYYY-MM-DD" at the start of a date or timestamp text; false when it is not one.
bool parseDatePrefix(sqlite3_value* v, int& year, int& month, int& day) {
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return false;
    const char* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
    if (!s || sqlite3_value_bytes(v) < 10)
        return false;
    for (int k = 0; k < 10; ++k) {
        bool dash = k == 4 || k == 7;
        if (dash ? s[k] != '-' : (s[k] < '0' || s[k] > '9'))
            return false;
    }
    year = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
    month = (s[5] - '0') * 10 + (s[6] - '0');
    day = (s[8] - '0') * 10 + (s[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// day(), month() and year(): the part of a date as a number; NULL for NULL or a non-date.
template <int Part>
void datePartFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    int year = 0, month = 0, day = 0;
    if (!parseDatePrefix(argv[0], year, month, day))
        return;
    sqlite3_result_int(ctx, Part == 0 ? year : Part == 1 ? month : day);
}

// repeat(text, count): the text count times; empty for a count of 0 or less.
void repeatFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return;
    const char* s = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    sqlite3_int64 n = sqlite3_value_bytes(argv[0]);
    sqlite3_int64 count = sqlite3_value_int64(argv[1]);
    if (count <= 0 || n == 0) {
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
        return;
    }
    int limit = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
    if (count > limit / n) {
        sqlite3_result_error_toobig(ctx);
        return;
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(n * count));
    for (sqlite3_int64 k = 0; k < count; ++k)
        out.append(s, static_cast<std::size_t>(n));
    sqlite3_result_text64(ctx, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// list(value [, delimiter]): the non-NULL values of the group joined by the delimiter (a comma
// by default) in the order the rows come; NULL when there is none, as other aggregates.
void listStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto** slot = static_cast<std::string**>(sqlite3_aggregate_context(ctx, sizeof(std::string*)));
    if (!slot) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    std::string_view value(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
    if (!*slot) {
        *slot = new std::string(value);
        return;
    }
    if (argc == 2) {
        const char* d = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
        if (d)
            (*slot)->append(d, static_cast<std::size_t>(sqlite3_value_bytes(argv[1])));
    } else {
        (*slot)->push_back(',');
    }
    (*slot)->append(value);
}

void listFinal(sqlite3_context* ctx) {
    auto** slot = static_cast<std::string**>(sqlite3_aggregate_context(ctx, 0));
    if (!slot || !*slot)
        return;
    std::string* joined = *slot;
    sqlite3_result_text64(ctx, joined->data(), joined->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    delete joined;
    *slot = nullptr;
}

}  // namespace

bool registerDialect(sqlite3* db) {
    if (!db)
        return false;
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Scalar {
        const char* name;
        int args;
        int flags;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    const Scalar scalars[] = {
        {"like", 2, pure, likeFunction},        {"like", 3, pure, likeFunction},
        {"year", 1, pure, datePartFunction<0>}, {"month", 1, pure, datePartFunction<1>},
        {"day", 1, pure, datePartFunction<2>},  {"repeat", 2, pure, repeatFunction},
    };
    for (const Scalar& s : scalars)
        if (sqlite3_create_function_v2(db, s.name, s.args, s.flags, nullptr, s.fn, nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            return false;
    for (int args : {1, 2})
        if (sqlite3_create_function_v2(db, "list", args, SQLITE_UTF8, nullptr, nullptr, listStep, listFinal,
                                       nullptr) != SQLITE_OK)
            return false;
    return registerTextCollation(db) && registerClockFunctions(db);
}

}  // namespace data
