// The name of an address for a message, read with a bound parameter.
#include "records/address/core/address_name.h"

#include "platform/data/wquery.h"
#include "platform/win/format_message.h"
#include "records/address/core/field_save.h"

namespace addresscore {

// Reads an address and its main contact in one query and settles on the best name available. The
// left join keeps an address that has no default person, whose name columns then add nothing. The
// person's name is used only when the company name is blank, and the outer trim removes the
// joining blank if one half is missing. A failed query or a missing row leaves both texts empty,
// which leads to the id.
std::string AddressName(WTransaction& transaction, int addressId)
{
    WQuery query(&transaction);
    query.SetSQL("select address.companyname, address.customerno, person.firstname, person.surname "
                 "from address left join person on person.addressid = address.addressid "
                 "and person.defaultperson = 1 where address.addressid = ?");
    query.SetParameter(1, WDataValue(static_cast<std::int64_t>(addressId)));
    std::string name;
    std::string number;
    if (query.Open() && query.MoveFirst()) {
        name = TrimBlanks(query.GetString(1));
        if (name.empty())
            name = TrimBlanks(TrimBlanks(query.GetString(3)) + " " + TrimBlanks(query.GetString(4)));
        number = TrimBlanks(query.GetString(2));
    }
    if (name.empty() && number.empty())
        return std::to_string(addressId);
    if (number.empty())
        return name;
    return name.empty() ? "(" + number + ")" : name + " (" + number + ")";
}

std::string RefusedEditText(const std::string& textTemplate, WTransaction* transaction, int addressId)
{
    return win::formatMessage(textTemplate, {transaction ? AddressName(*transaction, addressId) : std::to_string(addressId)});
}

}  // namespace addresscore
