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
constexpr std::int64_t kRowsBeforeReserve = 1000;

// The part of a name that two names compare by: its first 28 characters, ASCII letters in
// lower case; written into `key`.
void MatchKey(const std::string& name, std::string& key)
{
    key.assign(name, 0, Utf8PrefixBytes(name, 28));
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

bool HasNonBlank(const std::string& text)
{
    return text.find_first_not_of(' ') != std::string::npos;
}

// The display name before the uniqueness rule, into `out`.
void WriteDisplayName(const OutlookRow& row, std::string& out)
{
    const bool company = HasNonBlank(row[kCompany]);
    const std::string& first = company ? row[kCompany] : row[kSurname];
    const std::string& second = company ? row[kSurname] : row[kFirstName];
    if (second.empty()) {
        out.assign(first);
        return;
    }
    out.assign(first, 0, Utf8PrefixBytes(first, 20)).append(", ").append(second);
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
    std::string name;
    WriteDisplayName(row, name);
    return name;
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

std::uint32_t DisplayNames::Find(std::string_view key, std::size_t hash, std::size_t& slot) const
{
    const std::size_t mask = slots_.size() - 1;
    for (slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot& at = slots_[slot];
        if (at.part == kNoPart)
            return kNoPart;
        if (at.hash == hash && std::string_view(keys_).substr(at.keyAt, at.keyLength) == key)
            return at.part;
    }
}

void DisplayNames::Grow(std::size_t slots)
{
    std::size_t size = 16;
    while (size < slots)
        size *= 2;
    if (size <= slots_.size())
        return;
    std::vector<Slot> old(size);
    old.swap(slots_);
    const std::size_t mask = size - 1;
    for (const Slot& moved : old) {
        if (moved.part == kNoPart)
            continue;
        std::size_t slot = moved.hash & mask;
        while (slots_[slot].part != kNoPart)
            slot = (slot + 1) & mask;
        slots_[slot] = moved;
    }
}

std::uint32_t DisplayNames::Add(std::string_view key, std::size_t hash, std::size_t slot, std::uint32_t found)
{
    if (found == kNoPart && 2 * (parts_.size() + 1) > slots_.size()) {
        Grow(2 * slots_.size());
        Find(key, hash, slot);
    }
    ++written_;
    if (found != kNoPart) {
        parts_[found].later.push_back(written_ - 1);
        return found;
    }
    parts_.emplace_back().first = written_ - 1;
    slots_[slot] = {hash, static_cast<std::uint32_t>(parts_.size() - 1), static_cast<std::uint32_t>(key.size()),
                    keys_.size()};
    keys_.append(key);
    return slots_[slot].part;
}

void DisplayNames::Reserve(std::size_t names)
{
    parts_.reserve(names);
    keys_.reserve(names * 32);
    Grow(2 * names);
}

std::string DisplayNames::MakeUnique(std::string name)
{
    MakeUniqueInPlace(name);
    return name;
}

void DisplayNames::MakeUniqueInPlace(std::string& name)
{
    if (slots_.empty())
        Grow(16);
    MatchKey(name, probe_);
    std::size_t hash = std::hash<std::string_view>{}(probe_);
    std::size_t slot = 0;
    const std::uint32_t own = Find(probe_, hash, slot);
    if (own == kNoPart) {
        Add(probe_, hash, slot, own);  // most names: no match
        return;
    }
    // The first match is the first entry of the same part; it gives counter 1. Each later entry
    // that matches the name with its counter gives the next counter.
    int counter = parts_[own].counter;
    std::uint32_t walked = parts_[own].walked;
    std::uint32_t same = parts_[own].tail;
    if (counter == 0) {
        counter = 1;
        walked = parts_[own].first;
    }
    // The counter's base: the first 25 characters, padded with blanks to 25.
    name.resize(Utf8PrefixBytes(name, 25));
    name.append(25 - Utf8Length(name), ' ');
    MatchKey(name, matchBase_);  // the base is 25 characters, so whole
    for (;;) {
        // The compared part of the base with the counter: the base and the counter's first 3
        // characters.
        probe_.assign(matchBase_).append(1, '(').append(std::to_string(counter)).append(1, ')');
        probe_.resize(matchBase_.size() + 3);
        if (same == kNoPart) {
            hash = std::hash<std::string_view>{}(probe_);
            same = Find(probe_, hash, slot);
        }
        std::uint32_t next = 0;
        if (same == kNoPart || !NextEntry(parts_[same], walked, next))
            break;
        walked = next;
        ++counter;
        same = kNoPart;
    }
    // probe_ holds the compared part of the name with its final counter, `same` its part if
    // there is one, else `hash` and `slot` where it goes.
    const std::uint32_t tail = Add(probe_, hash, slot, same);
    Part& walk = parts_[own];
    walk.counter = counter;
    walk.walked = walked;
    walk.tail = tail;
    name.append(1, '(').append(std::to_string(counter)).append(1, ')');
}

void AppendOutlookLine(std::string& out, const OutlookRow& row, const std::string& separator, DisplayNames& names)
{
    std::array<const std::string*, kFields + 1> fields{};  // 1-based; null: no column
    const bool company = HasNonBlank(row[kCompany]);
    std::string& display = names.display;
    WriteDisplayName(row, display);
    names.MakeUniqueInPlace(display);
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
    body.text = header + "\r\n";
    const auto rows = static_cast<std::size_t>(std::max<std::int64_t>(query.GetRowCount(), 0));
    DisplayNames names;
    names.Reserve(rows);
    OutlookRow values;
    for (bool row = query.MoveFirst(); row; row = query.MoveNext()) {
        if (hooks.cancelled && hooks.cancelled()) {
            body.cancelled = true;
            break;
        }
        for (int column = 0; column < kOutlookColumns; ++column) {
            std::string& value = values[static_cast<std::size_t>(column)];
            query.GetStringInto(column + 1, value);
            value = QuoteFree(std::move(value));
        }
        AppendOutlookLine(body.text, values, separator, names);
        ++body.rows;
        // Room for the whole body at the length of the lines so far, so it is not copied as it
        // grows.
        if (body.rows == kRowsBeforeReserve && rows > kRowsBeforeReserve)
            body.text.reserve(body.text.size() / kRowsBeforeReserve * rows * 9 / 8);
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
