// Conversions of WDataValue and the mapping of SQLite result codes onto the SQL states and
// error entries the programs log.
#include "platform/data/wdatavalue.h"
#include "platform/data/data_failure.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

// Reads a stored value as text, integer or floating number whatever type it holds; null reads as
// an empty string or zero instead of raising an error. The rest classifies SQLite result codes:
// MakeDataError keeps the full code in NativeCode, and the later checks work from that number
// alone. Broad checks mask it with 0xFF to get the primary code, while the key checks compare the
// whole extended code.
WDataValue::WDataValue(const char* v) {
    if (v)
        value_ = std::string(v);
}

std::string WDataValue::GetString() && {
    if (GetType() == Type::Text)
        return std::move(std::get<std::string>(value_));
    // The cast object is a const lvalue, so this picks the const& overload and does not recurse;
    // null and numbers are formatted in one place.
    return static_cast<const WDataValue&>(*this).GetString();
}

std::string WDataValue::GetString() const& {
    switch (GetType()) {
    case Type::Null:
        return {};
    case Type::Integer:
        return std::to_string(std::get<std::int64_t>(value_));
    case Type::Real: {
        char buffer[32];
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3" and 2.0 gives
        // "2". Doubles that differ only beyond that give the same text.
        std::snprintf(buffer, sizeof buffer, "%.15g", std::get<double>(value_));
        return buffer;
    }
    case Type::Text:
        return std::get<std::string>(value_);
    }
    return {};
}

namespace {

// atol-like: leading blanks, an optional sign, digits; clamps instead of overflowing.
std::int64_t leadingInteger(const std::string& text) {
    // Parsing stops at the first character that doesn't fit, so "12abc" gives 12, "1e3" gives 1
    // and "abc" gives 0.
    return std::strtoll(text.c_str(), nullptr, 10);
}

std::int64_t truncateReal(double d) {
    if (std::isnan(d))
        return 0;
    // The bound is 2^63, one above the largest int64, which a double cannot hold exactly; hence
    // >=. Casting a double outside the range would be undefined behaviour.
    if (d >= 9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

}  // namespace

std::int64_t WDataValue::GetLong() const {
    switch (GetType()) {
    case Type::Null:
        return 0;
    case Type::Integer:
        return std::get<std::int64_t>(value_);
    case Type::Real:
        return truncateReal(std::get<double>(value_));
    case Type::Text:
        return leadingInteger(std::get<std::string>(value_));
    }
    return 0;
}

double WDataValue::GetDouble() const {
    switch (GetType()) {
    case Type::Null:
        return 0;
    case Type::Integer:
        return static_cast<double>(std::get<std::int64_t>(value_));
    case Type::Real:
        return std::get<double>(value_);
    case Type::Text:
        // Takes the longest numeric prefix, so "3.5 kg" gives 3.5 and text without one gives 0;
        // the decimal separator follows the C locale.
        return std::strtod(std::get<std::string>(value_).c_str(), nullptr);
    }
    return 0;
}

bool WDataError::IsDuplicateKey() const {
    // Needs the extended code: a plain SQLITE_CONSTRAINT matches neither value.
    return NativeCode == SQLITE_CONSTRAINT_PRIMARYKEY || NativeCode == SQLITE_CONSTRAINT_UNIQUE;
}

bool WDataError::IsForeignKeyViolation() const {
    return NativeCode == SQLITE_CONSTRAINT_FOREIGNKEY;
}

std::string FirstErrorMessage(const WDataErrorList& errors) {
    return errors.empty() ? std::string("failed") : errors.front().Message;
}

bool IsDiskFull(const WDataError& error) {
    return (error.NativeCode & 0xFF) == SQLITE_FULL;
}

DataFailureKind FailureKindOf(int nativeCode) {
    // The low byte is the primary code: SQLITE_IOERR_WRITE, 778, masks to 10, SQLITE_IOERR.
    switch (nativeCode & 0xFF) {
    case SQLITE_FULL:
        return DataFailureKind::Full;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DataFailureKind::Busy;
    case SQLITE_READONLY:
        return DataFailureKind::ReadOnly;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return DataFailureKind::CannotOpen;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return DataFailureKind::Damaged;
    case SQLITE_IOERR:
        return DataFailureKind::InputOutput;
    case SQLITE_NOMEM:
        return DataFailureKind::NoMemory;
    default:
        return DataFailureKind::Other;
    }
}

bool WDataError::IsDatabaseFailure() const {
    // Constraint violations and SQL errors fall to the default, as they concern the statement or
    // its data.
    switch (NativeCode & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

std::string SqlStateOfResultCode(int extendedCode) {
    // States are coarser than codes: every constraint becomes 23000, so telling a duplicate from a
    // foreign key takes NativeCode. A full disk has no case and gets HY000.
    switch (extendedCode & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return "00000";
    case SQLITE_CONSTRAINT:
        return "23000";
    case SQLITE_ERROR:
        return "42000";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "HYT00";
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_PERM:
        return "08001";
    case SQLITE_INTERRUPT:
        return "HY008";
    case SQLITE_READONLY:
        return "25006";
    case SQLITE_NOMEM:
        return "HY001";
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH:
        return "22000";
    case SQLITE_RANGE:
        return "07009";
    case SQLITE_MISUSE:
        return "HY010";
    default:
        return "HY000";
    }
}

WDataError MakeDataError(int extendedCode, WDataFunction function, std::string message) {
    WDataError error;
    error.ErrorCode = -1;
    error.FunctionCode = static_cast<int>(function);
    error.NativeCode = extendedCode;
    error.Message = std::move(message);
    error.SqlState = SqlStateOfResultCode(extendedCode);
    return error;
}

WDataError MakeMisuseError(WDataFunction function, std::string message) {
    // SQLITE_MISUSE makes the state HY010.
    return MakeDataError(SQLITE_MISUSE, function, std::move(message));
}
