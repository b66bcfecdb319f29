// Pictures of message boxes as a user meets them in real windows on an X server, in German and
// English and in the normal and the large font, for a person to look at
// (tests/support/screenshot_folder.h): the question of "Delete changes" in the synchronisation
// dialog when another account's changes wait, the start's notice of a change it took back, the
// refused move of a person and the refused new address. Each box says its own text in the chosen
// language, with its icon, over the window it belongs to. Runs under xvfb-run, as root for the
// second account's files (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/shown_boxes.h"
#include "app/tests/sync_installation.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/core/contact_page.h"
#include "base/journal/tests/cut_batch.h"
#include "base/rights/id_mark_table.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/wmenu.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"
#include "records/address/admin/select_address_dialog.h"
#include "search/search_form.h"
#include "syncctl/sync_state.h"
#include "tools/settings/core/field_rename.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using testsupport::ShownBoxes;
using testsupport::XvfbContactTest;
using testsupport::kXvfbBoundMs;

namespace {

// One look of the program: its language and its font size.
struct Look {
    MenuCommand language;  // German or English
    int languageId;        // as stored in "Language"
    MenuCommand font;      // NormalFont or LargeFont
    const char* name;
};
constexpr Look kLooks[] = {
    {MenuCommand::German, 7, MenuCommand::NormalFont, "de_normal"},
    {MenuCommand::English, 9, MenuCommand::NormalFont, "en_normal"},
    {MenuCommand::German, 7, MenuCommand::LargeFont, "de_large"},
    {MenuCommand::English, 9, MenuCommand::LargeFont, "en_large"},
};

// Words that give away a text of the other language.
constexpr std::array<const char*, 4> kEnglishWords = {" the ", " was ", " of ", " changes "};
constexpr std::array<const char*, 4> kGermanWords = {" der ", " die ", " wurde ", "\xc3\x84nderung"};

constexpr gid_t kGroup = 47160;
constexpr uid_t kOtherAccount = 47161;

class ChangedBoxesPicturesTest : public XvfbContactTest {
protected:
    std::string sync() const { return program_ + "Sync/"; }

    // Runs one statement on the program's database, as it is (a trigger's body holds ";").
    void executeOne(const std::string& statement)
    {
        WTransaction transaction;
        transaction.SetDatabaseFile(program_ + "Database/qortarvo_database.DB");
        ASSERT_TRUE(transaction.Connect());
        WQuery query(&transaction);
        query.SetSQL(statement);
        ASSERT_TRUE(query.Execute()) << statement;
    }

    void chooseLook(const Look& look)
    {
        ASSERT_TRUE(choose(look.language));
        ASSERT_TRUE(choose(look.font));
    }

    // The box as a person accepts it: the text, the icon of its kind, in the window's language
    // (no German word in the English box, no English one in the German box), standing over the
    // window it belongs to when that is shown.
    static void expectBox(const ShownBoxes::Box& box, const std::string& text, QMessageBox::Icon icon, const Look& look)
    {
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.icon, icon);
        const bool german = look.language == MenuCommand::German;
        const std::string spaced = " " + box.text + " ";
        for (const char* word : german ? kEnglishWords : kGermanWords)
            EXPECT_EQ(spaced.find(word), std::string::npos) << "\"" << word << "\" in " << box.text;
        ASSERT_FALSE(box.frame.isEmpty()) << "the box was not seen with the keys";
        if (!box.ownerFrame.isEmpty()) {
            EXPECT_TRUE(box.ownerFrame.contains(box.frame.center())) << "the box does not stand over its window";
        }
    }

    // A journal file of the account, as its main program writes it (0600, its own).
    void journalOf(uid_t account, const std::string& name)
    {
        testsupport::writeFile(sync() + name, "update address set companyname = 'saved' where addressid = 1");
        ASSERT_EQ(::chown((sync() + name).c_str(), account, kGroup), 0);
        ASSERT_EQ(::chmod((sync() + name).c_str(), 0600), 0);
    }
};

// "Delete changes" with two changes of this account and three of another account waiting: the
// question counts the changes and names each account's share. Answered No.
TEST_F(ChangedBoxesPicturesTest, TheDeleteQuestionNamesTheOtherAccountsChanges)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a second account needs the tests to run as root";
    ASSERT_NO_FATAL_FAILURE(start());
    std::filesystem::create_directories(sync());
    ASSERT_EQ(::chown(sync().c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(sync().c_str(), 02770), 0);
    for (const char* name : {"SQL00001.TMP", "SQL00002.TMP"})
        ASSERT_NO_FATAL_FAILURE(journalOf(::geteuid(), name));
    for (const char* name : {"SQL00003.TMP", "SQL00004.TMP", "SQL00005.TMP"})
        ASSERT_NO_FATAL_FAILURE(journalOf(kOtherAccount, name));
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        ASSERT_NO_FATAL_FAILURE(chooseLook(look));
        ShownBoxes boxes;
        boxes.Answer(GetUiText("msgbox_no"));
        boxes.PictureNext(std::string("sync_delete_changes_accounts_") + look.name);
        onDialog<SyncState>([&](SyncState& settings) {
            click(settings.btn_syncstate_deleteall);
            click(settings.btn_syncstate_close);
        });
        ASSERT_TRUE(choose(MenuCommand::SyncRorov));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        const std::string lines =
            "\r\n" + win::formatMessage(GetUiText("syncstate_deleteall_own"), {2}) + "\r\n" +
            win::formatMessage(GetUiText("syncstate_deleteall_other"), {3, std::to_string(kOtherAccount)});
        expectBox(boxes.Shown()[0],
                  win::formatMessage(GetUiText("syncstate_deleteall_ask_accounts"), {5, lines}),
                  QMessageBox::Question, look);
        // The question stands apart from the list of the accounts' changes, after an empty line.
        const std::string& text = boxes.Shown()[0].text;
        const std::size_t lastLine = text.rfind("\r\n");
        ASSERT_NE(lastLine, std::string::npos);
        EXPECT_EQ(text.substr(lastLine - 2, 2), "\r\n") << text;
        EXPECT_EQ(testsupport::namesIn(sync()).size(), 5u) << "No keeps every change";
    }
}

// A user's edit that the last run never saved, taken back at the start of an installation that
// synchronises: the notice names what it was in the words of the pages: a new address (made with
// its person, one batch), the fields changed by their captions with the record's name (an address
// field with the change date, two of them, a person field with its address's change date), a
// raised id mark.
TEST_F(ChangedBoxesPicturesTest, TheStartsNoticeOfATakenBackChangeSaysWhatItWas)
{
    const struct {
        const char* name;
        std::vector<std::string> statements;  // one: a single change; more: a batch
        // What the notice says the change was, in German and English.
        const char* german;
        const char* english;
        // A caption the administrator renamed before the start (old, new), in German and English.
        std::array<const char*, 2> renamedGerman{};
        std::array<const char*, 2> renamedEnglish{};
    } changes[] = {
        {"newaddress",
         {"insert into address (addressid, userid, groupid, companyname, city) values (50, 1, 1, '', '')",
          "insert into person (personid, addressid, defaultperson) values (51, 50, 1)"},
         "eine neue Adresse", "a new address"},
        {"fieldchange", {"update address set city = 'Bonn', datechanged = now() where addressid = 1"},
         "die Änderung des Feldes Ort der Adresse „Alpha (K-100)“",
         "the change of the field City of the address “Alpha (K-100)”"},
        {"fieldschange", {"update address set companyname = 'Neu', city = 'Bonn' where addressid = 1"},
         "die Änderung der Felder Firma, Ort der Adresse „Alpha (K-100)“",
         "the change of the fields Company, City of the address “Alpha (K-100)”"},
        {"personfield",
         {"update person set phone2 = '030 2' where personid = 11",
          "update address set datechanged = now() where addressid = 1"},
         "die Änderung des Feldes Telefon 2 der Person „Ant“", "the change of the field Phone 2 of the person “Ant”"},
        {"renamedfield",
         {"update person set phone2 = '030 2' where personid = 11",
          "update address set datechanged = now() where addressid = 1"},
         "die Änderung des Feldes Durchwahl der Person „Ant“", "the change of the field Extension of the person “Ant”",
         {"Telefon 2", "Durchwahl"}, {"Phone 2", "Extension"}},
        {"idmark", {apprights::RaiseIdMarkStatement(2, "address", "addressid", 33560000)},
         "die Anhebung einer Kennungsmarke für neue Datensätze", "the raise of an id mark for new records"},
    };
    execute(testsupport::kTwoBerlinAddresses);
    testsupport::LayOutSyncInstallation(program_, dir_.sub("server"));
    const std::string local = program_ + "Database/qortarvo_database.DB";
    for (const auto& change : changes)
    for (const Look& look : kLooks) {
        SCOPED_TRACE(std::string(change.name) + " " + look.name);
        {
            // Each start brings the server's copy, which holds no id marks yet.
            WTransaction transaction;
            transaction.SetDatabaseFile(local);
            ASSERT_TRUE(transaction.Connect());
            ASSERT_TRUE(apprights::EnsureIdMarkTable(transaction));
        }
        if (change.statements.size() == 1)
            ASSERT_NO_FATAL_FAILURE(journaltest::cutChange(local, sync(), change.statements.front()));
        else
            ASSERT_NO_FATAL_FAILURE(journaltest::cutBatch(local, sync(), "", change.statements));
        win::RegistryKey product(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov");
        product.setNumber("Language", static_cast<std::uint32_t>(look.languageId));
        product.setText("FontSize", look.font == MenuCommand::LargeFont ? "10" : "8");
        const std::string renames = program_ + "Database/RenameFields.INI";
        std::filesystem::remove(renames);
        const std::array<const char*, 2>& renamed =
            look.language == MenuCommand::German ? change.renamedGerman : change.renamedEnglish;
        if (renamed[0]) {
            toolsettings::FieldRenames captions(look.languageId);
            ASSERT_TRUE(captions.SetNewName(renamed[0], renamed[1]));
            ASSERT_TRUE(captions.Save(renames).saved);
        }
        contact_.reset();  // one main window at a time
        contact_ = std::make_unique<Contact>();
        std::vector<ShownBoxes::Box> shown;
        {
            ShownBoxes boxes;
            boxes.PictureNext(std::string("start_takenback_") + change.name + "_" + look.name);
            ASSERT_NO_FATAL_FAILURE(start());
            shown = boxes.Shown();
        }
        ASSERT_GE(shown.size(), 1u);
        const std::string what = look.language == MenuCommand::German ? change.german : change.english;
        expectBox(shown[0], win::formatMessage(GetUiText("contact_takenback_single"), {what}),
                  QMessageBox::Information, look);
        contact_.reset();
        std::filesystem::remove(renames);
    }
}

// The person Bee moved to Beta, refused by the database (a trigger aborts the change of her
// address): one box says so, with the stop icon, and Bee stays with Alpha.
TEST_F(ChangedBoxesPicturesTest, TheRefusedMoveOfAPersonSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(executeOne("create trigger refuse_move before update of addressid on person "
                                       "begin select raise(abort, 'refused'); end"));
    ASSERT_NO_FATAL_FAILURE(startOnAlpha(
        "insert into person (personid, addressid, defaultperson, surname, info) values (12, 1, 0, 'Bee', '')"));
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        ASSERT_NO_FATAL_FAILURE(chooseLook(look));
        clickTab(PAGE_PERSON);
        auto* grid = dynamic_cast<WGrid*>(control(PAGE_PERSON, "grid_person"));
        ASSERT_NE(grid, nullptr);
        const int row = rowShowing(grid, "Bee");
        ASSERT_GE(row, 0);
        TestDriver::ClickGridRow(grid, row);
        onDialog<SelectAddress>([](SelectAddress& picker) {
            ASSERT_TRUE(picker.grid_seladr->SetFocus());
            press(Qt::Key_End);
            press(Qt::Key_Return);
        });
        auto* remove = dynamic_cast<WCommandButton*>(control(PAGE_PERSON, "btn_person_delete"));
        ASSERT_NE(remove, nullptr);
        ShownBoxes boxes;
        boxes.PictureNext(std::string("person_move_failed_") + look.name);
        ASSERT_TRUE(TestDriver::ChooseMenuItem(remove->GetContextMenu()->FindItem(10001)));
        ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.Shown().empty() && !QApplication::activeModalWidget(); },
                                    kXvfbBoundMs));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        expectBox(boxes.Shown()[0], GetUiText("person_move_failed"), QMessageBox::Critical, look);
        EXPECT_EQ(value("select addressid from person where personid = 12"), "1");
    }
}

// Bert, who may read his own addresses but create none, clicks "New address" on the search page:
// one box says that he may not create one, with the stop icon, and no address is made.
TEST_F(ChangedBoxesPicturesTest, TheRefusedNewAddressSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlpha(testsupport::kThreeUsers));
    setPassword(7, "nav-pw");
    ASSERT_NO_FATAL_FAILURE(logOnByMouse("Bert", 7));
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        ASSERT_NO_FATAL_FAILURE(chooseLook(look));
        clickTab(PAGE_SEARCH);
        auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
        ASSERT_NE(search, nullptr);
        ShownBoxes boxes;
        boxes.PictureNext(std::string("address_createdenied_") + look.name);
        click(search->btn_search_newaddress);
        ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.Shown().empty() && !QApplication::activeModalWidget(); },
                                    kXvfbBoundMs));
        ProcessPendingEvents();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        expectBox(boxes.Shown()[0], GetUiText("address_createdenied"), QMessageBox::Critical, look);
        EXPECT_EQ(value("select count(*) from address"), "2");
    }
}

}  // namespace
