// What a synchronising installation tells its user: a change whose journal file cannot be
// written is not saved, the user is told why and where, and the address page keeps the typed
// text until it can be saved; and at each start while changes of this PC wait for upload (so
// the server copy is not fetched), how many and since when.
#include "app/contact.h"
#include "app/tests/contact_fixture.h"
#include "app/tests/stored_address.h"
#include "app/tests/sync_installation.h"
#include "base/core/contact_page.h"
#include "base/journal/tests/journal_test_support.h"
#include "base/journal/upload_start.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/tests/message_box_picture.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "platform/win/syserror.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace {

using testsupport::ContactTest;

// An installation synchronising with a server copy of its database (two addresses of Berlin),
// with a stand-in upload program that uploads nothing.
class SyncNoticeTest : public ContactTest {
protected:
    void layOutProgramFolder() override
    {
        execute(testsupport::kTwoBerlinAddresses);
        testsupport::LayOutSyncInstallation(program_, dir_.sub("server"));
        waitingChanges();
    }
    // Journal files an earlier run left for upload.
    virtual void waitingChanges() {}

    void selectPage(int page)
    {
        ASSERT_TRUE(contact_->GetTabControl()->SetSelected(page));
        ProcessPendingEvents();
    }

    std::vector<TestDriver::MessageBoxRecord> boxesContaining(const std::string& part) const
    {
        std::vector<TestDriver::MessageBoxRecord> found;
        for (const TestDriver::MessageBoxRecord& box : TestDriver::GetMessageBoxes())
            if (box.text.find(part) != std::string::npos)
                found.push_back(box);
        return found;
    }
};

TEST_F(SyncNoticeTest, ChangeThatCannotBeJournalledIsNotSavedSaysWhyAndStaysInTheBox)
{
    ASSERT_NE(openFirstOfCity("Berlin"), nullptr);
    ASSERT_TRUE(contact_->IsSyncEnabled());
    ASSERT_EQ(contact_->GetAddressId(), 1);
    selectPage(PAGE_ADDRESS);
    auto* city = dynamic_cast<WTextBox*>(dynamic_cast<WForm*>(contact_->GetContactPage(PAGE_ADDRESS))
                                             ->FindControl("tb_address_city"));
    ASSERT_NE(city, nullptr);
    ASSERT_EQ(city->GetText(), "Berlin");
    const std::string sync = contact_->GetJournalDirectory();
    const std::string folder = sync.back() == '/' ? sync : sync + "/";
    TestDriver::Reset();

    // The Sync folder takes no file: the change is rolled back, and the user hears of it.
    TestDriver::FocusIn(city);
    TestDriver::SetText(city, "Potsdam");
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
    {
        journaltest::ObeyFilePermissions obey;
        TestDriver::FocusOut(city);
        ProcessPendingEvents();
    }
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(value("select city from address where addressid = 1"), "Berlin");
    const std::vector<TestDriver::MessageBoxRecord> boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, win::formatMessage(GetUiText("contact_journalfailed"),
                                                {folder, GetUiText("journal_nowrite"),
                                                 win::formatMessage(GetUiText("journal_nowrite_advice"),
                                                                    {GetUiText("journal_again_change")})}));
    EXPECT_NE(boxes[0].text.find(folder), std::string::npos);
    EXPECT_EQ(city->GetText(), "Potsdam") << "the typed text stays to be saved again";

    // Another field saved meanwhile shows the stored row again; the unsaved text stays.
    auto* street = dynamic_cast<WTextBox*>(dynamic_cast<WForm*>(contact_->GetContactPage(PAGE_ADDRESS))
                                               ->FindControl("tb_address_street"));
    ASSERT_NE(street, nullptr);
    TestDriver::FocusIn(street);
    TestDriver::SetText(street, "Seestraße 3");
    TestDriver::FocusOut(street);
    ProcessPendingEvents();
    EXPECT_EQ(value("select street from address where addressid = 1"), "Seestraße 3");
    EXPECT_EQ(city->GetText(), "Potsdam");

    // With room again, entering and leaving the box saves the text.
    TestDriver::FocusIn(city);
    TestDriver::FocusOut(city);
    ProcessPendingEvents();
    EXPECT_EQ(value("select city from address where addressid = 1"), "Potsdam");
    EXPECT_EQ(city->GetText(), "Potsdam");
    EXPECT_EQ(TestDriver::GetMessageBoxes().size(), 1u);
    bool journalled = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        journalled = journalled || testsupport::readFile(entry.path()).find("city = 'Potsdam'") != std::string::npos;
    EXPECT_TRUE(journalled);
}

TEST(JournalFailureReasonTest, FullDiskAndMissingRightHaveTheirWords)
{
    const auto text = [](const std::string& tag) { return "<" + tag + ">"; };
    EXPECT_EQ(journal::journalFailureReason(ENOSPC, text), "<journal_diskfull>");
    EXPECT_EQ(journal::journalFailureReason(EDQUOT, text), "<journal_diskfull>");
    EXPECT_EQ(journal::journalFailureReason(EACCES, text), "<journal_nowrite>");
    EXPECT_EQ(journal::journalFailureReason(EROFS, text), "<journal_nowrite>");
    // Any other cause in the user's words too, or labelled as the technical detail it is.
    EXPECT_EQ(journal::journalFailureReason(EIO, text), "<error_io>");
    EXPECT_EQ(journal::journalFailureReason(ELOOP, text), "<error_technical>");
}

// A full disk asks for room, a folder without the right to write for that right, any other
// fault for its mending; each text is in both languages and names no other cause's remedy.
TEST(JournalFailureReasonTest, EachCauseSaysWhatToDo)
{
    const auto text = [](const std::string& tag) { return "<" + tag + ">"; };
    EXPECT_EQ(journal::journalFailureAdvice(ENOSPC, text), "<journal_diskfull_advice>");
    EXPECT_EQ(journal::journalFailureAdvice(EDQUOT, text), "<journal_diskfull_advice>");
    EXPECT_EQ(journal::journalFailureAdvice(EACCES, text), "<journal_nowrite_advice>");
    EXPECT_EQ(journal::journalFailureAdvice(EROFS, text), "<journal_nowrite_advice>");
    EXPECT_EQ(journal::journalFailureAdvice(EIO, text), "<journal_other_advice>");
    // Then what was refused is to be done again: the change saved, or what the run names.
    const auto remedy = [](const std::string& tag) {
        return tag.ends_with("_advice") ? tag + " and %1." : "<" + tag + ">";
    };
    EXPECT_EQ(journal::journalFailureAdvice(EIO, remedy), "journal_other_advice and <journal_again_change>.");
    EXPECT_EQ(journal::journalFailureAdvice(ENOSPC, remedy, "fetch_again"), "journal_diskfull_advice and <fetch_again>.");
    const std::string room = GetUiText("journal_diskfull_advice");
    for (const char* tag : {"journal_nowrite_advice", "journal_other_advice"}) {
        const std::string advice = GetUiText(tag);
        EXPECT_FALSE(advice.empty()) << tag;
        EXPECT_EQ(advice.find(room), std::string::npos) << tag;
        EXPECT_EQ(advice.find("Platz"), std::string::npos) << tag;
        EXPECT_EQ(advice.find("room"), std::string::npos) << tag;
    }
}

// How many journal files wait, and how many of them are another account's (a program folder
// several accounts share).
struct Waiting {
    int count;
    int others;
};

void PrintTo(const Waiting& waiting, std::ostream* out)
{
    *out << waiting.count << " waiting, " << waiting.others << " of another account";
}

// Starts with this many journal files waiting, the oldest written on 5 March 2024, 14:30; the
// first `others` of them belong to another account.
class WaitingUploadTest : public SyncNoticeTest, public ::testing::WithParamInterface<Waiting> {
protected:
    static constexpr uid_t kOtherAccount = 47002;

    void SetUp() override
    {
        if (GetParam().others > 0 && ::geteuid() != 0)
            GTEST_SKIP() << "a file of another account needs the tests to run as root";
        SyncNoticeTest::SetUp();
    }
    void waitingChanges() override
    {
        std::tm when{};
        when.tm_year = 124;
        when.tm_mon = 2;
        when.tm_mday = 5;
        when.tm_hour = 14;
        when.tm_min = 30;
        when.tm_isdst = -1;
        const std::time_t oldest = std::mktime(&when);
        for (int i = 1; i <= GetParam().count; ++i) {
            const std::string file = program_ + "Sync/SQL0000" + std::to_string(i) + ".TMP";
            testsupport::writeFile(file, "update address set city = 'Bonn' where addressid = 1");
            const struct timespec times[2] = {{oldest + 3600 * (i - 1), 0}, {oldest + 3600 * (i - 1), 0}};
            ::utimensat(AT_FDCWD, file.c_str(), times, 0);
            if (i <= GetParam().others) {
                ASSERT_EQ(::chown(file.c_str(), kOtherAccount, kOtherAccount), 0);
            }
        }
    }
};

TEST_P(WaitingUploadTest, EachStartTellsHowManyChangesWaitAndSinceWhen)
{
    createLoggedIn();
    const int count = GetParam().count, others = GetParam().others;
    // The box writes the date as the program's language does.
    const std::string since = contact_->GetPrimaryLanguage() == 7 ? "05.03.2024 14:30" : "05/03/2024 14:30";
    std::string expected = win::formatMessage(
        GetUiText(count == 1 ? "contact_uploadwaiting_one" : "contact_uploadwaiting"), {count, since});
    // The other account's share is named: its upload takes it.
    if (others > 0)
        expected += "\r\n\r\n" + win::formatMessage(GetUiText(others == 1 ? "contact_uploadwaiting_other_one"
                                                                               : "contact_uploadwaiting_other"),
                                                       {others, std::to_string(kOtherAccount)});
    EXPECT_EQ(boxesContaining(since).size(), 1u);
    ASSERT_FALSE(boxesContaining(expected).empty());
    EXPECT_EQ(boxesContaining(expected).front().text, expected);
    EXPECT_EQ(expected.find("???"), std::string::npos);
    EXPECT_EQ(value("select city from address where addressid = 1"), "Berlin") << "the local copy stays";
    const std::string log = logAfterEnd();
    EXPECT_NE(log.find("change(s) wait for upload since 2024-03-05 14:30, working with the local DB"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Counts, WaitingUploadTest,
                         ::testing::Values(Waiting{1, 0}, Waiting{2, 0}, Waiting{3, 1}, Waiting{3, 2}),
                         [](const ::testing::TestParamInfo<Waiting>& info) {
                             return std::to_string(info.param.count) + "Waiting" +
                                    std::to_string(info.param.others) + "OfAnotherAccount";
                         });

// A start with changes waiting, one of them another account's that an earlier version wrote for
// that account alone (its mode 0600): the start's box names that account's share and says when it
// is uploaded; pictured in German and English.
class WaitingOfAnotherAccountTest : public SyncNoticeTest {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "a file of another account needs the tests to run as root";
        SyncNoticeTest::SetUp();
    }
    void waitingChanges() override
    {
        for (int i = 1; i <= 3; ++i)
            testsupport::writeFile(program_ + "Sync/SQL0000" + std::to_string(i) + ".TMP",
                                   "update address set city = 'Bonn' where addressid = 1");
        const std::string first = program_ + "Sync/SQL00001.TMP";
        ASSERT_EQ(::chown(first.c_str(), 47002, 47002), 0);
        ASSERT_EQ(::chmod(first.c_str(), 0600), 0);
    }
};

TEST_F(WaitingOfAnotherAccountTest, TheStartNamesTheOtherAccountsShareInTheProgramsLanguage)
{
    const struct {
        std::uint32_t language;
        const char* suffix;
        const char* share;
    } languages[] = {
        {7, "de", "1 davon ist eine \xC3\x84nderung des Benutzerkontos 47002, die eine fr\xC3\xBChere Version nur f\xC3\xBCr "
                  "dieses Konto lesbar gespeichert hat; sie wird \xC3\xBC" "bertragen, wenn 47002 das Programm beendet "
                  "oder neu startet."},
        {9, "en", "1 of them is a change of the account 47002 that an earlier version stored readable for that "
                  "account alone; it is uploaded when 47002 ends or restarts the program."},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.suffix);
        win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setNumber("Language", language.language);
        contact_.reset();
        contact_ = std::make_unique<Contact>();
        const formstest::ShownBox box = formstest::pictureOfNextMessageBox(
            "start_uploadwaiting_other_" + std::string(language.suffix), [this] { createLoggedIn(); });
        EXPECT_NE(box.text.find(language.share), std::string::npos) << box.text;
    }
}

TEST_F(SyncNoticeTest, NothingWaitingTellsNothing)
{
    createLoggedIn();
    // The words between the count and the time, in the language of the texts.
    const std::string text = GetUiText("contact_uploadwaiting");
    const std::size_t count = text.find("%1"), since = text.find("%2");
    ASSERT_TRUE(count != std::string::npos && since != std::string::npos && count < since);
    EXPECT_TRUE(boxesContaining(text.substr(count + 2, since - count - 2)).empty());
}

}  // namespace
