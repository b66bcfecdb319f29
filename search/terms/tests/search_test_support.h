// Fixtures of the search tests: a temporary folder, a host that records log lines and boxes,
// predictable words for the display texts, and copies of the built databases (the address
// database made from the shipped schema and seed, and the UI texts with "search_sql").
#pragma once

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "search/terms/search_term_host.h"
#include "search/terms/search_term_texts.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace searchtest {

using TempDir = testsupport::TempDir;

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeFile(const std::string& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary) << data;
}

// NUL-terminated strings one after another, as a saved search holds them.
inline std::string stcBytes(const std::vector<std::string>& strings)
{
    std::string out;
    for (const std::string& s : strings) {
        out += s;
        out.push_back('\0');
    }
    return out;
}

struct RecordingHost : SearchTermHost {
    struct Box {
        std::string caption;
        std::string text;
    };
    std::vector<std::pair<std::string, int>> log;
    std::vector<Box> boxes;

    void WriteDebugLog(const std::string& text, int level) override { log.emplace_back(text, level); }
    void ShowMessage(const std::string& caption, const std::string& text) override { boxes.push_back({caption, text}); }
    bool logged(const std::string& text) const
    {
        for (const auto& line : log)
            if (line.first == text)
                return true;
        return false;
    }
};

// English words for the display texts; any other tag reads as "<tag>".
inline void installWords()
{
    static const std::map<std::string, std::string> words = {
        {"searchterm_or", "or"},           {"searchterm_and", "and"},
        {"searchterm_not", "not"},         {"searchterm_startswith", "starts with"},
        {"searchterm_contains", "contains"}, {"searchterm_is_set", "is set"},
        {"searchterm_has_value", "has a value"}, {"searchterm_has", "has"},
    };
    SetUiTextLookup([](const std::string& tag) {
        const auto it = words.find(tag);
        return it != words.end() ? it->second : "<" + tag + ">";
    });
}

// A copy of a database of the build's program directory in the folder.
inline std::string copyBuiltDatabase(const TempDir& dir, const std::string& name)
{
    const std::string source = std::string(RUR_PROGRAM_DIR_BUILT) + "Database/" + name;
    const std::string target = dir.file(name);
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    return target;
}

// The English text of a tag in the built UI texts.
inline std::string builtUiText(const std::string& tag)
{
    TempDir dir;
    WTransaction texts;
    texts.SetDatabaseFile(copyBuiltDatabase(dir, "Message.DB"));
    if (!texts.Connect())
        return {};
    WQuery query(&texts);
    query.SetSQL("select englisch from QK_message where tagname = ?");
    query.SetParameter(1, WDataValue(tag));
    return query.Open() && query.GetRowCount() == 1 ? query.GetString(1) : std::string();
}

// A field's condition with the index range of its pattern's literal start (of two characters or
// more), the lower bound telling the planner the share of texts the range is expected to hold.
inline std::string inRange(const std::string& field, const std::string& low, const std::string& high,
                           const std::string& pattern, const std::string& share)
{
    return "(likelihood(" + field + " >= '" + low + "' collate nocase, " + share + ") and " + field + " < '" + high +
           "' collate nocase and " + field + " like '" + pattern + "')";
}

// The range of the texts with the capital I with dot (which like() lets match "i") in place.
inline std::string dottedIIn(const std::string& field, const std::string& before, const std::string& pattern)
{
    return "(likelihood(" + field + " >= '" + before + "\xC4\xB0' collate nocase, 0.001) and likelihood(" + field +
           " < '" + before + "\xC4\xB1' collate nocase, 0.001) and " + field + " like '" + pattern + "')";
}

}  // namespace searchtest
