// Tests of the UI-text source reader and of the database tool's refusal of faulty sources.
#include "data/tools/message_source.h"
#include "data/tests/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

// POSIX provides this variable but leaves its declaration to the program. runTool hands it on, so
// the tool starts with the environment of the test.
extern char** environ;

namespace {

using dbsource::MessageText;
using dbsource::SourceErrors;
using testing_support::TempDir;

// Puts one error on each line, for the messages of failed checks.
std::string describe(const SourceErrors& errors) {
    std::string out;
    for (const auto& e : errors) out += e.toString() + "\n";
    return out;
}

TEST(MessageSource, ReadsTextsWithEscapesContinuationsAndComments) {
    struct Case {
        const char* name;
        std::string source;
        std::string german;
        std::string english;
    };
    // In the escapes case "\s" stands for a blank that trimming must not remove, so "\s lead"
    // gives two blanks before "lead". In the continuation case the blanks before the backslash
    // stay and those at the start of the next line go. Two backslashes at a line's end are one
    // escaped backslash, so that line does not continue.
    const std::vector<Case> cases = {
        {"plain", "[t]\nde = Hallo Welt\nen = Hello world\n", "Hallo Welt", "Hello world"},
        {"order and spacing", "# c\n\n[t]\n  en=Hello\n  de   =   Hallo\n", "Hallo", "Hello"},
        {"escapes", "[t]\nde = a\\r\\nb\\tc\\\\d\\se\nen = \\s lead\n", "a\r\nb\tc\\d e", "  lead"},
        {"empty texts", "[t]\nde =\nen =\n", "", ""},
        {"continuation", "[t]\nde = SELECT a, \\\n     b FROM t \\\n   WHERE x = 1\nen = x\n",
         "SELECT a, b FROM t WHERE x = 1", "x"},
        {"escaped backslash at end is no continuation", "[t]\nde = C:\\\\\nen = y\n", "C:\\", "y"},
        {"windows line ends", "[t]\r\nde = Ja\r\nen = Yes\r\n", "Ja", "Yes"},
        {"no final line end", "[t]\nde = Ja\nen = Yes", "Ja", "Yes"},
        {"placeholders and umlauts", "[t]\nde = %1!d! Einträge für '%2!s!'\nen = %1!d! entries\n",
         "%1!d! Einträge für '%2!s!'", "%1!d! entries"},
        {"hash inside a text", "[t]\nde = Nr. #1\nen = No. #1\n", "Nr. #1", "No. #1"},
    };
    for (const auto& c : cases) {
        SourceErrors errors;
        const auto texts = dbsource::parseMessageSource(c.source, "app.txt", errors);
        EXPECT_TRUE(errors.empty()) << c.name << "\n" << describe(errors);
        // The checks below read texts[0], so a wrong count has to end the test here.
        ASSERT_EQ(texts.size(), 1u) << c.name;
        EXPECT_EQ(texts[0].tag, "t") << c.name;
        EXPECT_EQ(texts[0].german, c.german) << c.name;
        EXPECT_EQ(texts[0].english, c.english) << c.name;
    }
}

TEST(MessageSource, KeepsTagsInFileOrderWithTheirLines) {
    SourceErrors errors;
    const auto texts = dbsource::parseMessageSource(
        "[login_caption]\nde = A\nen = B\n\n[rur.form_sql]\nde = C\nen = D\n[lbset_ABC-x]\nde = E\nen = F\n",
        "app.txt", errors);
    ASSERT_TRUE(errors.empty()) << describe(errors);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].tag, "login_caption");
    EXPECT_EQ(texts[1].tag, "rur.form_sql");
    EXPECT_EQ(texts[1].line, 5);
    EXPECT_EQ(texts[2].tag, "lbset_ABC-x");
    EXPECT_EQ(texts[2].file, "app.txt");
}

TEST(MessageSource, RefusesFaultsNamingTheirLine) {
    struct Case {
        const char* name;
        std::string source;
        int line;
        const char* words;  // part of the message
    };
    const std::vector<Case> cases = {
        {"duplicate tag", "[a]\nde = x\nen = y\n[b]\nde = x\nen = y\n[a]\nde = z\nen = z\n", 7, "already defined at line 1"},
        {"missing English", "[a]\nde = x\n[b]\nde = x\nen = y\n", 1, "no English text"},
        {"missing German", "[a]\nen = y\n", 1, "no German text"},
        {"second German text", "[a]\nde = x\nde = z\nen = y\n", 3, "second \"de\""},
        {"unknown language", "[a]\nde = x\nen = y\nfr = z\n", 4, "unknown language"},
        {"text before any tag", "de = x\n[a]\nde = x\nen = y\n", 1, "before the first [tag]"},
        {"stray line", "[a]\nde = x\nen = y\nsomething\n", 4, "expected"},
        {"unknown escape", "[a]\nde = x\\q\nen = y\n", 2, "unknown escape"},
        {"trailing blank", "[a]\nde = x \nen = y\n", 2, "blank at the end"},
        {"trailing blank after tag", "[a] \nde = x\nen = y\n", 1, "blank at the end"},
        {"bad tag character", "[a b]\nde = x\nen = y\n", 1, "may hold only"},
        {"empty tag", "[]\nde = x\nen = y\n", 1, "[tag]"},
        {"continuation at end of file", "[a]\nen = y\nde = x\\\n", 3, "past the end"},
        {"invalid UTF-8", "[a]\nde = \xC3\x28\nen = y\n", 0, "not valid UTF-8"},
    };
    for (const auto& c : cases) {
        SourceErrors errors;
        dbsource::parseMessageSource(c.source, "x.txt", errors);
        ASSERT_FALSE(errors.empty()) << c.name;
        bool found = false;
        for (const auto& e : errors) {
            // One error must match in line, file and wording together. Further errors from the
            // same source are tolerated.
            if (e.line == c.line && e.file == "x.txt" && e.text.find(c.words) != std::string::npos) found = true;
        }
        EXPECT_TRUE(found) << c.name << "\n" << describe(errors);
    }
}

TEST(MessageSource, RefusesATagDefinedInTwoFiles) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const auto first = dir.write("app.txt", "[login_caption]\nde = A\nen = B\n[only_here]\nde = C\nen = D\n");
    const auto second = dir.write("search.txt", "# other\n[search_sql]\nde = S\nen = S\n[login_caption]\nde = E\nen = F\n");
    SourceErrors errors;
    const auto texts = dbsource::readMessageSources({first, second}, errors);
    ASSERT_EQ(errors.size(), 1u) << describe(errors);
    EXPECT_EQ(errors[0].file, second);
    EXPECT_EQ(errors[0].line, 5);
    EXPECT_NE(errors[0].text.find(first + ":1"), std::string::npos) << errors[0].text;
    // The repeated text is still in the result, two from each file, so a caller has to look at the
    // errors and not at the number of texts.
    EXPECT_EQ(texts.size(), 4u);
}

TEST(MessageSource, MissingFileIsAnError) {
    TempDir dir;
    SourceErrors errors;
    dbsource::readMessageSources({dir.file("absent.txt")}, errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find("cannot open"), std::string::npos);
}

// Runs the database tool with an argument list and its error output sent to a file.
int runTool(const std::vector<std::string>& args, const std::string& errorFile) {
    std::vector<char*> argv;
    std::string tool = RUR_MKDB_TOOL;
    argv.push_back(tool.data());
    // The arguments are copied because posix_spawn takes pointers to non-const characters. The
    // pointers are taken after the vector is complete, and it lives until the call, so none of
    // them dangles.
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is the error output. O_TRUNC empties the file, so a second run with the same
    // name does not show the messages of the first.
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error code directly. The result -1 cannot be mistaken for an exit
    // status, which lies between 0 and 255.
    if (rc != 0) return -1;
    int status = 0;
    // A tool ended by a signal has no exit status and counts as -1 too.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(MessageDatabaseTool, RefusesDuplicateTagsAndWritesNothing) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const auto a = dir.write("app.txt", "[t]\nde = A\nen = B\n");
    const auto b = dir.write("more.txt", "[u]\nde = C\nen = D\n\n[t]\nde = E\nen = F\n");
    const std::string out = dir.file("Message.DB");
    const std::string errors = dir.file("errors.txt");

    EXPECT_EQ(runTool({"messages", "--out", out, a, b}, errors), 1);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
    const auto text = testing_support::readFile(errors);
    EXPECT_NE(text.find(b + ":5: tag \"t\" is already defined at " + a + ":1"), std::string::npos) << text;

    // The same sources without the duplicate build.
    const auto fixed = dir.write("more.txt", "[u]\nde = C\nen = D\n");
    EXPECT_EQ(runTool({"messages", "--out", out, a, fixed}, errors), 0) << testing_support::readFile(errors);
    testing_support::Db db(out, true);
    ASSERT_TRUE(db.ok());
    // The inner query sorts before group_concat joins the rows, which puts "t" ahead of "u" in the
    // expected text.
    EXPECT_EQ(db.value("SELECT group_concat(tagname || '=' || deutsch || '/' || englisch) FROM "
                       "(SELECT * FROM QK_message ORDER BY tagname)"),
              "t=A/B,u=C/D");
}

}  // namespace
