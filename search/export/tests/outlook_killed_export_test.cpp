// An export of the mail-client file killed while it writes leaves its hidden temporary file
// beside the chosen file; the next export to that file, or to any other file of the folder,
// removes it, while the file of an export still writing stays.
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

// An export in a process of its own that stops once it has written a part, until it is told to
// go on (it then ends with 0 when it wrote its file) or is killed.
class StoppedExport {
public:
    explicit StoppedExport(const OutlookExportJob& job)
    {
        int ready[2], go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            const auto stopAt = [&](std::int64_t done) {
                if (done == 400) {
                    (void)!::write(ready[1], "x", 1);
                    char byte = 0;
                    if (::read(go[0], &byte, 1) != 1)
                        ::_exit(2);
                }
            };
            const OutlookExportResult result = RunOutlookExport(job, {{}, stopAt}, {});
            ::_exit(result.outcome == OutlookExportResult::Outcome::Written ? 0 : 1);
        }
        ::close(ready[1]);
        ::close(go[0]);
        go_ = go[1];
        char byte = 0;
        stopped_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~StoppedExport()
    {
        if (pid_ > 0 && !ended_)
            kill();
        if (go_ >= 0)
            ::close(go_);
    }

    // Whether it stopped after a part, before its end.
    bool stopped() const { return stopped_; }
    pid_t pid() const { return pid_; }
    bool kill()
    {
        ::kill(pid_, SIGKILL);
        ended_ = ::waitpid(pid_, nullptr, 0) == pid_;
        return ended_;
    }
    // Lets it go on; true when it then wrote its file.
    bool goOn()
    {
        (void)!::write(go_, "x", 1);
        int status = 0;
        ended_ = ::waitpid(pid_, &status, 0) == pid_;
        return ended_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool stopped_ = false;
    bool ended_ = false;
};

class KilledExportTest : public importtest::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // About 3.6 MB of lines, which the export hands to its temporary file a mebibyte at a time.
        Execute("with recursive n(i) as (select 0 union all select i + 1 from n where i < 599) "
                "insert into address (addressid, userid, groupid, companyname, info) select 10000 + i, 1, 1, "
                "'Firma ' || i, printf('%.6000c', 'a') from n");
        Execute("insert into person (personid, addressid, defaultperson, surname, firstname) "
                "select addressid + 10000, addressid, 1, 'Abel', 'Anna' from address where addressid >= 10000");
        statement_ = *OutlookExportStatement(
            "select address.addressid from ADDRESS address, PERSON person LEFT JOIN COUNTRYCODE countrycode ON "
            "countrycode.ccodeid = address.ccodeid WHERE address.addressid = person.addressid and "
            "address.addressid >= 10000");
    }
    OutlookExportJob Job(const std::string& name) const
    {
        return OutlookExportJob{database_, statement_, "H", ";", (dir_ / name).string()};
    }
    // The temporary files of the folder made for the file name.
    std::vector<std::string> LeftFilesOf(const std::string& name) const
    {
        std::vector<std::string> found;
        for (const std::string& file : searchexport::TemporaryFilesIn(dir_))
            if (file.rfind("." + name + ".", 0) == 0)
                found.push_back(file);
        return found;
    }

    std::string statement_;
};

TEST_F(KilledExportTest, TheNextExportRemovesTheTemporaryFileOfAKilledOne)
{
    const OutlookExportJob job = Job("export.csv");
    const auto leftFiles = [&] { return searchexport::TemporaryFilesIn(dir_); };

    // The export stops once it has written a part; then it is killed.
    StoppedExport stoppedExport(job);
    const pid_t child = stoppedExport.pid();
    const bool stopped = stoppedExport.stopped();
    const std::vector<std::string> whileStopped = leftFiles();
    ASSERT_TRUE(stoppedExport.kill());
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

// An export killed while it writes one file, and another still writing a third: the next export
// into the folder, of another file, takes the killed one's temporary file away and leaves the one
// still writing its own, which it then puts in place.
TEST_F(KilledExportTest, TheNextExportIntoTheFolderRemovesOnlyTheFilesOfKilledOnes)
{
    StoppedExport killed(Job("kunden.csv"));
    ASSERT_TRUE(killed.stopped());
    ASSERT_EQ(LeftFilesOf("kunden.csv").size(), 1u);
    ASSERT_TRUE(killed.kill());
    StoppedExport writing(Job("lieferanten.csv"));
    ASSERT_TRUE(writing.stopped());
    const std::vector<std::string> writingFiles = LeftFilesOf("lieferanten.csv");
    ASSERT_EQ(writingFiles.size(), 1u);

    const OutlookExportResult result = RunOutlookExport(Job("export.csv"), {}, {});
    EXPECT_EQ(result.outcome, OutlookExportResult::Outcome::Written);
    EXPECT_EQ(LeftFilesOf("kunden.csv"), std::vector<std::string>{}) << "the killed export's file stayed";
    EXPECT_EQ(LeftFilesOf("lieferanten.csv"), writingFiles) << "the file of an export still writing went";
    EXPECT_FALSE(std::filesystem::exists(dir_ / "kunden.csv"));

    EXPECT_TRUE(writing.goOn()) << "the export still writing could not finish";
    EXPECT_EQ(std::filesystem::file_size(dir_ / "lieferanten.csv"), std::filesystem::file_size(dir_ / "export.csv"));
    EXPECT_EQ(searchexport::TemporaryFilesIn(dir_), std::vector<std::string>{});
}

}  // namespace
}  // namespace searchexport
