// Reader of the post-code source (data/zipcity/orte.txt): one town per line as "ort;plz;staat"
// after a header line naming those columns; '#' starts a comment line.
#pragma once

#include "data/tools/source_error.h"

#include <string>
#include <string_view>
#include <vector>

namespace dbsource {

struct PostCodeRow {
    std::string ort;    // town
    std::string plz;    // post code
    std::string staat;  // country code as the address page shows it ("D", "A", "CH")
};

// Parses the content of the source; faults are appended to errors with their line.
std::vector<PostCodeRow> parsePostCodes(std::string_view content, const std::string& fileName,
                                        SourceErrors& errors);

}  // namespace dbsource
