// The address block functions of a print connection, built by the clipboard copy's builder.
#include "records/address/admin/address_block_functions.h"

#include "platform/data/wtransaction.h"
#include "records/address/admin/clipboard_block.h"

#include <string>
#include <vector>

namespace addressadmin {

namespace {

std::string argument(const std::vector<WDataValue>& arguments, std::size_t index)
{
    return index < arguments.size() ? TrimBlanks(arguments[index].GetString()) : std::string();
}

bool german(const std::vector<WDataValue>& arguments)
{
    return argument(arguments, 0) == "de";
}

// Salutation, title, first name and surname from four arguments in a row, from `first` on.
void takeName(ClipboardAddress& address, const std::vector<WDataValue>& arguments, std::size_t first)
{
    std::size_t at = first;
    for (std::string* part : {&address.salutation, &address.title, &address.firstName, &address.surname})
        *part = argument(arguments, at++);
}

}  // namespace

bool AddAddressBlockFunctions(WTransaction& connection, HomeCountry homeCountry)
{
    const bool addressee = connection.AddFunction("addressee", 5, [](const std::vector<WDataValue>& a) {
        ClipboardAddress address;
        takeName(address, a, 1);
        // A line of its own on paper: the English line's blank before a missing salutation goes.
        return WDataValue(TrimBlanks(PersonLine(address, german(a))));
    });
    const bool block = connection.AddFunction("addressblock", 12, [](const std::vector<WDataValue>& a) {
        ClipboardAddress address;
        address.companyName = argument(a, 1);
        address.companyLine2 = argument(a, 2);
        takeName(address, a, 3);
        address.personLine2 = argument(a, 7);
        address.street = argument(a, 8);
        address.streetZip = argument(a, 9);
        address.city = argument(a, 10);
        address.country = argument(a, 11);
        std::string text = BuildClipboardBlock(address, ClipboardLayout::Street, german(a));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return WDataValue(std::move(text));
    });
    const bool foreign =
        connection.AddFunction("foreigncountry", 2, [home = std::move(homeCountry)](const std::vector<WDataValue>& a) {
            // No country, or the empty row 0 of the country list.
            if (a.size() < 2 || a[0].IsNull() || a[0].GetLong() == 0)
                return WDataValue(std::string());
            const std::optional<std::int64_t> homeId = home ? home() : std::nullopt;
            if (homeId && *homeId == a[0].GetLong())
                return WDataValue(std::string());
            return WDataValue(argument(a, 1));
        });
    return addressee && block && foreign;
}

}  // namespace addressadmin
