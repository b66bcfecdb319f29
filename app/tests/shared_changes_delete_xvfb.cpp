// Deleting the changes that wait for upload in a program folder two accounts share, in real
// windows on an X server: the journal folder holds changes of this account and the saved
// changes of another account (its files, 0600, in the group's 2770 folder). The question of
// "Delete changes" in the synchronisation dialog, and that of a new server database (which
// drops the waiting changes), counts and names each account's share; No keeps every file, Yes
// deletes the files the question named and none that the other account saved while the
// question was open. The folder is read back after each answer. Runs under
// xvfb-run, as root (the other account's files are made with its own uid).
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/shown_boxes.h"
#include "app/tests/xvfb_keys_fixture.h"
#include "base/ui/ui_text.h"
#include "platform/win/format_message.h"
#include "syncctl/sync_state.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using testsupport::ShownBoxes;
using testsupport::XvfbKeysTest;

namespace {

constexpr gid_t kGroup = 47160;
constexpr uid_t kOtherAccount = 47161;

class SharedChangesDeleteTest : public XvfbKeysTest {
protected:
    std::string sync() const { return program_ + "Sync/"; }
    // A journal file of the account, as its main program writes it (0600, its own).
    void journalOf(uid_t account, const std::string& name)
    {
        testsupport::writeFile(sync() + name, "update address set companyname = 'saved' where addressid = 1");
        ASSERT_EQ(::chown((sync() + name).c_str(), account, kGroup), 0);
        ASSERT_EQ(::chmod((sync() + name).c_str(), 0600), 0);
    }
    std::vector<std::string> waiting() const
    {
        std::vector<std::string> names;
        for (const std::string& name : testsupport::namesIn(sync()))
            if (name.rfind("SQL", 0) == 0)
                names.push_back(name);
        return names;
    }
};

// The two roads that delete the waiting changes: the button "Delete changes", and a new server
// database made from the local one (its question says that the waiting changes go).
enum class Road { DeleteButton, NewServerDatabase };

TEST_F(SharedChangesDeleteTest, TheQuestionNamesEachAccountsChangesAndDeletesJustThose)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a second account needs the tests to run as root";
    ASSERT_NO_FATAL_FAILURE(start());
    std::filesystem::create_directories(sync());
    ASSERT_EQ(::chown(sync().c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(sync().c_str(), 02770), 0);
    const uid_t self = ::geteuid();
    const std::string ownLine = win::formatMessage(GetUiText("syncstate_deleteall_own"), {2});
    const std::string otherLine =
        win::formatMessage(GetUiText("syncstate_deleteall_other"), {3, std::to_string(kOtherAccount)});
    const std::string server = dir_.sub("server") + "qortarvo_database.DB";

    const struct {
        Road road;
        const char* answer;
        bool savedMeanwhile;  // the other account saves a change while the question is open
        bool deleted;
        const char* count;
    } rounds[] = {
        {Road::DeleteButton, "msgbox_no", false, false, " 5"},
        {Road::DeleteButton, "msgbox_yes", true, true, " 1"},
        {Road::NewServerDatabase, "msgbox_cancel", false, false, " 5"},
        {Road::NewServerDatabase, "msgbox_ok", true, true, " 1"},
    };
    for (const auto& round : rounds) {
        SCOPED_TRACE(std::string(round.road == Road::DeleteButton ? "delete button, " : "new server database, ") +
                     round.answer);
        for (const std::string& name : waiting())
            std::filesystem::remove(sync() + name);
        for (const char* name : {"SQL00001.TMP", "SQL00002.TMP"})
            ASSERT_NO_FATAL_FAILURE(journalOf(self, name));
        for (const char* name : {"SQL00003.TMP", "SQL00004.TMP", "SQL00005.TMP"})
            ASSERT_NO_FATAL_FAILURE(journalOf(kOtherAccount, name));
        const std::vector<std::string> all = waiting();
        ASSERT_EQ(all.size(), 5u);
        ShownBoxes boxes;
        boxes.Answer(GetUiText(round.answer));
        if (round.savedMeanwhile)
            boxes.TypeIntoNext([this](QWindow*) { journalOf(kOtherAccount, "SQL00006.TMP"); }, {});
        std::string countShown;
        onDialog<SyncState>([&](SyncState& settings) {
            if (round.road == Road::DeleteButton) {
                click(settings.btn_syncstate_deleteall);
            } else {
                if (round.deleted)
                    TestDriver::QueueFileDialogAnswer({{server}});  // the folder it is made in
                click(settings.btn_syncstate_newserverdb);
                // Deselected again, for the next round; made at the end of the run only.
                click(settings.btn_syncstate_noserverdb);
            }
            countShown = settings.lbl_syncstate_cachedsql_data->GetText();
            click(settings.btn_syncstate_close);
        });
        ASSERT_TRUE(choose(MenuCommand::SyncRorov));
        ASSERT_FALSE(boxes.Shown().empty());
        const std::string& question = boxes.Shown().front().text;
        EXPECT_NE(question.find(ownLine), std::string::npos) << question;
        EXPECT_NE(question.find(otherLine), std::string::npos) << question;
        std::vector<std::string> left = all;
        if (round.deleted)
            left = {"SQL00006.TMP"};
        else if (round.savedMeanwhile)
            left.push_back("SQL00006.TMP");
        EXPECT_EQ(waiting(), left);
        EXPECT_EQ(countShown, round.count);
    }
}

}  // namespace
