// Captions of the record pages' fields and names of records for the notice of a take-back.
#include "app/taken_back_words.h"

#include "base/ui/ui_text.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "records/address/core/address_name.h"
#include "records/address/core/field_bindings.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace appstart {
namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A label's text as a caption: no keyboard mark ("&"), no colon or blanks at its end.
std::string captionOf(std::string text)
{
    std::erase(text, '&');
    while (!text.empty() && (text.back() == ':' || text.back() == ' '))
        text.pop_back();
    return text;
}

// The UI texts that may label the column, in the order they are tried: the page's own label, then
// the label of the address page's control that saves it.
std::vector<std::string> labelTags(const std::string& table, const std::string& column)
{
    // Columns whose label is named after something else than the column or its control.
    static const std::pair<const char*, const char*> kLabelOf[] = {
        {"zip_street", "plz"}, {"zip_postbox", "plz"}, {"ccodeid", "lkz"}, {"refid", "salutation"},
        {"titleid", "title"},
    };
    std::vector<std::string> tags{table + "_" + column};
    for (const addresscore::AddressPageField& field : addresscore::AddressPageFields()) {
        if (lower(field.column) != column || field.person != (table == "person"))
            continue;
        const std::string_view control = field.control;
        const std::size_t mark = control.find("_address_");
        if (mark != std::string_view::npos)
            tags.push_back("address_" + lower(control.substr(mark + 9)));
    }
    for (const auto& [of, label] : kLabelOf)
        if (column == of) {
            tags.push_back(table + "_" + label);
            tags.push_back(std::string("address_") + label);
        }
    return tags;
}

std::optional<std::string> personName(WTransaction& connection, std::int64_t personId)
{
    WQuery query(&connection);
    query.SetSQL("select trim(ifnull(firstname, '') || ' ' || ifnull(surname, '')) from person where personid = ?");
    query.SetParameter(1, WDataValue(personId));
    if (!query.Open() || !query.MoveFirst())
        return std::nullopt;
    return query.GetString(1);
}

}  // namespace

std::string FieldCaption(const std::string& table, const std::string& column)
{
    if (table != "address" && table != "person")
        return {};
    const std::string name = lower(column);
    for (const std::string& tag : labelTags(table, name)) {
        const std::string text = GetUiText(tag);
        if (!text.empty() && text.rfind("???", 0) != 0)
            return captionOf(text);
    }
    return {};
}

journal::ChangeWords TakenBackWords(WTransaction& connection)
{
    journal::ChangeWords words;
    words.caption = FieldCaption;
    words.record = [&connection](const std::string& table, std::int64_t row) -> std::optional<std::string> {
        if (table == "person")
            return personName(connection, row);
        if (table != "address")
            return std::nullopt;
        // The address's name as messages give it; its bare number when it has none.
        const std::string name = addresscore::AddressName(connection, static_cast<int>(row));
        return name == std::to_string(row) ? std::string() : name;
    };
    return words;
}

}  // namespace appstart
