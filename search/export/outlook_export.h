// The export of the search result for the mail client's address book: a header line and one
// line of 29 separated fields per found person, in one of two layouts (a person of a company,
// a private person), with a display name that is unique within the file.
#pragma once

#include "search/export/export_progress.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class WQuery;

namespace searchexport {

// The export's statement over the FROM and WHERE part of the result's statement; nothing when
// that statement has no " from ".
std::optional<std::string> OutlookExportStatement(const std::string& searchStatement);

// The columns of one row of the export statement, in its order.
enum OutlookColumn {
    kFirstName, kSurname, kEmail, kStreet, kCity, kZip, kCountry, kPhone1, kPhone2, kFax, kMobile, kWww,
    kCompany, kAddressInfo, kPersonInfo, kOutlookColumns
};
using OutlookRow = std::array<std::string, kOutlookColumns>;

// The display names written so far in one export; a name that matches an earlier one (first 28
// characters, ASCII letter case ignored) gets a counter.
class DisplayNames {
public:
    std::string MakeUnique(std::string name);

private:
    std::vector<std::string> names_;  // each cut to 31 characters
};

// The display name before the uniqueness rule.
std::string DisplayName(const OutlookRow& row);

// One line with its CR LF; the values are taken as they are (double quotes already replaced).
std::string OutlookLine(const OutlookRow& row, const std::string& separator, DisplayNames& names);

// Reads every row of the open query into the body after the header line. The query holds the
// export statement's columns.
ExportBody CollectOutlookBody(WQuery& query, const std::string& header, const std::string& separator,
                              const ExportProgressHooks& hooks);

}  // namespace searchexport
