// Tests of the registry command-line tool: its text forms of paths and values, and the built
// rur.reg program run as a child process on a registry folder of the test's own.
#include "platform/win/registry.h"
#include "platform/win/registry_format.h"
#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Checks the registry code at two levels. The RegistryText tests call the parse and format
// functions inside this process, on tables of inputs and expected results. The RegTool tests set
// two environment variables that lead to a temporary folder, start the program through run(), and
// compare its exit code and output; several also read or write the same stores through the
// library, so that each side checks the other. The child gets its environment from environ, so the
// variables must be set before run(). The expected exit codes are 0 for success, 1 for a missing
// key or value, 2 for bad usage and 3 for a store that cannot be opened or is damaged.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using win::Hive;
using win::RegStatus;
using win::RegType;
using win::RegValue;

// The folder macro is joined to the file name without a separator, so it must end with a slash.
const std::string kTool = std::string(RUR_PROGRAM_DIR_BUILT) + "rur.reg";
// In bytes, for each file the child writes: 1 << 20 is 1048576. The limit covers the registry
// files the tool writes as well as its two output files.
constexpr rlim_t kMaxToolOutput = 1 << 20;
constexpr rlim_t kMaxToolSeconds = 60;

TEST(RegistryText, PathsSplitIntoHiveAndKey)
{
    // For a row with valid set to false, hive and key are only fillers; the loop moves on before
    // comparing them.
    struct Case {
        const char* text;
        bool valid;
        Hive hive;
        const char* key;
    };
    // A root name alone and one followed by a bare backslash both mean the root, with an empty
    // key. HKLMX shows that the root name must match as a whole and not just as a prefix.
    const Case cases[] = {
        {"HKLM\\Software\\RUR", true, Hive::LocalMachine, "Software\\RUR"},
        {"hklm", true, Hive::LocalMachine, ""},
        {"HKEY_LOCAL_MACHINE\\Software", true, Hive::LocalMachine, "Software"},
        {"Hkey_Current_User\\A\\B", true, Hive::CurrentUser, "A\\B"},
        {"HKCU\\", true, Hive::CurrentUser, ""},
        {"HKCR\\Software", false, Hive::LocalMachine, ""},
        {"HKLMX\\Software", false, Hive::LocalMachine, ""},
        {"Software\\RUR", false, Hive::LocalMachine, ""},
        {"", false, Hive::LocalMachine, ""},
    };
    for (const Case& c : cases) {
        const auto path = win::parseRegPath(c.text);
        ASSERT_EQ(path.has_value(), c.valid) << c.text;
        if (!path)
            continue;
        EXPECT_EQ(path->hive, c.hive) << c.text;
        EXPECT_EQ(path->key, c.key) << c.text;
    }
}

TEST(RegistryText, DataIsParsedStrictlyForItsType)
{
    // Both number and bytes are compared in every accepted row, so a parsed number must leave
    // bytes empty and parsed binary data must leave number at 0.
    struct Case {
        RegType type;
        const char* data;
        bool valid;
        std::uint32_t number;
        std::vector<unsigned char> bytes;
    };
    // The limit is 32 bits: 4294967295 is accepted and 4294967296 is refused instead of wrapping
    // to 0. Empty data is no number, yet it is a valid binary value of no bytes. Binary data needs
    // two hex digits for each byte, in either case and without spaces, so "abc" fails because its
    // second byte is incomplete.
    const Case cases[] = {
        {RegType::Number, "0", true, 0, {}},
        {RegType::Number, "007", true, 7, {}},
        {RegType::Number, "4294967295", true, 0xFFFFFFFFu, {}},
        {RegType::Number, "0x0a", true, 10, {}},
        {RegType::Number, "0XFFFFFFFF", true, 0xFFFFFFFFu, {}},
        {RegType::Number, "4294967296", false, 0, {}},
        {RegType::Number, "0x100000000", false, 0, {}},
        {RegType::Number, "-1", false, 0, {}},
        {RegType::Number, "0x", false, 0, {}},
        {RegType::Number, "12a", false, 0, {}},
        {RegType::Number, " 1", false, 0, {}},
        {RegType::Number, "", false, 0, {}},
        {RegType::Binary, "", true, 0, {}},
        {RegType::Binary, "00fF7a", true, 0, {0x00, 0xFF, 0x7A}},
        {RegType::Binary, "abc", false, 0, {}},
        {RegType::Binary, "0g", false, 0, {}},
        {RegType::Binary, "00 ff", false, 0, {}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto value = win::parseRegData(c.type, c.data, error);
        ASSERT_EQ(value.has_value(), c.valid) << c.data;
        if (!value) {
            // A refusal must also explain itself, as the caller has nothing else to show the user.
            EXPECT_FALSE(error.empty()) << c.data;
            continue;
        }
        EXPECT_EQ(value->type, c.type) << c.data;
        EXPECT_EQ(value->number, c.number) << c.data;
        EXPECT_EQ(value->bytes, c.bytes) << c.data;
    }
    std::string error;
    // Text is taken as it is: the spaces at both ends and the newline must survive.
    EXPECT_EQ(win::parseRegData(RegType::Text, " any text\n ", error)->text, " any text\n ");
    // Type names are accepted with or without the REG_ prefix and in any of these mixtures of
    // case.
    for (const auto& [name, type] : {std::pair{"sz", RegType::Text}, std::pair{"REG_SZ", RegType::Text},
                                     std::pair{"Dword", RegType::Number}, std::pair{"reg_binary", RegType::Binary}})
        EXPECT_EQ(win::parseRegTypeName(name), type) << name;
    EXPECT_FALSE(win::parseRegTypeName("qword").has_value());
}

TEST(RegistryText, ValueLinesQuoteWhatWouldBeAmbiguous)
{
    struct Case {
        const char* key;
        std::string name;
        RegValue value;
        const char* line;
    };
    // A name is quoted when it is empty, begins with a space, or contains a backslash or " = ".
    // Without quotes, a\b would read as value b in key a. A space inside a name needs no quotes.
    // In text, control characters without a short escape become \x and two hex digits, while
    // characters such as the euro sign stay as they are. The last row shows that an empty key adds
    // no second backslash.
    const Case cases[] = {
        {"Software\\RUR\\rur.rorov", "Language", RegValue::ofNumber(7), "HKLM\\Software\\RUR\\rur.rorov\\Language = dword:7"},
        {"A", "Text", RegValue::ofText("say \"hi\"\\\n\r\t\x01\x7f"), "HKLM\\A\\Text = sz:\"say \\\"hi\\\"\\\\\\n\\r\\t\\x01\\x7f\""},
        {"A", "Grüße", RegValue::ofText("€"), "HKLM\\A\\Grüße = sz:\"€\""},
        {"A", "Bytes", RegValue::ofBytes({0x00, 0xAB, 0x10}), "HKLM\\A\\Bytes = binary:00ab10"},
        {"A", "None", RegValue::ofBytes({}), "HKLM\\A\\None = binary:"},
        {"A", "", RegValue::ofText(""), "HKLM\\A\\\"\" = sz:\"\""},
        {"A", "a\\b", RegValue::ofNumber(1), "HKLM\\A\\\"a\\\\b\" = dword:1"},
        {"A", "x = y", RegValue::ofNumber(1), "HKLM\\A\\\"x = y\" = dword:1"},
        {"A", " padded", RegValue::ofNumber(1), "HKLM\\A\\\" padded\" = dword:1"},
        {"A", "inner space", RegValue::ofNumber(1), "HKLM\\A\\inner space = dword:1"},
        {"", "AtRoot", RegValue::ofNumber(2), "HKLM\\AtRoot = dword:2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::formatRegValueLine(Hive::LocalMachine, c.key, c.name, c.value), c.line) << c.name;
    // A key line ends in a backslash, which tells it apart from a value line; the root needs just
    // the one.
    EXPECT_EQ(win::formatRegKeyLine(Hive::CurrentUser, ""), "HKCU\\");
    EXPECT_EQ(win::formatRegKeyLine(Hive::CurrentUser, "A\\B"), "HKCU\\A\\B\\");
    // formatRegData gives the bare data, with no type, quotes or escapes, unlike the value lines
    // above. The largest number must come out unsigned, not as -1.
    EXPECT_EQ(win::formatRegData(RegValue::ofNumber(4294967295u)), "4294967295");
    EXPECT_EQ(win::formatRegData(RegValue::ofText("raw\n\"text\"")), "raw\n\"text\"");
}

// The exit code stays -1 when fork fails or a signal ends the child. No test expects that value,
// so such a run cannot pass for a normal result.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class RegTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so a missing program gives
        // this one message and not a row of failed runs.
        ASSERT_TRUE(fs::exists(kTool)) << kTool << " is missing: build the rur.reg target first";
        dir_ = temp_.directory();
        // Both hives in one folder: the installation's (below the program folder) is the
        // account's too here.
        setenv("RUR_REGISTRY_DIR", (dir_ + "/Registry").c_str(), 1);
        // The last argument replaces a value left by an earlier test. Nothing restores the
        // variables afterwards; each test relies on this method to set them again.
        setenv("RUR_PROGRAM_DIR", dir_.c_str(), 1);
    }
    void TearDown() override
    {
        // This runs before the fixture's members are destroyed, so the library lets go of its
        // stores while temp_ still exists.
        win::regCloseStores();
    }

    // Reads in binary mode, so the comparisons see the exact bytes written. A file that cannot be
    // opened gives an empty string.
    static std::string slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Runs rur.reg with `args`; its output goes through files, so no pipe can fill up. A run that
    // never ends is stopped: by its output limit when it prints for ever, by the processor time
    // limit when it spins (-1 then).
    ToolRun run(const std::vector<std::string>& args) const
    {
        // Each run uses the same two files, so runs must follow one another; the text is copied
        // into the result before the next run overwrites it.
        const std::string outFile = dir_ + "/out.txt";
        const std::string errFile = dir_ + "/err.txt";
        // The array points into kTool and the strings of args, which outlive the call. The casts
        // are there because execve takes pointers to non-const char. It is filled before the fork,
        // so the child needs no memory allocation.
        std::vector<char*> argv{const_cast<char*>(kTool.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // execve finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ToolRun result;
        const pid_t pid = fork();
        if (pid < 0)
            return result;
        if (pid == 0) {
            // Soft and hard limits are equal, and both stay in force across execve, so they bind
            // the tool itself.
            const rlimit output{kMaxToolOutput, kMaxToolOutput};
            const rlimit processor{kMaxToolSeconds, kMaxToolSeconds};
            const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // If any step of the setup fails, the child leaves with 127, a code no test expects.
            // _exit is used because the child is a copy of the test process: a normal exit would
            // flush its copied output buffers and run its exit handlers.
            if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0
                || ::setrlimit(RLIMIT_FSIZE, &output) != 0 || ::setrlimit(RLIMIT_CPU, &processor) != 0)
                _exit(127);
            ::execve(kTool.c_str(), argv.data(), environ);
            // Reached only when execve failed, since on success it does not return.
            _exit(127);
        }
        // Waiting comes before reading the files, so their content is complete. WIFEXITED is false
        // for a child stopped by a limit's signal, which leaves -1 in place.
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
        result.out = slurp(outFile);
        result.err = slurp(errFile);
        return result;
    }

    testsupport::TempDir temp_;
    // Empty until SetUp fills it; paths are made by appending a slash and a name.
    std::string dir_;
};

TEST_F(RegTool, SetGetDumpDeleteRoundTrip)
{
    // The fields follow one value along its way: data is what is typed, stored is what the library
    // must read back, got is the output of get with its newline, and dumped is the line in dump.
    struct Case {
        const char* name;
        const char* type;
        const char* data;
        RegValue stored;
        const char* got;
        const char* dumped;
    };
    // 0x2001F is 2 * 65536 + 31, so it is printed as 131103: the spelling of the input is not
    // kept. The text "0" must stay text and not turn into a number. In the row with a tab and a
    // newline, get prints them raw while dump escapes them.
    const Case cases[] = {
        {"Language", "dword", "7", RegValue::ofNumber(7), "7\n", "HKLM\\Software\\RUR\\rur.rorov\\Language = dword:7"},
        {"Mask", "dword", "0x2001F", RegValue::ofNumber(0x2001F), "131103\n", "HKLM\\Software\\RUR\\rur.rorov\\Mask = dword:131103"},
        {"UseGlobalSettings", "sz", "0", RegValue::ofText("0"), "0\n", "HKLM\\Software\\RUR\\rur.rorov\\UseGlobalSettings = sz:\"0\""},
        {"Lines", "sz", "a\tb\nc", RegValue::ofText("a\tb\nc"), "a\tb\nc\n", "HKLM\\Software\\RUR\\rur.rorov\\Lines = sz:\"a\\tb\\nc\""},
        {"Secret", "binary", "00FF10", RegValue::ofBytes({0x00, 0xFF, 0x10}), "00ff10\n", "HKLM\\Software\\RUR\\rur.rorov\\Secret = binary:00ff10"},
    };
    for (const Case& c : cases) {
        const ToolRun set = run({"set", "HKLM\\Software\\RUR\\rur.rorov", c.name, c.type, c.data});
        ASSERT_EQ(set.exitCode, 0) << c.name << ": " << set.err;
        // What the tool wrote, this process reads through the library.
        const auto stored = win::regGetValue(Hive::LocalMachine, "software\\rur\\rur.rorov", c.name);
        ASSERT_TRUE(stored.has_value()) << c.name;
        // Comparing the dump form checks type and data together and gives readable text when they
        // differ.
        EXPECT_EQ(win::formatRegDumpData(*stored), win::formatRegDumpData(c.stored)) << c.name;
        // The key was written in one case, read through the library in a second and is asked for
        // here in a third, so lookups must ignore case.
        const ToolRun get = run({"get", "hklm\\SOFTWARE\\RUR\\RUR.ROROV", c.name});
        EXPECT_EQ(get.exitCode, 0) << c.name;
        EXPECT_EQ(get.out, c.got) << c.name;
    }
    const ToolRun dump = run({"dump", "HKEY_LOCAL_MACHINE\\software\\rur"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    // The dump starts with the named key itself, spelled as it was stored and not as it was asked
    // for. The values follow in the order they were set, which is not alphabetical.
    std::string expected = "HKLM\\Software\\RUR\\\nHKLM\\Software\\RUR\\rur.rorov\\\n";
    for (const Case& c : cases)
        expected += std::string(c.dumped) + "\n";
    EXPECT_EQ(dump.out, expected);

    // The lower-case name must find the value stored as Language. Deleting it a second time below
    // gives 1, as there is nothing left to delete.
    EXPECT_EQ(run({"delete", "HKLM\\Software\\RUR\\rur.rorov", "language"}).exitCode, 0);
    EXPECT_FALSE(win::regGetValue(Hive::LocalMachine, "Software\\RUR\\rur.rorov", "Language").has_value());
    EXPECT_EQ(run({"get", "HKLM\\Software\\RUR\\rur.rorov", "Language"}).exitCode, 1);
    EXPECT_EQ(run({"delete", "HKLM\\Software\\RUR\\rur.rorov", "Language"}).exitCode, 1);
    // Without a value name, delete removes the whole key, here with its subkey and the four values
    // left in it. The parent key Software must remain.
    EXPECT_EQ(run({"delete", "HKLM\\Software\\RUR"}).exitCode, 0);
    EXPECT_FALSE(win::regKeyExists(Hive::LocalMachine, "Software\\RUR"));
    EXPECT_TRUE(win::regKeyExists(Hive::LocalMachine, "Software"));
    // For something missing, the message goes to the error output and the normal output stays
    // empty, so a caller reading the output never takes the message for data.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"dump", "HKLM\\Software\\RUR"},
                                                 {"delete", "HKLM\\Software\\RUR"},
                                                 {"get", "HKLM\\Software\\RUR\\rur.rorov", "Mask"}}) {
        const ToolRun missing = run(args);
        EXPECT_EQ(missing.exitCode, 1) << args[0];
        EXPECT_FALSE(missing.err.empty()) << args[0];
        EXPECT_TRUE(missing.out.empty()) << args[0];
    }
}

TEST_F(RegTool, DumpWithoutKeyShowsBothHivesInStoredCase)
{
    // The writes are out of order on purpose for the check below: HKCU comes first here but last
    // in the dump, and AtRoot comes last here but before the subkeys of its hive.
    ASSERT_EQ(win::regSetValue(Hive::CurrentUser, "Software\\VB and VBA Program Settings\\rur\\rur.rorov", "crptProgress", RegValue::ofText("50")), RegStatus::Ok);
    ASSERT_EQ(win::regSetValue(Hive::LocalMachine, "Software\\RUR\\rur.rorov", "Language", RegValue::ofNumber(9)), RegStatus::Ok);
    // This creates the Users key on the way. Neither key has a value, yet both must appear in the
    // dump.
    ASSERT_EQ(win::regCreateKey(Hive::LocalMachine, "Software\\RUR\\rur.rorov\\Users\\Anna"), RegStatus::Ok);
    ASSERT_EQ(win::regSetValue(Hive::LocalMachine, "", "AtRoot", RegValue::ofBytes({1})), RegStatus::Ok);

    // The library's stores have not been closed at this point, so its writes must already be
    // visible to another process.
    const ToolRun dump = run({"dump"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(dump.out,
              "HKLM\\\n"
              "HKLM\\AtRoot = binary:01\n"
              "HKLM\\Software\\\n"
              "HKLM\\Software\\RUR\\\n"
              "HKLM\\Software\\RUR\\rur.rorov\\\n"
              "HKLM\\Software\\RUR\\rur.rorov\\Language = dword:9\n"
              "HKLM\\Software\\RUR\\rur.rorov\\Users\\\n"
              "HKLM\\Software\\RUR\\rur.rorov\\Users\\Anna\\\n"
              "HKCU\\\n"
              "HKCU\\Software\\\n"
              "HKCU\\Software\\VB and VBA Program Settings\\\n"
              "HKCU\\Software\\VB and VBA Program Settings\\rur\\\n"
              "HKCU\\Software\\VB and VBA Program Settings\\rur\\rur.rorov\\\n"
              "HKCU\\Software\\VB and VBA Program Settings\\rur\\rur.rorov\\crptProgress = sz:\"50\"\n");

    const ToolRun user = run({"dump", "hkey_current_user\\SOFTWARE\\vb AND vba program settings\\RUR"});
    ASSERT_EQ(user.exitCode, 0) << user.err;
    // rfind with position 0 can match only at the start, so this tests that the output begins with
    // the stored spelling.
    EXPECT_EQ(user.out.rfind("HKCU\\Software\\VB and VBA Program Settings\\rur\\\n", 0), 0u) << user.out;
}

TEST_F(RegTool, BadUsageExitsWithTwoAndWritesNothing)
{
    // The rows cover a missing or unknown command, too few or too many arguments, unknown roots
    // and types, and data that does not fit its type. A hive's root counts as bad usage for
    // delete, with or without the trailing backslash.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"list"},
        {"set", "HKLM\\Key", "Name", "sz"},
        {"set", "HKLM\\Key", "Name", "sz", "data", "extra"},
        {"set", "HKXX\\Key", "Name", "sz", "data"},
        {"set", "Key", "Name", "sz", "data"},
        {"set", "HKLM\\Key", "Name", "qword", "1"},
        {"set", "HKLM\\Key", "Name", "dword", "4294967296"},
        {"set", "HKLM\\Key", "Name", "dword", "seven"},
        {"set", "HKLM\\Key", "Name", "binary", "abc"},
        {"get", "HKLM\\Key"},
        {"get", "HKLM\\Key", "Name", "extra"},
        {"dump", "HKLM", "HKCU"},
        {"dump", "HKEY_CLASSES_ROOT"},
        {"delete"},
        {"delete", "HKLM"},
        {"delete", "HKCU\\"},
        {"delete", "HKLM\\Key", "Name", "extra"},
    };
    for (const auto& args : cases) {
        const ToolRun bad = run(args);
        const std::string label = args.empty() ? "(no arguments)" : args[0] + (args.size() > 1 ? " " + args[1] : "");
        EXPECT_EQ(bad.exitCode, 2) << label;
        EXPECT_NE(bad.err.find("usage: rur.reg"), std::string::npos) << label << ": " << bad.err;
    }
    // Had one of the refused set commands been carried out under HKLM, a key or value would show
    // up here.
    EXPECT_TRUE(win::regSubKeys(Hive::LocalMachine, "").empty());
    EXPECT_TRUE(win::regValueNames(Hive::LocalMachine, "").empty());
    // Asking for help is not an error, so it gives 0 and not 2.
    EXPECT_EQ(run({"--help"}).exitCode, 0);
}

TEST_F(RegTool, RootNamesAreAcceptedInAnySpelling)
{
    const std::pair<const char*, Hive> roots[] = {
        {"HKLM", Hive::LocalMachine}, {"hklm", Hive::LocalMachine}, {"HKEY_LOCAL_MACHINE", Hive::LocalMachine},
        {"HKCU", Hive::CurrentUser},  {"Hkcu", Hive::CurrentUser},  {"hkey_current_user", Hive::CurrentUser},
    };
    for (const auto& [root, hive] : roots) {
        ASSERT_EQ(run({"set", std::string(root) + "\\Roots", root, "sz", root}).exitCode, 0) << root;
        const auto v = win::regGetValue(hive, "Roots", root);
        ASSERT_TRUE(v.has_value()) << root;
        // Setting hklm after HKLM replaces the data but keeps the first spelling of the name: the
        // text read here is "hklm", while the list below still shows "HKLM".
        EXPECT_EQ(v->text, root);
    }
    // The value names differ only in case where the short names repeat, so they fall together.
    EXPECT_EQ(win::regValueNames(Hive::LocalMachine, "Roots"), (std::vector<std::string>{"HKLM", "HKEY_LOCAL_MACHINE"}));
    EXPECT_EQ(win::regValueNames(Hive::CurrentUser, "Roots"), (std::vector<std::string>{"HKCU", "hkey_current_user"}));
}

TEST_F(RegTool, AStoreThatCannotBeOpenedIsReportedAsAFailure)
{
    // An ordinary file stands where a folder is needed, so no path below it can be opened or
    // created, whatever rights the account running the test has.
    const std::string file = dir_ + "/plain-file";
    // The temporary stream closes at the end of the statement, so the file exists before the first
    // run.
    std::ofstream(file) << "x";
    setenv("RUR_REGISTRY_DIR", (file + "/Registry").c_str(), 1);
    setenv("RUR_PROGRAM_DIR", file.c_str(), 1);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"set", "HKLM\\Key", "Name", "sz", "x"},
                                                 {"get", "HKLM\\Key", "Name"},
                                                 {"dump", "HKLM\\Key"},
                                                 {"dump"}}) {
        const ToolRun failed = run(args);
        // Even get and dump must give 3 here and not 1: a store that cannot be read is different
        // from a key that is not there.
        EXPECT_EQ(failed.exitCode, 3) << args[0];
        EXPECT_NE(failed.err.find("registry"), std::string::npos) << args[0] << ": " << failed.err;
    }
}

TEST_F(RegTool, AKeyThatLeadsBackUpIsReportedAndCanBeDeleted)
{
    // Two damaged hives: a key row that takes the root's id (and so lies below itself), and a
    // key whose child row takes the root's id, which makes the key its own ancestor.
    struct Case {
        const char* damage;
        const char* broken;    // the key row that leads back up
        const char* enclosing;  // a key with the broken one below it, or nothing
    };
    // Children are found by their parent's id, and the root's id is 0. In the first row, listing
    // the children of 0 finds 0 again. In the second, the walk goes from 0 to A, to Back with id
    // 0, and so to A once more.
    const Case cases[] = {
        {"INSERT INTO reg_key(id, parent, name, fold) VALUES(0, 0, 'Loop', 'LOOP')", "HKLM\\Loop", nullptr},
        {"INSERT INTO reg_key(id, parent, name, fold) SELECT 0, id, 'Back', 'BACK' FROM reg_key WHERE fold = 'A'",
         "HKLM\\A\\Back", "HKLM\\A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        // Each row needs a new store without the damage of the row before, and the library must
        // open the new files.
        fs::remove_all(dir_ + "/Registry");
        win::regCloseStores();
        ASSERT_EQ(win::regSetValue(Hive::LocalMachine, "", "AtRoot", RegValue::ofNumber(1)), RegStatus::Ok);
        ASSERT_EQ(win::regSetValue(Hive::LocalMachine, "A", "InA", RegValue::ofNumber(2)), RegStatus::Ok);
        // The library's connection is closed before the file is changed directly through SQLite.
        win::regCloseStores();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ + "/Registry/HKLM.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.damage, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);

        // The first row has no enclosing key, so its second dump takes the whole hive. The get
        // asks for AtRoot because the broken row shares the root's id: a lookup by id alone would
        // return the root's value instead of reporting the damage.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"dump"}, {"dump", c.enclosing ? c.enclosing : "HKLM"}, {"get", c.broken, "AtRoot"}}) {
            const ToolRun walk = run(args);
            EXPECT_EQ(walk.exitCode, 3) << args[0];
            EXPECT_NE(walk.err.find("damaged"), std::string::npos) << walk.err;
            // A walk that went round would print the same keys again and again, so short output
            // shows that it stopped early.
            EXPECT_LT(walk.out.size(), 200u) << args[0];
        }
        // In the first row only the root encloses the broken key, and the root cannot be deleted
        // anyway.
        if (c.enclosing) {
            // Deleting the enclosing key would have to go round: it is refused and changes nothing.
            const ToolRun refused = run({"delete", c.enclosing});
            EXPECT_EQ(refused.exitCode, 3);
            EXPECT_NE(refused.err.find("damaged"), std::string::npos) << refused.err;
            EXPECT_TRUE(win::regGetValue(Hive::LocalMachine, "A", "InA").has_value());
        }
        // The broken row itself can be deleted; what lies below the root is kept.
        const ToolRun repair = run({"delete", c.broken});
        // Only the row itself may go. Following its id to delete what lies below would reach the
        // root's own children, such as A.
        EXPECT_EQ(repair.exitCode, 0) << repair.err;
        const ToolRun dump = run({"dump"});
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        // The result is exactly the store from before the damage. HKCU has its line although
        // nothing was written to it.
        EXPECT_EQ(dump.out, "HKLM\\\nHKLM\\AtRoot = dword:1\nHKLM\\A\\\nHKLM\\A\\InA = dword:2\nHKCU\\\n");
    }
}

}  // namespace
