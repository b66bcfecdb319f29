// The whole road: another application's conduit is registered; the wizard installs ours for a
// user (keeping the other record in the backup file); rur.hotsync fills the handheld with
// exactly the addresses that user may extract; a change reaches the handheld at the next
// HotSync; the wizard's removal puts the other application's record back.
#include "palm_sync_fixture.h"

#include "conduit/address_app_info.h"
#include "conduit/address_record.h"
#include "conduit/conduit_record.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"

#include <sys/stat.h>

namespace palmsynctest {
namespace {

std::vector<std::string> firstAndLastNames(const conduit::PdbDatabase& db)
{
    std::vector<std::string> names;
    for (const conduit::PdbRecord& record : db.records) {
        conduit::UnpackedAddress address;
        std::string error;
        EXPECT_TRUE(conduit::unpackAddressRecord(record.data, address, error)) << error;
        names.push_back(address.fields[conduit::kFirstName] + " " + address.fields[conduit::kLastName]);
    }
    return names;
}

TEST_F(PalmSyncTest, InstallSyncChangeSyncAndRemove)
{
    const std::string other = dir_.sub("other") + "libOtherConduit.so";
    testsupport::writeFile(other, "another application's conduit");
    const std::vector<std::uint8_t> otherRecord = conduit::BuildConduitRecord("addr", other);
    ASSERT_EQ(hotsync::InstallConduit(otherRecord), hotsync::kInstalled);
    const std::vector<std::uint8_t> otherStored = *registered();

    installForAnna();
    EXPECT_EQ(productKey().text(conduit::kPalmSyncUserValue), "2");
    conduit::ConduitRecordFields ours;
    std::string error;
    ASSERT_TRUE(conduit::ParseConduitRecord(*registered(), ours, error)) << error;
    EXPECT_EQ(ours.conduitPath, program_ + "libMorlakon.so");
    EXPECT_EQ(ours.database, "AddressDB");
    const std::string backup = accountBackup();
    const std::string saved = testsupport::readFile(backup);
    EXPECT_EQ(saved, std::string(otherStored.begin(), otherStored.end()));
    struct stat st {};
    ASSERT_EQ(::stat(backup.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    win::RunResult first = hotsyncRun();
    ASSERT_TRUE(first.finished) << first.output;
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("rur.hotsync: addr: rur.rorov Address Sync 1.1: sync type 3, result 0"), std::string::npos)
        << first.output;
    conduit::PdbDatabase db = handheldAddressBook();
    EXPECT_EQ(firstAndLastNames(db), (std::vector<std::string>{"Jürgen Müller", "Heike Müller-Lang"}));
    conduit::AddressAppInfo info;
    ASSERT_TRUE(conduit::readAddressAppInfo(db.appInfo, info, error)) << error;
    EXPECT_EQ(info.categoryNames[1], "Kunde");
    EXPECT_EQ(info.labels[conduit::kCustom1], "WWW");
    EXPECT_EQ(db.records[0].category, 1);

    ASSERT_TRUE(run("UPDATE PERSON SET FIRSTNAME = 'Hans' WHERE PERSONID = 100;"));
    win::RunResult second = hotsyncRun();
    ASSERT_TRUE(second.finished) << second.output;
    EXPECT_EQ(second.exitCode, 0) << second.output;
    db = handheldAddressBook();
    EXPECT_EQ(firstAndLastNames(db), (std::vector<std::string>{"Hans Müller", "Heike Müller-Lang"}));
    EXPECT_EQ(db.records[0].uniqueId, 1u);

    EXPECT_EQ(runWizard([&](InstallPalmSync& w) {
                  TestDriver::Click(w.page1.rb_syncpalm_p1_remove);
                  ASSERT_TRUE(press(w, WWizardButton::Next));
                  ASSERT_EQ(w.GetActivePage(), InstallPalmSync::kPageRemove);
                  EXPECT_TRUE(press(w, WWizardButton::Finish));
              }),
              1);
    EXPECT_EQ(boxes(), std::vector<std::string>{text("syncpalm_okremove")});
    EXPECT_EQ(*registered(), otherStored);
    EXPECT_FALSE(std::filesystem::exists(backup));
    EXPECT_EQ(productKey().text(conduit::kPalmSyncUserValue), "2") << "the removal leaves the user";
}

// The handheld folder a HotSync makes is private, and what is no handheld database under a
// database name (a folder, an all-zero header, more bytes than its records can fill) ends the
// run with its reason naming it, instead of an abort or an empty database filled anew.
TEST_F(PalmSyncTest, TheHandheldFolderIsPrivateAndWhatIsNoDatabaseIsRefused)
{
    installForAnna();
    const mode_t oldUmask = ::umask(022);  // the usual default, under which the folder came out open to all
    const std::string made = dir_.path() + "neu/Handheld";
    win::RunResult run = win::runAndCollectOutput(RUR_PROGRAM_DIR_BUILT "rur.hotsync", {"--handheld", made}, 120000);
    ::umask(oldUmask);
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const std::string& folder : {made, dir_.path() + "neu"}) {
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
    }

    const std::string file = handheld() + "AddressDB.pdb";
    // Each made from the good address book a run leaves.
    const struct {
        std::function<void(const std::string& good)> make;
        std::string reason;
    } cases[] = {
        {[&](const std::string&) { std::filesystem::create_directories(file); }, "is a folder, not a file"},
        {[&](const std::string&) { testsupport::writeFile(file, std::string(80, '\0')); },
         "is not a handheld database: its header names no database"},
        {[&](const std::string& good) {
             testsupport::writeFile(file, good.substr(0, 76) + std::string(2, '\0') + std::string(200000, 'x'));
         },
         "is not a handheld database: 200078 bytes, more than a database of 0 records holds (at most 131152)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        std::filesystem::remove_all(file);
        ASSERT_EQ(hotsyncRun().exitCode, 0);
        const std::string good = testsupport::readFile(file);
        std::filesystem::remove(file);
        c.make(good);
        const std::string before = testsupport::readFile(file);
        run = hotsyncRun();
        ASSERT_TRUE(run.finished) << run.output;
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(file + ": " + c.reason), std::string::npos) << run.output;
        EXPECT_EQ(testsupport::readFile(file), before) << "the file is left as it was";
    }
}

}  // namespace
}  // namespace palmsynctest
