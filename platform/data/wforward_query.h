// WForwardQuery: one statement on a WTransaction whose rows are read one at a time, forward
// only, straight from the statement: no row is held, so a result of a million rows costs no
// more memory than one. For a reader that passes over a result once (the address-book mirror's
// statement over every person); WQuery holds the whole result for a cursor that moves freely.
// Values read as WQuery reads them. The connection must outlive the open query; one thread
// uses both.
#pragma once

#include "platform/data/wdatavalue.h"

#include <cstdint>
#include <string>
#include <vector>

class WTransaction;
struct PreparedStatement;

class WForwardQuery {
public:
    explicit WForwardQuery(WTransaction* transaction);
    ~WForwardQuery();
    WForwardQuery(const WForwardQuery&) = delete;
    WForwardQuery& operator=(const WForwardQuery&) = delete;

    // Positional parameters, numbered from 1, for the next Open.
    bool SetParameter(int index, const WDataValue& value);

    // Prepares the statement (through the connection's statement cache) and binds the
    // parameters; no row is read yet. False with the reason in GetErrors.
    bool Open(const std::string& sql);
    // Reads the next row: true when there is one. False at the end of the result, and when the
    // statement fails (GetErrors then holds why; the rows read before stay read). After the
    // end or a failure the query is closed.
    bool Next();
    bool IsOpen() const { return entry_ != nullptr; }
    // Ends the statement early or after its end; the statement goes back to the cache.
    void Close();

    // The current row's columns, numbered from 1; a column outside the row reads as NULL. The
    // count and the names are there from the Open on (as WQuery names them), the count again
    // after the first row as the statement ran.
    int GetColumnCount() const { return width_; }
    std::string GetColumnName(int column) const;
    WDataValue GetValue(int column) const;
    std::string GetString(int column) const { return GetValue(column).GetString(); }
    // The same text into `out`, reusing its memory (a text column is copied straight from the
    // statement).
    void GetStringInto(int column, std::string& out) const;
    std::int64_t GetLong(int column) const { return GetValue(column).GetLong(); }
    bool IsNull(int column) const { return GetValue(column).IsNull(); }

    // Errors of the last Open or Next; empty after success.
    const WDataErrorList& GetErrors() const { return errors_; }

private:
    WTransaction* transaction_;
    std::vector<WDataValue> parameters_;  // [0] is parameter 1
    PreparedStatement* entry_ = nullptr;  // while open
    bool onRow_ = false;
    bool beforeFirstRow_ = true;
    int width_ = 0;
    WDataErrorList errors_;
};
