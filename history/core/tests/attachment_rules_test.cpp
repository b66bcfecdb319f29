// The attachment settings of the product key and the checks of an attach: size limits that
// warn and refuse at the configured sizes, the administrator-only embed mode and empty files.
#include "history/core/attachment_rules.h"
#include "history/core/report_statements.h"
#include "platform/win/registry.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using historycore::AttachVerdict;
using historycore::kModeEmbed;
using historycore::kModeLink;

// Checks the verdicts of JudgeAttach around its limits, the settings read from a registry key, and
// the exact SQL texts of the report statements. The verdict tests fill AttachSettings by hand and
// need no registry. The settings test redirects the registry to a temporary folder through
// environment variables before it uses the key, then reads the key absent, filled and partly
// unusable. The statement test compares whole strings, so even a changed space or letter case
// fails.
TEST(AttachmentRules, LimitsWarnAndRefuseAboveTheConfiguredSizes)
{
    historycore::AttachSettings defaults;
    historycore::AttachSettings configured;
    configured.warningSize = 10240;
    configured.errorSize = 20480;
    struct Case {
        const historycore::AttachSettings* settings;
        std::uint64_t size;
        int mode;
        AttachVerdict verdict;
    };
    // The pairs sit on both sides of a limit: 102400 passes and 102401 asks, while 409600 still
    // only warns and 409601 offers the link. The same 409601 bytes go through as a link, since the
    // limits concern embedding.
    const Case cases[] = {
        {&defaults, 102400, kModeEmbed, AttachVerdict::Go},
        {&defaults, 102401, kModeEmbed, AttachVerdict::AskWarning},
        {&defaults, 409600, kModeEmbed, AttachVerdict::AskWarning},
        {&defaults, 409601, kModeEmbed, AttachVerdict::AskLinkInstead},
        {&defaults, 409601, kModeLink, AttachVerdict::Go},
        {&configured, 10240, kModeEmbed, AttachVerdict::Go},
        {&configured, 10241, kModeEmbed, AttachVerdict::AskWarning},
        {&configured, 20481, kModeEmbed, AttachVerdict::AskLinkInstead},
        {&defaults, 0, kModeEmbed, AttachVerdict::Empty},
        {&defaults, 0, kModeLink, AttachVerdict::Empty},
    };
    // The administrator flag has no influence here because adminOnly is off in both settings. Size
    // and mode are printed because all cases fail at the same line.
    for (const Case& c : cases)
        EXPECT_EQ(historycore::JudgeAttach(c.size, c.mode, *c.settings, false), c.verdict)
            << c.size << " mode " << c.mode;
}

TEST(AttachmentRules, AdministratorOnlyModeStopsEmbeddingButNotLinking)
{
    historycore::AttachSettings settings;
    settings.adminOnly = true;
    // 500 bytes lie below both default limits, so only the administrator rule can change the
    // verdict.
    EXPECT_EQ(historycore::JudgeAttach(500, kModeEmbed, settings, false), AttachVerdict::AdminRefused);
    EXPECT_EQ(historycore::JudgeAttach(500, kModeLink, settings, false), AttachVerdict::Go);
    EXPECT_EQ(historycore::JudgeAttach(500, kModeEmbed, settings, true), AttachVerdict::Go);
}

TEST(AttachmentRules, SettingsComeFromTheProductKeyWithDefaults)
{
    testsupport::TempDir folder;
    std::filesystem::create_directories(folder.path() + "registry");
    ::setenv("RUR_REGISTRY_DIR", (folder.path() + "registry/").c_str(), 1);
    ::setenv("RUR_PROGRAM_DIR", (folder.path() + "program/").c_str(), 1);  // the machine hive
    // Closes stores that may have been opened before the variables changed, ahead of the first use
    // of the key.
    win::regCloseStores();
    const win::RegistryKey key(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov");
    // The key is not created yet, so this takes the early return with untouched defaults.
    historycore::AttachSettings read = historycore::ReadAttachSettings(key);
    EXPECT_EQ(read.warningSize, 102400u);
    EXPECT_EQ(read.errorSize, 409600u);
    EXPECT_FALSE(read.adminOnly);
    EXPECT_EQ(read.defaultMode, kModeEmbed);

    ASSERT_EQ(key.create(), win::RegStatus::Ok);
    key.setText("FileAttachSizeWarning", "10240");
    key.setText("FileAttachSizeError", "51200");
    key.setText("FileAttachAdminMode", "1");
    key.setText("FileAttachDefaultMode", "2");
    read = historycore::ReadAttachSettings(key);
    EXPECT_EQ(read.warningSize, 10240u);
    EXPECT_EQ(read.errorSize, 51200u);
    EXPECT_TRUE(read.adminOnly);
    EXPECT_EQ(read.defaultMode, kModeLink);

    key.setText("FileAttachAdminMode", "0");
    key.setText("FileAttachSizeError", "lots");
    // Each read starts from the defaults, not from the previous result: "lots" has no digits, so
    // the error limit goes back to 409600 instead of keeping 51200.
    read = historycore::ReadAttachSettings(key);
    EXPECT_FALSE(read.adminOnly);
    EXPECT_EQ(read.errorSize, 409600u);
    // Closes the stores while the temporary folder is still in scope.
    win::regCloseStores();
}

TEST(ReportStatements, TextsOfTheWrites)
{
    // The quote and the backslash must arrive as \x27 and \x5C, so that neither can end or alter
    // the quoted SQL literal.
    EXPECT_EQ(historycore::TextUpdate("REPORTTEXT", "O'Neil \\ ok", 3, 17),
              "update report set REPORTTEXT = 'O\\x27Neil \\x5C ok', UserID = 3, datechanged = now() where reportid = 17");
    // A column name stands in the statement without quotes, so one with spaces or a semicolon must
    // yield no statement at all.
    EXPECT_EQ(historycore::TextUpdate("x; drop table report", "a", 3, 17), std::nullopt);
    EXPECT_EQ(historycore::KeyUpdate("TYPEID", 4, 3, 17),
              "update report set TYPEID = 4, userid = 3, datechanged = now() where reportid = 17");
    EXPECT_EQ(historycore::InsertEntry(5, 100, 1, 200),
              "insert into report (reportid, addressid, userid, personid, datecreated, datechanged) values "
              "(5, 100, 1, 200, now(), now())");
    EXPECT_EQ(historycore::DeleteEntry(5), "delete from report where reportid = 5");
    EXPECT_EQ(historycore::EmbedUpdate("O'Neil.doc", "78DA00", 1, 5),
              "update report set filename = 'O\\x27Neil.doc', attachment = '78DA00', UserID = 1, datechanged = now() "
              "where reportid = 5");
    EXPECT_EQ(historycore::LinkUpdate("/home/a/b.pdf", 1, 5),
              "update report set filename = '/home/a/b.pdf', attachment = NULL, UserID = 1, datechanged = now() "
              "where reportid = 5");
    EXPECT_EQ(historycore::RemoveAttachment(1, 5),
              "update report set attachment = NULL, filename = NULL, UserID = 1, datechanged = now() where reportid = 5");
}
