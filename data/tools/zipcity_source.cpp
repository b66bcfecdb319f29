// Parser of the post-code source: a header line, then "ort;plz;staat" rows with no empty field,
// no blanks around a field and no row twice.
#include "data/tools/zipcity_source.h"

#include <set>
#include <tuple>

namespace dbsource {
namespace {

// Reads the post-code list line by line into rows, skipping empty and comment lines. The first
// line left must be the header; later ones are split, checked for their three fields and compared
// with the rows already taken. A faulty line adds one error and is dropped while reading goes on,
// so the rows are complete only if errors stayed empty.
constexpr std::string_view kHeader = "ort;plz;staat";

// The fields are views into line. A closing ';' yields an empty last field: "a;b;" has three
// fields, so it fails the check for empty fields, not the count.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(';', start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
}

bool hasOuterBlank(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return !s.empty() && (blank(s.front()) || blank(s.back()));
}

}  // namespace

std::vector<PostCodeRow> parsePostCodes(std::string_view content, const std::string& fileName,
                                        SourceErrors& errors) {
    std::vector<PostCodeRow> rows;
    if (!isValidUtf8(content)) errors.push_back({fileName, 0, "the file is not valid UTF-8"});
    std::set<std::tuple<std::string, std::string, std::string>> seen;
    bool headerSeen = false;
    std::size_t pos = 0;
    int number = 0;
    while (pos < content.size()) {
        std::size_t end = content.find('\n', pos);
        if (end == std::string_view::npos) end = content.size();
        std::string_view line = content.substr(pos, end - pos);
        pos = end + 1;
        // Skipped lines count too, so the number matches the file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (!headerSeen) {
            if (line != kHeader) errors.push_back({fileName, number, "the first line must read \"" + std::string(kHeader) + "\""});
            // Set even after a wrong header, so that is reported once and the following lines are
            // still checked as rows.
            headerSeen = true;
            continue;
        }
        const auto fields = splitFields(line);
        if (fields.size() != 3) {
            errors.push_back({fileName, number, "expected three fields \"ort;plz;staat\""});
            continue;
        }
        bool ok = true;
        for (const auto field : fields) {
            if (field.empty() || hasOuterBlank(field)) {
                errors.push_back({fileName, number, "empty field or blanks around a field"});
                ok = false;
                break;
            }
        }
        if (!ok) continue;
        PostCodeRow row{std::string(fields[0]), std::string(fields[1]), std::string(fields[2])};
        // The whole triple is the key, so a town may appear with several post codes. The set takes
        // copies, which leaves row free to be moved below.
        if (!seen.emplace(row.ort, row.plz, row.staat).second) {
            errors.push_back({fileName, number, "the row is listed twice"});
            continue;
        }
        rows.push_back(std::move(row));
    }
    if (!headerSeen) errors.push_back({fileName, 0, "no header line \"" + std::string(kHeader) + "\""});
    return rows;
}

}  // namespace dbsource
