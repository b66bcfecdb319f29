// Runs that write many rows, started in a real window on an X server as a user starts them, while
// the Sync folder takes no file: the hand-over of the found addresses, a status flag set on every
// address, the history entries after a serial-letter export and a CSV import. Each run stops at
// the journal's refusal and shows one box, counted as real windows, that names the journal's folder
// and the number of records not saved; nothing of the run is stored, read back once the program has
// ended. The boxes are pictured in German and English. A database check that finds nothing to
// repair writes nothing, refused journal or not, and its summary says so. Runs under xvfb-run
// (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/journal_refusal_fixture.h"
#include "app/tests/shown_boxes.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/format_message.h"
#include "records/address/admin/address_status_dialog.h"
#include "records/address/admin/grant_address_dialog.h"
#include "records/address/admin/grant_all_single_address_dialog.h"
#include "search/export_report.h"
#include "search/search_form.h"
#include "tools/csvimport/import_csv.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using testsupport::JournalRefusalXvfbTest;
using testsupport::RefusedJournal;
using testsupport::ShownBoxes;

namespace {

// Four more addresses of Berlin beside kTwoBerlinAddresses, each with its person, and the users
// an address can be handed to: the search of Berlin finds six addresses and six persons, and
// five of the addresses are not marked new.
constexpr const char* kFourMoreAndUsers =
    "insert into address (addressid, userid, groupid, companyname, city, statusnew, datechanged) values "
    "(3, 1, 1, 'Gamma', 'Berlin', 0, '2020-01-03 10:00:00'), (4, 1, 1, 'Delta', 'Berlin', 0, '2020-01-04 10:00:00'), "
    "(5, 1, 1, 'Epsilon', 'Berlin', 0, '2020-01-05 10:00:00'), (6, 1, 1, 'Zeta', 'Berlin', 0, '2020-01-06 10:00:00');"
    "insert into person (personid, addressid, defaultperson, surname) values "
    "(31, 3, 1, 'Dog'), (41, 4, 1, 'Eel'), (51, 5, 1, 'Fox'), (61, 6, 1, 'Gnu');"
    "delete from kontaktuser where userid in (7, 8, 9);";

// Records of a CSV import, none of them in the database.
constexpr const char* kImportFile = "Firma;Strasse;Ort;Name;Vorname\r\n"
                                    "Import Eins;Weg 1;Bonn;Ober;Olga\r\n"
                                    "Import Zwei;Weg 2;Bonn;Pabst;Paul\r\n"
                                    "Import Drei;Weg 3;Bonn;Quast;Quirin\r\n";

enum class Writer { HandOver, StatusFlag, HistoryEntries, Import };

class BulkJournalRefusalTest : public JournalRefusalXvfbTest {
protected:
    // A click on the option button's round mark, which chooses it.
    static void clickOption(WControl* option)
    {
        QWidget* widget = option->GetWidget();
        click(widget, QPoint(6, widget->height() / 2));
        ASSERT_TRUE(QTest::qWaitFor([option] { return static_cast<WOptionButton*>(option)->GetChecked(); },
                                    testsupport::kXvfbBoundMs));
    }

    // The text of the one box: the journal's folder, no right to write there, the records not saved.
    std::string rowsRefusal(std::int64_t unwritten) const
    {
        return win::formatMessage(GetUiText(UiCountTag("contact_journalfailed_rows", unwritten)),
                                  {journalFolder(), GetUiText("journal_nowrite"), testsupport::noWriteAdvice(), unwritten});
    }

    // The run started from the menu and gone through its dialogs with clicks and keys.
    void runWriter(Writer writer)
    {
        switch (writer) {
        case Writer::HandOver:
            onDialog<GrantAllSingleAdressDialog>([](GrantAllSingleAdressDialog& scope) {
                clickOption(scope.rb_all);
                click(scope.btn_ok);
            });
            onDialog<GrantAddressDialog>([](GrantAddressDialog& owner) {
                testsupport::XvfbKeysTest::clickRow(owner.lb_users, "Bert");
                click(owner.btn_ok);
            });
            ASSERT_TRUE(choose(MenuCommand::HandOverAddresses));
            break;
        case Writer::StatusFlag:
            onDialog<AddressStatus>([](AddressStatus& status) {
                clickOption(status.rb_addrstat_all_set);
                click(status.btn_addrstat_execute);
                click(status.btn_addrstat_close);
            });
            ASSERT_TRUE(choose(MenuCommand::StatusNewAddress));
            break;
        case Writer::HistoryEntries:
            // A new letter each run: one written before would be asked about first.
            std::filesystem::remove(dir_.path() + "serienbrief.csv");
            TestDriver::QueueFileDialogAnswer({{dir_.path() + "serienbrief.csv"}, 1});
            onDialog<ExportReport>([](ExportReport& history) {
                clickInto(history.tb_exportreport_info);
                type("Rundbrief");
                click(history.btn_exportreport_ok);
            });
            ASSERT_TRUE(choose(MenuCommand::ExportSerialLetterText));
            break;
        case Writer::Import: {
            const std::string csv = dir_.path() + "adressen.csv";
            std::ofstream(csv, std::ios::binary) << kImportFile;
            onDialog<ImportCSV>([csv](ImportCSV& import) { importAddressColumns(import, csv); });
            ASSERT_TRUE(choose(MenuCommand::Import));
            break;
        }
        }
        ProcessPendingEvents();
    }

    static std::string listed(const std::vector<ShownBoxes::Box>& boxes)
    {
        std::string all;
        for (const ShownBoxes::Box& box : boxes)
            all += (box.stacked ? "[stacked] " : "") + box.text + "\n";
        return all;
    }
};

TEST_F(BulkJournalRefusalTest, ARunOverManyRowsStopsAtTheJournalsRefusalWithOneBox)
{
    struct Case {
        const char* name;
        Writer writer;
        std::int64_t unwritten;  // the records the run would have saved
        const char* stored;      // what the run would change, as it stands before
        const char* before;
        const char* picture;
    };
    const Case cases[] = {
        {"hand-over of the six found addresses", Writer::HandOver, 6, "select count(*) from address where userid <> 1",
         "0", "bulk_refusal_hand_over"},
        {"status flag set on the five addresses without it", Writer::StatusFlag, 5,
         "select group_concat(addressid) from address where statusnew = 1", "2", "bulk_refusal_status_flag"},
        {"history entries of the six exported persons", Writer::HistoryEntries, 6,
         "select count(*) from report where reporttext = 'Rundbrief'", "0", "bulk_refusal_history_entries"},
        {"import of three records", Writer::Import, 3, "select count(*) from address", "6", "bulk_refusal_import"},
    };
    for (const auto& [language, suffix] : {std::pair{MenuCommand::German, "de"}, {MenuCommand::English, "en"}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + suffix);
            begin(PAGE_SEARCH, std::string(kFourMoreAndUsers) + testsupport::kThreeUsers);
            ASSERT_TRUE(choose(language));
            // The language's search page shows the six addresses of Berlin anew.
            ASSERT_NE(findFirstOfCity("Berlin"), nullptr);
            ASSERT_EQ(contact_->GetTabControl()->GetSelected(), PAGE_SEARCH);
            const std::string folder = journalFolder();
            ASSERT_EQ(value(c.stored), c.before);
            {
                ShownBoxes boxes;
                boxes.PictureNext(std::string(c.picture) + "_" + suffix);
                {
                    const RefusedJournal refused(folder);
                    ASSERT_NO_FATAL_FAILURE(runWriter(c.writer));
                }
                EXPECT_EQ(boxes.Shown().size(), 1u) << "one box for the whole run:\n" << listed(boxes.Shown());
                if (!boxes.Shown().empty()) {
                    EXPECT_EQ(boxes.Shown()[0].text, rowsRefusal(c.unwritten));
                    EXPECT_NE(boxes.Shown()[0].text.find(folder), std::string::npos) << "the journal's folder is named";
                }
            }
            contact_.reset();
            EXPECT_EQ(value(c.stored), c.before) << "nothing of the run is stored";
        }
    }
}

// The files in the folder, by name.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(BulkJournalRefusalTest, ACheckThatFindsNothingToRepairWritesNothingAndSaysSo)
{
    for (const auto& [language, suffix] : {std::pair{MenuCommand::German, "de"}, {MenuCommand::English, "en"}}) {
        for (const bool refused : {true, false}) {
            SCOPED_TRACE(std::string(suffix) + (refused ? ", journal refused" : ", journal writable"));
            begin(PAGE_SEARCH);
            ASSERT_TRUE(choose(language));
            const std::string folder = journalFolder();
            const std::vector<std::string> journalBefore = filesIn(folder);
            const std::string database = program_ + "Database/qortarvo_database.DB";
            const std::string storedBefore = testsupport::StoredAddress(database, 1);
            ShownBoxes boxes;  // the question's default button is Yes
            if (refused)
                boxes.PictureNext("database_check_nothing_" + std::string(suffix));
            {
                std::optional<RefusedJournal> closed;
                if (refused)
                    closed.emplace(folder);
                ASSERT_TRUE(choose(MenuCommand::CheckDatabase));
                ProcessPendingEvents();
            }
            // The question, then the summary: no refusal, whatever the journal's folder takes.
            ASSERT_EQ(boxes.Shown().size(), 2u) << listed(boxes.Shown());
            EXPECT_EQ(boxes.Shown()[0].text, GetUiText("contact_dbcheck_query"));
            const std::string& summary = boxes.Shown()[1].text;
            EXPECT_TRUE(summary.starts_with(GetUiText("contact_dbcheck_done"))) << summary;
            EXPECT_TRUE(summary.ends_with("\r\n\r\n" + GetUiText("contact_dbcheck_nothing"))) << summary;
            EXPECT_EQ(summary.find(folder), std::string::npos) << summary;
            EXPECT_EQ(filesIn(folder), journalBefore) << "no statement journalled";
            contact_.reset();
            EXPECT_EQ(testsupport::StoredAddress(database, 1), storedBefore);
        }
    }
}

// A database check with something to repair in its first three steps (an address without a
// person, one without a default person, a history entry of another address than its person's).
// With the journal writable each step is told once its repair is written, then the summary; with
// the journal refused, its first repair is refused and the run shows its one box, and no step is
// told, since none happened. The database is read back once the program has ended.
TEST_F(BulkJournalRefusalTest, ARefusedCheckTellsNoStepThatDidNotHappen)
{
    const std::string faults =
        "insert into address (addressid, userid, groupid, companyname, city) values (3, 1, 1, 'Gamma', 'Berlin'),"
        " (4, 1, 1, 'Delta', 'Berlin');"
        "insert into person (personid, addressid, defaultperson, surname) values (41, 4, 0, 'Eel');"
        "insert into report (reportid, addressid, personid, typeid, userid, datecreated, datechanged, reporttext) "
        "values (90, 2, 11, 1001, 1, '2024-03-01 09:30:00', '2024-03-01 09:30:00', 'elsewhere')";
    const auto stepText = [](const char* tag) { return win::formatMessage(GetUiText(UiCountTag(tag, 1)), {1}); };
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "journal refused" : "journal writable");
        begin(PAGE_SEARCH, faults);
        const std::string folder = journalFolder();
        const std::string database = program_ + "Database/qortarvo_database.DB";
        std::vector<ShownBoxes::Box> shown;
        {
            ShownBoxes boxes;  // the question's default button is Yes
            std::optional<RefusedJournal> closed;
            if (refused)
                closed.emplace(folder);
            ASSERT_TRUE(choose(MenuCommand::CheckDatabase));
            ProcessPendingEvents();
            shown = boxes.Shown();
        }
        std::vector<std::string> texts;
        for (const ShownBoxes::Box& box : shown)
            texts.push_back(box.text);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front(), GetUiText("contact_dbcheck_query"));
        if (refused) {
            ASSERT_EQ(texts.size(), 2u) << "the question and the refusal's one box:\n" << listed(shown);
            EXPECT_NE(texts[1].find(folder), std::string::npos) << texts[1];
        } else {
            ASSERT_EQ(texts.size(), 5u) << listed(shown);
            EXPECT_EQ(texts[1], stepText("contact_personmissing"));
            EXPECT_EQ(texts[2], stepText("contact_defaultmissing"));
            EXPECT_EQ(texts[3], stepText("contact_reporterror"));
            EXPECT_TRUE(texts[4].starts_with(GetUiText("contact_dbcheck_done"))) << texts[4];
        }
        contact_.reset();
        const auto count = [&database](const char* sql) {
            WTransaction transaction;
            transaction.SetDatabaseFile(database);
            EXPECT_TRUE(transaction.Connect());
            WQuery query(&transaction);
            EXPECT_TRUE(query.Open(sql));
            return query.MoveFirst() ? query.GetLong(1) : -1;
        };
        EXPECT_EQ(count("select count(*) from person where addressid = 3"), refused ? 0 : 1);
        EXPECT_EQ(count("select defaultperson from person where personid = 41"), refused ? 0 : 1);
        EXPECT_EQ(count("select count(*) from report where reportid = 90"), refused ? 1 : 0);
    }
}

}  // namespace
