// Names, keys and end boxes in real windows on an X server, in German and English: a status flag
// has one name in the menu, the status dialog, the address page, the search page and the extended
// search, the field's caption or the one the user gave it; the status dialog, the hand-over and
// the serial letter's history dialog are worked by their key letters and Tab goes through them as
// they are read; the extended search opens in its first condition, has a key letter for each tab
// and picture button and searches at Enter with what was typed; ? > Manual and the help key name
// a file that is missing; the import's end box
// speaks of one record in the singular. Boxes are counted as the windows they are; the changed
// dialogs are pictured in the tests' picture folder; what the keys did is read back once the
// program has ended. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/admin/kontakt_user_form.h"
#include "app/contact.h"
#include "app/html_help.h"
#include "app/menu_command.h"
#include "app/tests/dialog_key_check.h"
#include "app/tests/shown_boxes.h"
#include "app/tests/stored_address.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wkeyletters.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "records/address/admin/address_status_dialog.h"
#include "records/address/admin/grant_address_dialog.h"
#include "records/address/admin/grant_all_single_address_dialog.h"
#include "search/export_report.h"
#include "search/extended/search_extended2.h"
#include "search/extended/search_extended2_page.h"
#include "tests/support/screenshot_folder.h"
#include "tools/csvimport/import_csv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

using testsupport::ShownBoxes;
using testsupport::XvfbContactTest;

namespace {

struct Language {
    MenuCommand command;
    const char* suffix;
};
constexpr Language kLanguages[] = {{MenuCommand::German, "de"}, {MenuCommand::English, "en"}};

class DialogNamesKeysTest : public XvfbContactTest {
protected:
    // Alpha current on the page, in the language.
    void startIn(const Language& language, int page = PAGE_SEARCH)
    {
        if (!contact_)
            contact_ = std::make_unique<Contact>();
        execute(testsupport::kTwoBerlinAddresses);
        ASSERT_NO_FATAL_FAILURE(startOnBerlin());
        ASSERT_TRUE(choose(language.command));
        ASSERT_NE(findFirstOfCity("Berlin"), nullptr);
        ASSERT_TRUE(contact_->GetTabControl()->SetSelected(page));
        ProcessPendingEvents();
    }

    // Alt and the button's key letter, as a person presses them; the button is pressed once the
    // window system has played its click, which `done` tells.
    static void pressKeyOf(WControl* button, const std::function<bool()>& done)
    {
        const QString letter = wkeys::KeyLetterOf(static_cast<QAbstractButton*>(button->GetWidget())->text());
        ASSERT_FALSE(letter.isEmpty()) << button->GetName() << " has no key letter";
        const char16_t c = letter[0].unicode();
        const int key = c >= u'0' && c <= u'9' ? Qt::Key_0 + (c - u'0') : Qt::Key_A + (c - u'a');
        press(static_cast<Qt::Key>(key), Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor(done, testsupport::kXvfbBoundMs)) << button->GetName();
    }
    static bool closed(WForm& dialog) { return !dialog.GetWidget()->isVisible(); }

    static void expectNoKeyFaults(WForm& dialog)
    {
        EXPECT_EQ(testsupport::DialogKeyFaults(dialog.GetWidget()), std::vector<std::string>{}) << dialog.GetName();
    }

    static void picture(WForm& dialog, const std::string& name)
    {
        ProcessPendingEvents();
        std::filesystem::create_directories(testsupport::screenshotFolder());
        EXPECT_TRUE(dialog.GetWidget()->grab().save(QString::fromStdString(testsupport::screenshotFolder() + name + ".png")))
            << name;
    }

    static std::string withoutKeyLetters(const std::string& text)
    {
        std::string plain;
        for (char c : text)
            if (c != '&')
                plain += c;
        return plain;
    }
};

// --- One name for each status flag --------------------------------------------------------------

struct Flag {
    MenuCommand command;
    const char* column;
    const char* addressBox;
    const char* searchBox;  // null: the search page offers none
    const char* extendedBox;
    const char* german;
    const char* english;
};
constexpr Flag kFlags[] = {
    {MenuCommand::StatusNewAddress, "statusnew", "ch_address_status_new", "ch_search_status_new", "ch_searchext2addr_status_new", "Neue Adresse",
     "New address"},
    {MenuCommand::StatusGeneralMailing, "statusmailing", "ch_address_status_mailing", nullptr, "ch_searchext2addr_status_mailing", "Serienbrief, allgemein",
     "General mailing"},
    {MenuCommand::StatusCurrentlyProcessing, "statusactive", "ch_address_status_active", "ch_search_status_active",
     "ch_searchext2addr_status_active", "Aktueller Vorgang", "Currently processing"},
    {MenuCommand::StatusMailingOnce, "statusmailingonce", "ch_address_status_mailingonce", nullptr,
     "ch_searchext2addr_status_mailonce", "Serienbrief, einmal", "Mailing once"},
};

TEST_F(DialogNamesKeysTest, AStatusFlagHasOneNameInTheMenuTheDialogAndOnThePages)
{
    struct Case {
        Language language;
        bool renamed;  // the current-processing flag renamed by the user
    };
    for (const Case& c : {Case{kLanguages[0], false}, Case{kLanguages[1], false}, Case{kLanguages[0], true}}) {
        SCOPED_TRACE(std::string(c.language.suffix) + (c.renamed ? ", renamed" : ""));
        if (c.renamed) {
            contact_ = std::make_unique<Contact>();
            restartWithRenames(7, {{"Aktueller Vorgang", "R\u00fcckruf"}});
            contact_.reset();
        }
        ASSERT_NO_FATAL_FAILURE(startIn(c.language, PAGE_ADDRESS));
        if (!c.renamed) {
            // The pages that show the names, pictured.
            for (const auto& [page, name] : {std::pair{PAGE_ADDRESS, "address"}, {PAGE_SEARCH, "search"}}) {
                clickTab(page);
                picture(*contact_, std::string("status_names_") + name + "_page_" + c.language.suffix);
            }
        }
        for (const Flag& flag : kFlags) {
            const bool german = c.language.command == MenuCommand::German;
            const std::string name = c.renamed && flag.command == MenuCommand::StatusCurrentlyProcessing
                                         ? "R\u00fcckruf"
                                         : (german ? flag.german : flag.english);
            SCOPED_TRACE(name);
            WMenuItem* line = contact_->GetMenu()->FindItem(MenuId(flag.command));
            ASSERT_NE(line, nullptr);
            EXPECT_NE(withoutKeyLetters(line->GetText()).find("'" + name + "'"), std::string::npos) << line->GetText();
            EXPECT_EQ(control(PAGE_ADDRESS, flag.addressBox)->GetText(), name);
            if (flag.searchBox) {
                EXPECT_EQ(control(PAGE_SEARCH, flag.searchBox)->GetText(), name);
            }
            std::string inDialog;
            onDialog<AddressStatus>([&inDialog](AddressStatus& status) {
                inDialog = status.lbl_addrstat_fieldname->GetText();
                click(status.btn_addrstat_close);
            });
            ASSERT_TRUE(choose(flag.command));
            EXPECT_EQ(inDialog, name);
        }
        // The extended search's address page names them alike.
        std::vector<std::string> extended, expected;
        onDialog<SearchExtended2>([&](SearchExtended2& search) {
            if (!c.renamed)
                picture(search, std::string("status_names_extended_search_") + c.language.suffix);
            for (const Flag& flag : kFlags)
                extended.push_back(search.GetPage(0)->FindControl(flag.extendedBox)->GetText());
        });
        clickTab(PAGE_SEARCH);
        click(control(PAGE_SEARCH, "btn_search_extended"));
        for (const Flag& flag : kFlags)
            expected.push_back(c.renamed && flag.command == MenuCommand::StatusCurrentlyProcessing
                                   ? "R\u00fcckruf"
                                   : (c.language.command == MenuCommand::German ? flag.german : flag.english));
        EXPECT_EQ(extended, expected);
        contact_.reset();
    }
}

// The address page's "More..." menu opened with a click, and each of its entries clicked: the
// panel it shows is headed by the entry's name, in German and English. The free-field panels'
// German headings are the names a user may rename ("Zusatzfelder 1"), so only their English
// headings follow the menu word for word.
TEST_F(DialogNamesKeysTest, EachPanelOfMoreFieldsIsHeadedAsItsMenuNamesIt)
{
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.suffix);
        ASSERT_NO_FATAL_FAILURE(startIn(language, PAGE_ADDRESS));
        WControl* more = control(PAGE_ADDRESS, "btn_address_morefields");
        WControl* heading = control(PAGE_ADDRESS, "lbl_address_morefields");
        ASSERT_TRUE(more && heading);
        const int panels = language.command == MenuCommand::German ? 3 : 5;
        for (int panel = 0; panel < panels; ++panel) {
            click(more);
            QMenu* menu = openPopup();
            ASSERT_NE(menu, nullptr);
            ASSERT_GT(menu->actions().size(), panel);
            QAction* entry = menu->actions()[panel];
            const std::string name = withoutKeyLetters(entry->text().toStdString());
            clickItem(menu, entry);
            ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, testsupport::kXvfbBoundMs));
            EXPECT_EQ(QString::fromStdString(heading->GetText()).toLower().toStdString(),
                      QString::fromStdString(name).toLower().toStdString());
            if (panel < 2)  // the headings "State" and "Bankkonto"
                picture(*contact_, "more_fields_panel" + std::to_string(panel + 1) + "_" + language.suffix);
        }
        contact_.reset();
    }
}

// --- Key letters and Tab ------------------------------------------------------------------------

// The user administration worked by keys, in German and English: a user chosen, Alt and the
// first letter of the change button's caption ("Ä" of "Ändern", whose key letter is another one),
// the right to create own records ticked with Space, and the change pressed by its key letter. The
// first letter ticks no check box (not the right to edit all records), and the change stores the
// one right ticked; read back once the program has ended.
TEST_F(DialogNamesKeysTest, TheFirstLetterOfTheChangeButtonTicksNoRightOfTheUser)
{
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.suffix);
        execute(std::string("delete from kontaktuser where userid in (7, 8, 9);") + testsupport::kThreeUsers);
        ASSERT_NO_FATAL_FAILURE(startIn(language));
        std::vector<bool> before, after;
        onDialog<KontaktUser>([&](KontaktUser& users) {
            testsupport::XvfbKeysTest::clickRow(users.lb_username, "Bert");
            const auto ticks = [&users] {
                std::vector<bool> ticked;
                for (QCheckBox* box : users.GetWidget()->findChildren<QCheckBox*>())
                    ticked.push_back(box->isChecked());
                return ticked;
            };
            before = ticks();
            picture(users, std::string("user_administration_letters_") + language.suffix);
            const auto* modify = static_cast<QAbstractButton*>(users.btn_user_modify->GetWidget());
            const QString first = wkeys::FirstLetterOf(wkeys::CaptionOf(modify));
            ASSERT_FALSE(first.isEmpty());
            press(static_cast<Qt::Key>(first.toUpper()[0].unicode()), Qt::AltModifier);
            after = ticks();
            ASSERT_TRUE(tabTo(users.cb_user_rightsowncreate));
            press(Qt::Key_Space);
            ASSERT_NO_FATAL_FAILURE(pressKeyOf(users.btn_user_modify, [&users] {
                return !users.btn_user_modify->GetWidget()->isEnabled();
            }));
            click(users.btn_user_close);
        });
        ASSERT_TRUE(choose(MenuCommand::Users));
        EXPECT_EQ(after, before) << "the first letter of a command ticked a check box";
        contact_.reset();
        EXPECT_EQ(value("select rightalledit from kontaktuser where username = 'Bert'"), "0");
        EXPECT_EQ(value("select rightowncreate from kontaktuser where username = 'Bert'"), "1");
    }
}

// The status dialog by keys: it opens on "change nothing", Tab goes on to Execute past the counts,
// Alt and a letter choose "set for all addresses", execute it and close the dialog.
TEST_F(DialogNamesKeysTest, TheStatusDialogIsWorkedByItsKeyLetters)
{
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.suffix);
        ASSERT_NO_FATAL_FAILURE(startIn(language));
        execute("update address set statusactive = 0");
        bool ended = false;
        onDialog<AddressStatus>([&](AddressStatus& status) {
            expectNoKeyFaults(status);
            picture(status, std::string("status_dialog_") + language.suffix);
            EXPECT_TRUE(hasFocus(status.rb_addrstat_nochange));
            press(Qt::Key_Tab);
            EXPECT_TRUE(hasFocus(status.btn_addrstat_execute)) << "Tab goes from the options to Execute";
            pressKeyOf(status.rb_addrstat_all_set, [&status] { return status.rb_addrstat_all_set->GetChecked(); });
            pressKeyOf(status.btn_addrstat_execute,
                       [&status] { return status.tb_addrstat_all_set->GetText() == "2"; });
            pressKeyOf(status.btn_addrstat_close, [&status] { return DialogNamesKeysTest::closed(status); });
            ended = DialogNamesKeysTest::closed(status);
        });
        ASSERT_TRUE(choose(MenuCommand::StatusCurrentlyProcessing));
        EXPECT_TRUE(ended);
        contact_.reset();
        EXPECT_EQ(value("select count(*) from address where statusactive = 1"), "2");
    }
}

// The hand-over by keys: the current address only, chosen and confirmed by key letters, handed
// to Bert, chosen in the user list, by the key letter of Hand over.
TEST_F(DialogNamesKeysTest, TheHandOverIsWorkedByItsKeyLetters)
{
    execute(testsupport::kThreeUsers);
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.suffix);
        ASSERT_NO_FATAL_FAILURE(startIn(language));
        onDialog<GrantAllSingleAdressDialog>([&](GrantAllSingleAdressDialog& scope) {
            expectNoKeyFaults(scope);
            picture(scope, std::string("hand_over_scope_") + language.suffix);
            pressKeyOf(scope.rb_selected, [&scope] { return scope.rb_selected->GetChecked(); });
            pressKeyOf(scope.btn_ok, [&scope] { return DialogNamesKeysTest::closed(scope); });
        });
        onDialog<GrantAddressDialog>([&](GrantAddressDialog& owner) {
            testsupport::XvfbKeysTest::clickRow(owner.lb_users, "Bert");
            expectNoKeyFaults(owner);
            picture(owner, std::string("hand_over_users_") + language.suffix);
            pressKeyOf(owner.btn_ok, [&owner] { return DialogNamesKeysTest::closed(owner); });
        });
        ASSERT_TRUE(choose(MenuCommand::HandOverAddresses));
        contact_.reset();
        EXPECT_EQ(value("select group_concat(userid) from (select userid from address order by addressid)"), "7,1");
    }
}

// The serial letter's history dialog: Tab goes from the text to Art and then to the buttons; the
// key letter of OK writes the entries.
TEST_F(DialogNamesKeysTest, TheSerialLetterHistoryIsReadInOrderAndTakesItsKeyLetters)
{
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.suffix);
        ASSERT_NO_FATAL_FAILURE(startIn(language));
        // A new letter each time: the one of the language before would be asked about first.
        std::filesystem::remove(dir_.path() + "serienbrief.csv");
        TestDriver::QueueFileDialogAnswer({{dir_.path() + "serienbrief.csv"}, 1});
        std::vector<std::string> reached;
        onDialog<ExportReport>([&](ExportReport& history) {
            expectNoKeyFaults(history);
            clickInto(history.tb_exportreport_info);
            type("Rundbrief");
            picture(history, std::string("serial_letter_history_") + language.suffix);
            for (int i = 0; i < 3; ++i) {
                press(Qt::Key_Tab);
                for (WControl* c : history.GetControls())
                    if (hasFocus(c))
                        reached.push_back(c->GetName());
            }
            pressKeyOf(history.btn_exportreport_ok, [&history] { return DialogNamesKeysTest::closed(history); });
        });
        ASSERT_TRUE(choose(MenuCommand::ExportSerialLetterText));
        EXPECT_EQ(reached,
                  (std::vector<std::string>{"cb_exportreport_type", "btn_exportreport_ok", "btn_exportreport_cancel"}));
        contact_.reset();
        EXPECT_EQ(value("select count(*) from report where reporttext = 'Rundbrief'"), "2");
        execute("delete from report where reporttext = 'Rundbrief'");
    }
}

// --- Boxes --------------------------------------------------------------------------------------

// ? > Manual and the help key F1, with the language's manual missing: one box names the file; no
// program is asked to show it.
TEST_F(DialogNamesKeysTest, AMissingManualIsNamed)
{
    int opened = 0;
    SetDocumentOpener([&opened](const std::string&) {
        ++opened;
        return true;
    });
    SetHelpViewer({});
    struct Road {
        const char* name;
        bool helpKey;
    };
    for (const Language& language : kLanguages) {
        for (const Road road : {Road{"manual", false}, Road{"help key", true}}) {
            SCOPED_TRACE(std::string(language.suffix) + ", " + road.name);
            {
                ShownBoxes starting;  // the start tells of a missing help file too
                ASSERT_NO_FATAL_FAILURE(startIn(language));
            }
            const std::string file = program_ + GetUiText("contact_manualfilename");
            std::filesystem::remove(program_ + "manual.pdf");
            std::filesystem::remove(program_ + "anleit.pdf");
            ShownBoxes boxes;
            if (road.helpKey)
                press(Qt::Key_F1);
            else
                ASSERT_TRUE(chooseByMouse(MenuCommand::Manual));
            ProcessPendingEvents();
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].text, win::formatMessage(GetUiText("contact_nodocument"), {file}));
            EXPECT_EQ(opened, 0);
            contact_.reset();
            std::ofstream(program_ + "manual.pdf") << "%PDF-1.4\n";
            std::ofstream(program_ + "anleit.pdf") << "%PDF-1.4\n";
        }
    }
    SetDocumentOpener({});
}

// The import's end box counts its records in the singular for one, in the plural for more.
TEST_F(DialogNamesKeysTest, TheImportsEndBoxSpeaksOfOneRecordInTheSingular)
{
    struct Case {
        const char* rows;
        const char* german;
        const char* english;
    };
    const Case cases[] = {
        {"kaputt;Zeile\r\n", "1 Datensatz wurde bearbeitet und abgewiesen.", "1 record was processed and rejected."},
        {"Import Eins;Weg 1;Bonn;Ober;Olga\r\nkaputt;Zeile\r\n", "2 Datens\u00e4tze wurden bearbeitet, 1 davon abgewiesen.",
         "2 records were processed, 1 of them rejected."},
        {"Import Eins;Weg 1;Bonn;Ober;Olga\r\n", "1 Datensatz wurde importiert.", "1 record was imported."},
    };
    for (const Language& language : kLanguages) {
        for (const Case& c : cases) {
            const std::string expected = language.command == MenuCommand::German ? c.german : c.english;
            SCOPED_TRACE(expected);
            ASSERT_NO_FATAL_FAILURE(startIn(language));
            const std::string csv = dir_.path() + "eins.csv";
            std::ofstream(csv, std::ios::binary) << "Firma;Strasse;Ort;Name;Vorname\r\n" << c.rows;
            ShownBoxes boxes;
            onDialog<ImportCSV>([csv](ImportCSV& import) { importAddressColumns(import, csv); });
            ASSERT_TRUE(choose(MenuCommand::Import));
            ProcessPendingEvents();
            std::vector<std::string> texts;
            for (const ShownBoxes::Box& box : boxes.Shown())
                texts.push_back(box.text);
            ASSERT_FALSE(texts.empty());
            EXPECT_TRUE(texts.back().starts_with(expected)) << texts.back();
            contact_.reset();
        }
    }
}

// The extended search by keys: it opens in its first condition box, Tab goes as the dialog is read
// (page tabs, the conditions of the page shown, then the operator, the search and close buttons,
// the list of conditions with its buttons), every tab and every picture button has a key letter
// of its own, a picture button is named by its tip, and Enter searches with what was typed: the
// search page shows the one address whose name was entered.
TEST_F(DialogNamesKeysTest, TheExtendedSearchIsWorkedByKeysAndEnterSearchesWhatWasTyped)
{
    const auto keyOf = [](const QString& letter) {
        return static_cast<Qt::Key>(QKeySequence::mnemonic(QStringLiteral("&") + letter)[0].key());
    };
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.suffix);
        ASSERT_NO_FATAL_FAILURE(startIn(language));
        auto* list = dynamic_cast<WGrid*>(control(PAGE_SEARCH, "grid_search_address"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetRowCount(), 2);

        onDialog<SearchExtended2>([&](SearchExtended2& search) {
            QWidget* window = search.GetWidget();
            SearchExtended2Page* address = search.GetPage(0);
            WControl* first = address->FindControl("tb_searchext2addr_customerno");
            EXPECT_TRUE(hasFocus(first)) << "the dialog opens in its first condition";

            // Tab as the dialog is read.
            QTabBar* tabs = qobject_cast<QTabWidget*>(search.tabctrl->GetWidget())->tabBar();
            const std::vector<QWidget*> chain = testsupport::tabChain(window);
            ASSERT_GE(chain.size(), 3u);
            EXPECT_EQ(chain[0], tabs);
            EXPECT_EQ(chain[1], first->GetWidget());
            std::vector<QWidget*> after;
            bool onPage = false;
            for (QWidget* stop : chain) {
                if (address->GetWidget()->isAncestorOf(stop))
                    onPage = true;
                else if (onPage)
                    after.push_back(stop);
            }
            const std::vector<QWidget*> expected = {
                search.cb_searchext2_operator->GetWidget(), search.btn_searchext2_search->GetWidget(),
                search.btn_searchext2_close->GetWidget(),   search.lb_searchext2_terms->GetWidget(),
                search.btn_searchext2_delete->GetWidget(),  search.btn_searchext2_negate->GetWidget(),
                search.btn_searchext2_save->GetWidget(),    search.btn_searchext2_load->GetWidget(),
                search.btn_searchext2_add->GetWidget()};
            EXPECT_EQ(after, expected) << "after the page's conditions";
            EXPECT_EQ(testsupport::ReadingOrderFaults(window), std::vector<std::string>{});
            expectNoKeyFaults(search);

            // The picture buttons are named by their tips and pressed by a letter of their own.
            std::vector<QString> letters;
            for (WPictureButton* button : {search.btn_searchext2_search, search.btn_searchext2_close,
                                           search.btn_searchext2_save, search.btn_searchext2_load,
                                           search.btn_searchext2_add, search.btn_searchext2_delete}) {
                auto* widget = static_cast<QAbstractButton*>(button->GetWidget());
                EXPECT_FALSE(button->GetToolTip().empty()) << button->GetName();
                EXPECT_EQ(widget->accessibleName().toStdString(), button->GetToolTip()) << button->GetName();
                ASSERT_FALSE(widget->shortcut().isEmpty()) << button->GetName();
                const QString key = widget->shortcut().toString(QKeySequence::NativeText);
                EXPECT_NE(widget->toolTip().indexOf(key), -1) << "the tip names the key " << key.toStdString();
                letters.push_back(QString(QChar(widget->shortcut()[0].key())).toLower());
            }
            // Each tab is chosen by Alt and its letter, none of them a button's.
            for (int i = 0; i < tabs->count(); ++i) {
                const QString letter = wkeys::KeyLetterOf(tabs->tabText(i));
                ASSERT_FALSE(letter.isEmpty()) << tabs->tabText(i).toStdString();
                EXPECT_EQ(std::count(letters.begin(), letters.end(), letter), 0) << letter.toStdString();
                EXPECT_EQ(search.tabctrl->GetTabText(i).find('&'), std::string::npos);
            }
            press(keyOf(wkeys::KeyLetterOf(tabs->tabText(1))), Qt::AltModifier);
            EXPECT_EQ(search.tabctrl->GetSelected(), 1);
            press(keyOf(wkeys::KeyLetterOf(tabs->tabText(0))), Qt::AltModifier);
            ASSERT_EQ(search.tabctrl->GetSelected(), 0);
            picture(search, std::string("extended_search_keys_") + language.suffix);

            // The name typed into its condition, and Enter.
            clickInto(first);
            ASSERT_TRUE(tabTo(address->FindControl("tb_searchext2addr_company")));
            type("Alpha");
            press(Qt::Key_Return);
            EXPECT_TRUE(QTest::qWaitFor([window] { return !window->isVisible(); }, testsupport::kXvfbBoundMs));
        });
        click(control(PAGE_SEARCH, "btn_search_extended"));
        ProcessPendingEvents();
        ASSERT_EQ(list->GetRowCount(), 1) << "the search found the address typed";
        bool alpha = false;
        for (int c = 0; c < list->GetColumnCount(); ++c)
            alpha = alpha || list->GetCell(0, c) == "Alpha";
        EXPECT_TRUE(alpha);
        contact_.reset();
    }
}

}  // namespace
