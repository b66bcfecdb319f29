// The mail-client export's lines, display names and row loop.
#include "search/export/outlook_export.h"

#include "platform/data/wquery.h"
#include "search/export/export_file.h"
#include "search/terms/search_statement.h"

namespace searchexport {

namespace {

constexpr int kFields = 29;

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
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

std::string DisplayNames::MakeUnique(std::string name)
{
    int counter = 1;
    for (const std::string& earlier : names_) {
        if (!EqualIgnoringAsciiCase(Utf8Prefix(name, 28), Utf8Prefix(earlier, 28)))
            continue;
        std::string cut = Utf8Prefix(name, 25);
        cut.append(25 - Utf8Length(cut), ' ');
        name = cut + "(" + std::to_string(counter++) + ")";
    }
    names_.push_back(Utf8Prefix(name, 31));
    return name;
}

std::string OutlookLine(const OutlookRow& row, const std::string& separator, DisplayNames& names)
{
    std::array<std::optional<std::string>, kFields + 1> fields;  // 1-based; empty optional: no column
    const bool company = !TrimBlanks(row[kCompany]).empty();
    fields[1] = row[kFirstName];
    fields[2] = row[kSurname];
    fields[4] = names.MakeUnique(DisplayName(row));
    fields[6] = row[kEmail];
    if (company) {
        fields[12] = row[kPhone2];
        fields[16] = row[kStreet];
        fields[17] = row[kCity];
        fields[18] = row[kZip];
        fields[20] = row[kCountry];
        fields[21] = row[kWww];
        fields[22] = row[kPhone1];
        fields[23] = row[kFax];
        fields[25] = row[kCompany];
    } else {
        fields[7] = row[kStreet];
        fields[8] = row[kCity];
        fields[9] = row[kZip];
        fields[11] = row[kCountry];
        fields[12] = row[kPhone1];
        fields[13] = row[kFax];
        fields[14] = row[kMobile];
        fields[15] = row[kWww];
    }
    fields[29] = row[kAddressInfo] + "\r\n" + row[kPersonInfo];

    std::string line;
    for (int field = 1; field <= kFields; ++field) {
        if (fields[field])
            line += "\"" + *fields[field] + "\"";
        line += field < kFields ? separator : "\r\n";
    }
    return line;
}

ExportBody CollectOutlookBody(WQuery& query, const std::string& header, const std::string& separator,
                              const ExportProgressHooks& hooks)
{
    ExportBody body;
    body.text.reserve(1000000);
    body.text = header + "\r\n";
    DisplayNames names;
    for (bool row = query.MoveFirst(); row; row = query.MoveNext()) {
        if (hooks.cancelled && hooks.cancelled()) {
            body.cancelled = true;
            break;
        }
        OutlookRow values;
        for (int column = 0; column < kOutlookColumns; ++column)
            values[static_cast<std::size_t>(column)] = QuoteFree(query.GetString(column + 1));
        body.text += OutlookLine(values, separator, names);
        ++body.rows;
        if (hooks.position)
            hooks.position(body.rows);
    }
    return body;
}

}  // namespace searchexport
