// The probe's window-free parts: the folder of a path, the printed rights tables and the run's
// answers to bad arguments, called directly.
#include "filesec/access_bits.h"
#include "filesec/access_probe.h"
#include "filesec/rights_report.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

namespace {

std::string lineOf(const std::string& table, const std::string& description)
{
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(description))
            return line;
    }
    return "<none>";
}

TEST(RightsReport, TheFolderOfAPath)
{
    // The four cases are a normal path, a file right below the root, where the slash itself stays
    // as the folder, a bare name, which has no folder, and a relative folder, which comes back
    // relative.
    EXPECT_EQ(filesec::parentOf("/srv/rur/server.db"), "/srv/rur");
    EXPECT_EQ(filesec::parentOf("/x"), "/");
    EXPECT_EQ(filesec::parentOf("server.db"), "");
    EXPECT_EQ(filesec::parentOf("Sync/server.db"), "Sync");
}

TEST(RightsReport, FileTableTestsEachBitAndAllAccessOnlyWhenEveryBitIsThere)
{
    std::vector<std::string> logged;
    // Each entry becomes level, blank and text, so one string comparison checks both. The list
    // grows with every table printed through this callback, so its size of 23 holds only until the
    // next rightsTable call.
    const auto log = [&](std::string_view text, int level) { logged.push_back(std::to_string(level) + " " + std::string(text)); };
    const std::string all = filesec::rightsTable(filesec::FILE_ALL_ACCESS, false, log);
    EXPECT_TRUE(all.starts_with("File access privileges: 0x001f01ff\n"));
    EXPECT_EQ(lineOf(all, "all possible access"), "all possible access                      - yes");
    EXPECT_EQ(lineOf(all, "right to execute a file"), "right to execute a file                  - yes");
    EXPECT_EQ(lineOf(all, "right to create file(1)"), "right to create file(1)                  - for directories only");
    // The generic rights are bits of their own that the full file mask 0x001f01ff does not
    // contain, so even this table answers no.
    EXPECT_EQ(lineOf(all, "generic: read"), "generic: read                            - no");
    // A fatal check, because the next line reads index 13 and must not run on a shorter list.
    ASSERT_EQ(logged.size(), 23u);
    EXPECT_EQ(logged[13], "4 DisplayFileAccessMask - yes - FILE_WRITE_DATA\t - right to write file data                 - ");

    // One missing bit is enough: the row for all access compares the whole mask and does not
    // accept a part of it.
    const std::string almost = filesec::rightsTable(filesec::FILE_ALL_ACCESS & ~filesec::FILE_EXECUTE, false, log);
    EXPECT_EQ(lineOf(almost, "all possible access"), "all possible access                      - no");

    // The folder's table names other rows and ends with a blank line after the generic rights.
    const std::string folder = filesec::rightsTable(filesec::FILE_LIST_DIRECTORY, true, log);
    EXPECT_TRUE(folder.starts_with("Directory access privileges: 0x00000001\n"));
    EXPECT_EQ(lineOf(folder, "all possible access"), "all possible access                      - for files only");
    EXPECT_EQ(lineOf(folder, "right to list contents of diretory"),
              "right to list contents of diretory       - yes");
    EXPECT_EQ(lineOf(folder, "right to create file(2)"), "right to create file(2)                  - no");
    EXPECT_TRUE(folder.ends_with("generic: write                           - no\n\n"));
    // The counterpart of the folder's check above: the file table ends right after its last row,
    // with no blank line.
    EXPECT_TRUE(all.ends_with("generic: write                           - no\n"));
}

TEST(RightsReport, BadArgumentsEndWithoutAMask)
{
    struct Case {
        std::vector<std::string> args;
        std::string printed;
        std::string logged;
    };
    // An empty argument counts as a missing one. "server.db" has an empty folder and logs variant
    // (1), while "Sync/server.db" has a relative one and logs variant (2). The last path is a
    // slash plus PATH_MAX letters, one character more than PATH_MAX.
    const Case cases[] = {
        {{}, "Error: File name missing.", "1 _tmain - Parameter Dateiname fehlt"},
        {{""}, "Error: File name missing.", "1 _tmain - Parameter Dateiname fehlt"},
        {{"server.db"}, "Error: Directory name missing", "2 GetDirName - file path missing, need absolute path and file name (1)"},
        {{"Sync/server.db"}, "Error: Directory name missing", "2 GetDirName - file path missing, need absolute path and file name (2)"},
        {{"/" + std::string(PATH_MAX, 'a')}, "Error: File name too long", "1 _tmain - file name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed);
        std::ostringstream out;
        std::vector<std::string> logged;
        const int code = filesec::RunFileSec(c.args, out, [&](std::string_view text, int level) {
            logged.push_back(std::to_string(level) + " " + std::string(text));
        });
        EXPECT_EQ(code, filesec::kExitBadArgument);
        EXPECT_NE(out.str().find(c.printed), std::string::npos) << out.str();
        // A mask is printed with the prefix 0x, so its absence from the whole output shows that no
        // mask was given.
        EXPECT_EQ(out.str().find("0x"), std::string::npos);
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // logged.
        ASSERT_FALSE(logged.empty());
        EXPECT_TRUE(logged.back().starts_with(c.logged)) << logged.back();
    }
}

}  // namespace
