// Commands refused because their journal file cannot be written, in real windows on an X server,
// each told in one box, the journal's refusal, counted as real windows: the history page's attach
// button clicked with a text typed into the entry and not left tells the refusal of that text
// before any file dialog opens, and opens none; Add in the lookup-list editors (rank, country,
// interest, company size) shows no second box that the list is unchanged; an edit the local
// database itself refuses (its file replaced, or full) is told in the user's words. Nothing is
// stored; the database is read back. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/journal_refusal_fixture.h"
#include "app/tests/shown_boxes.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/core/contact_page.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wkeyletters.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "records/person/lists/address_country_code.h"
#include "records/person/lists/detail_dialog.h"
#include "records/person/lists/person_rang.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using testsupport::JournalRefusalXvfbTest;
using testsupport::RefusedJournal;
using testsupport::ShownBoxes;
using testsupport::kXvfbBoundMs;

namespace {

std::vector<std::string> texts(const std::vector<ShownBoxes::Box>& boxes)
{
    std::vector<std::string> out;
    for (const ShownBoxes::Box& box : boxes)
        out.push_back(box.text);
    return out;
}

TEST_F(JournalRefusalXvfbTest, TheAttachButtonTellsARefusedTextOnceAndOpensNoFileDialog)
{
    ASSERT_NO_FATAL_FAILURE(begin(PAGE_REPORT));
    const std::string folder = journalFolder();
    const std::string file = dir_.path() + "Angebot.txt";
    testsupport::writeFile(file, "Angebot");
    WControl* info = control(PAGE_REPORT, "tb_report_info");
    WControl* attach = control(PAGE_REPORT, "btn_report_file_attach");
    ASSERT_NE(info, nullptr);
    ASSERT_NE(attach, nullptr);
    ASSERT_NO_FATAL_FAILURE(typeAtEnd(info, "Z7"));
    std::vector<ShownBoxes::Box> shown;
    std::size_t fileDialogs = 0;
    {
        ShownBoxes boxes;
        TestDriver::Reset();
        TestDriver::QueueFileDialogAnswer({{file}});  // a dialog that opens takes the file
        {
            const RefusedJournal refused(folder);
            click(attach);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Shown().empty(); }, kXvfbBoundMs));
            ProcessPendingEvents();
        }
        shown = boxes.Shown();
        fileDialogs = TestDriver::GetFileDialogs().size();
    }
    TestDriver::Reset();
    EXPECT_EQ(texts(shown), std::vector<std::string>{refusalText()}) << "one box, the journal's refusal";
    EXPECT_EQ(fileDialogs, 0u) << "no file dialog after the refusal";
    EXPECT_EQ(info->GetText(), "Anruf AZ7") << "the text stays in its box";
    contact_.reset();
    EXPECT_EQ(value("select coalesce(filename, '') || '|' || reporttext from report where reportid = 5"), "|Anruf A");
}

// A lookup-list editor opened by its menu command: the entry typed, the Add button, and where
// the entries are counted.
struct ListEditor {
    const char* name;
    MenuCommand command;
    std::function<void(WDialog&)> typeEntryAndAdd;
    const char* count;
};

TEST_F(JournalRefusalXvfbTest, AddInALookupListEditorTellsTheRefusalInOneBox)
{
    const ListEditor editors[] = {
        {"rank", MenuCommand::Ranks,
         [](WDialog& dialog) {
             auto& editor = dynamic_cast<PersonRang&>(dialog);
             typeAtEnd(editor.tb_lbset, "7");
             typeAtEnd(editor.tb_lbset_description, "Z7 Rang");
             click(editor.btn_lbset_add);
         },
         "select count(*) from rang"},
        {"country", MenuCommand::CountryCodes,
         [](WDialog& dialog) {
             auto& editor = dynamic_cast<AddressCountryCode&>(dialog);
             typeAtEnd(editor.tb_lbset_country_code, "ZZ");
             typeAtEnd(editor.tb_lbset_country_name, "Zetland");
             click(editor.btn_lbset_add);
         },
         "select count(*) from countrycode"},
        {"interest", MenuCommand::Interests,
         [](WDialog& dialog) {
             auto& editor = dynamic_cast<DetailDialog1&>(dialog);
             typeAtEnd(editor.tb_lbset, "Z7 Interesse");
             click(editor.btn_lbset_add);
         },
         "select count(*) from interestgroup"},
        {"company size", MenuCommand::CompanySizes,
         [](WDialog& dialog) {
             auto& editor = dynamic_cast<DetailDialog1&>(dialog);
             typeAtEnd(editor.tb_lbset, "777");
             click(editor.btn_lbset_add);
         },
         "select count(*) from companysize"},
    };
    for (const ListEditor& list : editors) {
        SCOPED_TRACE(list.name);
        ASSERT_NO_FATAL_FAILURE(begin(PAGE_ADDRESS));
        const std::string folder = journalFolder();
        const std::string entries = value(list.count);
        std::vector<ShownBoxes::Box> shown;
        bool opened = false;
        {
            ShownBoxes boxes;
            TestDriver::QueueDialogScript([&](WDialog* dialog) {
                opened = true;
                ASSERT_TRUE(QTest::qWaitFor([dialog] { return testsupport::hasKeys(dialog->GetWidget()); },
                                            kXvfbBoundMs));
                ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->GetWidget(), kXvfbBoundMs));
                {
                    const RefusedJournal refused(folder);
                    list.typeEntryAndAdd(*dialog);
                    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Shown().empty(); }, kXvfbBoundMs));
                    ProcessPendingEvents();
                }
                shown = boxes.Shown();
                dialog->EndDialog(0);
            });
            ASSERT_TRUE(choose(list.command));
            ProcessPendingEvents();
        }
        TestDriver::Reset();
        EXPECT_TRUE(opened);
        EXPECT_EQ(texts(shown), std::vector<std::string>{refusalText()}) << "one box, the journal's refusal";
        contact_.reset();
        EXPECT_EQ(value(list.count), entries) << "nothing is stored";
    }
}

// An entry added with the keys in a lookup-list editor while the journal refuses it: the refusal
// is told in one box, and the typed entry stays in the editor's boxes, with its Add button
// enabled; with the right given back the same key adds it, once (Adresstypen, "Neukunde",
// Alt+H). Pictured in German and English after the refusal.
TEST_F(JournalRefusalXvfbTest, ARefusedAddKeepsTheTypedEntryForTheNextTry)
{
    struct Case {
        const char* name;
        MenuCommand command;
        MenuCommand language;
        std::vector<const char*> boxes;  // typed in this order
        std::vector<const char*> typed;
        const char* count;
    };
    const Case cases[] = {
        {"address types, German", MenuCommand::AddressTypes, MenuCommand::German, {"tb_lbset"}, {"Neukunde"},
         "select count(*) from addresstype where typename = 'Neukunde'"},
        {"address types, English", MenuCommand::AddressTypes, MenuCommand::English, {"tb_lbset"}, {"New customer"},
         "select count(*) from addresstype where typename = 'New customer'"},
        {"rank", MenuCommand::Ranks, MenuCommand::German, {"tb_lbset", "tb_lbset_description"}, {"7", "Z7 Rang"},
         "select count(*) from rang where rangvalue = 7 and rangtext = 'Z7 Rang'"},
        {"country", MenuCommand::CountryCodes, MenuCommand::German, {"tb_lbset_country_code", "tb_lbset_country_name"},
         {"ZZ", "Zetland"}, "select count(*) from countrycode where code = 'ZZ' and country = 'Zetland'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(begin(PAGE_ADDRESS));
        ASSERT_TRUE(choose(c.language));
        ProcessPendingEvents();
        const std::string folder = journalFolder();
        std::vector<ShownBoxes::Box> shown;
        std::vector<std::string> kept;
        bool addEnabled = false;
        bool added = false;
        bool opened = false;
        TestDriver::QueueDialogScript([&](WDialog* dialog) {
            opened = true;
            ASSERT_TRUE(QTest::qWaitFor([dialog] { return testsupport::hasKeys(dialog->GetWidget()); }, kXvfbBoundMs));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->GetWidget(), kXvfbBoundMs));
            auto* add = dynamic_cast<WCommandButton*>(dialog->FindControl("btn_lbset_add"));
            ASSERT_NE(add, nullptr);
            const QString letter =
                wkeys::KeyLetterOf(qobject_cast<QAbstractButton*>(add->GetWidget())->text()).toUpper();
            ASSERT_EQ(letter.size(), 1);
            const auto pressAdd = [&letter] { press(static_cast<Qt::Key>(letter.at(0).unicode()), Qt::AltModifier); };
            for (std::size_t i = 0; i < c.boxes.size(); ++i) {
                // In place of the entry the list shows.
                ASSERT_NO_FATAL_FAILURE(clickInto(dialog->FindControl(c.boxes[i])));
                press(Qt::Key_End);
                press(Qt::Key_Home, Qt::ShiftModifier);
                type(c.typed[i]);
            }
            {
                ShownBoxes boxes;
                const RefusedJournal refused(folder);
                pressAdd();
                ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Shown().empty(); }, kXvfbBoundMs));
                ProcessPendingEvents();
                shown = boxes.Shown();
            }
            for (const char* box : c.boxes)
                kept.push_back(dialog->FindControl(box)->GetText());
            addEnabled = add->IsEnabled();
            std::filesystem::create_directories(testsupport::screenshotFolder());
            dialog->GetWidget()->grab().save(QString::fromStdString(
                testsupport::screenshotFolder() + "refused_add_" + std::to_string(&c - cases) + ".png"));
            // The key clicks the button as a click of its own, once the event loop comes to it.
            pressAdd();
            added = QTest::qWaitFor([add] { return !add->IsEnabled(); }, kXvfbBoundMs);
            dialog->EndDialog(0);
        });
        ASSERT_TRUE(choose(c.command));
        ProcessPendingEvents();
        TestDriver::Reset();
        EXPECT_TRUE(opened);
        EXPECT_EQ(texts(shown), std::vector<std::string>{refusalText()}) << "one box, the journal's refusal";
        EXPECT_EQ(kept, std::vector<std::string>(c.typed.begin(), c.typed.end())) << "the entry stays in the boxes";
        EXPECT_TRUE(addEnabled);
        EXPECT_TRUE(added);
        contact_.reset();
        EXPECT_EQ(value(c.count), "1") << "added at the next try";
    }
}

// The local database refuses an edit under the open program: its file replaced (moved away, a
// copy put in its place), or full (no page may be added; the pasted text needs new pages). The
// refusal is told at once, in one box counted as a real window, that names the file and the
// cause in the user's language, never SQLite's English text; the typed text stays in its box and
// nothing is stored. Pictured in German and English.
TEST_F(JournalRefusalXvfbTest, AnEditTheLocalDatabaseRefusesIsToldAtOnceInOneBoxInTheUsersWords)
{
    struct Way {
        const char* name;
        std::function<void(WTransaction&, const std::string& database)> refuse;
        const char* reason;   // the UI text of the cause
        const char* english;  // SQLite's own text, which no box shows
    };
    const Way ways[] = {
        {"file replaced",
         [](WTransaction&, const std::string& database) {
             ASSERT_EQ(::rename(database.c_str(), (database + ".moved").c_str()), 0);
             std::filesystem::copy_file(database + ".moved", database);
         },
         "db_readonly", "readonly database"},
        {"full",
         [](WTransaction& connection, const std::string&) {
             ASSERT_TRUE(connection.ExecuteDirect("pragma max_page_count = 1"));
         },
         "db_full", "database or disk is full"},
    };
    const std::string pasted(20000, 'x');
    for (const auto& [language, suffix] : {std::pair{MenuCommand::German, "de"}, {MenuCommand::English, "en"}}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(suffix) + ", " + way.name);
            contact_.reset();
            ASSERT_NO_FATAL_FAILURE(begin(PAGE_ADDRESS));
            ASSERT_TRUE(choose(language));
            const std::optional<std::string> database = contact_->GetTransaction()->ResolveDatabaseFile();
            ASSERT_TRUE(database.has_value());
            std::filesystem::remove(*database + ".moved");
            WControl* box = control(PAGE_ADDRESS, "tb_address_info");
            ASSERT_NE(box, nullptr);
            ASSERT_EQ(box->GetText(), "Info A");
            QApplication::clipboard()->setText(QString::fromStdString(pasted));
            clickInto(box);
            press(Qt::Key_End, Qt::ControlModifier);
            press(Qt::Key_V, Qt::ControlModifier);
            ASSERT_EQ(box->GetText(), "Info A" + pasted);
            ASSERT_NO_FATAL_FAILURE(way.refuse(*contact_->GetTransaction(), *database));
            ShownBoxes boxes;
            boxes.PictureNext(std::string("database_refusal_") + (way.reason + 3) + "_" + suffix);
            clickInto(control(PAGE_ADDRESS, "tb_address_companyname"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Shown().empty(); }, kXvfbBoundMs));
            ProcessPendingEvents();
            ASSERT_EQ(boxes.Shown().size(), 1u) << "one box, at once";
            EXPECT_EQ(boxes.Shown()[0].text, win::formatMessage(GetUiText("contact_databasefailed"),
                                                                {*database, GetUiText(way.reason)}));
            EXPECT_EQ(boxes.Shown()[0].text.find(way.english), std::string::npos) << boxes.Shown()[0].text;
            EXPECT_EQ(box->GetText(), "Info A" + pasted) << "the typed text stays in its box";
            contact_->GetTransaction()->ExecuteDirect("pragma max_page_count = 1073741823");
            EXPECT_EQ(value("select info from address where addressid = 1"), "Info A") << "nothing is stored";
        }
    }
}

}  // namespace
