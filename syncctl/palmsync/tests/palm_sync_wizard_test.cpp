// The wizard's checks and its cautious paths: pages 1 and 2 refuse what they must, page 3
// counts nothing for a user without an extract right, Cancel changes nothing, a conduit of
// another application is never removed, our own record is never taken for the other one, and
// a backup file that cannot be put back is named with its cause and kept.
#include "palm_sync_fixture.h"

#include "conduit/conduit_record.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"
#include "platform/forms/tests/message_box_picture.h"
#include "platform/win/registry.h"

#include <sys/stat.h>

namespace palmsynctest {
namespace {

TEST_F(PalmSyncTest, PageTwoRefusesNoUserAndAWrongPassword)
{
    runWizard([&](InstallPalmSync& w) {
        ASSERT_TRUE(press(w, WWizardButton::Next));
        EXPECT_EQ(w.page2.cb_syncpalm_p2_user->GetCount(), 5);
        EXPECT_EQ(w.page2.cb_syncpalm_p2_user->GetSelected(), -1) << "no user configured yet";
        press(w, WWizardButton::Next);
        EXPECT_EQ(boxes(), std::vector<std::string>{text("syncpalm_p2_nouser")});
        TestDriver::PickComboEntry(w.page2.cb_syncpalm_p2_user, w.page2.cb_syncpalm_p2_user->FindValue("3"));
        TestDriver::SetText(w.page2.tb_syncpalm_p2_pwd, "bernd");
        press(w, WWizardButton::Next);
        EXPECT_EQ(boxes(), std::vector<std::string>{text("syncpalm_p2_wrongpwd")});
        EXPECT_EQ(w.GetActivePage(), InstallPalmSync::kPageUser);
        TestDriver::SetText(w.page2.tb_syncpalm_p2_pwd, "dnreb");
        press(w, WWizardButton::Next);
        EXPECT_EQ(w.GetActivePage(), InstallPalmSync::kPageRights);
        EXPECT_EQ(w.page3.lbl_syncpalm_p3_number->GetText(), "Number of addresses: 2");  // own or group 2
        EXPECT_TRUE(w.page3.ch_syncpalm_p3_own->GetChecked());
        EXPECT_TRUE(w.page3.ch_syncpalm_p3_group->GetChecked());
        press(w, WWizardButton::Cancel);
    });
    EXPECT_FALSE(productKey().text(conduit::kPalmSyncUserValue)) << "Cancel writes nothing";
    EXPECT_FALSE(registered()) << "Cancel registers nothing";
}

TEST_F(PalmSyncTest, PageThreeCountsByTheRightsAndZeroWithoutAny)
{
    struct Case {
        int user;
        const char* password;
        const char* count;
        bool own, group, all;
    };
    const Case cases[] = {
        {conduittest::kAdmin, "nimda", "Number of addresses: 5", true, true, true},
        {conduittest::kCarl, "lrac", "Number of addresses: 0", false, false, false},  // group right, no group
        {conduittest::kDora, "arod", "Number of addresses: 0", false, false, false},
    };
    for (const Case& c : cases) {
        configureUser(c.user);  // page 2 opens with the configured user selected
        runWizard([&](InstallPalmSync& w) {
            ASSERT_TRUE(press(w, WWizardButton::Next));
            EXPECT_EQ(w.page2.cb_syncpalm_p2_user->GetSelectedValue(), std::to_string(c.user));
            TestDriver::SetText(w.page2.tb_syncpalm_p2_pwd, c.password);
            press(w, WWizardButton::Next);
            ASSERT_EQ(w.GetActivePage(), InstallPalmSync::kPageRights) << c.user;
            EXPECT_EQ(w.page3.lbl_syncpalm_p3_number->GetText(), c.count) << c.user;
            EXPECT_EQ(w.page3.ch_syncpalm_p3_own->GetChecked(), c.own) << c.user;
            EXPECT_EQ(w.page3.ch_syncpalm_p3_group->GetChecked(), c.group) << c.user;
            EXPECT_EQ(w.page3.ch_syncpalm_p3_all->GetChecked(), c.all) << c.user;
            EXPECT_TRUE(w.IsButtonEnabled(WWizardButton::Finish));
            press(w, WWizardButton::Cancel);
        });
        EXPECT_TRUE(boxes().empty()) << c.user;
    }
}

TEST_F(PalmSyncTest, WithoutAConduitManagerPageOneStays)
{
    win::regDeleteValue(win::Hive::CurrentUser, hotsync::kDesktopCoreKey, hotsync::kHotSyncPathValue);
    TestDriver::QueueMessageBoxAnswer(IDNO);
    runWizard([&](InstallPalmSync& w) {
        EXPECT_FALSE(w.IsConduitManagerLoaded());
        press(w, WWizardButton::Next);
        EXPECT_EQ(w.GetActivePage(), InstallPalmSync::kPageChoice);
        EXPECT_EQ(boxes(), (std::vector<std::string>{text("syncpalm_p1_lookfordll"), text("syncpalm_p1_nodll")}));
        // The user picks the conduit manager himself.
        TestDriver::QueueMessageBoxAnswer(IDYES);
        TestDriver::QueueFileDialogAnswer({{RUR_PROGRAM_DIR_BUILT "libCondMgr.so"}});
        press(w, WWizardButton::Next);
        EXPECT_EQ(w.GetActivePage(), InstallPalmSync::kPageUser);
        EXPECT_TRUE(w.IsConduitManagerLoaded());
        press(w, WWizardButton::Cancel);
    });
}

TEST_F(PalmSyncTest, RemovalLeavesAnotherApplicationsConduitAlone)
{
    const std::string other = dir_.sub("other") + "libOtherConduit.so";
    testsupport::writeFile(other, "x");
    ASSERT_EQ(hotsync::InstallConduit(conduit::BuildConduitRecord("addr", other)), hotsync::kInstalled);
    const auto before = registered();
    testsupport::writeFile(accountBackup(), "kept");
    runWizard([&](InstallPalmSync& w) {
        TestDriver::Click(w.page1.rb_syncpalm_p1_remove);
        press(w, WWizardButton::Next);
        ASSERT_EQ(w.GetActivePage(), InstallPalmSync::kPageRemove);
        press(w, WWizardButton::Back);
        EXPECT_EQ(w.GetActivePage(), InstallPalmSync::kPageChoice) << "Back from the removal page goes to page 1";
        press(w, WWizardButton::Next);
        press(w, WWizardButton::Finish);
    });
    EXPECT_EQ(boxes(), std::vector<std::string>{text("syncpalm_errnoqortarvo")});
    EXPECT_EQ(registered(), before);
    EXPECT_EQ(testsupport::readFile(accountBackup()), "kept") << "the backup is deleted only after it was restored";
}

TEST_F(PalmSyncTest, ReinstallKeepsTheFirstBackupAndABackupNotRestoredIsNamedWithItsCause)
{
    const auto install = [this] {
        runWizard([&](InstallPalmSync& w) {
            toRights(w, conduittest::kAnna, "anna");
            press(w, WWizardButton::Finish);
        });
    };
    install();  // nothing registered before: no backup
    EXPECT_FALSE(std::filesystem::exists(accountBackup()));
    install();  // our own record in place is removed and installed again, never saved as the other one
    EXPECT_FALSE(std::filesystem::exists(accountBackup()));
    EXPECT_EQ(boxes(), (std::vector<std::string>{text("syncpalm_okinstconduit"), text("syncpalm_okinstconduit")}));

    // A backup that is there but cannot be put back is not handed to the conduit manager: the box
    // names the file and why, and the file stays.
    const std::string backup = accountBackup();
    const std::vector<std::uint8_t> gone = conduit::BuildConduitRecord("addr", "/nowhere/libGone.so");
    const std::vector<std::uint8_t> memo = conduit::BuildConduitRecord("memo", program_ + "libMorlakon.so");
    const struct {
        std::string what;
        std::function<void()> make;
        std::string why;
    } cases[] = {
        {"its library gone",
         [&] { testsupport::writeFile(backup, std::string(gone.begin(), gone.begin() + 68 + 19)); },
         "The conduit library it names, /nowhere/libGone.so, no longer exists."},
        {"damaged", [&] { testsupport::writeFile(backup, "kept"); }, text("syncpalm_backup_norecord")},
        {"another creator id", [&] { testsupport::writeFile(backup, std::string(memo.begin(), memo.end())); },
         "The file holds the record of the creator id memo, not that of the address book."},
        {"a folder", [&] { std::filesystem::create_directory(backup); }, text("file_folder")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        install();
        boxes();
        c.make();
        runWizard([&](InstallPalmSync& w) {
            TestDriver::Click(w.page1.rb_syncpalm_p1_remove);
            press(w, WWizardButton::Next);
            press(w, WWizardButton::Finish);
        });
        EXPECT_EQ(boxes(), std::vector<std::string>{"The rur.rorov synchronisation is removed. The earlier synchronisation "
                                                    "was not restored from " + backup + ". " + c.why +
                                                    " The file stays as it is."});
        EXPECT_FALSE(registered()) << "our conduit is removed";
        EXPECT_TRUE(std::filesystem::exists(backup));
        std::filesystem::remove_all(backup);
    }
    // Without a backup file nothing was saved, and the box says so.
    install();
    boxes();
    runWizard([&](InstallPalmSync& w) {
        TestDriver::Click(w.page1.rb_syncpalm_p1_remove);
        press(w, WWizardButton::Next);
        press(w, WWizardButton::Finish);
    });
    EXPECT_EQ(boxes(), std::vector<std::string>{text("syncpalm_errnorestore")});
}

// Two accounts of one program folder each register conduits of their own: each account's earlier
// conduit is backed up in that account's registry folder when it installs the handheld sync, and
// put back when it removes it, whichever account installed or removes first. A backup an earlier
// version left in the program folder is put back for an account that has none of its own.
TEST_F(PalmSyncTest, EachAccountKeepsAndGetsBackItsOwnEarlierConduit)
{
    struct Account {
        std::string registry;
        std::vector<std::uint8_t> earlier;
    };
    std::vector<Account> accounts;
    for (const char* name : {"first", "second"}) {
        const std::string library = dir_.sub(std::string("conduit-") + name) + "libConduit.so";
        testsupport::writeFile(library, name);
        accounts.push_back({dir_.sub(std::string("registry-") + name), conduit::BuildConduitRecord("addr", library)});
    }
    const auto as = [](const Account& account) {
        win::regCloseStores();
        ::setenv("RUR_REGISTRY_DIR", account.registry.c_str(), 1);
        hotsync::RegisterHotSyncPath(RUR_PROGRAM_DIR_BUILT "rur.hotsync");
    };
    const auto remove = [this] {
        runWizard([&](InstallPalmSync& w) {
            TestDriver::Click(w.page1.rb_syncpalm_p1_remove);
            press(w, WWizardButton::Next);
            press(w, WWizardButton::Finish);
        });
    };
    const std::string programBackup = program_ + palmsync::kBackupFile;
    const struct {
        const char* order;
        std::vector<std::size_t> removal;  // the accounts in the order they remove the sync
        bool former;                       // the first account's backup lies where an earlier version kept it
    } orders[] = {
        {"removed in the order installed", {0, 1}, false},
        {"removed the other way round", {1, 0}, false},
        {"the first account's backup in the program folder", {1, 0}, true},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.order);
        for (const Account& account : accounts) {
            as(account);
            ASSERT_EQ(hotsync::InstallConduit(account.earlier), hotsync::kInstalled);
            const std::vector<std::uint8_t> stored = *registered();
            installForAnna();
            struct stat st {};
            ASSERT_EQ(::stat(accountBackup().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            EXPECT_EQ(testsupport::readFile(accountBackup()), std::string(stored.begin(), stored.end()));
        }
        EXPECT_FALSE(std::filesystem::exists(programBackup));
        if (order.former)
            std::filesystem::rename(accounts[0].registry + palmsync::kBackupFile, programBackup);
        for (const std::size_t index : order.removal) {
            as(accounts[index]);
            const std::vector<std::uint8_t> earlier = accounts[index].earlier;
            remove();
            EXPECT_EQ(boxes(), std::vector<std::string>{text("syncpalm_okremove")}) << index;
            conduit::ConduitRecordFields back, before;
            std::string error;
            ASSERT_TRUE(registered().has_value()) << index;
            ASSERT_TRUE(conduit::ParseConduitRecord(*registered(), back, error)) << error;
            ASSERT_TRUE(conduit::ParseConduitRecord(earlier, before, error)) << error;
            EXPECT_EQ(back.conduitPath, before.conduitPath) << index;
            EXPECT_FALSE(std::filesystem::exists(accountBackup())) << index;
            hotsync::RemoveConduit("addr");
        }
        EXPECT_FALSE(std::filesystem::exists(programBackup));
    }
}

// The box of a backup that is there but not put back, shown for real and pictured in German and
// English: the file, the library and what happens with the file, nothing cut off.
TEST_F(PalmSyncTest, TheBoxOfABackupNotRestoredIsPicturedInBothLanguages)
{
    const std::string backup = accountBackup();
    const std::vector<std::uint8_t> gone = conduit::BuildConduitRecord("addr", "/nowhere/libGone.so");
    for (const auto& [language, suffix] : {std::pair{apptext::DBMessage::kGerman, "de"}, {apptext::DBMessage::kEnglish, "en"}}) {
        SCOPED_TRACE(suffix);
        loadTexts(language);
        runWizard([&](InstallPalmSync& w) {
            toRights(w, conduittest::kAnna, "anna");
            press(w, WWizardButton::Finish);
        });
        testsupport::writeFile(backup, std::string(gone.begin(), gone.begin() + 68 + 19));
        formstest::ShownBox box;
        runWizard([&](InstallPalmSync& w) {
            TestDriver::Click(w.page1.rb_syncpalm_p1_remove);
            press(w, WWizardButton::Next);
            box = formstest::pictureOfNextMessageBox(std::string("palmsync_backup_kept_") + suffix,
                                                     [&] { press(w, WWizardButton::Finish); });
        });
        EXPECT_EQ(box.caption, text("syncpalm_caption_remove"));
        EXPECT_NE(box.text.find(backup), std::string::npos) << box.text;
        EXPECT_NE(box.text.find("/nowhere/libGone.so"), std::string::npos) << box.text;
        std::filesystem::remove(backup);
    }
}

}  // namespace
}  // namespace palmsynctest
