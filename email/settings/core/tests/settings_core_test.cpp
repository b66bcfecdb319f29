// The window-free part of the archive settings: port rules, sender-list editing, the page flow
// with its dial-up test rule, and the values read and written with protected passwords.
#include "email/settings/core/archive_settings.h"
#include "email/settings/core/pop3_port.h"
#include "email/settings/core/sender_list.h"
#include "email/settings/core/wizard_flow.h"
#include "platform/secret/protected_value.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using namespace emailsettings;
using Strings = std::vector<std::string>;

// Exercises the settings logic without opening a window. The port, sender and flow tests work on
// plain values, each with its own list or flow object. The store tests use a registry in a
// temporary folder: values go in through the key, ReadArchiveSettings fills the struct and notes
// how many senders it read, and WriteArchiveSettings uses that number to decide which sender
// values to delete. A test that writes therefore reads first whenever senders are already stored.
// Log lines are collected to show that no password gets into them.
TEST(ArchiveSettingsPort, RulesForTypedPorts)
{
    struct Case {
        // Outer blanks go before the check, but "11 0" keeps its inner one and is refused.
        std::string typed;  // as the page reads it, trimmed of blanks first
        bool valid;
        // The question depends on the number and not on its spelling, so "000995" asks just as
        // "995" does.
        bool ask;
        // The port as plain decimal digits: "+25" becomes "25", "0110" becomes "110", and an empty
        // box stands for "110".
        std::string stored;
    } cases[] = {
        {"", true, false, "110"},
        {"110", true, false, "110"},
        {"  0110  ", true, false, "110"},
        {"+25", true, false, "25"},
        {"1", true, false, "1"},
        {"65535", true, false, "65535"},
        {"995", true, true, "995"},
        {"000995", true, true, "995"},
        {"0", false, false, ""},
        {"65536", false, false, ""},
        {"-1", false, false, ""},
        {"-0", false, false, ""},
        {"pop", false, false, ""},
        {"11 0", false, false, ""},
        {"110x", false, false, ""},
        {"+", false, false, ""},
        {"99999999999999999999999", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.typed + "'");
        const Pop3PortCheck check = CheckPop3Port(TrimBlanks(c.typed));
        EXPECT_EQ(check.valid, c.valid);
        EXPECT_EQ(check.askEncrypted, c.ask);
        // For a refused port the stored text is not compared, so nothing may be built on it.
        if (c.valid) {
            EXPECT_EQ(check.stored, c.stored);
        }
    }
    EXPECT_EQ(TrimBlanks("  a b  "), "a b");
    EXPECT_EQ(TrimBlanks("\ta "), "\ta");  // only the space character is a blank
}

TEST(ArchiveSettingsSenders, EditingKeepsEntriesTrimmedAndUniqueWithoutRegardToCase)
{
    // An entry of blanks alone is empty once trimmed and drops out; the spelling of the others,
    // such as the capital B, is kept.
    EXPECT_EQ(CleanSenderList({" a@x.de ", "", "   ", "B@y.de"}), (Strings{"a@x.de", "B@y.de"}));

    // One list runs through the whole test, so each expectation builds on the calls before it.
    Strings list{"Chef@Firma.de"};
    EXPECT_FALSE(AddSender(list, "chef@firma.DE"));     // differs only in case
    EXPECT_FALSE(AddSender(list, "  chef@firma.de "));  // and with blanks around it
    EXPECT_FALSE(AddSender(list, "   "));
    EXPECT_TRUE(AddSender(list, "  neu@firma.de  "));
    EXPECT_FALSE(AddSender(list, "neu@firma.de"));
    EXPECT_EQ(list, (Strings{"Chef@Firma.de", "neu@firma.de"}));

    EXPECT_TRUE(ChangeSender(list, 0, " boss@firma.de "));
    // Index -1 means that nothing is selected, so there is no entry to replace.
    EXPECT_FALSE(ChangeSender(list, -1, "x@y.de"));
    EXPECT_FALSE(ChangeSender(list, 1, "  "));
    EXPECT_EQ(list, (Strings{"boss@firma.de", "neu@firma.de"}));

    // With two entries the valid indexes are 0 and 1; index 2 lies just past the end and must be
    // refused, not used.
    EXPECT_FALSE(RemoveSender(list, 2));
    // Removed from the back, since removing entry 0 first would move the other one to index 0.
    EXPECT_TRUE(RemoveSender(list, 1));
    EXPECT_TRUE(RemoveSender(list, 0));
    EXPECT_TRUE(list.empty());
}

TEST(ArchiveSettingsSenders, ButtonsByListSelectionAndTypedText)
{
    const Strings list{"a@x.de", "b@x.de"};
    struct Case {
        Strings list;
        int selected;
        std::string typed;
        // In these rows Add needs a text that no entry equals, Change needs the same and a
        // selection, and Remove needs the selection alone.
        bool add, change, remove;
    } cases[] = {
        {list, -1, "", false, false, false},
        {list, -1, "c@x.de", true, false, false},
        {list, 0, "c@x.de", true, true, true},
        {list, 0, "A@X.DE", false, false, true},  // the selected entry copied into the box
        {list, 1, " a@x.de", true, true, true},   // as typed: the blank makes it differ
        {{}, -1, "c@x.de", true, false, false},
        {{}, -1, "", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + " / " + std::to_string(c.selected));
        // The text goes in untrimmed, as the typed box holds it. An enabled Add is therefore no
        // promise that AddSender adds something, because AddSender trims before it compares.
        const SenderButtons buttons = SenderButtonStates(c.list, c.selected, c.typed);
        EXPECT_EQ(buttons.add, c.add);
        EXPECT_EQ(buttons.change, c.change);
        EXPECT_EQ(buttons.remove, c.remove);
    }
}

TEST(ArchiveSettingsFlow, PagesPassedOverByDirectionAndChoice)
{
    struct Case {
        bool activated, existingNetwork, forward;
        int page;
        int target;
        // False where passing over must drop the check of a page the user never saw; the automatic
        // page leaves the flag as it was.
        bool validateAfter;
    } cases[] = {
        {false, false, true, kPageDeactivated, -1, true},
        {true, false, true, kPageDeactivated, kPageMailbox, false},
        {true, false, false, kPageDeactivated, kPageActivate, false},
        {true, true, true, kPageDialUp, kPageAutomatic, false},
        {true, true, false, kPageDialUp, kPageNetwork, false},
        {true, false, true, kPageDialUp, -1, true},
        {true, false, true, kPageAutomatic, kPageSenders, true},
        {true, false, false, kPageAutomatic, kPageDialUp, true},
        {true, true, true, kPageMailbox, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + (c.forward ? " forward" : " back"));
        // A new flow for each row, because PassOverFrom may clear validate and the next row would
        // start from that.
        ArchiveWizardFlow flow;
        flow.values.activated = c.activated;
        flow.values.useExistingNetwork = c.existingNetwork;
        flow.forward = c.forward;
        // Set for the backward rows too, although PressBack would clear it, so that a false
        // afterwards can only come from PassOverFrom.
        flow.validate = true;
        EXPECT_EQ(flow.PassOverFrom(c.page), c.target);
        EXPECT_EQ(flow.validate, c.validateAfter);
    }
}

TEST(ArchiveSettingsFlow, ATestedDialUpEntryIsDialledAgainOnlyAfterAChange)
{
    using Leave = ArchiveWizardFlow::DialUpLeave;
    ArchiveWizardFlow flow;
    flow.PressNext();
    // The values are taken over even when one is missing, but validate stays set, so the page
    // still counts as one to be checked.
    EXPECT_EQ(flow.TakeDialUp("Büro", "", "pw"), Leave::Incomplete);
    // The user name changed from empty to "anna" and no test has passed yet, so a dial is due.
    EXPECT_EQ(flow.TakeDialUp("Büro", "anna", "pw"), Leave::NeedsTest);
    EXPECT_FALSE(flow.validate);
    flow.dialTested = true;  // the test dial succeeded
    // TakeDialUp cleared validate on the complete values; pressing Next sets it again, as it would
    // in the wizard.
    flow.PressNext();
    EXPECT_EQ(flow.TakeDialUp("Büro", "anna", "pw"), Leave::AlreadyTested);
    // Each row changes just one of the three values. "büro" and "Anna" show that the comparison,
    // unlike that of senders, regards case.
    for (const Strings& changed : {Strings{"büro", "anna", "pw"}, Strings{"Büro", "Anna", "pw"}, Strings{"Büro", "anna", "pw2"}}) {
        // TakeDialUp stored the changed values of the row before. Without setting all four again,
        // the second row would differ in the entry as well and prove nothing about the user name.
        flow.dialTested = true;
        flow.values.rasConnection = "Büro";
        flow.values.rasUsername = "anna";
        flow.values.rasPassword = "pw";
        EXPECT_EQ(flow.TakeDialUp(changed[0], changed[1], changed[2]), Leave::NeedsTest) << changed[0] << changed[1];
        EXPECT_FALSE(flow.dialTested);
    }
    // The last row's password was kept although its test is still to come.
    EXPECT_EQ(flow.values.rasPassword, "pw2");
}

// Gives each test a registry in a temporary folder of its own, a key in the machine hive and a log
// that collects what the read and write functions report.
class ArchiveSettingsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        win::regCloseStores();
        ::setenv("RUR_REGISTRY_DIR", dir_.path().c_str(), 1);
        ::setenv("RUR_PROGRAM_DIR", dir_.sub("program").c_str(), 1);  // the machine hive
    }
    // Runs before the members are destroyed, so the stores are closed while the temporary folder
    // still exists.
    void TearDown() override { win::regCloseStores(); }
    std::optional<std::string> text(const std::string& name) const { return key_.text(name); }
    // Puts the level in front of the text, so a line of level 1 starts with "1 ". The returned
    // function holds this fixture's pointer and must not outlive it.
    apptext::LogSink sink()
    {
        return [this](std::string_view line, int level) { log_.push_back(std::to_string(level) + " " + std::string(line)); };
    }
    // Sorted, so that comparisons do not depend on the order in which the registry lists its
    // values.
    Strings names() const
    {
        Strings all = key_.valueNames();
        std::sort(all.begin(), all.end());
        return all;
    }

    testsupport::TempDir dir_;
    // Built with the fixture and so before SetUp sets the folders; values are read and written
    // through it only afterwards.
    win::RegistryKey key_{win::Hive::LocalMachine, "Software\\RUR\\rur.rorov"};
    Strings log_;
};

TEST_F(ArchiveSettingsStore, AMissingKeyIsLoggedAndKeepsTheValues)
{
    ArchiveSettings settings;
    settings.pop3Server = "unchanged";
    // No test step has created the key, so reading fails as a whole and must not touch the struct.
    EXPECT_FALSE(ReadArchiveSettings(key_, settings, sink()));
    EXPECT_EQ(settings.pop3Server, "unchanged");
    EXPECT_EQ(log_, (Strings{"1 EmailArchiveSettingsWizard::EmailArchiveSettingsWizard_Create - failed to read registry"}));
}

TEST_F(ArchiveSettingsStore, ReadingCutsTheSenderListAtTheFirstGapAndNeverReadsAutomaticOn)
{
    ASSERT_TRUE(OpenSettingsForWriting(key_, true));
    key_.setText("EmailArchive_Activated", "1");
    key_.setText("EmailArchive_DownloadAutomatic", "1");
    key_.setText("EmailArchive_POP3Password", "alt und klar");  // an earlier version's clear value
    // The count says 5, but number 02 is missing below, so reading ends after 00 and 01.
    key_.setText("EmailArchive_SenderCount", "5");
    for (const int i : {0, 1, 3, 4})
        key_.setText("EmailArchive_SenderAddress_0" + std::to_string(i), "s" + std::to_string(i) + "@x.de");
    ArchiveSettings settings;
    ASSERT_TRUE(ReadArchiveSettings(key_, settings, sink()));
    EXPECT_TRUE(settings.activated);
    EXPECT_FALSE(settings.downloadAutomatic);
    EXPECT_EQ(settings.pop3Port, "110");  // missing port
    EXPECT_EQ(settings.pop3Password, "alt und klar");
    EXPECT_EQ(settings.senders, (Strings{"s0@x.de", "s1@x.de"}));
    // The number of senders actually read, not the stored count of 5; writing takes it as the
    // limit for deletions.
    EXPECT_EQ(settings.storedSenderCount, 2);

    // Finish with three addresses: nothing is deleted, the unread values stay.
    settings.senders = {"a@x.de", "b@x.de", "c@x.de"};
    WriteArchiveSettings(key_, settings, sink());
    EXPECT_EQ(text("EmailArchive_SenderCount"), "3");
    // The third address fills the gap at 02. Numbers 03 and 04 lie beyond the two that were read,
    // so they are left alone.
    EXPECT_EQ(text("EmailArchive_SenderAddress_02"), "c@x.de");
    EXPECT_EQ(text("EmailArchive_SenderAddress_03"), "s3@x.de");
    EXPECT_EQ(text("EmailArchive_SenderAddress_04"), "s4@x.de");
    // The stored "1" is overwritten, since reading had already turned it into off.
    EXPECT_EQ(text("EmailArchive_DownloadAutomatic"), "0");
}

TEST_F(ArchiveSettingsStore, FinishWritesExactlyTheValuesAndDeletesTheSurplusSenders)
{
    ASSERT_TRUE(OpenSettingsForWriting(key_, true));
    // All four are read, so writing a single sender has 01, 02 and 03 to delete.
    key_.setText("EmailArchive_SenderCount", "4");
    for (int i = 0; i < 4; ++i)
        key_.setText("EmailArchive_SenderAddress_0" + std::to_string(i), "old" + std::to_string(i));
    key_.setText("EmailArchive_RASConnection", "stored entry");
    // Not among the settings; it must survive, as writing replaces single values and does not
    // empty the key.
    key_.setText("EmailArchive_LastDownload", "kept");
    ArchiveSettings settings;
    ASSERT_TRUE(ReadArchiveSettings(key_, settings, sink()));
    settings.activated = true;
    settings.pop3Username = "anna@firma.de";
    settings.pop3Server = "pop.firma.de";
    settings.pop3Port = "995";
    settings.pop3Password = "Geheimnis-ÄÖÜ";
    settings.useExistingNetwork = true;
    // With the existing network chosen, the dial-up values are skipped, so this text must not
    // replace "stored entry".
    settings.rasConnection = "never written";
    settings.senders = {"chef@firma.de"};
    WriteArchiveSettings(key_, settings, sink());

    // The full list of names proves both sides: the surplus senders are gone, and no RASUsername
    // or RASPassword has appeared.
    EXPECT_EQ(names(), (Strings{"EmailArchive_Activated", "EmailArchive_DownloadAutomatic", "EmailArchive_LastDownload",
                                "EmailArchive_POP3Password", "EmailArchive_POP3Port", "EmailArchive_POP3Server",
                                "EmailArchive_POP3Username", "EmailArchive_RASConnection", "EmailArchive_SenderAddress_00",
                                "EmailArchive_SenderCount", "EmailArchive_UseExistingNetwork"}));
    EXPECT_EQ(text("EmailArchive_Activated"), "1");
    EXPECT_EQ(text("EmailArchive_POP3Username"), "anna@firma.de");
    EXPECT_EQ(text("EmailArchive_POP3Server"), "pop.firma.de");
    EXPECT_EQ(text("EmailArchive_POP3Port"), "995");
    EXPECT_EQ(text("EmailArchive_UseExistingNetwork"), "1");
    EXPECT_EQ(text("EmailArchive_RASConnection"), "stored entry");  // the dial-up values stay
    EXPECT_EQ(text("EmailArchive_SenderCount"), "1");
    EXPECT_EQ(text("EmailArchive_SenderAddress_00"), "chef@firma.de");
    EXPECT_EQ(text("EmailArchive_LastDownload"), "kept");

    // The password is binary, holds neither the text nor its bytes, and reads back equal.
    const std::optional<win::RegValue> stored = key_.value("EmailArchive_POP3Password");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, win::RegType::Binary);
    const std::string bytes(stored->bytes.begin(), stored->bytes.end());
    EXPECT_EQ(bytes.find(settings.pop3Password), std::string::npos);
    // The plain letters are searched for on their own, as they would show even if the umlauts were
    // stored in another encoding.
    EXPECT_EQ(bytes.find("Geheimnis"), std::string::npos);
    // A fresh struct, so the password can only come from the registry.
    ArchiveSettings again;
    ASSERT_TRUE(ReadArchiveSettings(key_, again, sink()));
    EXPECT_EQ(again.pop3Password, "Geheimnis-ÄÖÜ");
    for (const std::string& line : log_)
        EXPECT_EQ(line.find("Geheimnis"), std::string::npos) << line;
}

TEST_F(ArchiveSettingsStore, DialUpValuesWrittenOnlyWithDialUpAndArchivingOffWritesOneValue)
{
    ArchiveSettings settings;
    settings.activated = true;
    settings.pop3Port = "110";
    settings.rasConnection = "Büro";
    settings.rasUsername = "anna";
    settings.rasPassword = "wähl mich";
    ASSERT_TRUE(OpenSettingsForWriting(key_, true));
    WriteArchiveSettings(key_, settings, sink());
    // useExistingNetwork was left at its default, which is off, so the dial-up values below are
    // written too.
    EXPECT_EQ(text("EmailArchive_UseExistingNetwork"), "0");
    EXPECT_EQ(text("EmailArchive_RASConnection"), "Büro");
    EXPECT_EQ(text("EmailArchive_RASUsername"), "anna");
    EXPECT_EQ(key_.value("EmailArchive_RASPassword")->type, win::RegType::Binary);

    const Strings before = names();
    settings.activated = false;
    // Changed only to show that it is not written while archiving is off.
    settings.pop3Server = "changed";
    WriteArchiveSettings(key_, settings, sink());
    EXPECT_EQ(names(), before);
    EXPECT_EQ(text("EmailArchive_Activated"), "0");
    // Empty because the first write stored an empty server name; the value exists, as the equal
    // name lists show.
    EXPECT_EQ(text("EmailArchive_POP3Server"), "");
    EXPECT_EQ(log_.back(), "4 EmailArchiveSettingsWizard::cb_Finish_Click - email archivation deactivated");
}

TEST_F(ArchiveSettingsStore, ADamagedPasswordReadsEmptyWithALogLineWithoutTheValue)
{
    ASSERT_TRUE(OpenSettingsForWriting(key_, true));
    std::vector<unsigned char> bytes;
    std::string error;
    // The bytes are intact but were protected under the name EmailArchive_RASPassword, so reading
    // them under the POP3 name must fail.
    ASSERT_TRUE(secret::ProtectValue(key_.hive(), "EmailArchive_RASPassword", "fremd", bytes, error));
    key_.setBytes("EmailArchive_POP3Password", bytes);  // another value's protection
    ArchiveSettings settings;
    // One unreadable password does not make the whole read fail; only that field stays empty.
    ASSERT_TRUE(ReadArchiveSettings(key_, settings, sink()));
    EXPECT_EQ(settings.pop3Password, "");
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("EmailArchive_POP3Password"), std::string::npos);
    EXPECT_EQ(log_[0].find("fremd"), std::string::npos);
    // The flag alone decides here: the key exists and was opened for writing above, yet false is
    // refused.
    EXPECT_FALSE(OpenSettingsForWriting(key_, false));
}

}  // namespace
