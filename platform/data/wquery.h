// WQuery: one SQL statement on a WTransaction and, after Open, its result set held in memory
// with a cursor (first/next/previous/last, before-first and after-last flags, row count known
// at once). Statements keep the programs' dialect; the adapter translates them when prepared.
// A query is used by one thread at a time, on a connection that thread alone uses.
#pragma once

#include "platform/data/wdatavalue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class WTransaction;

class WQuery {
public:
    // Both cursor kinds read the whole result at Open; a dynamic cursor differs only in that
    // owners re-run it (Requery) to see other writers' changes, as they always had to.
    enum class CursorType { Static, Dynamic };

    WQuery();
    explicit WQuery(WTransaction* transaction);
    ~WQuery();
    WQuery(const WQuery&) = delete;
    WQuery& operator=(const WQuery&) = delete;

    // Registered name ("AddressForm::query_address_display"), compared without case.
    void SetName(std::string name);
    const std::string& GetName() const;
    static WQuery* Find(std::string_view name);

    // The connection: given directly, or by its registered name, looked up at each Open or
    // Execute (so the connection may be created after the query).
    void SetTransaction(WTransaction* transaction);
    void SetTransactionName(std::string name);
    WTransaction* GetTransaction() const;

    void SetSQL(std::string sql);  // closes an open result; parameters are kept
    const std::string& GetSQL() const;
    void SetCursorType(CursorType type);
    CursorType GetCursorType() const;
    // A statement that runs once (the replay's journal statements): prepared for each run and
    // never cached, so it neither pushes the connection's repeated statements out of the
    // cache nor is ever served one of them. Off by default.
    void SetSingleUse(bool on);

    // Positional parameters, numbered from 1 in the order of the question marks.
    bool SetParameter(int index, const WDataValue& value);
    void ClearParameters();

    // Runs the statement and reads its result set; the cursor stands on the first row.
    bool Open();
    bool Open(std::string sql) { SetSQL(std::move(sql)); return Open(); }
    // Runs a statement without result set; GetChangedRows tells how many rows it changed.
    bool Execute();
    bool Execute(std::string sql) { SetSQL(std::move(sql)); return Execute(); }
    // Runs a statement without result set given as a text of its own (sql[length] is its
    // terminating zero), prepared for this run alone and read in place: the query's own SQL
    // text and parameters stay as they are, and the statement cache is not touched.
    bool ExecuteOnce(const char* sql, std::size_t length);
    void Close();
    bool IsOpen() const;

    // Reads the result in the background instead: a thread of its own runs the statement on a
    // read-only connection of the query's own to the same database file and hands the rows over
    // in parts of whole storage blocks, the first of at least firstRows rows, each later one of
    // at least partRows rows, the rest at the end. `arrived` is called
    // on that thread after each part and at the end (the owner wakes its own thread there).
    // The reading connection is kept for the next background read while the query's connection
    // names the same file (path and file on disk), with its schema, statements and page cache;
    // each read sees what was committed before it began. `prepare` is called with a reading
    // connection when it is opened, before its first statement (an authorizer, say). The query holds only the rows it took (TakeArrivedRows); its columns
    // are known with the first part. A connection without a file of its own (a memory
    // database) reads the whole result at once as Open does. False when nothing could start.
    bool OpenInBackground(std::size_t firstRows, std::size_t partRows, std::function<void()> arrived,
                          std::function<void(WTransaction&)> prepare = {});
    // Adds the parts handed over since to the held rows (at most maxParts of them); with wait,
    // first waits until a part or the end arrives. Returns how many rows were added.
    std::int64_t TakeArrivedRows(bool wait, std::size_t maxParts = SIZE_MAX);
    // True while rows may still come from a background read.
    bool IsLoading() const;
    // Waits for the end of a background read and takes every row. False when it failed, with
    // its errors in GetErrors (the rows read before the failure stay held).
    bool FinishLoading();
    // The bytes the held rows take in memory.
    std::size_t GetStoredBytes() const;
    bool Requery();  // Close and Open again with the same text and parameters
    std::int64_t GetChangedRows() const;
    std::int64_t GetLastInsertId() const;

    // Cursor. Each returns true when it stands on a row afterwards: MoveNext from the last row
    // goes after the end (EOF), MovePrevious from the first before the start (BOF). An empty
    // result is BOF and EOF at once.
    bool MoveFirst();
    bool MoveNext();
    bool MovePrevious();
    bool MoveLast();
    bool MoveTo(std::int64_t row);  // 1-based
    bool IsBOF() const;
    bool IsEOF() const;
    std::int64_t GetRowCount() const;
    std::int64_t GetRowNumber() const;  // 1-based; 0 when not on a row

    // Columns, numbered from 1; names compare without case. An unknown column reads as NULL.
    int GetColumnCount() const;
    std::string GetColumnName(int column) const;
    int GetColumnIndex(std::string_view name) const;  // 0 when there is none
    WDataValue GetValue(int column) const;
    WDataValue GetValue(std::string_view name) const;
    // A value of any held row (1-based) without moving the cursor; NULL outside the result.
    WDataValue GetValueAt(std::int64_t row, int column) const;
    std::string GetString(int column) const { return GetValue(column).GetString(); }
    std::string GetString(std::string_view name) const { return GetValue(name).GetString(); }
    // GetString(column) into `out`, reusing its memory: a reader of many rows copies each text
    // once and allocates nothing per value. Reading a row's columns in their order costs no more
    // than reading the row once.
    void GetStringInto(int column, std::string& out) const;
    std::int64_t GetLong(int column) const { return GetValue(column).GetLong(); }
    std::int64_t GetLong(std::string_view name) const { return GetValue(name).GetLong(); }
    bool IsNull(int column) const { return GetValue(column).IsNull(); }
    bool IsNull(std::string_view name) const { return GetValue(name).IsNull(); }

    // Updates the row the cursor stands on: "UPDATE table SET col = ? ... WHERE keyColumn = ?"
    // with the key value read from the current row's column keyColumn. Table and column names
    // must be plain identifiers. The held row shows the new values afterwards.
    bool UpdateCurrentRow(std::string_view table, std::string_view keyColumn,
                          const std::vector<std::pair<std::string, WDataValue>>& values);

    // Errors of the last operation; empty after success.
    const WDataErrorList& GetErrors() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
