// WDataValue conversions as the programs read values, and the SQL states of SQLite's codes.
#include "platform/data/wdatavalue.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// One table row: a value and what each of the three getters must return for it. Every value is
// read all three ways, so a number also has a text form and a text also has numeric readings.
struct Conversion {
    WDataValue value;
    const char* text;
    std::int64_t integer;
    double real;
};

TEST(WDataValue, ConvertsAsTheProgramsReadValues) {
    // Reals lose their fraction toward zero (-2.75 reads as -2), and one beyond the integer range
    // stops at its limit, as 1e300 does. Text is read up to where its number ends, so "12abc"
    // gives 12 and "abc" gives 0. The sum 0.1 + 0.2 shows as "0.3" although the double itself is
    // kept unrounded.
    const Conversion cases[] = {
        {WDataValue(), "", 0, 0},
        {WDataValue(static_cast<const char*>(nullptr)), "", 0, 0},
        {WDataValue(42), "42", 42, 42},
        {WDataValue(-7LL), "-7", -7, -7},
        {WDataValue(4294967296ULL), "4294967296", 4294967296LL, 4294967296.0},
        {WDataValue(2.5), "2.5", 2, 2.5},
        {WDataValue(-2.75), "-2.75", -2, -2.75},
        {WDataValue(0.1 + 0.2), "0.3", 0, 0.1 + 0.2},
        {WDataValue(1e300), "1e+300", INT64_MAX, 1e300},
        {WDataValue("12abc"), "12abc", 12, 12},
        {WDataValue("  -5"), "  -5", -5, -5},
        {WDataValue("abc"), "abc", 0, 0},
        {WDataValue(std::string("3.9")), "3.9", 3, 3.9},
        {WDataValue(std::string_view("Müller")), "Müller", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.GetString(), c.text);
        EXPECT_EQ(c.value.GetLong(), c.integer) << c.text;
        // Compares within a few units in the last place, not bit for bit.
        EXPECT_DOUBLE_EQ(c.value.GetDouble(), c.real) << c.text;
    }
}

TEST(WDataValue, KeepsTypeAndComparesByTypeAndValue) {
    EXPECT_TRUE(WDataValue().IsNull());
    EXPECT_EQ(WDataValue(1).GetType(), WDataValue::Type::Integer);
    EXPECT_EQ(WDataValue(1.0).GetType(), WDataValue::Type::Real);
    EXPECT_EQ(WDataValue("1").GetType(), WDataValue::Type::Text);
    EXPECT_EQ(WDataValue(5), WDataValue(5LL));
    EXPECT_FALSE(WDataValue(1) == WDataValue("1"));
    // Both read as empty text, yet NULL stays distinct from "", so callers that care must ask
    // IsNull.
    EXPECT_FALSE(WDataValue() == WDataValue(""));
}

TEST(SqlStateOfResultCode, MapsEachKindOfFailure) {
    // Extended codes carry the primary code in their low byte: SQLITE_CONSTRAINT_PRIMARYKEY is
    // 1555, which is 19 + 6 * 256. The table mixes both kinds, so a mapping that knew only the
    // primary numbers would miss rows such as SQLITE_IOERR_READ.
    const std::pair<int, const char*> cases[] = {
        {SQLITE_OK, "00000"},
        {SQLITE_CONSTRAINT_PRIMARYKEY, "23000"},
        {SQLITE_CONSTRAINT_FOREIGNKEY, "23000"},
        {SQLITE_CONSTRAINT_NOTNULL, "23000"},
        {SQLITE_ERROR, "42000"},
        {SQLITE_BUSY, "HYT00"},
        {SQLITE_LOCKED_SHAREDCACHE, "HYT00"},
        {SQLITE_CANTOPEN, "08001"},
        {SQLITE_IOERR_READ, "08001"},
        {SQLITE_NOTADB, "08001"},
        {SQLITE_INTERRUPT, "HY008"},
        {SQLITE_READONLY, "25006"},
        {SQLITE_READONLY_DBMOVED, "25006"},
        {SQLITE_NOMEM, "HY001"},
        {SQLITE_TOOBIG, "22000"},
        {SQLITE_RANGE, "07009"},
        {SQLITE_MISUSE, "HY010"},
        {SQLITE_FULL, "HY000"},
    };
    for (const auto& [code, state] : cases)
        EXPECT_EQ(SqlStateOfResultCode(code), state) << code;
}

TEST(MakeDataError, FillsEveryField) {
    WDataError e = MakeDataError(SQLITE_CONSTRAINT_UNIQUE, WDataFunction::Execute, "UNIQUE constraint failed");
    EXPECT_EQ(e.ErrorCode, -1);
    // Pins the number behind WDataFunction::Execute, so reordering that enumeration shows up here.
    EXPECT_EQ(e.FunctionCode, 12);
    EXPECT_EQ(e.NativeCode, SQLITE_CONSTRAINT_UNIQUE);
    EXPECT_EQ(e.SqlState, "23000");
    EXPECT_EQ(e.Message, "UNIQUE constraint failed");
    EXPECT_TRUE(e.IsDuplicateKey());
    EXPECT_FALSE(e.IsForeignKeyViolation());
    // Unique, foreign key and not-null failures all belong to the constraint family, and the last
    // two share state 23000 in the table above. The state alone therefore cannot tell them apart;
    // the native code has to.
    EXPECT_TRUE(MakeDataError(SQLITE_CONSTRAINT_FOREIGNKEY, WDataFunction::Execute, "").IsForeignKeyViolation());
    EXPECT_FALSE(MakeDataError(SQLITE_CONSTRAINT_NOTNULL, WDataFunction::Execute, "").IsDuplicateKey());
}

}  // namespace
