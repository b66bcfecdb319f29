// The mail-client export's lines, display names and row loop.
#include "search/export/outlook_export.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "search/export/export_file.h"
#include "search/terms/read_only_guard.h"
#include "search/terms/search_statement.h"

#include <algorithm>

namespace searchexport {

namespace {

constexpr int kFields = 29;

// The part of a name that two names compare by: its first 28 characters, ASCII letters in
// lower case.
std::string MatchKey(const std::string& name)
{
    std::string key = Utf8Prefix(name, 28);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

// The first 25 characters, padded with blanks to 25, that a counter follows.
std::string CounterBase(const std::string& name)
{
    std::string cut = Utf8Prefix(name, 25);
    cut.append(25 - Utf8Length(cut), ' ');
    return cut;
}

std::string WithCounter(const std::string& base, int counter)
{
    return base + "(" + std::to_string(counter) + ")";
}

std::string TrimBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<std::string> OutlookExportStatement(const std::string& searchStatement)
{
    const std::optional<std::string> fromPart = search::FromWherePart(searchStatement);
    if (!fromPart)
        return std::nullopt;
    return "select person.firstname, person.surname, person.email, address.street, address.city, address.zip_street, "
           "countrycode.country, person.phone1, person.phone2, person.fax, person.mobile, address.www, "
           "address.companyname, address.info, person.info, person.personid " +
           *fromPart + " order by address.addressid ";
}

std::string DisplayName(const OutlookRow& row)
{
    if (!TrimBlanks(row[kCompany]).empty()) {
        if (row[kSurname].empty())
            return row[kCompany];
        return Utf8Prefix(row[kCompany], 20) + ", " + row[kSurname];
    }
    if (row[kFirstName].empty())
        return row[kSurname];
    return Utf8Prefix(row[kSurname], 20) + ", " + row[kFirstName];
}

bool DisplayNames::NextEntry(const Part& part, std::uint32_t entry, std::uint32_t& next)
{
    if (part.first > entry) {
        next = part.first;
        return true;
    }
    const auto later = std::upper_bound(part.later.begin(), part.later.end(), entry);
    if (later == part.later.end())
        return false;
    next = *later;
    return true;
}

DisplayNames::Part& DisplayNames::Add(const std::string& key)
{
    const auto [at, fresh] = parts_.try_emplace(key);
    if (fresh)
        at->second.first = written_;
    else
        at->second.later.push_back(written_);
    ++written_;
    return at->second;
}

std::string DisplayNames::MakeUnique(std::string name)
{
    probe_ = MatchKey(name);
    const auto found = parts_.find(probe_);
    if (found == parts_.end()) {
        Add(probe_);  // most names: no match
        return name;
    }
    // The first match is the first entry of the same part; it gives counter 1. Each later entry
    // that matches the name with its counter gives the next counter.
    Part& own = found->second;
    if (own.counter == 0) {
        own.counter = 1;
        own.walked = own.first;
    }
    const std::string base = CounterBase(name);
    const std::string matchBase = MatchKey(base);  // base is 25 characters, so whole
    for (;;) {
        probe_ = MatchKey(WithCounter(matchBase, own.counter));
        const auto same = parts_.find(probe_);
        std::uint32_t next = 0;
        if (same == parts_.end() || !NextEntry(same->second, own.walked, next))
            break;
        own.walked = next;
        ++own.counter;
    }
    // probe_ holds the compared part of the name with its final counter.
    Add(probe_);
    return WithCounter(base, own.counter);
}

void AppendOutlookLine(std::string& out, const OutlookRow& row, const std::string& separator, DisplayNames& names)
{
    std::array<const std::string*, kFields + 1> fields{};  // 1-based; null: no column
    const bool company = !TrimBlanks(row[kCompany]).empty();
    const std::string display = names.MakeUnique(DisplayName(row));
    fields[1] = &row[kFirstName];
    fields[2] = &row[kSurname];
    fields[4] = &display;
    fields[6] = &row[kEmail];
    if (company) {
        fields[12] = &row[kPhone2];
        fields[16] = &row[kStreet];
        fields[17] = &row[kCity];
        fields[18] = &row[kZip];
        fields[20] = &row[kCountry];
        fields[21] = &row[kWww];
        fields[22] = &row[kPhone1];
        fields[23] = &row[kFax];
        fields[25] = &row[kCompany];
    } else {
        fields[7] = &row[kStreet];
        fields[8] = &row[kCity];
        fields[9] = &row[kZip];
        fields[11] = &row[kCountry];
        fields[12] = &row[kPhone1];
        fields[13] = &row[kFax];
        fields[14] = &row[kMobile];
        fields[15] = &row[kWww];
    }
    for (int field = 1; field < kFields; ++field) {
        if (fields[field])
            out.append(1, '"').append(*fields[field]).append(1, '"');
        out += separator;
    }
    // The notes: the address's, a line break, the person's.
    out.append(1, '"').append(row[kAddressInfo]).append("\r\n").append(row[kPersonInfo]).append("\"\r\n");
}

std::string OutlookLine(const OutlookRow& row, const std::string& separator, DisplayNames& names)
{
    std::string line;
    AppendOutlookLine(line, row, separator, names);
    return line;
}

ExportBody CollectOutlookBody(WQuery& query, const std::string& header, const std::string& separator,
                              const ExportProgressHooks& hooks)
{
    ExportBody body;
    body.text.reserve(1000000);
    body.text = header + "\r\n";
    DisplayNames names;
    OutlookRow values;
    for (bool row = query.MoveFirst(); row; row = query.MoveNext()) {
        if (hooks.cancelled && hooks.cancelled()) {
            body.cancelled = true;
            break;
        }
        for (int column = 0; column < kOutlookColumns; ++column)
            values[static_cast<std::size_t>(column)] = QuoteFree(query.GetString(column + 1));
        AppendOutlookLine(body.text, values, separator, names);
        ++body.rows;
        if (hooks.position)
            hooks.position(body.rows);
    }
    return body;
}

OutlookExportResult RunOutlookExport(const OutlookExportJob& job, const ExportProgressHooks& hooks,
                                     const std::function<void(std::int64_t rows)>& counted)
{
    using Outcome = OutlookExportResult::Outcome;
    OutlookExportResult result;
    WTransaction connection;
    connection.SetDatabaseFile(job.databaseFile);
    connection.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    if (!connection.Connect())
        return result;
    // It reads the result's rows and nothing else, as every statement of a search does.
    GuardReadOnlyForGood(connection);
    WQuery query(&connection);
    if (!query.Open(job.statement))
        return result;
    const std::int64_t rows = query.GetRowCount();
    if (counted)
        counted(rows);
    if (rows == 0 || (query.IsBOF() && query.IsEOF())) {
        result.outcome = Outcome::NoRows;
        return result;
    }
    const ExportBody body = CollectOutlookBody(query, job.header, job.separator, hooks);
    query.Close();
    result.rows = body.rows;
    if (body.cancelled)
        result.outcome = Outcome::Cancelled;
    else
        result.outcome = WriteExportFile(job.path, body.text) ? Outcome::Written : Outcome::NotWritten;
    return result;
}

}  // namespace searchexport
