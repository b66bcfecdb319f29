// The rights table of the server file: rows for a file and for a folder, granted bits from the
// probe's last output line, and a mask of 0 with a log line when the probe fails, hangs or the
// file is missing. The real probe is the built rur.filesec; stand-in probes are small scripts.
#include "syncctl/file_access_rights.h"

#include "base/testsupport/services_stand_in.h"
#include "base/testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace {

// Each test gets a fresh temporary folder holding server.db and a services object whose program
// directory comes from the build. A test constructs HFileAccessRights over a path, sets timeout_ms
// and, where it wants a scripted probe, probe_program before the first call, and then checks the
// mask, the rows or the collected log. Scripted probes fix the output and the exit code, so the
// expected mask doesn't depend on the machine. The folder test runs the built probe, so its result
// follows what the account running the tests may do in its own temporary folder.
class FileAccessRightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        services_.programDirectory = RUR_PROGRAM_DIR_BUILT;
        testsupport::writeFile(file(), "data");
    }
    std::string file() const { return dir_.path() + "server.db"; }

    // A probe that prints the output and ends with the exit code; or, with hang, never ends.
    std::string probe(const std::string& output, int exitCode, bool hang = false)
    {
        // The counter gives every script its own name: the failure table below writes three
        // scripts before any of them runs, and under one shared name the last would replace the
        // other two.
        const std::string path = dir_.path() + "probe-" + std::to_string(++probes_);
        // The shell's printf turns the two characters \n into a line end, so callers write \\n in
        // C++; a single quote or a percent sign in the output would break the script. With exec
        // the sleep takes over the shell's process, so killing the probe ends the sleep too and
        // leaves no child behind.
        testsupport::writeFile(path, "#!/bin/sh\n" + (hang ? std::string("exec sleep 600\n")
                                                             : "printf '" + output + "'\nexit " +
                                                                   std::to_string(exitCode) + "\n"));
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // Names come back in table order, so comparing with a list checks the order of the rows as
    // well.
    static std::vector<std::string> granted(const std::vector<tagHAccessRight>& table)
    {
        std::vector<std::string> names;
        for (const tagHAccessRight& right : table) {
            if (right.granted)
                names.push_back(right.name);
        }
        return names;
    }

    testsupport::TempDir dir_;
    admintest::ServicesStandIn services_;
    int probes_ = 0;
};

TEST_F(FileAccessRightsTest, TheMaskOnTheLastLineGrantsExactlyItsRows)
{
    HFileAccessRights rights(&services_, file());
    rights.probe_program = probe("rur.filesec\\n\\nFile access privileges: 0x00120089\\n0x00120089\\n", 0);
    rights.timeout_ms = 60000;
    EXPECT_EQ(rights.GetAccessMask(), 0x00120089u);
    EXPECT_TRUE(services_.logged("4 HFileAccessRights::GetAccessMask - access mask = 00120089 for file " + file()));
    const auto table = rights.GetAccessRights();
    // An assertion that ends the test here keeps front() and back() below from running on an empty
    // table, which would be undefined.
    ASSERT_EQ(table.size(), 19u);
    EXPECT_EQ(table.front().name, "FILE_READ_DATA");
    EXPECT_EQ(table.back().name, "GENERIC_ALL");
    // The mask splits into 0x100000 SYNCHRONIZE, 0x20000 READ_CONTROL, 0x80 FILE_READ_ATTRIBUTES,
    // 0x8 FILE_READ_EA and 0x1 FILE_READ_DATA, which add up to 0x00120089.
    EXPECT_EQ(granted(table), (std::vector<std::string>{"FILE_READ_DATA", "FILE_READ_EA", "FILE_READ_ATTRIBUTES",
                                                        "SYNCHRONIZE", "READ_CONTROL"}));
    EXPECT_EQ(table.front().is_file, 1);
    EXPECT_EQ(table.front().is_pipe, 0);
    EXPECT_EQ(table.front().text, "???: har_FILE_READ_DATA");
}

TEST_F(FileAccessRightsTest, TheBuiltProbeGivesAFolderItsTwentyRows)
{
    HFileAccessRights rights(&services_, dir_.directory());
    rights.timeout_ms = 60000;
    const auto table = rights.GetAccessRights();
    ASSERT_EQ(table.size(), 20u);
    // Bit 0x1 is named for listing when the path is a folder and for reading data when it is a
    // file, so the first row shows which of the two tables was chosen.
    EXPECT_EQ(table.front().name, "FILE_LIST_DIRECTORY");
    EXPECT_EQ(table.front().is_directory, 1);
    const auto names = granted(table);
    for (const char* name : {"FILE_LIST_DIRECTORY", "FILE_ADD_FILE", "FILE_TRAVERSE", "WRITE_DAC"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    // A probe that simply granted all rows would pass the loop above; these three must stay out
    // even for the folder's owner.
    for (const char* name : {"GENERIC_ALL", "MAXIMUM_ALLOWED", "ACCESS_SYSTEM_SECURITY"})
        EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST_F(FileAccessRightsTest, EveryFailureGivesNoRightsAndALogLine)
{
    struct Case {
        const char* name;
        std::string file;
        std::string program;  // empty: the built probe
        std::string logged;
    };
    // The "no mask line" probe ends with exit code 0 but prints four hex digits where the good
    // probe printed eight, so a successful exit alone must not yield a mask.
    const Case cases[] = {
        {"missing file", dir_.path() + "missing.db", "", "2 HAccessRights::GetAccessRights - file \"" + dir_.path() + "missing.db\" does not exist"},
        {"no file name", "", "", "2 HFileAccesRights::DirFileExists - file name missing"},
        {"probe cannot start", file(), dir_.path() + "no-such-probe", "1 HFileAccessRights::GetAccessMask - failed to start rur.filesec"},
        {"probe fails", file(), probe("Failed\\n", 2), "1 HFileAccessRights::GetAccessMask - rur.filesec could not probe the file, exit code 2"},
        {"no mask line", file(), probe("0x0012\\n", 0), "1 HFileAccessRights::GetAccessMask - rur.filesec could not probe"},
        {"probe hangs", file(), probe("", 0, true), "1 HFileAccessRights::GetAccessMask - rur.filesec failed to terminate, process killed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the "no mask line" case could pass on the line left by "probe fails",
        // because its expected text is the beginning of that longer one.
        services_.log.clear();
        HFileAccessRights rights(&services_, c.file);
        rights.probe_program = c.program;
        // The hanging probe is killed; the others end long before their time.
        rights.timeout_ms = std::string(c.name) == "probe hangs" ? 300 : 60000;
        EXPECT_EQ(rights.GetAccessMask(), 0u);
        // On a mismatch the last log line is printed; the test for an empty log guards back(),
        // which has no element to return then.
        EXPECT_TRUE(services_.logged(c.logged)) << (services_.log.empty() ? "" : services_.log.back());
    }
}

}  // namespace
