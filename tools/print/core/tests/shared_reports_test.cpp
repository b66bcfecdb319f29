// The reports of an installation two accounts of one group share (folders 2770, files 0660):
// account B's main program stays open across two prints while account A prints in between, each
// through the real rur.writer (word_print_runner, run as its account through setpriv). Every
// print makes a report of its own, the one its program opens, and no report is written over:
// A's report is still A's file with A's pages after B's second print.
//
// Runs as root only (the accounts are made with setpriv).
#include "base/testsupport/sqlite_script.h"
#include "base/testsupport/temp_dir.h"
#include "platform/win/process.h"
#include "tests/support/hang_bound.h"
#include "tests/support/shared_account.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr gid_t kGroup = 47140;
constexpr uid_t kAccountA = 47141;
constexpr uid_t kAccountB = 47142;

// A report as it stood when its print ended.
struct Report {
    std::string path;
    uid_t owner = 0;
    ino_t inode = 0;
    std::string content;
};

class SharedReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "two accounts need the tests to run as root";
        program_ = dir_.sub("program");
        for (const char* folder : {"Files", "Registry", "logs", "Templates"})
            std::filesystem::create_directories(program_ + folder);
        template_ = program_ + "Templates/List.htm";
        testsupport::writeFile(template_, "<html><body><p>Firmen</p><table><tr><td>{{name}}</td></tr></table>"
                                          "</body></html>");
        database_ = program_ + "print.db";
        testsupport::runSqlScript(database_, "CREATE TABLE company(id INTEGER PRIMARY KEY, name TEXT);"
                                             "INSERT INTO company VALUES (1, 'Alpha'), (2, 'Beta');");
        pipe_ = dir_.file("turn");
        ASSERT_EQ(::mkfifo(pipe_.c_str(), 0600), 0);
        testsupport::shareWithGroup(dir_.path(), kGroup);
    }

    std::vector<std::string> command(uid_t account, bool stayOpen)
    {
        std::map<std::string, std::string> environment = testsupport::accountFolders(dir_.path(), account, kGroup);
        environment["RUR_PROGRAM_DIR"] = program_;
        environment["XDG_RUNTIME_DIR"] = environment["RUR_RUNTIME_DIR"];  // the toolkit's, of the account's own
        std::vector<std::string> line = testsupport::asAccount(account, kGroup, environment);
        line.insert(line.end(), {RUR_TEST_BIN_DIR "tools_print_core_word_print_runner", RUR_PROGRAM_DIR_BUILT "rur.writer",
                                 database_, template_});
        if (stayOpen)
            line.push_back(pipe_);
        return line;
    }

    // The report a print opened ("report <path>" in its output), as it is now.
    static Report reportOf(const std::string& output)
    {
        Report report;
        const std::size_t at = output.find("report ");
        if (at == std::string::npos)
            return report;
        report.path = output.substr(at + 7, output.find('\n', at) - at - 7);
        struct stat st {};
        if (::stat(report.path.c_str(), &st) == 0) {
            report.owner = st.st_uid;
            report.inode = st.st_ino;
        }
        report.content = testsupport::readFile(report.path);
        return report;
    }

    // The report is still the file its print left.
    static void expectKept(const Report& report)
    {
        const Report now = reportOf("report " + report.path + "\n");
        EXPECT_EQ(now.owner, report.owner) << report.path;
        EXPECT_EQ(now.inode, report.inode) << report.path;
        EXPECT_EQ(now.content, report.content) << report.path;
    }

    testsupport::TempDir dir_;
    std::string program_;
    std::string template_;
    std::string database_;
    std::string pipe_;
};

TEST_F(SharedReports, AnOpenProgramsNextPrintNeverWritesOverTheOtherAccountsReport)
{
    const std::vector<std::string> b = command(kAccountB, true);
    win::StartOptions options;
    options.captureOutput = true;
    win::Process programB;
    ASSERT_TRUE(programB.start(b.front(), {b.begin() + 1, b.end()}, options));
    // B's first print, told on its output before B waits for its turn.
    std::string outputB;
    const auto bound = std::chrono::steady_clock::now() + testsupport::kHangBound;
    while (outputB.find('\n') == std::string::npos && !programB.hasEnded() && std::chrono::steady_clock::now() < bound)
        programB.readOutput(outputB, 500);
    const Report firstOfB = reportOf(outputB);
    ASSERT_EQ(firstOfB.owner, kAccountB) << outputB;

    const std::vector<std::string> a = command(kAccountA, false);
    const win::RunResult printA = win::runAndCollectOutput(a.front(), {a.begin() + 1, a.end()}, testsupport::kHangBoundMs);
    ASSERT_TRUE(printA.finished);
    EXPECT_EQ(printA.exitCode, 0) << printA.output;
    const Report ofA = reportOf(printA.output);
    ASSERT_EQ(ofA.owner, kAccountA) << printA.output;

    // B's turn again: its program, open all along, prints a second time.
    const int turn = ::open(pipe_.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(turn, 0);
    ::close(turn);
    ASSERT_TRUE(programB.wait(testsupport::kHangBoundMs));
    outputB.clear();
    programB.readOutput(outputB, testsupport::kHangBoundMs);
    EXPECT_EQ(programB.exitCode(), std::optional<int>(0)) << outputB;
    const Report secondOfB = reportOf(outputB);
    EXPECT_EQ(secondOfB.owner, kAccountB) << outputB;

    expectKept(firstOfB);
    expectKept(ofA);
    EXPECT_NE(secondOfB.path, ofA.path);
    EXPECT_NE(secondOfB.path, firstOfB.path);
    EXPECT_EQ(testsupport::namesIn(program_ + "Files").size(), 4u) << "three reports and the print data";
}

}  // namespace
