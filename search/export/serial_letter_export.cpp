// The serial-letter export's statement, file body and history entries.
#include "search/export/serial_letter_export.h"

#include "base/core/contact_services.h"
#include "base/rights/login_info.h"
#include "base/rights/next_id.h"
#include "base/rights/user_rights.h"
#include "base/text/sql_escape.h"
#include "platform/data/wforward_query.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/files.h"
#include "search/export/batched_writes.h"
#include "search/export/export_file.h"
#include "search/export/export_reading.h"
#include "search/terms/search_statement.h"

#include <algorithm>
#include <unordered_map>

namespace searchexport {

std::optional<std::string> SerialLetterStatement(const std::string& serialSql, const std::string& searchStatement)
{
    const std::optional<std::string> fromPart = search::FromWherePart(searchStatement);
    if (!fromPart)
        return std::nullopt;
    return serialSql + " AND person.personid in (select distinct person.personid " + *fromPart + ")";
}

SerialLetterBody CollectSerialLetterBody(WForwardQuery& query, const std::string& separator,
                                         const ExportProgressHooks& hooks, win::AtomicFileWriter* file)
{
    constexpr std::size_t kHandedOn = std::size_t{1} << 20;
    SerialLetterBody body;
    body.text.reserve(kHandedOn + kHandedOn / 4);
    const int columns = query.GetColumnCount();
    for (int column = 1; column <= columns; ++column)
        body.text.append(query.GetColumnName(column)).append(column < columns ? separator : "\r\n");
    std::string value;
    while (!body.unwritten) {
        if (hooks.cancelled && hooks.cancelled()) {
            body.cancelled = true;
            break;
        }
        if (!query.Next()) {
            body.failed = !query.GetErrors().empty();
            break;
        }
        for (int column = 1; column <= columns; ++column) {
            query.GetStringInto(column, value);
            // Each double quote of the value becomes an apostrophe (QuoteFree), in place.
            std::replace(value.begin(), value.end(), '"', '\'');
            body.text.append(1, '"').append(value).append(1, '"').append(column < columns ? separator : "\r\n");
        }
        body.persons.push_back({query.GetLong(1), columns >= 2 ? query.GetLong(2) : 0});
        ++body.rows;
        if (hooks.position)
            hooks.position(body.rows);
        if (file && body.text.size() >= kHandedOn) {
            body.unwritten = !file->write(body.text);
            body.text.clear();
        }
    }
    return body;
}

SerialLetterResult RunSerialLetterExport(const SerialLetterJob& job, const ExportProgressHooks& hooks)
{
    SerialLetterResult result;
    WTransaction connection;
    if (!BeginExportReading(connection, job.databaseFile))
        return result;
    SerialLetterBody body;
    result.outcome = WriteExportFile(connection, job.statement, job.path,
                                     [&](WForwardQuery& query, win::AtomicFileWriter& file) -> const ExportBody& {
                                         body = CollectSerialLetterBody(query, job.separator, hooks, &file);
                                         return body;
                                     });
    result.rows = body.rows;
    if (result.outcome == ExportOutcome::Written)
        result.persons = std::move(body.persons);
    return result;
}

namespace {

// The ids a history run draws at once: those of 16 batches.
constexpr std::size_t kIdsPerRun = 16 * kRowsPerBatch;

// The history statement with the text already escaped and the type already written.
std::string ComposeHistoryStatement(std::uint32_t reportId, std::int64_t addressId, std::int64_t userId,
                                    std::int64_t personId, const std::string& escapedText, const std::string& type)
{
    std::string statement =
        "insert into report (reportid, addressid, userid, personid, datecreated, datechanged, REPORTTEXT, TYPEID) "
        "values (";
    statement.append(std::to_string(reportId)).append(", ").append(std::to_string(addressId)).append(", ");
    statement.append(std::to_string(userId)).append(", ").append(std::to_string(personId));
    statement.append(", now(), now(), '").append(escapedText).append("', ").append(type).append(")");
    return statement;
}

std::string TypeValue(std::int64_t typeId)
{
    return typeId == 0 ? std::string("NULL") : std::to_string(typeId);
}

// The history statement's bound form: the same change with a question mark for each value but
// the type, which both forms write as it is.
std::string HistoryBoundStatement(const std::string& type)
{
    return "insert into report (reportid, addressid, userid, personid, datecreated, datechanged, REPORTTEXT, TYPEID) "
           "values (?, ?, ?, ?, ?, ?, ?, " +
           type + ")";
}

// The values of the bound form: both times are those the literal's now() is given, the text as
// its literal stores it.
journal::BoundChange HistoryBound(const std::string& sql, std::uint32_t reportId, std::int64_t addressId,
                                  std::int64_t userId, std::int64_t personId, const WDataValue& storedText)
{
    journal::BoundChange bound;
    bound.sql = sql;
    bound.values = {WDataValue(static_cast<long long>(reportId)), WDataValue(static_cast<long long>(addressId)),
                    WDataValue(static_cast<long long>(userId)),   WDataValue(static_cast<long long>(personId)),
                    WDataValue(),                                 WDataValue(),
                    storedText};
    bound.nowAt = {4, 5};
    return bound;
}

}  // namespace

std::string HistoryStatement(std::uint32_t reportId, std::int64_t addressId, std::int64_t userId,
                             std::int64_t personId, const std::string& text, std::int64_t typeId)
{
    return ComposeHistoryStatement(reportId, addressId, userId, personId,
                                   apptext::EscapeSqlString(text, std::string::npos), TypeValue(typeId));
}

HistoryResult RecordExportHistory(ContactServices& services, const std::vector<ExportedPerson>& persons,
                                  const std::string& text, std::int64_t typeId, const ExportProgressHooks& hooks)
{
    HistoryResult result;
    JournalRefusalHold held(services, runkind::kSerialLetter);
    const apprights::LoginInfo* login = services.GetCurrentLogin();
    std::unordered_map<std::int64_t, bool> mayEdit;  // by address, for the persons of one batch
    // The edit right of the addresses of the next persons, read by one statement for a run of
    // them: one read transaction of the database instead of one for every address. The run's
    // ids are bound as one list, so the statement is prepared once for all runs.
    std::string ids;
    WQuery owners(services.GetTransaction());
    owners.SetSQL("select addressid, userid, groupid from address where addressid in (select value from json_each(?))");
    const auto readRights = [&](std::size_t from) {
        mayEdit.clear();
        ids.assign(1, '[');
        const std::size_t end = std::min(persons.size(), from + kRowsPerBatch);
        for (std::size_t i = from; i < end; ++i) {
            if (mayEdit.emplace(persons[i].addressId, false).second)  // refused unless the row says otherwise
                ids.append(ids.size() == 1 ? "" : ",").append(std::to_string(persons[i].addressId));
        }
        if (ids.size() == 1 || !login)
            return;
        ids.append(1, ']');
        owners.SetParameter(1, WDataValue(ids));
        if (!owners.Open())
            return;
        for (bool row = owners.MoveFirst(); row; row = owners.MoveNext())
            mayEdit[owners.GetLong(1)] = apprights::CheckUserRight(*login, apprights::RIGHT_EDIT,
                                                                   static_cast<std::int32_t>(owners.GetLong(2)),
                                                                   static_cast<std::int32_t>(owners.GetLong(3)));
        owners.Close();
    };
    const auto nextId = [&services, &held]() -> std::uint32_t {
        if (held.Refused())
            return 0;
        const std::uint32_t id = services.GetNextId("report", "reportid");
        if (id == 0)
            services.WriteDebugLog("SearchForm::ExportText - no new id for table report", 1);
        return id;
    };
    // The same text and type in every entry, escaped once.
    const std::string escaped = apptext::EscapeSqlString(text, std::string::npos);
    const std::string type = TypeValue(typeId);
    const std::string boundSql = HistoryBoundStatement(type);
    const WDataValue storedText(apptext::StoredSqlString(text, std::string::npos));
    const std::int64_t userId = services.GetUserId();
    // The entries go in batches. A run of ids is drawn for the batches to come as the first of
    // them begins, so the installation's id marks cover them all although their inserts are not
    // in the table yet; without such a run the entries draw theirs one by one, each batch then
    // holding one entry. A cancel leaves the rest of the run unused. A batch that fails is
    // written again entry by entry (tagged with the person's place), each with an id drawn
    // anew. The entries name no secret column. A batch runs the entries' bound form, prepared
    // once for the run; their log lines and journal files carry the literal statements.
    BatchedWrites writes(services, kRowsPerBatch, journal::Secrets::None,
                         [&](const std::string&, std::int64_t at) {
                             const ExportedPerson& row = persons[static_cast<std::size_t>(at)];
                             const std::uint32_t alone = nextId();
                             return alone != 0 &&
                                    services.UpdateBuilt(ComposeHistoryStatement(alone, row.addressId, userId,
                                                                                 row.personId, escaped, type),
                                                         journal::Secrets::None);
                         });
    std::uint32_t id = 0, runEnd = 0;  // the ids of the run drawn, id = 0 for none
    // A run covers the ids of several batches (at most of the persons still to come), so the
    // id marks are stored seldom; where the range has no room for it, a batch's worth is tried.
    const auto takeId = [&](std::size_t at) -> std::uint32_t {
        if (id == 0 || id > runEnd) {
            writes.Flush();
            std::uint32_t run = static_cast<std::uint32_t>(std::min(persons.size() - at, kIdsPerRun));
            id = held.Refused() ? 0 : services.GetNextIds("report", "reportid", run);
            if (id == 0 && run > kRowsPerBatch && !held.Refused()) {
                run = static_cast<std::uint32_t>(kRowsPerBatch);
                id = services.GetNextIds("report", "reportid", run);
            }
            runEnd = id == 0 ? 0 : id + (run - 1);
            if (id == 0)
                runEnd = id = nextId();
        }
        return id == 0 ? 0 : id++;
    };
    std::int64_t done = 0, noId = 0;
    for (std::size_t at = 0; at < persons.size() && !held.Refused(); ++at) {
        const ExportedPerson& person = persons[at];
        if (hooks.cancelled && hooks.cancelled()) {
            result.cancelled = true;
            break;
        }
        if (at % kRowsPerBatch == 0)
            readRights(at);
        if (!mayEdit[person.addressId]) {
            ++result.refused;
        } else if (const std::uint32_t drawn = takeId(at); drawn == 0) {
            ++noId;
        } else {
            writes.Add(ComposeHistoryStatement(drawn, person.addressId, userId, person.personId, escaped, type),
                       HistoryBound(boundSql, drawn, person.addressId, userId, person.personId, storedText),
                       static_cast<std::int64_t>(at));
        }
        if (hooks.position)
            hooks.position(++done);
    }
    // A cancel keeps the entries of the rows gone through.
    writes.Flush();
    result.written = writes.Written();
    if (held.Refused()) {
        // Every entry the run did not write of those it might: it ended at the refusal.
        result.failed = static_cast<std::int64_t>(persons.size()) - result.written - result.refused;
        result.journalRefusal = held.Take(result.failed);
        return result;
    }
    result.failed = writes.Failed() + noId;
    return result;
}

}  // namespace searchexport
