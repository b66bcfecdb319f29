// The mail-client export's lines, display names and row loop.
#include "search/export/outlook_export.h"

#include "platform/data/wforward_query.h"
#include "platform/data/wtransaction.h"
#include "platform/win/files.h"
#include "search/export/export_file.h"
#include "search/export/export_reading.h"
#include "search/terms/search_statement.h"

#include <algorithm>
#include <charconv>
#include <cstring>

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

// The fields of a person's address and numbers in the two layouts (the others are the same in
// both).
struct Placed {
    int field;
    OutlookColumn column;
};
constexpr Placed kCompanyFields[] = {{12, kPhone2}, {16, kStreet}, {17, kCity}, {18, kZip}, {20, kCountry},
                                     {21, kWww}, {22, kPhone1}, {23, kFax}, {25, kCompany}};
constexpr Placed kPrivateFields[] = {{7, kStreet}, {8, kCity}, {9, kZip}, {11, kCountry},
                                     {12, kPhone1}, {13, kFax}, {14, kMobile}, {15, kWww}};

// One line with its CR LF: the person's values in the fields of the layout for a person of a
// company or for a private person, each in double quotes, the display name in field 4 and the
// notes in the last. Its length is counted first, so the line is written into the body at once.
void WriteOutlookLine(std::string& out, const OutlookRow& row, const std::string& display,
                      const std::string& separator)
{
    std::array<const std::string*, kFields + 1> fields{};  // 1-based; null: no column
    fields[1] = &row[kFirstName];
    fields[2] = &row[kSurname];
    fields[4] = &display;
    fields[6] = &row[kEmail];
    const std::span<const Placed> layout = HasNonBlank(row[kCompany]) ? std::span<const Placed>(kCompanyFields)
                                                                      : std::span<const Placed>(kPrivateFields);
    for (const auto& [field, column] : layout)
        fields[static_cast<std::size_t>(field)] = &row[column];
    // The notes: the address's, a line break, the person's.
    static constexpr std::string_view kNotesBreak = "\r\n";
    static constexpr std::string_view kLineEnd = "\"\r\n";
    std::size_t length = (kFields - 1) * separator.size() + 1 + row[kAddressInfo].size() + kNotesBreak.size() +
                         row[kPersonInfo].size() + kLineEnd.size();
    for (int field = 1; field < kFields; ++field)
        if (fields[field])
            length += fields[field]->size() + 2;
    const std::size_t start = out.size();
    out.resize(start + length);
    char* at = out.data() + start;
    const auto put = [&at](std::string_view text) {
        std::memcpy(at, text.data(), text.size());
        at += text.size();
    };
    for (int field = 1; field < kFields; ++field) {
        if (fields[field]) {
            *at++ = '"';
            put(*fields[field]);
            *at++ = '"';
        }
        put(separator);
    }
    *at++ = '"';
    put(row[kAddressInfo]);
    put(kNotesBreak);
    put(row[kPersonInfo]);
    put(kLineEnd);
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

std::string_view DisplayNames::KeyOf(const Part& part) const
{
    if (part.keyLength != kLongKey)
        return {part.key, part.keyLength};
    std::uint64_t at = 0;
    std::uint32_t length = 0;
    std::memcpy(&at, part.key, sizeof at);
    std::memcpy(&length, part.key + sizeof at, sizeof length);
    return std::string_view(longKeys_).substr(at, length);
}

bool DisplayNames::NextEntry(const Part& part, std::uint32_t entry, std::uint32_t& next) const
{
    if (part.first > entry) {
        next = part.first;
        return true;
    }
    if (part.later == kNone)
        return false;
    const std::vector<std::uint32_t>& later = laters_[part.later];
    const auto after = std::upper_bound(later.begin(), later.end(), entry);
    if (after == later.end())
        return false;
    next = *after;
    return true;
}

std::uint32_t DisplayNames::Find(std::string_view key, std::size_t hash, std::size_t& slot) const
{
    const std::size_t mask = slots_.size() - 1;
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot& at = slots_[slot];
        if (at.part == kNone)
            return kNone;
        if (at.tag == tag && KeyOf(parts_[at.part]) == key)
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
    slots_.assign(size, Slot{});
    const std::size_t mask = size - 1;
    for (std::uint32_t part = 0; part < parts_.size(); ++part) {
        const std::size_t hash = std::hash<std::string_view>{}(KeyOf(parts_[part]));
        std::size_t slot = hash & mask;
        while (slots_[slot].part != kNone)
            slot = (slot + 1) & mask;
        slots_[slot] = {static_cast<std::uint32_t>(hash >> 32), part};
    }
}

void DisplayNames::Add(std::string_view key, std::size_t hash, std::size_t slot, std::uint32_t found)
{
    const std::uint32_t entry = written_++;
    if (found != kNone) {
        Part& part = parts_[found];
        if (part.later == kNone) {
            part.later = static_cast<std::uint32_t>(laters_.size());
            laters_.emplace_back();
        }
        laters_[part.later].push_back(entry);
        return;
    }
    if (2 * (parts_.size() + 1) > slots_.size()) {
        Grow(2 * slots_.size());
        Find(key, hash, slot);
    }
    Part& part = parts_.emplace_back();
    part.first = entry;
    if (key.size() < kLongKey && key.size() <= kInlineKey) {
        part.keyLength = static_cast<std::uint8_t>(key.size());
        std::memcpy(part.key, key.data(), key.size());
    } else {
        part.keyLength = kLongKey;
        const std::uint64_t at = longKeys_.size();
        const auto length = static_cast<std::uint32_t>(key.size());
        std::memcpy(part.key, &at, sizeof at);
        std::memcpy(part.key + sizeof at, &length, sizeof length);
        longKeys_.append(key);
    }
    slots_[slot] = {static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(parts_.size() - 1)};
}

void DisplayNames::Reserve(std::size_t names)
{
    parts_.reserve(names);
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
    keys_.resize(std::max<std::size_t>(keys_.size(), 1));
    MatchKey(name, keys_[0]);
    Place(name, keys_[0], std::hash<std::string_view>{}(keys_[0]), nullptr);
}

void DisplayNames::MakeUniqueInPlace(std::span<std::string> names)
{
    // How far ahead of the name being made unique its table slot, then its part, then the slot
    // of its first compared part with a counter are asked for.
    constexpr std::size_t kSlotsAhead = 16;
    constexpr std::size_t kPartsAhead = 8;
    constexpr std::size_t kProbesAhead = 4;
    if (slots_.empty())
        Grow(16);
    const std::size_t count = names.size();
    keys_.resize(std::max(keys_.size(), count));
    ahead_.resize(std::max(ahead_.size(), count));
    hashes_.resize(count);
    const auto slotOf = [&](std::size_t hash) { return &slots_[hash & (slots_.size() - 1)]; };
    for (std::size_t i = 0; i < count; ++i) {
        MatchKey(names[i], keys_[i]);
        hashes_[i] = std::hash<std::string_view>{}(keys_[i]);
        ahead_[i].counter = 0;
        if (i < kSlotsAhead)
            __builtin_prefetch(slotOf(hashes_[i]));
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kSlotsAhead < count)
            __builtin_prefetch(slotOf(hashes_[i + kSlotsAhead]));
        if (i + kPartsAhead < count) {
            const Slot* slot = slotOf(hashes_[i + kPartsAhead]);
            if (slot->part != kNone)
                __builtin_prefetch(&parts_[slot->part]);
        }
        // A name that has matched before goes on with the counter after the last one of its
        // part: the compared part with that counter is looked up first, so it is made now and
        // its slot asked for. The guess holds as long as no name between changes that counter.
        if (i + kProbesAhead < count) {
            const std::size_t j = i + kProbesAhead;
            const Slot* slot = slotOf(hashes_[j]);
            if (slot->part != kNone && slot->tag == static_cast<std::uint32_t>(hashes_[j] >> 32)) {
                const Part& part = parts_[slot->part];
                if (part.counter != 0 && KeyOf(part) == keys_[j]) {
                    Ahead& guess = ahead_[j];
                    guess.counter = part.counter + 1;
                    BaseKey(keys_[j], matchBase_);
                    ProbeKey(matchBase_, guess.counter, guess.probe);
                    guess.hash = std::hash<std::string_view>{}(guess.probe);
                    __builtin_prefetch(slotOf(guess.hash));
                }
            }
        }
        Place(names[i], keys_[i], hashes_[i], &ahead_[i]);
    }
}

void DisplayNames::BaseKey(std::string_view key, std::string& base)
{
    // The first 25 characters of the compared part are those of the name, padded with blanks.
    base.assign(key, 0, Utf8PrefixBytes(key, 25));
    base.append(25 - Utf8Length(base), ' ');
}

void DisplayNames::ProbeKey(const std::string& base, std::uint32_t counter, std::string& probe)
{
    // The base and the counter's first 3 characters.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, counter).ptr;
    probe.assign(base).append(1, '(').append(digits, end).append(1, ')');
    probe.resize(base.size() + 3);
}

void DisplayNames::Place(std::string& name, std::string_view key, std::size_t hash, const Ahead* guess)
{
    std::size_t slot = 0;
    const std::uint32_t own = Find(key, hash, slot);
    if (own == kNone) {
        Add(key, hash, slot, own);  // most names: no match
        return;
    }
    // The first match is the first name with the same part; it gives counter 1. After a name
    // with this part, the next one matches that name too and goes on from there. Each later
    // name that matches the name with its counter gives the next counter.
    const Part& start = parts_[own];
    std::uint32_t counter = start.counter + 1;
    std::uint32_t walked = start.counter == 0 ? start.first : start.last;
    // The counter's base: the first 25 characters, padded with blanks to 25.
    name.resize(Utf8PrefixBytes(name, 25));
    name.append(25 - Utf8Length(name), ' ');
    BaseKey(key, matchBase_);
    std::uint32_t same = kNone;
    for (;;) {
        if (guess && guess->counter == counter) {
            probe_.assign(guess->probe);
            hash = guess->hash;
        } else {
            ProbeKey(matchBase_, counter, probe_);
            hash = std::hash<std::string_view>{}(probe_);
        }
        same = Find(probe_, hash, slot);
        std::uint32_t next = 0;
        if (same == kNone || !NextEntry(parts_[same], walked, next))
            break;
        walked = next;
        ++counter;
    }
    // probe_ holds the compared part of the name with its final counter, `same` its part if
    // there is one, else `hash` and `slot` where it goes.
    const std::uint32_t entry = written_;
    Add(probe_, hash, slot, same);
    Part& walk = parts_[own];
    walk.counter = counter;
    walk.last = entry;
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, counter).ptr;
    name.append(1, '(').append(digits, end).append(1, ')');
}

void AppendOutlookLine(std::string& out, const OutlookRow& row, const std::string& separator, DisplayNames& names)
{
    std::string& display = names.display;
    WriteDisplayName(row, display);
    names.MakeUniqueInPlace(display);
    WriteOutlookLine(out, row, display, separator);
}

std::string OutlookLine(const OutlookRow& row, const std::string& separator, DisplayNames& names)
{
    std::string line;
    AppendOutlookLine(line, row, separator, names);
    return line;
}

ExportBody CollectOutlookBody(WForwardQuery& query, std::int64_t expectedRows, const std::string& header,
                              const std::string& separator, const ExportProgressHooks& hooks,
                              win::AtomicFileWriter* file)
{
    // Rows are read in runs whose display names are made unique together (see
    // DisplayNames::MakeUniqueInPlace), then written in their order.
    constexpr std::size_t kRun = 64;
    constexpr std::size_t kHandedOn = std::size_t{1} << 20;
    ExportBody body;
    body.text = header + "\r\n";
    const auto rows = static_cast<std::size_t>(std::max<std::int64_t>(expectedRows, 0));
    if (file)
        body.text.reserve(kHandedOn + kHandedOn / 4);
    DisplayNames names;
    names.Reserve(rows);
    std::vector<OutlookRow> run(kRun);
    std::vector<std::string> displays(kRun);
    std::size_t filled = 0;
    const auto writeRun = [&] {
        names.MakeUniqueInPlace(std::span(displays.data(), filled));
        for (std::size_t i = 0; i < filled; ++i) {
            WriteOutlookLine(body.text, run[i], displays[i], separator);
            ++body.rows;
            // Room for the whole body at the length of the lines so far, so it is not copied as
            // it grows.
            if (!file && body.rows == kRowsBeforeReserve && rows > kRowsBeforeReserve)
                body.text.reserve(body.text.size() / kRowsBeforeReserve * rows * 9 / 8);
            if (hooks.position)
                hooks.position(body.rows);
        }
        filled = 0;
        if (file && body.text.size() >= kHandedOn) {
            body.unwritten = !file->write(body.text);
            body.text.clear();
        }
    };
    while (!body.unwritten) {
        if (hooks.cancelled && hooks.cancelled()) {
            body.cancelled = true;
            break;
        }
        if (!query.Next()) {
            body.failed = !query.GetErrors().empty();
            break;
        }
        OutlookRow& values = run[filled];
        for (int column = 0; column < kOutlookColumns; ++column) {
            std::string& value = values[static_cast<std::size_t>(column)];
            query.GetStringInto(column + 1, value);
            value = QuoteFree(std::move(value));
        }
        WriteDisplayName(values, displays[filled]);
        if (++filled == kRun)
            writeRun();
    }
    if (!body.unwritten)
        writeRun();
    return body;
}

OutlookExportResult RunOutlookExport(const OutlookExportJob& job, const ExportProgressHooks& hooks,
                                     const std::function<void(std::int64_t rows)>& counted)
{
    using Outcome = OutlookExportResult::Outcome;
    OutlookExportResult result;
    const std::optional<std::string> fromPart = search::FromWherePart(job.statement);
    if (!fromPart)
        return result;
    WTransaction connection;
    // The count and the rows read in one transaction, so they see the same rows.
    if (!BeginExportReading(connection, job.databaseFile))
        return result;
    std::int64_t rows = 0;
    {
        WForwardQuery count(&connection);
        if (!count.Open("select count(*) from (select 1 " + *fromPart + ")") || !count.Next())
            return result;
        rows = count.GetLong(1);
    }
    if (counted)
        counted(rows);
    if (rows == 0) {
        result.outcome = Outcome::NoRows;
        return result;
    }
    ExportBody body;
    result.outcome = WriteExportFile(connection, job.statement, job.path,
                                     [&](WForwardQuery& query, win::AtomicFileWriter& file) -> const ExportBody& {
                                         body = CollectOutlookBody(query, rows, job.header, job.separator, hooks, &file);
                                         return body;
                                     });
    result.rows = body.rows;
    return result;
}

}  // namespace searchexport
