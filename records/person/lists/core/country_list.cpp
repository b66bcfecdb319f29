// The countries' reads and writes and the default country in the settings key.
#include "records/person/lists/core/country_list.h"

#include "base/core/contact_services.h"
#include "base/text/sql_escape.h"
#include "base/ui/ui_text.h"
#include "platform/data/wquery.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"
#include "records/address/core/default_country.h"
#include "records/person/lists/core/known_lists.h"

namespace listscore {

namespace {

// Keeps the countries in memory as entries_, writes changes to the database and stores the default
// country's id in the registry. Add, Modify and Delete test their input against entries_, so
// Reload has to run before them and again after a write, which does not touch the entries. Writes
// go through WriteOutcome, which yields the outcome the caller shows. The default is a separate
// value without a link to the table, so Add and DropStaleDefault take care that it does not point
// to the wrong country.
constexpr const char* kCountryStatement =
    "SELECT  CCODEID, CODE, COUNTRY\nFROM DBA.COUNTRYCODE COUNTRYCODE\nWHERE CODE != ' '\nORDER BY CODE COLLATE LOCALE, COUNTRY COLLATE LOCALE\n";

win::RegistryKey settingsKey(ContactServices& services)
{
    return win::RegistryKey(services.GetRegistryRoot(), services.GetSettingsKey());
}

}  // namespace

std::string CountryLine(std::string_view code, std::string_view country)
{
    // The code is padded to five characters so that the names line up in a fixed-width list: "AT"
    // gets three blanks. A code of five or more characters is followed by the name directly.
    std::string line(code);
    if (line.size() < 5)
        line.append(5 - line.size(), ' ');
    return line.append(country);
}

CountryListEditor::CountryListEditor(ContactServices& services) : services_(services) {}

bool CountryListEditor::Reload()
{
    // Emptied first, so a missing transaction or a failed query leaves no old entries behind.
    // Pointers handed out by Find are invalid from here on.
    entries_.clear();
    if (!services_.GetTransaction())
        return false;
    WQuery query(services_.GetTransaction());
    query.SetName("AddressCountryCode::query_lbset");
    if (!query.Open(kCountryStatement))
        return false;
    // Columns count from 1 in the order of the SELECT list: id, code, name. Changing
    // kCountryStatement means changing these numbers too.
    for (bool on = query.MoveFirst(); on; on = query.MoveNext())
        entries_.push_back({query.GetLong(1), query.GetString(2), query.GetString(3)});
    return true;
}

// The pointer leads into entries_ and holds until the next Reload; null when the id is not loaded.
const CountryEntry* CountryListEditor::Find(std::int64_t id) const
{
    for (const CountryEntry& entry : entries_)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

bool CountryListEditor::lineTaken(const std::string& line, std::int64_t except) const
{
    // Code and name are compared together as the displayed line, so the same code with another
    // name is allowed. The entry with the id except is passed over, which lets a country be
    // compared with the others but not with itself.
    for (const CountryEntry& entry : entries_)
        if (entry.id != except && SameIgnoringCase(CountryLine(entry.code, entry.country), line))
            return true;
    return false;
}

Outcome CountryListEditor::Add(std::string_view code, std::string_view country, bool makeDefault, std::int64_t* newId)
{
    // The code is brought to its stored form before any test, so " at " and "AT" count as the same
    // code. The name keeps its case.
    const std::string upperCode = AsciiUpper(TrimBlanks(code));
    const std::string name = TrimBlanks(country);
    if (upperCode.empty())
        return Outcome::NoName;
    // -1 is meant to match no entry, so the new line is compared with the whole list.
    if (lineTaken(CountryLine(upperCode, name), -1))
        return Outcome::Exists;
    const std::int64_t id = services_.GetNextId("COUNTRYCODE", "CCODEID");
    // An id of 0 means none was obtained; nothing has been written at this point.
    if (id == 0)
        return NoIdOutcome(services_);
    const std::string insert =
        win::formatMessage("insert into COUNTRYCODE (CCODEID, CODE, COUNTRY) values ( %1!d!, '%2!s!', '%3!s!')",
                           {id, apptext::EscapeSqlString(upperCode), apptext::EscapeSqlString(name)});
    // A failed insert returns here, before the default is touched, so the settings cannot name a
    // country that was not stored.
    if (const Outcome outcome = WriteOutcome(services_, [&] { return services_.UpdateDB(insert); });
        outcome != Outcome::Written)
        return outcome;
    // The second branch covers a new id equal to a default left over from a deleted country:
    // without it the new country would become the default unasked.
    if (makeDefault)
        SetDefaultCountry(id);
    else if (DefaultCountry() == std::to_string(id))
        RemoveDefaultCountry();
    if (newId)
        *newId = id;
    return Outcome::Written;
}

Outcome CountryListEditor::Modify(std::int64_t id, std::string_view code, std::string_view country)
{
    const CountryEntry* selected = Find(id);
    // An id that is no longer loaded is refused like no selection, and selected can be used below
    // without a null test.
    if (id == 0 || !selected)
        return Outcome::NothingSelected;
    const std::string upperCode = AsciiUpper(TrimBlanks(code));
    const std::string name = TrimBlanks(country);
    if (upperCode.empty())
        return Outcome::NoName;
    const std::string line = CountryLine(upperCode, name);
    // Exists also stands for an entry that changes nothing. That second comparison is exact and
    // lineTaken skips the own id, so correcting "austria" to "Austria" is written.
    if (lineTaken(line, id) || line == CountryLine(selected->code, selected->country))
        return Outcome::Exists;
    const std::string update =
        win::formatMessage("update COUNTRYCODE set CODE = '%1!s!', country = '%2!s!' where CCODEID = %3!d!",
                           {apptext::EscapeSqlString(upperCode), apptext::EscapeSqlString(name), id});
    return WriteOutcome(services_, [&] { return services_.UpdateDB(update); });
}

Outcome CountryListEditor::Delete(std::int64_t id)
{
    if (id == 0 || !Find(id))
        return Outcome::NothingSelected;
    // The addresses of the country get the blank country; the country goes only with them.
    return WriteOutcome(services_, [&] {
        // The first statement comes from the UI text table and takes the id as its argument, so an
        // edit of that text changes the SQL run here. It stands before the delete so that the
        // addresses are moved off the country first.
        return services_.UpdateDBBatch({win::formatMessage(GetUiText("lbset_country_deleteset0"), {id}),
                                        win::formatMessage("delete from COUNTRYCODE WHERE CCODEID =%1!d!", {id})});
    });
}

std::string CountryListEditor::DefaultCountry() const
{
    const win::RegistryKey key = settingsKey(services_);
    const std::optional<std::int64_t> value = addresscore::ReadDefaultCountryCode(key);
    // An empty text means that no default country could be read.
    return value ? std::to_string(*value) : std::string();
}

bool CountryListEditor::SetDefaultCountry(std::int64_t id)
{
    if (!services_.IsRegistryWritable())
        return false;
    const std::string value = std::to_string(id);
    const win::RegistryKey key = settingsKey(services_);
    // The key is created first, since it may not exist yet; if that fails, the value is not
    // attempted.
    if (key.create() != win::RegStatus::Ok || key.setText(addresscore::kDefaultCountryCodeValue, value) != win::RegStatus::Ok)
        return false;
    services_.WriteDebugLog("AddressCountryCode::btn_lbset_add_Click:: new default country code: " + value, 4);
    return true;
}

bool CountryListEditor::RemoveDefaultCountry()
{
    if (!services_.IsRegistryWritable())
        return false;
    // An empty value, not a missing one: a missing value gets the shipped default at the next start.
    const win::RegistryKey key = settingsKey(services_);
    // Unlike SetDefaultCountry this does not create the key: without a key there is no default to
    // empty, and the result is false.
    if (!key.exists() || key.setText(addresscore::kDefaultCountryCodeValue, "") != win::RegStatus::Ok)
        return false;
    services_.WriteDebugLog("AddressCountryCode::btn_lbset_add_Click:: default country code deleted ", 4);
    return true;
}

// Returns true only when a stale default was really removed; false covers both a valid default and
// a check that could not be made.
bool CountryListEditor::DropStaleDefault()
{
    const std::string value = DefaultCountry();
    const win::RegistryKey key = settingsKey(services_);
    if (value.empty()) {
        // A value that is no country id at all is stale as well; an empty one is "no default".
        const std::optional<win::RegValue> stored = key.value(addresscore::kDefaultCountryCodeValue);
        // DefaultCountry gives the same empty text for no value, an empty value and an unreadable
        // one, so the raw value is looked at. Only one that is present and not an empty text is
        // removed.
        if (stored && !(stored->type == win::RegType::Text && stored->text.empty()))
            return RemoveDefaultCountry();
        return false;
    }
    // Without a connection, or if the query fails, the default stays: not being able to look is no
    // proof that the country is gone.
    if (!services_.GetTransaction())
        return false;
    WQuery query(services_.GetTransaction());
    query.SetName("AddressCountryCode::query_lbset");
    // The value was formatted from an integer by DefaultCountry, so it can be appended without
    // quotes or escaping.
    if (!query.Open("SELECT CCODEID FROM DBA.COUNTRYCODE COUNTRYCODE WHERE CCODEID = " + value))
        return false;
    // No row means the country no longer exists; RemoveDefaultCountry is called in that case
    // alone.
    return !query.MoveFirst() && RemoveDefaultCountry();
}

}  // namespace listscore
