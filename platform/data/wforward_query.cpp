// WForwardQuery: a statement stepped row by row on its connection, its values read from the
// statement itself.
#include "platform/data/wforward_query.h"

#include "platform/data/wtransaction.h"
#include "platform/data/wtransaction_impl.h"

// Steps one statement of the connection row by row. Open borrows a prepared entry from the
// connection's cache and binds the stored parameters, Next moves the statement on, and the getters
// read whatever row it stands on. A non-null entry_ means open and onRow_ guards the reading of
// values. Next closes the query itself at the end or on a failure, which gives the entry back.
WForwardQuery::WForwardQuery(WTransaction* transaction) : transaction_(transaction) {}

WForwardQuery::~WForwardQuery() { Close(); }

bool WForwardQuery::SetParameter(int index, const WDataValue& value) {
    errors_.clear();
    if (index < 1 || index > 32766) {
        errors_.push_back(MakeDataError(SQLITE_RANGE, WDataFunction::BindParameter, "parameter numbers start at 1"));
        return false;
    }
    // Setting parameter 3 first leaves 1 and 2 as NULL. The values stay for later Opens, and
    // bindValues refuses a statement that declares fewer parameters than are held here.
    if (static_cast<std::size_t>(index) > parameters_.size())
        parameters_.resize(static_cast<std::size_t>(index));
    parameters_[static_cast<std::size_t>(index) - 1] = value;
    return true;
}

bool WForwardQuery::Open(const std::string& sql) {
    // An entry still held must go back before entry_ is overwritten, or it would never be
    // released.
    Close();
    errors_.clear();
    if (!transaction_) {
        errors_.push_back(makeLayerError("08003", WDataFunction::ExecDirect, "no connection"));
        return false;
    }
    WTransaction::Impl& conn = *transaction_->impl_;
    if (!conn.prepareToRun(errors_))
        return false;
    PreparedStatement* entry = conn.acquire(sql, errors_);
    if (!entry)
        return false;
    // The entry is not in entry_ yet, so Close could not return it; a failed binding has to
    // release it here.
    if (!conn.bindValues(entry->stmt, parameters_, errors_)) {
        conn.release(entry);
        return false;
    }
    entry_ = entry;
    beforeFirstRow_ = true;
    width_ = sqlite3_column_count(entry->stmt);  // the columns as prepared, for a header
    return true;
}

std::string WForwardQuery::GetColumnName(int column) const {
    if (!entry_ || column < 1 || column > width_)
        return {};
    const char* name = sqlite3_column_name(entry_->stmt, column - 1);
    return name ? name : "";
}

bool WForwardQuery::Next() {
    errors_.clear();
    onRow_ = false;
    if (!entry_)
        return false;
    const int rc = sqlite3_step(entry_->stmt);
    if (rc == SQLITE_ROW) {
        if (beforeFirstRow_)
            width_ = sqlite3_column_count(entry_->stmt);  // after the step: it may have been prepared anew
        beforeFirstRow_ = false;
        onRow_ = true;
        return true;
    }
    // A failure on the first step is listed as Execute, one after a row as Fetch.
    if (rc != SQLITE_DONE)
        transaction_->impl_->noteStepFailure(rc, beforeFirstRow_, errors_);
    // Close leaves errors_ and width_ alone, so the failure and the column count can still be read
    // afterwards, while the column names are gone with the entry.
    Close();
    return false;
}

void WForwardQuery::Close() {
    onRow_ = false;
    if (!entry_)
        return;
    transaction_->impl_->release(entry_);
    entry_ = nullptr;
}

WDataValue WForwardQuery::GetValue(int column) const {
    if (!onRow_ || column < 1 || column > width_)
        return {};
    sqlite3_stmt* stmt = entry_->stmt;
    const int k = column - 1;
    switch (sqlite3_column_type(stmt, k)) {
    case SQLITE_INTEGER:
        return WDataValue(static_cast<std::int64_t>(sqlite3_column_int64(stmt, k)));
    case SQLITE_FLOAT:
        return WDataValue(sqlite3_column_double(stmt, k));
    case SQLITE_NULL:
        return {};
    default: {
        // A text (or blob) as its bytes; the pointer is asked for before the length.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, k));
        const int size = sqlite3_column_bytes(stmt, k);
        // SQLite gives a null pointer for a zero-length blob; the explicit size keeps zero bytes
        // inside the value.
        return WDataValue(std::string(bytes ? bytes : "", static_cast<std::size_t>(size)));
    }
    }
}

void WForwardQuery::GetStringInto(int column, std::string& out) const {
    if (!onRow_ || column < 1 || column > width_) {
        out.clear();
        return;
    }
    // The column's value read once: one thread uses the statement, so its value may be read
    // straight (it is not protected against other threads).
    sqlite3_value* value = sqlite3_column_value(entry_->stmt, column - 1);
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        out.clear();
        return;
    case SQLITE_TEXT: {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
        out.assign(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
        return;
    }
    // Numbers and blobs take the way of GetString, so both methods give the same text: a real 2.50
    // is "2.5" in either.
    default:
        out = GetValue(column).GetString();
    }
}
