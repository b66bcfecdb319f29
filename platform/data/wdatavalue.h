// Values and errors of the data-access layer: WDataValue holds one SQL value (NULL, 64-bit
// integer, real or UTF-8 text) with the conversions the programs read it through; WDataError
// is one entry of the error list a failed connection or statement leaves behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class WDataValue {
public:
    enum class Type { Null, Integer, Real, Text };

    WDataValue() = default;  // NULL
    WDataValue(std::nullptr_t) {}
    WDataValue(int v) : value_(std::int64_t{v}) {}
    WDataValue(unsigned v) : value_(std::int64_t{v}) {}
    WDataValue(long v) : value_(std::int64_t{v}) {}
    WDataValue(unsigned long v) : value_(static_cast<std::int64_t>(v)) {}
    WDataValue(long long v) : value_(std::int64_t{v}) {}
    WDataValue(unsigned long long v) : value_(static_cast<std::int64_t>(v)) {}
    WDataValue(double v) : value_(v) {}
    WDataValue(const char* v);  // a null pointer is NULL
    WDataValue(std::string v) : value_(std::move(v)) {}
    WDataValue(std::string_view v) : value_(std::string(v)) {}

    static WDataValue Null() { return {}; }

    Type GetType() const { return static_cast<Type>(value_.index()); }
    bool IsNull() const { return GetType() == Type::Null; }

    // Text as the programs read it: NULL is "", integers in decimal, reals with up to 15
    // significant digits and no trailing zeros (as SQLite turns them into text).
    std::string GetString() const&;
    // The same, taking the text out of a value that is going away (one copy less per cell).
    std::string GetString() &&;
    // Integer as the programs read it: NULL is 0, reals are truncated, text is read as a
    // leading decimal number after blanks ("12abc" is 12, "abc" is 0), as atol would.
    std::int64_t GetLong() const;
    // Real: NULL is 0, text is read as a leading number.
    double GetDouble() const;

    bool operator==(const WDataValue& other) const { return value_ == other.value_; }

private:
    std::variant<std::monostate, std::int64_t, double, std::string> value_;
};

// The operation during which an error arose. The numbers are those of the ODBC functions the
// programs' error lines have always shown, so a log reads the same as before.
enum class WDataFunction : int {
    None = 0,
    Connect = 7,
    ExecDirect = 11,
    Execute = 12,
    Fetch = 13,
    Prepare = 19,
    BindParameter = 72,
    EndTransaction = 1005,
};

// One error of a connection or statement, in the fields the error lines of the log show.
struct WDataError {
    int ErrorCode = -1;          // the ODBC return code of a failure: -1 (SQL_ERROR)
    int FunctionCode = 0;        // a WDataFunction number
    int NativeCode = 0;          // SQLite's extended result code
    std::string Message;         // SQLite's message, or the layer's own for a misuse
    std::string SqlState;        // five characters, see SqlStateOfResultCode

    // The two constraint failures the journal replay treats as warnings: a second row with an
    // existing primary or unique key, and a foreign key without its row.
    bool IsDuplicateKey() const;
    bool IsForeignKeyViolation() const;
    // A failure of the database rather than of the statement: busy or locked, out of memory
    // or disk space, read-only, interrupted, an I/O or locking failure, a damaged file, a
    // file that cannot be opened or is no database.
    bool IsDatabaseFailure() const;
};

using WDataErrorList = std::vector<WDataError>;

// The message of the first error, as a log line or a reason names it; "failed" for none.
std::string FirstErrorMessage(const WDataErrorList& errors);

// Five-character SQL state of an SQLite (extended) result code:
//   constraint violations                       "23000"
//   syntax error, no such table/column (prepare) "42000"
//   busy, locked (the busy timeout ran out)     "HYT00"
//   cannot open, I/O error, not a database,
//   damaged file, no permission                 "08001"
//   interrupted                                 "HY008"
//   write on a read-only connection or file     "25006"
//   out of memory                               "HY001"
//   too big, type mismatch                      "22000"
//   parameter number out of range               "07009"
//   misuse of the layer (no connection, ...)    "HY010"
//   anything else                               "HY000"   (success: "00000")
std::string SqlStateOfResultCode(int extendedCode);

// An error entry of the given result code, function and message.
WDataError MakeDataError(int extendedCode, WDataFunction function, std::string message);
// An error entry of a misuse of the database by its caller (SQL state "HY010").
WDataError MakeMisuseError(WDataFunction function, std::string message);
