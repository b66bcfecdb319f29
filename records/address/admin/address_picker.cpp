// The address picker's statement rewrite and type-ahead search.
#include "records/address/admin/address_picker.h"

#include "platform/win/case_fold.h"

namespace addressadmin {

namespace {

// True when the value is longer than the prefix and begins with it, compared in the one case
// fold of the programs (Latin, Greek and Cyrillic letters). Folding maps whole characters, so a
// byte prefix of the folded forms is a prefix in characters.
bool startsWithIgnoringCase(const std::string& value, std::string_view prefix)
{
    const std::string v = win::foldUpperText(value);
    const std::string p = win::foldUpperText(prefix);
    return v.size() > p.size() && v.compare(0, p.size(), p) == 0;
}

}  // namespace

std::size_t FindOrderBy(std::string_view sql, std::string_view keyword)
{
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    if (keyword.empty() || sql.size() < keyword.size())
        return std::string_view::npos;
    for (std::size_t at = 0; at + keyword.size() <= sql.size(); ++at) {
        std::size_t i = 0;
        while (i < keyword.size() && upper(sql[at + i]) == upper(keyword[i]))
            ++i;
        if (i == keyword.size())
            return at;
    }
    return std::string_view::npos;
}

std::string PickerLayoutStatement(std::string_view sql)
{
    const std::size_t orderBy = FindOrderBy(sql);
    std::string cut(orderBy == std::string_view::npos ? sql : sql.substr(0, orderBy));
    return cut + " and address.addressid = 0";
}

int PickerColumnWidth(int gridWidth, int columnCount)
{
    if (columnCount <= 0)
        return 0;
    return (gridWidth - 10) / columnCount;
}

char TypeAheadCharacter(char typed)
{
    return (typed >= 'a' && typed <= 'z') ? static_cast<char>(typed - 'a' + 'A') : typed;
}

std::optional<std::size_t> FindTypeAheadRow(const std::vector<std::string>& values, std::size_t current,
                                             std::string_view typed)
{
    for (std::size_t row = current + 1; row < values.size(); ++row)
        if (startsWithIgnoringCase(values[row], typed))
            return row;
    return std::nullopt;
}

}  // namespace addressadmin
