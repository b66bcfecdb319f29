// The print-data file of an installation two accounts of one group share (folders 2770, files
// 0660): whichever account prints first, and whatever print it is (the export of the template and
// form prints, the e-mail page's print), the other account's print after it writes the file, which
// stays the group's to read and write. A file an earlier version left 0600 to one account is
// taken over the same way. Each print runs as its account in a program of its own
// (print_data_runner, through setpriv).
//
// Runs as root only (the accounts are made with setpriv).
#include "base/testsupport/temp_dir.h"
#include "base/testsupport/sqlite_script.h"
#include "platform/win/process.h"
#include "tests/support/shared_account.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr gid_t kGroup = 47120;
constexpr uid_t kAccountA = 47121;
constexpr uid_t kAccountB = 47122;

class SharedPrintData : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "two accounts need the tests to run as root";
        database_ = dir_.file("print.db");
        testsupport::runSqlScript(database_, "CREATE TABLE company(id INTEGER PRIMARY KEY, name TEXT);"
                                             "INSERT INTO company VALUES (1, 'Alpha');"
                                             "INSERT INTO company VALUES (2, 'Beta');");
        files_ = dir_.sub("Files");
        testsupport::shareWithGroup(dir_.path(), kGroup);
        data_ = files_ + "PrintData.CSV";
    }

    // One print of the road as the account; its exit code and what it said.
    win::RunResult print(uid_t account, const std::string& road)
    {
        std::vector<std::string> command = testsupport::asAccount(account, kGroup, {});
        command.push_back(RUR_TEST_BIN_DIR "tools_print_core_print_data_runner");
        command.push_back(road);
        if (road == "export") {
            command.push_back(database_);
            command.push_back(data_);
        } else {
            command.push_back(data_);
            command.push_back(mailText(account));
        }
        return win::runAndCollectOutput(command.front(), {command.begin() + 1, command.end()}, 60000);
    }
    static std::string mailText(uid_t account) { return "Betreff;Von\r\n\"Gruß\";\"" + std::to_string(account) + "\"\r\n"; }
    static std::string expected(uid_t account, const std::string& road)
    {
        return road == "export" ? std::string("name\r\n\"Alpha\"\r\n\"Beta\"\r\n") : mailText(account);
    }

    // The file is the account's last print, the group's to read and write, nobody else's.
    void expectWrittenBy(uid_t account, const std::string& road)
    {
        struct stat st {};
        ASSERT_EQ(::stat(data_.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, account);
        EXPECT_EQ(st.st_gid, kGroup);
        EXPECT_EQ(st.st_mode & 07777, 0660u);
        EXPECT_EQ(testsupport::readFile(data_), expected(account, road));
    }

    testsupport::TempDir dir_;
    std::string database_;
    std::string files_;
    std::string data_;
};

TEST_F(SharedPrintData, EitherAccountPrintsAfterTheOtherWhicheverPrintCameFirst)
{
    const char* const roads[] = {"export", "mail"};
    for (const char* first : roads) {
        for (const char* second : roads) {
            SCOPED_TRACE(std::string(first) + " by one account, then " + second + " by the other");
            std::filesystem::remove(data_);
            for (const auto& [account, road] : {std::pair{kAccountA, first}, std::pair{kAccountB, second},
                                                 std::pair{kAccountA, first}}) {
                const win::RunResult run = print(account, road);
                ASSERT_TRUE(run.finished);
                EXPECT_EQ(run.exitCode, 0) << account << ": " << run.output;
                expectWrittenBy(account, road);
            }
        }
    }
}

TEST_F(SharedPrintData, AFileAnEarlierVersionLeftToOneAccountIsTakenOverByTheOther)
{
    for (const char* road : {"export", "mail"}) {
        SCOPED_TRACE(road);
        testsupport::writeFile(data_, "an earlier print of the account " + std::to_string(kAccountA));
        ASSERT_EQ(::chown(data_.c_str(), kAccountA, kGroup), 0);
        ASSERT_EQ(::chmod(data_.c_str(), 0600), 0);
        const win::RunResult run = print(kAccountB, road);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        expectWrittenBy(kAccountB, road);
    }
}

}  // namespace
