// The text table of rur.sync read from a real message database, and the choice of the
// message data source from the registry.
#include "upload/sync_texts.h"

#include "upload_fixture.h"

#include "platform/data/wtransaction.h"

#include <gtest/gtest.h>


namespace {

using uploadtest::Database;
using uploadtest::LogLines;
using uploadtest::TempDir;

// Checks the lookup of message texts by tag and language, and the choice of the data source they
// are loaded from. Before each test the fixture builds a two-row message table in a temporary
// folder and wires the text object to a transaction and a log collector. It does not register the
// data source: a test does that itself, so it decides whether and when a load can succeed. Loads
// are observed through the collected log lines, by their text, level and number.
class SyncTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uploadtest::useSystemFolders(dir_);
        messages_ = dir_.path() + "Message.DB";
        Database db(messages_);
        db.exec("CREATE TABLE QK_message (tagname TEXT PRIMARY KEY, deutsch TEXT, englisch TEXT);"
                "INSERT INTO QK_message VALUES ('sync_actiondone', 'fertig', 'done');"
                "INSERT INTO QK_message VALUES ('sync_actionsync', '%2 von %1', '%2 of %1');");
        transaction_.SetDataSource("DSNmessage");
        texts_.SetTransaction(&transaction_);
        texts_.SetLog(log_.function());
    }

    TempDir dir_;
    std::string messages_;
    // Declared before texts_, which is given its address: members are destroyed in reverse order,
    // so the transaction outlives its user.
    WTransaction transaction_;
    upload::DBMessage texts_;
    LogLines log_;
};

TEST_F(SyncTextsTest, TextsComeFromTheColumnOfTheLanguage)
{
    uploadtest::registerDataSource("DSNmessage", messages_);
    const struct {
        int language;
        const char* column;
        // 12 has no column of its own here and falls back to englisch.
        const char* text;
    } cases[] = {{7, "deutsch", "fertig"}, {9, "englisch", "done"}, {12, "englisch", "done"}};
    for (const auto& c : cases) {
        texts_.SetLanguage(c.language);
        EXPECT_EQ(texts_.GetLanguageColumn(), c.column);
        EXPECT_EQ(texts_.UpdateMessages("sync_actiondone"), c.text) << c.language;
        EXPECT_FALSE(transaction_.IsConnected());  // open only while loading
    }
    // Still language 12 from the last pass. The placeholders come back unfilled and in the order
    // of the stored text.
    EXPECT_EQ(texts_.UpdateMessages("sync_actionsync"), "%2 of %1");
    // Tags match exactly, letter case included.
    EXPECT_EQ(texts_.UpdateMessages("Sync_ActionDone"), "???: Sync_ActionDone");
    EXPECT_EQ(texts_.UpdateMessages("no_such_tag"), "???: no_such_tag");
    EXPECT_EQ(log_.levelOf("Sync::DBMessage::UpdateMessages - opening db connection"), 4);
    EXPECT_EQ(log_.levelOf("Sync::DBMessage::UpdateMessages - db connection opened"), 4);
    // One load for each of 7, 9 and 12, although the last two share a column. The three lookups
    // after the loop add none, not even for unknown tags.
    EXPECT_EQ(log_.count("opening db connection"), 3);  // loaded once per language
}

TEST_F(SyncTextsTest, FailedLoadIsTriedAgainAtEveryLookup)
{
    // No data source is registered yet, so both lookups fail to connect and return the marked tag
    // instead of a text.
    texts_.SetLanguage(9);
    EXPECT_EQ(texts_.UpdateMessages("sync_actiondone"), "???: sync_actiondone");
    EXPECT_EQ(texts_.UpdateMessages("sync_actiondone"), "???: sync_actiondone");
    EXPECT_EQ(log_.count("Sync::DBMessage::UpdateMessages - db connection failed"), 2);
    EXPECT_EQ(log_.levelOf("Sync::DBMessage::UpdateMessages - db connection failed"), 1);

    // The same object recovers without another SetLanguage, since a failed load is not remembered
    // as an empty table.
    uploadtest::registerDataSource("DSNmessage", messages_);
    EXPECT_EQ(texts_.UpdateMessages("sync_actiondone"), "done");
}

TEST_F(SyncTextsTest, MessageDataSourceIsTheFirstThatNamesAFile)
{
    const struct {
        const char* message;  // DatabaseFile of DSNmessage; nullptr: no key at all
        const char* server;   // DatabaseFile of DSNmessageServer; nullptr: no key
        const char* chosen;
    } cases[] = {
        {"/x/Message.DB", "/y/Message.DB", "DSNmessage"},
        {"", "/y/Message.DB", "DSNmessageServer"},
        {"", "", ""},
        {"", nullptr, ""},
        {nullptr, "/y/Message.DB", ""},
    };
    for (const auto& c : cases) {
        // Keys left by the previous case would change the result: in the last case an empty
        // DSNmessage left over would lead on to DSNmessageServer, while a missing key ends the
        // search.
        win::regDeleteKey(win::Hive::LocalMachine, "Software\\ODBC\\ODBC.INI\\DSNmessage");
        win::regDeleteKey(win::Hive::LocalMachine, "Software\\ODBC\\ODBC.INI\\DSNmessageServer");
        if (c.message)
            uploadtest::registerDataSource("DSNmessage", c.message);
        if (c.server)
            uploadtest::registerDataSource("DSNmessageServer", c.server);
        // levelOf returns the first match, so an older failure line could satisfy a later case.
        log_.clear();
        EXPECT_EQ(upload::GetMessageDataSource(log_.function()), c.chosen)
            << (c.message ? c.message : "-") << " " << (c.server ? c.server : "-");
        if (*c.chosen)
            EXPECT_EQ(log_.levelOf(std::string("Sync::GetMessageDataSource - data source name = ") + c.chosen), 4);
        else
            EXPECT_EQ(log_.levelOf("Sync::GetMessageDataSource - failed to retrieve ODBC data source name"), 1);
    }
}

}  // namespace
