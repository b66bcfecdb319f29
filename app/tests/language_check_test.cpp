// The language check of the main program: in German, and again in English, each page of the main
// window and each dialog and window it opens from its menus and page buttons shows no text of
// the other language's UI-text table (a text both tables hold, such as "OK", does not count).
// The same walk checks the keys of every dialog it opens: each button has a key letter of its
// own, and Tab goes through the dialog as it is read (dialog_key_check.h).
// The language comes from the system's locale, as at a first start; the installation is the
// one the build ships, with one address a person entered.
#include "app/tests/contact_fixture.h"
#include "app/tests/dialog_key_check.h"

#include "app/contact_base.h"
#include "app/menu_command.h"
#include "base/core/contact_page.h"
#include "history/report_form.h"
#include "platform/forms/wform.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtabcontrol.h"
#include "records/address/address_form.h"
#include "records/person/person_form.h"
#include "search/search_form.h"
#include "tests/support/language_check.h"

#include <QDialogButtonBox>
#include <QPushButton>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

using testsupport::ContactTest;

namespace {

constexpr int kGerman = 7;
constexpr int kEnglish = 9;
constexpr const char* kPassword = "check-pw";

// Commands of the menus that open a dialog or window; the others act at once (log-off, font,
// language), start other programs or leave the program.
constexpr MenuCommand kDialogCommands[] = {
    MenuCommand::StatusNewAddress, MenuCommand::StatusGeneralMailing, MenuCommand::StatusCurrentlyProcessing,
    MenuCommand::StatusMailingOnce,
    MenuCommand::LogOn, MenuCommand::ExportOutlookText, MenuCommand::ExportSerialLetterText, MenuCommand::Import,
    MenuCommand::DailyReports, MenuCommand::ReadEmails, MenuCommand::BirthdayList, MenuCommand::FollowUpList,
    MenuCommand::HandOverAddresses, MenuCommand::SearchColumns, MenuCommand::SearchSorting, MenuCommand::PersonColumns,
    MenuCommand::PersonSorting, MenuCommand::ReportColumns, MenuCommand::ReportSorting, MenuCommand::ChangePassword,
    MenuCommand::Users, MenuCommand::Groups, MenuCommand::AddressTypes, MenuCommand::ContactTypes,
    MenuCommand::CompanySizes, MenuCommand::AbcGrouping, MenuCommand::BusinessTypes, MenuCommand::Interests,
    MenuCommand::CreditCardInstitutes, MenuCommand::AddressFreeField1, MenuCommand::CountryCodes, MenuCommand::Areas,
    MenuCommand::AcademicTitles, MenuCommand::Salutations, MenuCommand::Ranks, MenuCommand::Functions,
    MenuCommand::PersonFreeField1, MenuCommand::ReportTypes, MenuCommand::FileAttachSettings,
    MenuCommand::EmailArchiveSettings, MenuCommand::EmailAttachmentStorage, MenuCommand::RenameFieldNames,
    MenuCommand::SyncAddressBook, MenuCommand::Telephony, MenuCommand::About,
};

// Buttons of the pages that open a dialog or window.
struct PageButton {
    int page;
    const char* name;
};
constexpr PageButton kDialogButtons[] = {
    {PAGE_SEARCH, "btn_search_extended"},        {PAGE_SEARCH, "btn_search_birthdate"},
    {PAGE_SEARCH, "btn_search_nextaction"},      {PAGE_ADDRESS, "btn_address_setowner"},
    {PAGE_ADDRESS, "btn_address_nextaction"},    {PAGE_ADDRESS, "btn_address_newnextaction"},
    {PAGE_ADDRESS, "btn_address_morefields"},    {PAGE_ADDRESS, "btn_address_printform"},
    {PAGE_PERSON, "btn_person_printform"},       {PAGE_REPORT, "btn_report_newnextaction"},
    {PAGE_REPORT, "btn_report_file_advanced"},
};

class LanguageCheckTest : public ContactTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
            if (const char* value = std::getenv(name))
                saved_.emplace_back(name, value);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::setenv("LANG", GetParam() == kGerman ? "de_DE.UTF-8" : "en_GB.UTF-8", 1);
        ContactTest::SetUp();
    }

    void TearDown() override
    {
        ContactTest::TearDown();
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
            ::unsetenv(name);
        for (const auto& [name, value] : saved_)
            ::setenv(name.c_str(), value.c_str(), 1);
    }

    // The texts of the shown language and of the other one: the UI texts per tag and the
    // menu resources.
    langcheck::ForeignTexts foreignTexts()
    {
        const bool german = language_ == kGerman;
        std::vector<std::pair<std::string, std::string>> rows;
        auto add = [&](const std::string& germanText, const std::string& englishText) {
            rows.emplace_back(german ? germanText : englishText, german ? englishText : germanText);
        };
        WTransaction messages;
        messages.SetDatabaseFile(program_ + "Database/Message.DB");
        EXPECT_TRUE(messages.Connect());
        WQuery query(&messages);
        EXPECT_TRUE(query.Open("select deutsch, englisch from QK_message"));
        for (bool more = query.MoveFirst(); more; more = query.MoveNext())
            add(query.GetString(1), query.GetString(2));
        for (const ContactMenuLine& line : ContactMenuLines()) {
            add(line.german ? line.german : "", line.english ? line.english : "");
            add(line.germanHint, line.englishHint);
        }
        for (const auto& [german, english] : pageMenuTexts())
            add(german, english);
        return langcheck::ForeignTexts(rows);
    }

    // The popup menus of the record pages, which the pages hold in both languages: each item of
    // a German menu with the item of the same command in its English counterpart.
    std::vector<std::pair<std::string, std::string>> pageMenuTexts()
    {
        std::vector<NamedPopupMenus> pages;
        if (auto* page = dynamic_cast<AddressForm*>(contact_->CreatedContactPage(PAGE_ADDRESS)))
            pages.push_back(page->GetPopupMenus());
        if (auto* page = dynamic_cast<PersonForm*>(contact_->CreatedContactPage(PAGE_PERSON)))
            pages.push_back(page->GetPopupMenus());
        if (auto* page = dynamic_cast<ReportForm*>(contact_->CreatedContactPage(PAGE_REPORT)))
            pages.push_back(page->GetPopupMenus());
        EXPECT_EQ(pages.size(), 3u) << "a record page was never made";
        std::vector<std::pair<std::string, std::string>> texts;
        for (const NamedPopupMenus& menus : pages)
            for (const auto& [name, german] : menus) {
                std::string english = name;
                for (const auto& [ger, eng] : {std::pair{"_Ger", "_Eng"}, std::pair{"_ger", "_eng"}})
                    if (const std::size_t at = english.find(ger); at != std::string::npos) {
                        english.replace(at, 4, eng);
                        break;
                    }
                WPopupMenu* other = english == name ? nullptr : FindNamedPopupMenu(menus, english);
                for (int i = 0; german && other && i < german->GetItemCount(); ++i)
                    if (WMenuItem* item = other->FindItem(german->GetItem(i)->GetId()))
                        texts.emplace_back(german->GetItem(i)->GetText(), item->GetText());
            }
        EXPECT_GT(texts.size(), 10u);
        return texts;
    }

    // Every text value the address database holds: the lookup lists the installation ships (in
    // both languages) and what was entered are data, which no language check concerns.
    std::set<std::string> dataTexts()
    {
        std::set<std::string> texts;
        WTransaction transaction;
        transaction.SetDatabaseFile(program_ + "Database/qortarvo_database.DB");
        EXPECT_TRUE(transaction.Connect());
        WQuery tables(&transaction);
        EXPECT_TRUE(tables.Open("select name from sqlite_master where type = 'table'"));
        std::vector<std::string> names;
        for (bool more = tables.MoveFirst(); more; more = tables.MoveNext())
            names.push_back(tables.GetString(1));
        for (const std::string& table : names) {
            WQuery rows(&transaction);
            if (!rows.Open("select * from \"" + table + "\""))
                continue;
            for (bool more = rows.MoveFirst(); more; more = rows.MoveNext())
                for (int c = 1; c <= rows.GetColumnCount(); ++c)
                    if (!rows.IsNull(c))
                        texts.insert(langcheck::Normalized(QString::fromStdString(rows.GetString(c))));
        }
        return texts;
    }

    // The administrator logs in at the start; the login dialog is looked at first.
    void start()
    {
        execute("insert into address (addressid, userid, groupid, companyname, street, zip_street, city) values "
                "(1, 1, 1, 'Alpha', 'Hauptstr. 1', '10115', 'Berlin');"
                "insert into person (personid, addressid, defaultperson, surname, firstname) values "
                "(11, 1, 1, 'Ant', 'Anna')");
        setAdministratorPassword(kPassword);
        TestDriver::QueueDialogScript([this](WDialog* dialog) {
            look("login at start");
            checkKeys(*dialog);
            auto* login = static_cast<Login*>(dialog);
            for (int i = 0; i < login->cb_login_username->GetCount(); ++i)
                if (login->cb_login_username->GetItemText(i) == "Administrator")
                    TestDriver::PickComboEntry(login->cb_login_username, i);
            TestDriver::SetText(login->tb_login_password, kPassword);
            TestDriver::Click(login->btn_login_ok);
        });
        ASSERT_TRUE(contact_->Create());
        ASSERT_TRUE(contact_->IsLoggedIn());
        contact_->Show();
        ProcessPendingEvents();
        lookAtBoxes("start");
    }

    // Records the key faults of the dialog as it is shown.
    void checkKeys(WDialog& dialog)
    {
        dialogsChecked_.insert(dialog.GetName());
        for (const std::string& fault : testsupport::DialogKeyFaults(dialog.GetWidget()))
            keyFaults_.insert(dialog.GetName() + ": " + fault);
        if (!testsupport::ReadingOrderFaults(dialog.GetWidget()).empty())
            outOfReadingOrder_.insert(dialog.GetName());
    }

    // Records the texts of every window shown now.
    void look(const std::string& step)
    {
        for (langcheck::ShownText& text : langcheck::ShownTexts())
            shown_.push_back({step + ": " + text.where, std::move(text.text)});
    }

    // Records the texts of the message boxes shown since the last look, and forgets them.
    void lookAtBoxes(const std::string& step)
    {
        for (const TestDriver::MessageBoxRecord& box : TestDriver::GetMessageBoxes()) {
            shown_.push_back({step + ": message box caption", box.caption});
            shown_.push_back({step + ": message box", box.text});
            for (const std::string& button : box.buttons)
                shown_.push_back({step + ": message box button", button});
        }
        TestDriver::Reset();
    }

    // Runs the step with every dialog it opens looked at and cancelled, and every window it
    // opens looked at and closed.
    void openAndLook(const std::string& step, const std::function<void()>& open)
    {
        std::set<QWidget*> before;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                before.insert(window);
        for (int i = 0; i < 4; ++i)
            TestDriver::QueueDialogScript([this, step](WDialog* dialog) {
                look(step);
                checkKeys(*dialog);
            });
        open();
        ProcessPendingEvents();
        look(step);
        lookAtBoxes(step);
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && !before.count(window) && !qobject_cast<QMenu*>(window))
                window->close();
        ProcessPendingEvents();
        lookAtBoxes(step + " (closing)");
    }

    // Each page in turn, with the context menus of its controls.
    void lookAtPages()
    {
        WTabControl* tabs = contact_->GetTabControl();
        ASSERT_NE(tabs, nullptr);
        for (int page = 0; page < tabs->GetTabCount(); ++page) {
            tabs->SetSelected(page);
            ProcessPendingEvents();
            const std::string step = "page " + std::to_string(page);
            look(step);
            lookAtBoxes(step);
            if (auto* form = dynamic_cast<WForm*>(contact_->GetContactPage(page)))
                for (WControl* control : form->GetControls())
                    if (WPopupMenu* menu = control->GetContextMenu(); menu && control->IsVisible()) {
                        std::vector<langcheck::ShownText> texts;
                        langcheck::AddMenu(menu->GetQMenu()->actions(), control->GetName(), texts);
                        for (auto& text : texts)
                            shown_.push_back({step + ": " + text.where, text.text});
                    }
        }
    }

    // Fails with every text of the other language that was shown, and where (at the first
    // step that showed it).
    void expectNoForeignText(std::size_t least)
    {
        const langcheck::ForeignTexts foreign = foreignTexts();
        const std::set<std::string> data = dataTexts();
        std::set<std::string> seen;
        std::vector<std::string> found;
        for (const langcheck::ShownText& text : shown_) {
            if (foreign.Match(text.text).empty() || data.count(langcheck::Normalized(QString::fromStdString(text.text))))
                continue;
            const std::string where = text.where.substr(text.where.find(": ") + 2);
            if (seen.insert(where + text.text).second)
                found.push_back(text.where + ": \"" + text.text + "\"");
        }
        // Every text seen, for a person to read through for texts no table holds.
        if (const char* dump = std::getenv("LANGCHECK_DUMP")) {
            std::ofstream out(dump);
            for (const langcheck::ShownText& text : shown_)
                out << text.where << "\t" << text.text << "\n";
        }
        std::ostringstream list;
        for (const std::string& line : found)
            list << "\n  " << line;
        EXPECT_TRUE(found.empty()) << found.size() << " texts of the other language:" << list.str();
        EXPECT_GT(shown_.size(), least) << "the check looked at too little";
    }

    std::vector<std::pair<std::string, std::string>> saved_;
    int language_ = GetParam();  // the language the texts are checked for
    std::vector<langcheck::ShownText> shown_;
    std::set<std::string> dialogsChecked_;
    std::set<std::string> keyFaults_;
    std::set<std::string> outOfReadingOrder_;

    void walkEveryWindow();
};

// Opens every dialog and window of the pages' buttons and of the menus, each looked at.
void LanguageCheckTest::walkEveryWindow()
{
    ASSERT_EQ(contact_->GetLanguage().GetPrimaryLanguage(), GetParam());
    // A search that finds the address, so that its result count is shown too.
    auto* search = dynamic_cast<WForm*>(contact_->GetContactPage(PAGE_SEARCH));
    ASSERT_NE(search, nullptr);
    TestDriver::SetText(search->FindControl("tb_search_city"), "Berlin");
    TestDriver::Click(search->FindControl("btn_search_search"));
    ProcessPendingEvents();
    lookAtPages();

    for (const PageButton& button : kDialogButtons) {
        contact_->GetTabControl()->SetSelected(button.page);
        ProcessPendingEvents();
        auto* page = dynamic_cast<WForm*>(contact_->GetContactPage(button.page));
        ASSERT_NE(page, nullptr);
        WControl* control = page->FindControl(button.name);
        ASSERT_NE(control, nullptr) << button.name;
        openAndLook(button.name, [control] { TestDriver::Click(control); });
    }
    contact_->GetTabControl()->SetSelected(PAGE_SEARCH);
    ProcessPendingEvents();
    for (MenuCommand command : kDialogCommands) {
        // The serial letter asks for its history entries once its file is written.
        if (command == MenuCommand::ExportSerialLetterText)
            TestDriver::QueueFileDialogAnswer({{program_ + "serienbrief.csv"}, 1});
        openAndLook("command " + std::to_string(MenuId(command)),
                    [this, command] { TestDriver::ChooseMenuCommand(contact_.get(), MenuId(command)); });
    }
}

TEST_P(LanguageCheckTest, NoWindowShowsATextOfTheOtherLanguage)
{
    start();
    walkEveryWindow();
    expectNoForeignText(1000);
}

// Every dialog the walk opens, in each language: each button that shows its caption on one line
// has a key letter, no two controls share one, no button comes before a choice above it in the
// Tab order, and no read-only box takes Tab.
TEST_P(LanguageCheckTest, EveryDialogHasKeyLettersAndReadingOrder)
{
    start();
    walkEveryWindow();
    EXPECT_GT(dialogsChecked_.size(), 25u) << "the walk opened too few dialogs";
    std::ostringstream list;
    for (const std::string& fault : keyFaults_)
        list << "\n  " << fault;
    EXPECT_TRUE(keyFaults_.empty()) << keyFaults_.size() << " faults:" << list.str();
    for (const char* dialog : {"AddressStatus", "ExportReport", "ImportCSV"})
        EXPECT_TRUE(dialogsChecked_.count(dialog)) << dialog << " was not checked";
    // The dialogs whose Tab order still reaches a command button before a choice above it; one
    // that is put in order leaves this list, and no other may join it.
    EXPECT_EQ(outOfReadingOrder_, (std::set<std::string>{"AddressCountryCode", "Birthdate", "DetailDialog4",
                                                         "DetailDialogTitle", "KontaktUser"}));
}

// A switch of language while the program runs takes every text along: the pages with their
// popup menus, a text already shown (the result count) and Qt's own dialogs and buttons.
TEST_P(LanguageCheckTest, ASwitchOfLanguageRendersWhatIsShownAgain)
{
    start();
    lookAtPages();  // every page is made, with its popup menus, in the first language
    auto* search = dynamic_cast<WForm*>(contact_->GetContactPage(PAGE_SEARCH));
    ASSERT_NE(search, nullptr);
    TestDriver::SetText(search->FindControl("tb_search_city"), "Berlin");
    TestDriver::Click(search->FindControl("btn_search_search"));
    ProcessPendingEvents();
    language_ = GetParam() == kGerman ? kEnglish : kGerman;
    ASSERT_TRUE(TestDriver::ChooseMenuCommand(
        contact_.get(), MenuId(language_ == kGerman ? MenuCommand::German : MenuCommand::English)));
    ProcessPendingEvents();
    // The switch keeps the result; its count is told in the new language, and so is the
    // next search's.
    auto* page = dynamic_cast<SearchForm*>(search);
    ASSERT_NE(page, nullptr);
    const std::string found = language_ == kGerman ? " Treffer" : " found";
    EXPECT_EQ(search->FindControl("lbl_search_rowcount")->GetText(), std::to_string(page->GetResultCount()) + found);
    TestDriver::Click(search->FindControl("btn_search_search"));
    ProcessPendingEvents();
    EXPECT_EQ(search->FindControl("lbl_search_rowcount")->GetText(), "1" + found);
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().toStdString(),
              language_ == kGerman ? "Abbrechen" : "Cancel");
    shown_.clear();  // the login at the start spoke the first language
    lookAtPages();
    expectNoForeignText(200);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageCheckTest, ::testing::Values(kGerman, kEnglish),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == kGerman ? "German" : "English");
                         });

}  // namespace
