// The import run: record loop, column check, duplicate checks, lookup values and one write
// batch per record.
#include "tools/csvimport/core/csv_import.h"

#include "base/core/contact_services.h"
#include "base/journal/bound_change.h"
#include "base/journal/log_mask.h"
#include "base/rights/login_info.h"
#include "base/rights/user_rights.h"
#include "base/text/field_rename_tables.h"
#include "base/text/sql_escape.h"
#include "base/ui/ui_text.h"
#include "platform/data/wquery.h"
#include "platform/win/files.h"
#include "platform/win/format_message.h"
#include "platform/win/left_temporaries.h"
#include "tools/csvimport/core/csv_reader.h"
#include "tools/csvimport/core/import_indexes.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace csvimport {

namespace {

constexpr const char* kRun = "ImportCSV::btn_import_execute_Click";
constexpr std::size_t kEscapeLimit = 33000;
constexpr int kLevelError = 1;
constexpr int kLevelWarning = 2;
constexpr int kLevelTrace = 4;
// Records written in one transaction while the services offer open batches; a record that
// fails rolls the group back, and its records are written again one by one.
constexpr std::size_t kRecordsPerCommit = 200;
// New addresses and persons take their ids from runs of this many, drawn at once (one look at
// the highest id and one raise of the id marks per run), at most one per record still to come.
constexpr std::int64_t kIdsPerRun = 200;
// A record is at most this long; a longer one is rejected whole, passed to "error.csv" as it is
// read, so a quote left open holds no more than this in memory.
constexpr std::size_t kMaxRecordBytes = 1024 * 1024;
// Records the first pass counts between two looks at Cancel (which keep the window responsive).
constexpr std::int64_t kRecordsPerCancelTest = 1000;
// Rejected records and comments are written to their files in parts of about this size.
constexpr std::size_t kOutputPart = 64 * 1024;

std::string Quoted(const std::string& value) { return "'" + apptext::EscapeSqlString(value, kEscapeLimit) + "'"; }

// A check's statement with a question mark for each value, so its text is the same for every
// record and the connection prepares it once.
struct Check {
    std::string sql;
    std::vector<WDataValue> values;  // texts as the record has them, ids

    Check& Where(const std::string& condition, WDataValue value)
    {
        sql += condition + " ?";
        values.push_back(std::move(value));
        return *this;
    }
    // The condition only where the record gives the value.
    Check& WhereGiven(const std::string& condition, const std::string& value)
    {
        return value.empty() ? *this : Where(condition, value);
    }
    // The statement with the values written in, for the log.
    std::string Literal() const
    {
        std::string text;
        std::size_t next = 0;
        for (char c : sql) {
            if (c != '?' || next >= values.size())
                text += c;
            else if (const WDataValue& value = values[next++]; value.GetType() == WDataValue::Type::Text)
                text += Quoted(value.GetString());
            else
                text += value.GetString();
        }
        return text;
    }
};

Check CompanyCheck(const std::string& company, const std::string& street, const std::string& city)
{
    // "+" keeps SQLite from walking the index of a city or street that many records share: with
    // every record of a file in one city, each check read all addresses imported before it.
    Check check{"select addressid, userid, groupid from address", {}};
    check.Where(" where companyname =", company).WhereGiven(" and +street =", street).WhereGiven(" and +city =", city);
    check.sql += " order by addressid";
    return check;
}

Check PersonAnywhereCheck(const std::string& surname, const std::string& street, const std::string& city,
                          const std::string& firstname, bool nameIndex)
{
    // Sought by surname and first name together (a common surname is shared by thousands of
    // persons), the street and city compared on each candidate's address. The index is named
    // where the database has it: the planner's statistics may favour the surname's own index,
    // whose order of ids spares it a sort.
    Check check{"select person.personid, person.addressid, address.userid, address.groupid from person" +
                    (nameIndex ? std::string(" indexed by ") + kPersonNameIndex : std::string()) +
                    " join address on address.addressid = person.addressid",
                {}};
    check.Where(" where person.surname =", surname)
        .WhereGiven(" and person.firstname =", firstname)
        .WhereGiven(" and +address.street =", street)
        .WhereGiven(" and +address.city =", city);
    check.sql += " order by person.personid";
    return check;
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A value of a statement the import writes: as its literal text has it, and as it is bound to
// the statement's prepared form.
struct Cell {
    enum class Kind { Bound, Now, Fixed };  // Fixed: the literal stands in both forms
    std::string literal;
    WDataValue bound;
    Kind kind = Kind::Bound;
};

Cell TextCell(const std::string& value)
{
    return {Quoted(value), WDataValue(apptext::StoredSqlString(value, kEscapeLimit)), Cell::Kind::Bound};
}
Cell NumberCell(std::int64_t value) { return {std::to_string(value), WDataValue(value), Cell::Kind::Bound}; }
Cell NowCell() { return {"now()", WDataValue(), Cell::Kind::Now}; }
Cell FixedCell(std::string literal) { return {std::move(literal), WDataValue(), Cell::Kind::Fixed}; }

// One statement of a record: the literal text the log and the journal carry, and the same
// change with bound values, whose text is shared by every record of the same shape.
struct Statement {
    std::string literal;
    journal::BoundChange bound;

    // Appends the cell to both forms.
    void Add(const Cell& cell)
    {
        literal += cell.literal;
        if (cell.kind == Cell::Kind::Fixed) {
            bound.sql += cell.literal;
            return;
        }
        bound.sql += '?';
        if (cell.kind == Cell::Kind::Now)
            bound.nowAt.push_back(bound.values.size());
        bound.values.push_back(cell.bound);
    }
    void Text(std::string_view text)
    {
        literal += text;
        bound.sql += text;
    }
};

using ColumnValues = std::vector<std::pair<std::string, Cell>>;

// "insert into table (names, columns) values (values, column values)".
Statement RowStatement(const std::string& table, const ColumnValues& fixed, const ColumnValues& columns)
{
    std::string names;
    Statement statement;  // the values, the text before them added last
    for (const ColumnValues* list : {&fixed, &columns})
        for (const auto& [name, value] : *list) {
            const char* separator = names.empty() ? "" : ", ";
            names.append(separator).append(name);
            statement.Text(separator);
            statement.Add(value);
        }
    const std::string head = "insert into " + table + " (" + names + ") values (";
    statement.literal.insert(0, head);
    statement.bound.sql.insert(0, head);
    statement.Text(")");
    return statement;
}

Statement UpdateStatement(const std::string& table, const std::string& key, std::int64_t id, const ColumnValues& columns)
{
    Statement statement;
    statement.Text("update " + table + " set ");
    bool first = true;
    for (const auto& [name, value] : columns) {
        statement.Text(first ? "" : ", ");
        statement.Text(name);
        statement.Text(" = ");
        statement.Add(value);
        first = false;
    }
    statement.Text(" where " + key + " = ");
    statement.Add(NumberCell(id));
    return statement;
}

// Whether the statements of a run may hold a secret value: only when an assigned column, its
// lookup table or a lookup column is a secret column (the run's fixed columns are not).
journal::Secrets SecretsOf(const std::vector<ImportField>& columns)
{
    for (const ImportField& column : columns) {
        if (!column.IsAssigned())
            continue;
        for (const std::string* name :
             {&column.RURTableName, &column.RURFieldName, &column.DetailTable, &column.DetailIdColumn,
              &column.DetailNameColumn})
            if (journal::isSecretColumn(*name))
                return journal::Secrets::Maybe;
    }
    return journal::Secrets::None;
}

// A value of a record longer than a column takes: its column and its length before and after,
// in characters.
struct CutValue {
    std::string column;
    std::size_t before = 0;
    std::size_t after = 0;
};

struct Owner {
    std::int64_t user = 0;
    std::int64_t group = 0;
};

// One record's way to the database.
struct RecordPlan {
    std::vector<Statement> statements;
    std::map<std::string, std::uint32_t> pendingLookups;  // table + value -> id inserted by this record
    std::map<std::string, std::uint32_t> highestPending;  // table -> highest id this record takes
    int lookupInserts = 0;
};

// The heading of the comment file: rejected records, values stored cut, or both. A file with
// neither is headed as one of rejected records, of which it lists none.
std::string CommentHeading(const ImportResult& result)
{
    if (result.recordsWithCutValues == 0)
        return GetUiText("import_comheader");
    return GetUiText(result.rejected > 0 ? "import_comheader_both" : "import_comheader_cut");
}

class ImportRun {
public:
    ImportRun(ContactServices& services, const std::string& path, const std::string& separator,
              const ImportMapping& mapping, const ImportHooks& hooks)
        : services_(services), path_(path), separator_(separator), columns_(mapping.Columns()), hooks_(hooks),
          query_(services.GetTransaction()), secrets_(SecretsOf(columns_))
    {
    }

    ImportResult Run();

private:
    // The value of the first column assigned to the field; empty when the record has none.
    const std::string& Value(const std::string& field) const;
    bool Assigned(const std::string& field) const;
    void Reject(const CsvRecord& record, const std::string& comment);
    // The values the limit cut in a record that was written: one comment line and one log line
    // each, and the record counted.
    void NoteCuts(const std::vector<CutValue>& cuts);
    // Rejects a record over the limit: it goes to "error.csv" whole, up to its end, as the
    // reader passes over it. False when Cancel came before its end: what was written of it is
    // taken back, and it is neither imported nor rejected.
    bool RejectTooLong(const CsvRecord& record, CsvFileReader& reader);
    // Ids of new rows of a table, drawn in runs the id marks cover whole.
    struct IdRun {
        std::uint32_t next = 0;
        std::uint32_t end = 0;
    };
    // The next id of the run, a new run drawn when it is used up; 0 when there is none.
    std::uint32_t TakeId(IdRun& run, const std::string& table, const std::string& column);
    // A new row got no id: the record is rejected, no stand-in id is used.
    void RejectNoId(const CsvRecord& record, const std::string& table);
    // The first row of a check; nullopt when the statement cannot run.
    std::optional<bool> FirstRow(const Check& check);
    // Finds or plans the lookup value's id; 0 leaves the column unwritten, nullopt rejects.
    std::optional<std::uint32_t> DetailId(const ImportField& column, const std::string& value, RecordPlan& plan);
    void ImportRecord(const CsvRecord& record, std::int64_t ordinal);
    // Writes the record's statements; false when it failed on its own. With a group open, a
    // failure writes the group again record by record (replayed is then set).
    bool Write(const std::vector<Statement>& statements, const CsvRecord& record, std::int64_t ordinal,
               bool& replayed);
    // Commits the open group; a failed commit writes its records again one by one, unless the
    // journal refused it.
    void Flush();
    // Takes back what the open group's records did to the run's counts, outputs and lookups.
    void TakeBackGroup();
    void Replay(const CsvRecord* current, std::int64_t ordinal);
    // The journal refused a change or id of the run (JournalRefusalHold): the run stops, and no
    // record is tried again one by one, which the journal would refuse as well.
    bool JournalRefused() const { return services_.JournalRefusalHeld(); }
    // The records from `ordinal` on are not written for the refusal.
    void StopAt(std::int64_t ordinal)
    {
        firstUnwritten_ = firstUnwritten_ < 0 ? ordinal : std::min(firstUnwritten_, ordinal);
    }
    void Log(const std::string& text, int level) { services_.WriteDebugLog(text, level); }
    // Brings the indexes the duplicate checks seek through into an older database.
    void EnsureCheckIndexes()
    {
        WTransaction* connection = services_.GetTransaction();
        std::string why;
        if (connection && EnsureImportIndexes(*connection, &why) == SchemaUpgrade::Failed)
            Log(std::string(kRun) + " - the indexes of the duplicate checks could not be made: " + why, kLevelError);
        nameIndex_ = connection && ImportIndexesPresent(*connection);
    }
    // Writes the rejected records and comments no open group can take back, once they make a
    // part of at least `atLeast` bytes.
    void DrainOutputs(std::size_t atLeast = kOutputPart)
    {
        if (errorText_.size() + commentText_.size() < atLeast)
            return;
        errorFile_.write(errorText_);
        commentFile_.write(commentText_);
        errorText_.clear();
        commentText_.clear();
    }

    ContactServices& services_;
    std::string path_;
    std::string separator_;
    const std::vector<ImportField>& columns_;
    const ImportHooks& hooks_;
    WQuery query_;
    // What the record's statements hold: they name the run's fixed columns and the assigned
    // columns with their lookup tables, and their values are literals, numbers and now().
    journal::Secrets secrets_;
    bool nameIndex_ = false;  // the database has the index of the person check
    ImportResult result_;
    std::vector<std::string> values_;
    std::int64_t lineNumber_ = 0;
    std::int64_t counted_ = 0;  // the records of the file
    std::int64_t firstUnwritten_ = -1;  // the first record a refusal of the journal left unwritten
    IdRun addressIds_, personIds_;
    std::string errorText_;
    std::string commentText_;
    std::map<std::string, std::uint32_t> knownLookups_;  // committed: table + value -> id
    const apprights::LoginInfo* login_ = nullptr;

    struct Snapshot {
        ImportResult result;
        std::size_t errorSize = 0;
        std::size_t commentSize = 0;
        std::map<std::string, std::uint32_t> knownLookups;
    };
    bool groupsOffered_ = true;
    bool single_ = false;
    bool groupOpen_ = false;
    Snapshot snapshot_;
    std::vector<std::pair<CsvRecord, std::int64_t>> group_;  // the records of the open group
    // The outputs, filled as the run goes and renamed over their targets at its end, so the run
    // never holds all its rejected records at once.
    win::AtomicFileWriter errorFile_;
    win::AtomicFileWriter commentFile_;
};

bool ImportRun::Write(const std::vector<Statement>& statements, const CsvRecord& record, std::int64_t ordinal,
                      bool& replayed)
{
    replayed = false;
    if (!single_ && groupsOffered_ && !groupOpen_) {
        groupOpen_ = services_.BeginBatch();
        groupsOffered_ = groupOpen_;
        if (groupOpen_) {
            // What the group rejects is kept until it commits; what came before is written out.
            DrainOutputs();
            snapshot_ = Snapshot{result_, errorText_.size(), commentText_.size(), knownLookups_};
        }
    }
    if (!groupOpen_ || single_) {
        std::vector<std::string> literals;
        for (const Statement& statement : statements)
            literals.push_back(statement.literal);
        return services_.UpdateBuiltBatch(literals, secrets_);
    }
    for (const Statement& statement : statements) {
        if (!services_.UpdateBound(statement.literal, statement.bound, secrets_)) {
            services_.RollbackBatch();
            groupOpen_ = false;
            replayed = true;
            if (JournalRefused()) {
                TakeBackGroup();
                StopAt(snapshot_.result.records);
            } else {
                Replay(&record, ordinal);
            }
            return false;
        }
    }
    group_.emplace_back(record, ordinal);
    return true;
}

void ImportRun::TakeBackGroup()
{
    const std::int64_t records = result_.records;
    result_ = snapshot_.result;
    result_.records = records;
    errorText_.resize(snapshot_.errorSize);
    commentText_.resize(snapshot_.commentSize);
    knownLookups_ = snapshot_.knownLookups;
    // The rollback may have taken back the database's id mark over the runs: new runs are drawn.
    addressIds_ = personIds_ = IdRun{};
}

void ImportRun::Replay(const CsvRecord* current, std::int64_t ordinal)
{
    TakeBackGroup();
    std::vector<std::pair<CsvRecord, std::int64_t>> group = std::move(group_);
    group_.clear();
    if (current)
        group.emplace_back(*current, ordinal);
    const std::vector<std::string> values = values_;
    const std::int64_t line = lineNumber_;
    single_ = true;
    for (const auto& [record, number] : group) {
        ImportRecord(record, number);
        if (JournalRefused())
            break;
    }
    single_ = false;
    values_ = values;
    lineNumber_ = line;
}

void ImportRun::Flush()
{
    if (!groupOpen_)
        return;
    groupOpen_ = false;
    if (services_.CommitBatch()) {
        group_.clear();
        return;
    }
    if (JournalRefused()) {
        // None of the group's records is written, nor any after them.
        TakeBackGroup();
        group_.clear();
        StopAt(snapshot_.result.records);
        return;
    }
    Log(std::string(kRun) + " - a group of records failed to commit, writing them one by one", kLevelWarning);
    Replay(nullptr, 0);
}

const std::string& ImportRun::Value(const std::string& field) const
{
    static const std::string kEmpty;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].RURFieldName == field)
            return i < values_.size() ? values_[i] : kEmpty;
    return kEmpty;
}

bool ImportRun::Assigned(const std::string& field) const
{
    return std::any_of(columns_.begin(), columns_.end(), [&](const ImportField& c) { return c.RURFieldName == field; });
}

void ImportRun::Reject(const CsvRecord& record, const std::string& comment)
{
    errorText_ += record.raw + "\r\n";
    commentText_ += comment + "\r\n";
    ++result_.rejected;
}

void ImportRun::NoteCuts(const std::vector<CutValue>& cuts)
{
    for (const CutValue& cut : cuts) {
        const std::int64_t before = static_cast<std::int64_t>(cut.before), after = static_cast<std::int64_t>(cut.after);
        Log(win::formatMessage("%1 - line %2!d!: the value of column %3 was cut from %4!d! to %5!d! characters",
                               {kRun, lineNumber_, cut.column, before, after}),
            kLevelWarning);
        commentText_ += win::formatMessage(GetUiText("import_cutvalue"), {lineNumber_, cut.column, before, after}) + "\r\n";
    }
    result_.recordsWithCutValues += !cuts.empty();
}

bool ImportRun::RejectTooLong(const CsvRecord& record, CsvFileReader& reader)
{
    lineNumber_ = result_.records + 2;
    // Nothing written to the file may be taken back: an open group commits first, and what is
    // kept for the outputs goes out before the record.
    Flush();
    DrainOutputs(0);
    const std::uint64_t before = errorFile_.size();
    errorFile_.write(record.raw);
    const CsvFileReader::Rest rest = reader.ReadRest([this](std::string_view part) { errorFile_.write(part); });
    if (rest.cancelled) {
        errorFile_.truncate(before);
        Log(win::formatMessage("%1 - line %2!d!: cancelled before the end of the record", {kRun, lineNumber_}),
            kLevelWarning);
        return false;
    }
    errorFile_.write("\r\n");
    if (!rest.complete) {
        Log(win::formatMessage("%1 - line %2!d!: quoted value not closed at the end of the file", {kRun, lineNumber_}),
            kLevelWarning);
        commentText_ += win::formatMessage(GetUiText("import_openquote"), {lineNumber_}) + "\r\n";
    } else {
        Log(win::formatMessage("%1 - line %2!d!: the record is longer than %3!d! bytes",
                               {kRun, lineNumber_, static_cast<std::int64_t>(kMaxRecordBytes)}),
            kLevelWarning);
        commentText_ += win::formatMessage(GetUiText("import_toolong"),
                                           {lineNumber_, static_cast<std::int64_t>(kMaxRecordBytes / (1024 * 1024))}) +
                        "\r\n";
    }
    ++result_.rejected;
    return true;
}

std::uint32_t ImportRun::TakeId(IdRun& run, const std::string& table, const std::string& column)
{
    if (run.next == 0 || run.next > run.end) {
        const auto want = static_cast<std::uint32_t>(std::clamp<std::int64_t>(counted_ - result_.records, 1, kIdsPerRun));
        run.next = want > 1 ? services_.GetNextIds(table, column, want) : 0;
        run.end = run.next == 0 ? 0 : run.next + (want - 1);
        // Where the range has no room for the run, or the services draw no runs, one at a time.
        if (run.next == 0)
            run.end = run.next = services_.GetNextId(table, column);
        if (run.next == 0)
            return 0;
    }
    return run.next++;
}

void ImportRun::RejectNoId(const CsvRecord& record, const std::string& table)
{
    Log(win::formatMessage("%1 - line %2!d!: no new id for table %3", {kRun, lineNumber_, table}), kLevelWarning);
    Reject(record, win::formatMessage(GetUiText("import_noid"), {lineNumber_}));
}

std::optional<bool> ImportRun::FirstRow(const Check& check)
{
    query_.Close();
    query_.ClearParameters();
    query_.SetSQL(check.sql);
    for (std::size_t i = 0; i < check.values.size(); ++i)
        query_.SetParameter(static_cast<int>(i) + 1, check.values[i].GetType() == WDataValue::Type::Text
                                                         ? WDataValue(apptext::StoredSqlString(check.values[i].GetString(), kEscapeLimit))
                                                         : check.values[i]);
    if (!query_.Open())
        return std::nullopt;
    return query_.GetRowCount() > 0 && query_.MoveFirst();
}

std::optional<std::uint32_t> ImportRun::DetailId(const ImportField& column, const std::string& value, RecordPlan& plan)
{
    const std::string key = LowerAscii(column.DetailTable) + '\x1f' + LowerAscii(value);
    if (auto known = knownLookups_.find(key); known != knownLookups_.end())
        return known->second;
    if (auto pending = plan.pendingLookups.find(key); pending != plan.pendingLookups.end())
        return pending->second;

    Check lookup{"select " + column.DetailIdColumn + " from " + column.DetailTable, {}};
    lookup.Where(" where " + column.DetailNameColumn + " =", value).sql += " order by " + column.DetailIdColumn;
    const std::optional<bool> row = FirstRow(lookup);
    if (!row) {
        Log("ImportCSV::GetRURDetailID - failed to open query, sql = " + lookup.Literal(), kLevelError);
        return 0u;
    }
    if (*row) {
        const std::int64_t id = query_.GetLong(1);
        query_.Close();
        if (id > 0 && id <= 0xFFFFFFFFll) {
            knownLookups_[key] = static_cast<std::uint32_t>(id);
            return static_cast<std::uint32_t>(id);
        }
    }
    query_.Close();

    // No transaction stays open while a box waits for the user.
    if (column.DetailMode == kDetailAsk || column.DetailMode == kDetailInsert)
        Flush();
    if (JournalRefused())
        return std::nullopt;
    if (column.DetailMode == kDetailAsk) {
        if (!hooks_.askDetail || !hooks_.askDetail(column.CSVFieldName, value))
            return 0u;
    } else if (column.DetailMode != kDetailInsert) {
        return 0u;
    }
    if (!login_ || !apprights::CheckUserRight(*login_, apprights::RIGHT_ADMIN, 0, 0)) {
        if (hooks_.needAdmin)
            hooks_.needAdmin();
        return 0u;
    }
    std::uint32_t id = services_.GetNextId(column.DetailTable, column.DetailIdColumn);
    if (id == 0) {
        Log(win::formatMessage("%1 - line %2!d!: no new id for table %3", {kRun, lineNumber_, column.DetailTable}),
            kLevelWarning);
        return std::nullopt;
    }
    // Two new values of one table in a record: the second takes the id after the first.
    std::uint32_t& highest = plan.highestPending[LowerAscii(column.DetailTable)];
    if (highest != 0 && id <= highest)
        id = highest + 1;
    highest = id;
    plan.pendingLookups[key] = id;
    plan.statements.push_back(RowStatement(column.DetailTable,
                                           {{column.DetailIdColumn, NumberCell(id)}, {column.DetailNameColumn, TextCell(value)}},
                                           {}));
    ++plan.lookupInserts;
    return id;
}

void ImportRun::ImportRecord(const CsvRecord& record, std::int64_t ordinal)
{
    lineNumber_ = ordinal + 2;
    if (!record.complete) {
        Log(win::formatMessage("%1 - line %2!d!: quoted value not closed at the end of the file", {kRun, lineNumber_}),
            kLevelWarning);
        Reject(record, win::formatMessage(GetUiText("import_openquote"), {lineNumber_}));
        return;
    }
    // A separator at the end of the record names no further value, as in the header.
    std::size_t used = record.fields.size();
    if (record.endsWithSeparator && used == columns_.size() + 1)
        --used;
    const auto valueCount = static_cast<std::int64_t>(used);
    const auto columnCount = static_cast<std::int64_t>(columns_.size());
    if (valueCount != columnCount && valueCount != columnCount - 1) {
        Log(win::formatMessage("ImportCSV::btn_import_execute_Click - line %1!d!: wrong number of columns", {lineNumber_}),
            kLevelWarning);
        Reject(record, win::formatMessage(GetUiText("import_wrongncols"), {valueCount, columnCount, lineNumber_}));
        return;
    }
    values_.clear();
    for (std::size_t i = 0; i < used; ++i)
        values_.push_back(TrimBlanks(record.fields[i]));

    // Duplicate checks: "=" on columns that compare without case, so "%" and "_" are plain text.
    std::int64_t addressId = 0, personId = 0;
    std::optional<Owner> owner;
    int defaultPerson = 1;
    const std::string& company = Value("companyname");
    const std::string& surname = Value("surname");
    const std::string& firstname = Value("firstname");
    const std::string& street = Value("street");
    const std::string& city = Value("city");
    if (Assigned("companyname") && Assigned("street") && Assigned("city") && !company.empty()) {
        const Check check = CompanyCheck(company, street, city);
        const std::optional<bool> row = FirstRow(check);
        if (!row) {
            Log(std::string(kRun) + " - failed to open query(1), sql = " + check.Literal(), kLevelError);
            Reject(record, win::formatMessage(GetUiText("import_checkcomperror"), {lineNumber_}));
            return;
        }
        if (*row) {
            addressId = query_.GetLong(1);
            owner = Owner{query_.GetLong(2), query_.GetLong(3)};
            defaultPerson = 0;
        }
        query_.Close();
    }
    if (addressId != 0 && Assigned("surname") && Assigned("firstname") && !surname.empty()) {
        Check check{"select personid from person", {}};
        check.Where(" where surname =", surname)
            .Where(" and addressid =", addressId)
            .WhereGiven(" and firstname =", firstname);
        check.sql += " order by personid";
        const std::optional<bool> row = FirstRow(check);
        if (!row) {
            Log(std::string(kRun) + " - failed to open query(2), sql = " + check.Literal(), kLevelError);
            Reject(record, win::formatMessage(GetUiText("import_checkperserror2"), {lineNumber_}));
            return;
        }
        if (*row)
            personId = query_.GetLong(1);
        query_.Close();
    } else if (addressId == 0 && Assigned("surname") && Assigned("street") && Assigned("city") &&
               Assigned("firstname") && !surname.empty()) {
        const Check check = PersonAnywhereCheck(surname, street, city, firstname, nameIndex_);
        const std::optional<bool> row = FirstRow(check);
        if (!row) {
            Log(std::string(kRun) + " - failed to open query(1), sql = " + check.Literal(), kLevelError);
            Reject(record, win::formatMessage(GetUiText("import_checkperserror"), {lineNumber_}));
            return;
        }
        if (*row) {
            personId = query_.GetLong(1);
            addressId = query_.GetLong(2);
            owner = Owner{query_.GetLong(3), query_.GetLong(4)};
        }
        query_.Close();
    }

    // A found company is changed only with the edit right on its owner.
    if (owner && !apprights::CheckUserRight(*login_, apprights::RIGHT_EDIT, static_cast<std::int32_t>(owner->user),
                                            static_cast<std::int32_t>(owner->group))) {
        Log(win::formatMessage("%1 - line %2!d!: no right to change address %3!d!", {kRun, lineNumber_, addressId}),
            kLevelWarning);
        Reject(record, win::formatMessage(GetUiText("import_norights"), {lineNumber_, addressId}));
        return;
    }

    RecordPlan plan;
    std::vector<CutValue> cuts;
    // The values of each table in column order; a later column of the same field wins.
    ColumnValues addressValues, personValues;
    auto put = [](ColumnValues& list, const std::string& column, Cell value) {
        auto same = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.first == column; });
        if (same != list.end())
            same->second = std::move(value);
        else
            list.emplace_back(column, std::move(value));
    };
    for (std::size_t i = 0; i < columns_.size() && i < values_.size(); ++i) {
        const ImportField& column = columns_[i];
        if (!column.IsAssigned() || values_[i].empty())
            continue;
        Cell sqlValue;
        if (column.HasDetail()) {
            const std::optional<std::uint32_t> id = DetailId(column, values_[i], plan);
            if (!id && JournalRefused())
                return StopAt(ordinal);
            if (!id) {
                Reject(record, win::formatMessage(GetUiText("import_noid"), {lineNumber_}));
                return;
            }
            if (*id == 0)
                continue;
            sqlValue = NumberCell(*id);
        } else {
            sqlValue = TextCell(values_[i]);
        }
        // A lookup value is found and inserted cut to the limit as a plain one is stored.
        if (!apptext::EscapeKeepsWhole(values_[i], kEscapeLimit))
            cuts.push_back({column.CSVFieldName, apptext::CharacterCount(values_[i]),
                            apptext::CharacterCount(apptext::StoredSqlString(values_[i], kEscapeLimit))});
        put(column.RURTableName == "address" ? addressValues : personValues, column.RURFieldName, std::move(sqlValue));
    }

    const bool newAddress = addressId == 0;
    const bool newPerson = personId == 0;
    if (newAddress) {
        addressId = TakeId(addressIds_, "address", "addressid");
        if (addressId == 0 && JournalRefused())
            return StopAt(ordinal);
        if (addressId == 0)
            return RejectNoId(record, "address");
        plan.statements.push_back(RowStatement("address",
                                               {{"addressid", NumberCell(addressId)},
                                                {"userid", NumberCell(services_.GetUserId())},
                                                {"groupid", NumberCell(services_.GetDefaultGroupId())},
                                                {"datecreated", NowCell()},
                                                {"datechanged", NowCell()},
                                                {"statusnew", FixedCell("1")}},
                                               addressValues));
    } else if (!addressValues.empty()) {
        plan.statements.push_back(UpdateStatement("address", "addressid", addressId, addressValues));
    }
    if (newPerson) {
        personId = TakeId(personIds_, "person", "personid");
        if (personId == 0 && JournalRefused())
            return StopAt(ordinal);
        if (personId == 0)
            return RejectNoId(record, "person");
        plan.statements.push_back(RowStatement("person",
                                               {{"personid", NumberCell(personId)},
                                                {"addressid", NumberCell(addressId)},
                                                {"defaultperson", FixedCell(std::to_string(defaultPerson))}},
                                               personValues));
    } else if (!personValues.empty()) {
        plan.statements.push_back(UpdateStatement("person", "personid", personId, personValues));
    }

    bool replayed = false;
    if (!plan.statements.empty() && !Write(plan.statements, record, ordinal, replayed)) {
        if (replayed)
            return;  // written again, with its group, one record at a time
        if (JournalRefused())
            return StopAt(ordinal);
        Log(win::formatMessage("ImportCSV::btn_import_execute_Click - line %1!d!: UpdateDB failed", {lineNumber_}),
            kLevelWarning);
        Reject(record, GetUiText("import_updatedberror"));
        return;
    }
    NoteCuts(cuts);
    result_.addressesInserted += newAddress;
    result_.personsInserted += newPerson;
    result_.recordsUpdatingOnly += !newAddress && !newPerson;
    if (plan.lookupInserts > 0) {
        result_.lookupValuesInserted += plan.lookupInserts;
        result_.lookupChanged = true;
        knownLookups_.insert(plan.pendingLookups.begin(), plan.pendingLookups.end());
    }
    if (group_.size() >= kRecordsPerCommit)
        Flush();
}

ImportResult ImportRun::Run()
{
    Log("ImportCSV::btn_import_execute_Click - importing " + path_, kLevelTrace);
    login_ = services_.GetCurrentLogin();
    if (!login_ || !login_->IsLoggedIn()) {
        result_.status = ImportResult::Status::NoLogin;
        return result_;
    }
    if (!apprights::CheckUserRight(*login_, apprights::RIGHT_CREATE, 0, 0)) {
        Log(std::string(kRun) + " - refused, the user may not create addresses", kLevelWarning);
        result_.status = ImportResult::Status::NoCreateRight;
        return result_;
    }
    // A refusal of the journal stops the run and is told once, by the end of the run.
    JournalRefusalHold held(services_, runkind::kImport);
    CsvFileReader reader(separator_, kMaxRecordBytes);
    // Cancel is also read within a long record, which may span the whole file.
    if (hooks_.cancelled)
        reader.SetCancelTest(hooks_.cancelled);
    if (!reader.Open(path_, &result_.fileProblem)) {
        result_.status = ImportResult::Status::OpenError;
        return result_;
    }
    EnsureCheckIndexes();

    // The outputs lie beside the file; the file itself is never one of them.
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    result_.errorPath = (folder / "error.csv").string();
    result_.commentPath = (folder / "comment.txt").string();
    std::error_code same;
    if (std::filesystem::equivalent(path_, result_.errorPath, same) ||
        std::filesystem::equivalent(path_, result_.commentPath, same)) {
        result_.errorPath = (folder / "error.rejected.csv").string();
        result_.commentPath = (folder / "comment.rejected.txt").string();
    }
    // A run that was killed left its outputs' temporary files; a run still writing holds its own.
    for (const std::string* output : {&result_.errorPath, &result_.commentPath})
        win::removeUnheldTemporariesOf(*output);

    // First pass: the records are counted for the progress and the file is seen to be all UTF-8
    // or not; nothing of it is kept. Cancel is read as it goes.
    std::int64_t records = -1;  // the header line is no record
    while (reader.Skip()) {
        ++records;
        if (records % kRecordsPerCancelTest == 0 && hooks_.cancelled && hooks_.cancelled()) {
            result_.status = ImportResult::Status::Cancelled;
            return result_;
        }
    }
    if (reader.Cancelled()) {
        result_.status = ImportResult::Status::Cancelled;
        return result_;
    }
    result_.wasWindows1252 = reader.SawNonUtf8();
    if (result_.wasWindows1252)
        Log(std::string(kRun) + " - the file is not UTF-8, read as Windows-1252: " + path_, kLevelWarning);
    if (!reader.Rewind()) {
        result_.status = ImportResult::Status::OpenError;
        result_.fileProblem.problem = win::ReadProblem::Unreadable;
        result_.fileProblem.error = errno;
        return result_;
    }
    const bool outputsStarted = errorFile_.open(result_.errorPath) && commentFile_.open(result_.commentPath);

    const std::optional<CsvRecord> header = reader.Next();
    errorText_ = (header ? header->raw : std::string()) + "\r\n";
    counted_ = std::max<std::int64_t>(records, 0);
    if (hooks_.started)
        hooks_.started(counted_);

    // Second pass, record by record.
    while (true) {
        if (hooks_.cancelled && hooks_.cancelled()) {
            result_.status = ImportResult::Status::Cancelled;
            break;
        }
        std::optional<CsvRecord> record = reader.Next();
        if (!record)
            break;
        if (!record->tooLong) {
            ImportRecord(*record, result_.records);
        } else if (!RejectTooLong(*record, reader)) {
            result_.status = ImportResult::Status::Cancelled;
            break;
        }
        ++result_.records;
        if (JournalRefused())
            break;
        if (!groupOpen_)
            DrainOutputs();
        if (hooks_.progress)
            hooks_.progress(result_.records);
    }
    if (reader.Cancelled())
        result_.status = ImportResult::Status::Cancelled;
    if (result_.status == ImportResult::Status::Cancelled)
        commentText_ += win::formatMessage(GetUiText("import_comcancel"), {result_.records + 2}) + "\r\n";
    if (reader.ReadFailed())
        Log(std::string(kRun) + " - reading the file failed after " + std::to_string(result_.records) +
                " records: " + path_,
            kLevelError);
    Flush();
    query_.Close();
    if (JournalRefused()) {
        result_.status = ImportResult::Status::JournalRefused;
        result_.unwritten = std::max<std::int64_t>(counted_ - std::max<std::int64_t>(firstUnwritten_, 0), 0);
        result_.journalRefusal = held.Take(result_.unwritten);
        Log(win::formatMessage("%1 - stopped, the journal refused a change: %2!d! records from line %3!d! on were "
                               "not written",
                               {kRun, result_.unwritten, std::max<std::int64_t>(firstUnwritten_, 0) + 2}),
            kLevelError);
    }

    DrainOutputs(0);
    // The comment file's first line says what the run put into it, which is known only now.
    commentFile_.prepend(CommentHeading(result_) + " " + path_ + "\r\n");
    const bool errorWritten = errorFile_.commit();
    const bool commentWritten = commentFile_.commit();
    result_.outputsWritten = outputsStarted && errorWritten && commentWritten;
    if (!result_.outputsWritten)
        Log(std::string(kRun) + " - could not write " + result_.errorPath + " or " + result_.commentPath, kLevelError);
    return result_;
}

}  // namespace

std::string CompanyDuplicateSql(const std::string& company, const std::string& street, const std::string& city)
{
    return CompanyCheck(company, street, city).Literal();
}

std::string PersonDuplicateSql(const std::string& surname, const std::string& street, const std::string& city,
                               const std::string& firstname)
{
    return PersonAnywhereCheck(surname, street, city, firstname, true).Literal();
}

ImportResult RunImport(ContactServices& services, const std::string& csvPath, const std::string& separator,
                       const ImportMapping& mapping, const ImportHooks& hooks)
{
    ImportRun run(services, csvPath, separator, mapping, hooks);
    return run.Run();
}

}  // namespace csvimport
