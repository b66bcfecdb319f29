// The wizard's person list and address contacts, read with bound parameters.
#include "email/references/core/reference_lists.h"

#include "base/text/sql_escape.h"
#include "platform/data/wquery.h"

namespace emailref {
namespace {

// The same pattern is bound twice, once for EMAIL and once for FREEFIELD1. The join on ADDRESSID
// leaves out a person whose address row is missing.
constexpr const char* kContactNamesSql =
    "SELECT  ADDRESS.COMPANYNAME, PERSON.SURNAME, PERSON.FIRSTNAME, PERSON.PERSONID\n"
    "FROM DBA.ADDRESS ADDRESS, DBA.PERSON PERSON\n"
    "WHERE ( PERSON.EMAIL like ?  OR PERSON.FREEFIELD1  like ?)  AND ADDRESS.ADDRESSID   = PERSON.ADDRESSID\n";

// Column 4 decides below whether a row becomes the main contact or a further one.
constexpr const char* kAddressSql =
    "SELECT  ADDRESS.COMPANYNAME, PERSON.SURNAME, PERSON.FIRSTNAME, PERSON.DEFAULTPERSON\n"
    "FROM DBA.ADDRESS ADDRESS, DBA.PERSON PERSON\n"
    "WHERE ADDRESS.ADDRESSID   = PERSON.ADDRESSID AND ADDRESS.ADDRESSID   = ?\n";

}  // namespace

std::string JoinNonEmpty(const std::vector<std::string>& parts)
{
    std::string joined;
    for (const std::string& part : parts) {
        if (part.empty())
            continue;
        // Testing the joined text rather than the position keeps a skipped first part from leaving
        // a comma: {"", "Meier", "Eva"} gives "Meier, Eva".
        if (!joined.empty())
            joined += ", ";
        joined += part;
    }
    return joined;
}

std::vector<std::string> PersonsUsingAddress(WTransaction& transaction, const std::string& address)
{
    std::vector<std::string> names;
    WQuery query(&transaction);
    query.SetSQL(kContactNamesSql);
    // The outer percent signs find the address inside a longer value too, as EMAIL may hold
    // several joined by commas.
    const std::string pattern = "%" + apptext::EscapeLikePattern(address) + "%";
    query.SetParameter(1, WDataValue(pattern));
    query.SetParameter(2, WDataValue(pattern));
    if (!query.Open())
        return names;
    for (bool row = query.MoveFirst(); row; row = query.MoveNext())
        names.push_back(JoinNonEmpty({query.GetString(1), query.GetString(2), query.GetString(3)}));
    return names;
}

AddressContacts ReadAddressContacts(WTransaction& transaction, std::int64_t addressId)
{
    AddressContacts contacts;
    WQuery query(&transaction);
    query.SetSQL(kAddressSql);
    query.SetParameter(1, WDataValue(addressId));
    // An address without persons gives no row through the join, so its company name stays empty as
    // well.
    if (!query.Open() || !query.MoveFirst())
        return contacts;
    // The company is the same on each row, so it is read once from the row MoveFirst reached; the
    // loop then starts on that same row.
    contacts.company = query.GetString(1);
    for (bool row = true; row; row = query.MoveNext()) {
        std::string name = JoinNonEmpty({query.GetString(2), query.GetString(3)});
        if (query.GetLong(4) != 0)
            contacts.mainContact = std::move(name);
        else
            contacts.furtherContacts.push_back(std::move(name));
    }
    return contacts;
}

}  // namespace emailref
