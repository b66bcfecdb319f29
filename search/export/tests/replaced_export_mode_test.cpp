// An export that replaces the file the user chose leaves that file's mode as it was, whichever
// export writes it: the serial letter, the mail client's address book, and the header line that
// stands for an export without rows, and its owner where the account may give it. A new file
// gets the mode of a new file of its folder.
#include "base/testsupport/temp_dir.h"
#include "platform/win/file_modes.h"
#include "search/export/export_file.h"
#include "search/export/outlook_export.h"
#include "search/export/serial_letter_export.h"
#include "search/export/tests/export_test_support.h"

#include "tools/csvimport/core/tests/import_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace searchexport {
namespace {

class ReplacedExportModeTest : public importtest::DatabaseTest {
protected:
    void SetUp() override
    {
        importtest::DatabaseTest::SetUp();
        Execute("insert into address (addressid, userid, groupid, companyname, city) values (10, 1, 1, 'Firma', 'Ort')");
        Execute("insert into person (personid, addressid, defaultperson, surname, firstname) values "
                "(20, 10, 1, 'Abel', 'Anna')");
    }

    static unsigned ModeOf(const std::string& path)
    {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }
};

TEST_F(ReplacedExportModeTest, TheReplacedFileKeepsItsModeAndANewOneIsPrivate)
{
    const std::string search = "SELECT ADDRESS.ADDRESSID, PERSON.PERSONID from ADDRESS ADDRESS, PERSON PERSON "
                               "LEFT JOIN COUNTRYCODE COUNTRYCODE ON COUNTRYCODE.CCODEID = ADDRESS.CCODEID "
                               "WHERE ADDRESS.ADDRESSID = PERSON.ADDRESSID and ADDRESS.ADDRESSID = 10";
    struct Export {
        const char* name;
        std::function<bool(const std::string& path)> run;
    };
    const Export exports[] = {
        {"serial letter",
         [&](const std::string& path) {
             const SerialLetterJob job{database_, *SerialLetterStatement(kEnglishSerialLetterSql, search), ";", path};
             return RunSerialLetterExport(job, {}).outcome == ExportOutcome::Written;
         }},
        {"address book",
         [&](const std::string& path) {
             const OutlookExportJob job{database_, *OutlookExportStatement(search), "H", ";", path};
             return RunOutlookExport(job, {}, {}).outcome == ExportOutcome::Written;
         }},
        {"header line", [](const std::string& path) { return WriteExportFile(path, "H\r\n"); }},
    };
    for (const Export& e : exports) {
        for (const unsigned before : {0644u, 0600u, 0664u, 0640u}) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "%04o", before);
            SCOPED_TRACE(std::string(e.name) + " " + octal);
            const std::string path = (dir_ / "chosen.csv").string();
            std::filesystem::remove(path);
            std::ofstream(path) << "old";
            ASSERT_EQ(::chmod(path.c_str(), before), 0);
            // The superuser may give any owner: the file of another account stays that account's.
            const bool otherOwner = ::geteuid() == 0;
            if (otherOwner) {
                ASSERT_EQ(::chown(path.c_str(), 4321, 4321), 0);
            }
            ASSERT_TRUE(e.run(path));
            if (otherOwner) {
                struct stat info {};
                ASSERT_EQ(::stat(path.c_str(), &info), 0);
                EXPECT_EQ(info.st_uid, 4321u);
                EXPECT_EQ(info.st_gid, 4321u);
            }
            EXPECT_EQ(ModeOf(path), before) << "octal " << std::oct << ModeOf(path);
            EXPECT_NE(testsupport::readFile(path), "old");
        }
        SCOPED_TRACE(std::string(e.name) + " new");
        const std::string fresh = (dir_ / "new.csv").string();
        std::filesystem::remove(fresh);
        ASSERT_TRUE(e.run(fresh));
        EXPECT_EQ(ModeOf(fresh), win::newFileMode(dir_.string()));
        EXPECT_TRUE(TemporaryFilesIn(dir_).empty());
    }
}

}  // namespace
}  // namespace searchexport
