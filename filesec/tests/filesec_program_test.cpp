// The built rur.filesec, copied into a program directory of the test's own and started as
// root and as an unprivileged user (through setpriv) on files and folders of several modes:
// the printed table, the mask on the last line, the exit code and the log file.
#include "filesec/rights_report.h"

#include "base/testsupport/log_entries.h"
#include "base/testsupport/temp_dir.h"
#include "platform/win/process.h"
#include "platform/win/syserror.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

enum class User { Self, Nobody };

class FileSecProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = ::geteuid() == 0;
        // Others may pass through the test's folder to reach what is theirs in it.
        ::chmod(dir_.directory().c_str(), 0711);
        for (const User user : {User::Self, User::Nobody}) {
            const std::string name = user == User::Self ? "self" : "nobody";
            const std::string program = dir_.sub("program-" + name);
            fs::copy_file(RUR_PROGRAM_DIR_BUILT "rur.filesec", program + "rur.filesec");
            dir_.sub("runtime-" + name);
            if (user == User::Nobody && root_) {
                for (const std::string& folder : {program, dir_.path() + "runtime-" + name + "/"})
                    ASSERT_EQ(::chown(folder.c_str(), kNobody, kNogroup), 0);
            }
        }
    }

    std::string programDir(User user) const { return dir_.path() + (user == User::Self ? "program-self/" : "program-nobody/"); }

    // A file or folder with its mode and owner.
    void make(const std::string& path, bool folder, unsigned mode, bool byNobody)
    {
        if (folder)
            fs::create_directories(path);
        else
            testsupport::writeFile(path, "data");
        if (byNobody) {
            ASSERT_EQ(::chown(path.c_str(), kNobody, kNogroup), 0);
        }
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }

    win::RunResult run(User user, const std::vector<std::string>& args)
    {
        const std::string name = user == User::Self ? "self" : "nobody";
        std::vector<std::string> command;
        std::string program = "/usr/bin/env";
        if (user == User::Nobody) {
            program = "/usr/bin/setpriv";
            command = {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/env"};
        }
        // The program finds its directory beside its own file.
        command.insert(command.end(), {"-u", "RUR_PROGRAM_DIR", "RUR_RUNTIME_DIR=" + dir_.path() + "runtime-" + name,
                                       programDir(user) + "rur.filesec"});
        command.insert(command.end(), args.begin(), args.end());
        win::StartOptions options;
        options.captureOutput = true;
        return win::runAndCollectOutput(program, command, 60000, options);
    }

    static std::string lastLine(const std::string& output)
    {
        std::string text = output;
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        const auto newline = text.rfind('\n');
        return newline == std::string::npos ? text : text.substr(newline + 1);
    }

    testsupport::TempDir dir_;
    bool root_ = false;
};

TEST_F(FileSecProgram, PrintsTheMaskOfEachModeForRootTheOwnerAndOthers)
{
    if (!root_)
        GTEST_SKIP() << "needs root to hand files to another user";
    // Files of the unprivileged user in a folder of his, and files of root in root's folder.
    const std::string own = dir_.path() + "own";
    const std::string roots = dir_.path() + "roots";
    make(own, true, 0700, true);
    make(roots, true, 0755, false);
    for (const auto& [name, mode] : std::vector<std::pair<std::string, unsigned>>{
             {"f600", 0600}, {"f640", 0640}, {"f444", 0444}, {"f000", 0000}}) {
        make(own + "/" + name, false, mode, true);
        make(roots + "/" + name, false, mode, false);
    }
    make(own + "/d700", true, 0700, true);
    make(own + "/d000", true, 0700, true);
    make(own + "/d000/inner", false, 0600, true);
    ASSERT_EQ(::chmod((own + "/d000").c_str(), 0000), 0);
    make(roots + "/d000", true, 0700, false);
    make(roots + "/d000/inner", false, 0644, false);
    ASSERT_EQ(::chmod((roots + "/d000").c_str(), 0000), 0);

    struct Case {
        User user;
        std::string path;
        std::string mask;
    };
    const Case cases[] = {
        // Root reads and writes everything, owns everything, and may delete in writable folders.
        {User::Self, own + "/f600", "0x001f019f"},
        {User::Self, own + "/f444", "0x001f019f"},
        {User::Self, own + "/f000", "0x001f019f"},
        {User::Self, own + "/d000", "0x001f00ef"},
        // The owner: what the mode grants, the security descriptor always, deleting through his folder.
        {User::Nobody, own + "/f600", "0x001f019f"},
        {User::Nobody, own + "/f640", "0x001f019f"},
        {User::Nobody, own + "/f444", "0x001f0089"},
        {User::Nobody, own + "/f000", "0x000d0000"},
        {User::Nobody, own + "/d700", "0x001f00ef"},
        {User::Nobody, own + "/d000", "0x000d0000"},
        {User::Nobody, own + "/d000/inner", "0x00000000"},  // behind a folder he may not enter
        // Another user: only what the mode grants to others; deleting needs root's folder.
        {User::Nobody, roots + "/f600", "0x00000000"},
        {User::Nobody, roots + "/f640", "0x00000000"},
        {User::Nobody, roots + "/f444", "0x00120089"},
        {User::Nobody, roots + "/f000", "0x00000000"},
        {User::Nobody, roots + "/d000/inner", "0x00000000"},  // a folder that grants nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.user == User::Self ? " as root" : " as nobody"));
        const win::RunResult result = run(c.user, {c.path});
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, filesec::kExitMask) << result.output;
        EXPECT_EQ(lastLine(result.output), c.mask) << result.output;
        EXPECT_NE(result.output.find(c.user == User::Self ? "user name: root\n" : "user name: nobody\n"),
                  std::string::npos);
        if (c.mask != "0x00000000") {
            EXPECT_NE(result.output.find("File access privileges: " + c.mask + "\n"), std::string::npos);
        }
    }

    // The printed table of the owner's read-only file.
    const win::RunResult readOnly = run(User::Nobody, {own + "/f444"});
    for (const char* line : {"Directory access privileges: 0x001e00ef\n",
                             "right to read file data                  - yes\n",
                             "right to write file data                 - no\n",
                             "right to execute a file                  - no\n",
                             "all possible access                      - no\n",
                             "right to read security descriptor        - yes\n"})
        EXPECT_NE(readOnly.output.find(line), std::string::npos) << line << readOnly.output;
    // A folder that grants nothing: its table, then the empty mask without the file's table.
    const win::RunResult closed = run(User::Nobody, {roots + "/d000/inner"});
    EXPECT_NE(closed.output.find("Directory access privileges: 0x00000000\n"), std::string::npos) << closed.output;
    EXPECT_EQ(closed.output.find("File access privileges"), std::string::npos);
}

TEST_F(FileSecProgram, FailuresEndWithoutAMaskAndWithTheirOwnCode)
{
    const std::string folder = dir_.sub("data");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string printed;
    };
    const Case cases[] = {
        {{}, filesec::kExitBadArgument, "Error: File name missing.\n"},
        {{"server.db"}, filesec::kExitBadArgument, "Error: Directory name missing\n"},
        {{folder + "missing.db"}, filesec::kExitNotProbed,
         "Failed to retrieve security information, message from system:\nNo such file or directory\n"},
        {{"/missing-folder-of-rur/server.db"}, filesec::kExitNotProbed, "No such file or directory\n"},
        {{"/" + std::string(5000, 'a')}, filesec::kExitBadArgument, "Error: File name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed);
        const win::RunResult result = run(User::Self, c.args);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_NE(result.output.find(c.printed), std::string::npos) << result.output;
        EXPECT_FALSE(lastLine(result.output).starts_with("0x")) << result.output;
    }
}

TEST_F(FileSecProgram, LogsIntoItsOwnFileBesideTheProgram)
{
    const std::string file = dir_.path() + "data/server.db";
    testsupport::writeFile(file, "data");
    ::chmod(file.c_str(), 0600);
    // A file right below the root folder: its folder is "/".
    const win::RunResult top = run(User::Self, {"/rur-filesec-test-missing.db"});
    EXPECT_EQ(top.exitCode, filesec::kExitNotProbed);
    const win::RunResult result = run(User::Self, {file});
    ASSERT_EQ(result.exitCode, filesec::kExitMask) << result.output;
    EXPECT_TRUE(result.output.starts_with("rur.filesec\nutility that checks file and directory access privileges\n\n"));

    const std::string logFile = programDir(User::Self) + "logs/rur.filesec.LOG";
    struct stat info {};
    ASSERT_EQ(::stat(logFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto entries = testsupport::parseLogEntries(testsupport::readFile(logFile));
    ASSERT_TRUE(entries.has_value()) << testsupport::readFile(logFile);
    std::vector<std::string> texts;
    for (const auto& entry : *entries)
        texts.push_back(std::to_string(entry.level) + " " + entry.text);
    auto has = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    EXPECT_TRUE(has("4 GetDirName - directory: /"));
    EXPECT_TRUE(has("4 _tmain - file name: " + file));
    EXPECT_TRUE(has("4 GetDirName - directory: " + dir_.path() + "data"));
    EXPECT_TRUE(has("4 DisplayFileAccessMask - yes - FILE_READ_DATA - right to read file data                  - "));
    EXPECT_TRUE(has("4 DisplayFileAccessMask - no - FILE_EXECUTE - right to execute a file                  - "));
    EXPECT_TRUE(has("4 _tmain - access mask = " + lastLine(result.output)));
    EXPECT_EQ(texts.back(), "3 LogExit - terminating");
    // Both runs, each ended by its own end line.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "3 LogExit - terminating"), 2);
}

// A log file that cannot be opened is told on standard error as this system tells it: the
// system's own text of the error, in the language of the user's environment, with no word of
// another platform.
TEST_F(FileSecProgram, ALogFileThatCannotBeOpenedIsToldInTheSystemsOwnWords)
{
    const std::string file = dir_.path() + "data/server.db";
    testsupport::writeFile(file, "data");
    fs::create_directories(programDir(User::Self) + "logs/rur.filesec.LOG");
    const std::string language = "LANG=de_DE.UTF-8";
    const std::string command = "exec /usr/bin/env -u RUR_PROGRAM_DIR -u LC_ALL -u LC_MESSAGES " + language +
                                " RUR_RUNTIME_DIR=" + dir_.path() + "runtime-self " + programDir(User::Self) +
                                "rur.filesec " + file + " 2>&1";
    win::StartOptions options;
    options.captureOutput = true;
    const win::RunResult result = win::runAndCollectOutput("/bin/sh", {"-c", command}, 60000, options);
    EXPECT_EQ(result.exitCode, filesec::kExitMask) << result.output;
    ::setenv("LANG", "de_DE.UTF-8", 1);
    const std::string systemWords = win::GetUserSystemErrorText(EISDIR);
    ::unsetenv("LANG");
    EXPECT_NE(result.output.find("File: " + programDir(User::Self) + "logs/rur.filesec.LOG\r\n\nMessage from the system: " +
                                 systemWords),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("Windows"), std::string::npos) << result.output;
}

}  // namespace
