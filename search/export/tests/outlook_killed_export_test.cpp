// An export of the mail-client file killed while it writes leaves its hidden temporary file
// beside the chosen file; the next export to that file removes it.
#include "search/export/outlook_export.h"
#include "search/export/tests/export_test_support.h"

#include "tools/csvimport/core/tests/import_fixture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace searchexport {
namespace {

class KilledExportTest : public importtest::DatabaseTest {};

TEST_F(KilledExportTest, TheNextExportRemovesTheTemporaryFileOfAKilledOne)
{
    // About 3.6 MB of lines, which the export hands to its temporary file a mebibyte at a time.
    Execute("with recursive n(i) as (select 0 union all select i + 1 from n where i < 599) "
            "insert into address (addressid, userid, groupid, companyname, info) select 10000 + i, 1, 1, "
            "'Firma ' || i, printf('%.6000c', 'a') from n");
    Execute("insert into person (personid, addressid, defaultperson, surname, firstname) "
            "select addressid + 10000, addressid, 1, 'Abel', 'Anna' from address where addressid >= 10000");
    const std::string statement = *OutlookExportStatement(
        "select address.addressid from ADDRESS address, PERSON person LEFT JOIN COUNTRYCODE countrycode ON "
        "countrycode.ccodeid = address.ccodeid WHERE address.addressid = person.addressid and "
        "address.addressid >= 10000");
    const std::string target = (dir_ / "export.csv").string();
    const OutlookExportJob job{database_, statement, "H", ";", target};
    const auto leftFiles = [&] { return searchexport::TemporaryFilesIn(dir_); };

    // The export stops for good once it has written a part; then it is killed.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        const auto stopAt = [&](std::int64_t done) {
            if (done == 400) {
                const char byte = 'x';
                (void)!::write(ready[1], &byte, 1);
                for (;;)
                    ::pause();
            }
        };
        RunOutlookExport(job, {{}, stopAt}, {});
        ::_exit(1);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool stopped = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    const std::vector<std::string> whileStopped = leftFiles();
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(stopped) << "the export ended before it wrote a part";
    ASSERT_EQ(whileStopped.size(), 1u);
    EXPECT_EQ(whileStopped[0].rfind(".export.csv." + std::to_string(child) + "-", 0), 0u) << whileStopped[0];
    EXPECT_GE(std::filesystem::file_size(dir_ / whileStopped[0]), std::uintmax_t{1} << 20);
    EXPECT_EQ(leftFiles(), whileStopped) << "the killed export's file is left until the next one";

    // A temporary file of another name is not the export's to take.
    const std::string other = (dir_ / (".kontakte.csv." + std::to_string(child) + "-7.tmp")).string();
    std::ofstream(other) << "x";

    const OutlookExportResult result = RunOutlookExport(job, {}, {});
    EXPECT_EQ(result.outcome, OutlookExportResult::Outcome::Written);
    EXPECT_EQ(result.rows, 600);
    EXPECT_EQ(leftFiles(), std::vector<std::string>{std::filesystem::path(other).filename().string()});
}

}  // namespace
}  // namespace searchexport
