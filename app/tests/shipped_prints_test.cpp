// Every print the program offers works on a new installation: an empty registry, the shipped
// templates and rur.writer beside the program, a user's records and nothing else. Each print is
// started as a user starts it, in German and in English, and its report, read back with
// pdftotext, holds the record's values. A report that nothing can show is named in a box.
#include "app/html_help.h"
#include "app/tests/contact_fixture.h"
#include "app/tests/print_road_support.h"
#include "history/birthday/birthdate_list.h"
#include "history/followup/next_action.h"
#include "platform/forms/wclipboard.h"
#include "platform/forms/wtextbox.h"
#include "search/search_form.h"
#include "tests/support/screenshot_folder.h"
#include "tools/print/print_report_daily.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

using testsupport::ContactTest;
using namespace printroad;

namespace {

constexpr int kGerman = 7;
constexpr int kEnglish = 9;

// Records as a user enters them: an address with its person and birthday, a history entry, an
// open follow-up action and an archived mail of the person.
constexpr const char* kData =
    "insert into address (addressid, userid, groupid, companyname, street, zip_street, city) "
    "values (1, 1, 1, 'Alpha Ltd', 'Hafenweg 3', '20457', 'Hamburg');"
    "insert into person (personid, addressid, defaultperson, firstname, surname, phone1, email, birthdate) "
    "values (11, 1, 1, 'Anna', 'Ameise', '040 123', 'anna@alpha.de', '1970-03-04');"
    "insert into report (reportid, addressid, personid, userid, datecreated, reporttext, nextactiontext) "
    "values (31, 1, 11, 1, '2020-01-02 10:15:00.000', 'Pumps discussed', 'Send quote');"
    "insert into nextactions (actionid, addressid, kontaktuser, dateaction, actiontext) "
    "values (7, 1, 1, '2020-01-06', 'Call Anna');"
    "insert or ignore into EmailHeaderField values (1, 'FROM'), (2, 'TO'), (3, 'CC');"
    "insert into EmailAdr values (10, 'anna@alpha.de');"
    "insert into email (emailid, createdate, text_ascii, subject) "
    "values (5, '2024-03-01 08:30:00', 'Please send \"the\" quote.', 'Order 4711');"
    "insert into EmailAdrRel values (5, 10, 1)";

// Addresses as a new address leaves them: its first person blank. Beta in Vienna (abroad) has
// Frau Dr. Änne Größl as its main contact beside the blank person; Gamma in Graz has only the
// blank person.
constexpr const char* kLetterData =
    "insert into address (addressid, userid, groupid, companyname, street, zip_street, city, ccodeid) "
    "values (2, 1, 1, 'Beta GmbH', 'Ringstraße 5', '1010', 'Wien', 2);"
    "insert into person (personid, addressid, defaultperson) values (21, 2, 0);"
    "insert into person (personid, addressid, defaultperson, refid, titleid, firstname, surname, saluttext) "
    "values (22, 2, 1, 1002, 1001, 'Änne', 'Größl', 'Sehr geehrte Frau Dr. Größl');"
    "insert into address (addressid, userid, groupid, companyname, street, zip_street, city) "
    "values (3, 1, 1, 'Gamma AG', 'Hauptplatz 1', '8010', 'Graz');"
    "insert into person (personid, addressid, defaultperson) values (31, 3, 1)";

class ShippedPrintsTest : public ContactTest {
protected:
    void TearDown() override
    {
        SetDocumentOpener({});
        ContactTest::TearDown();
    }

    // The installation (rur.writer beside the program), the user's records, the log-on, the
    // language chosen in the menu, and the first address found.
    void open(int language)
    {
        std::filesystem::create_symlink(RUR_PROGRAM_DIR_BUILT "rur.writer", program_ + "rur.writer");
        execute(kData);
        SetDocumentOpener([this](const std::string& path) {
            opened_.push_back(path);
            return true;
        });
        createLoggedIn();
        contact_->Show();
        ProcessPendingEvents();
        TestDriver::ChooseMenuCommand(contact_.get(),
                                      MenuId(language == kGerman ? MenuCommand::German : MenuCommand::English));
        settle();
        auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
        ASSERT_NE(search, nullptr);
        TestDriver::SetText(search->tb_search_city, "Hamburg");
        ASSERT_TRUE(TestDriver::Click(search->btn_search_search));
        ASSERT_EQ(search->GetResultCount(), 1);
        ASSERT_TRUE(search->MoveFirst());
        TestDriver::Reset();
    }

    // The report of the test (the first, or the one numbered), handed to the desktop, as text;
    // no box on the way.
    std::string printedText(std::size_t report = 0)
    {
        EXPECT_EQ(boxTexts(), std::vector<std::string>{});
        if (opened_.size() != report + 1) {
            ADD_FAILURE() << opened_.size() << " reports opened; log:\n" << logAfterEnd();
            return {};
        }
        EXPECT_EQ(opened_[report], program_ + "Files/WordReport" + std::to_string(report) + ".pdf");
        keepForALook(opened_[report], report);
        return pdfText(opened_[report]);
    }

    // The report among the test's pictures, named by the test, for a person to look at.
    static void keepForALook(const std::string& pdf, std::size_t report)
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->name()) + "_" + std::to_string(report) + ".pdf";
        std::replace(name.begin(), name.end(), '/', '_');
        std::error_code error;
        std::filesystem::copy_file(pdf, testsupport::screenshotFolder() + name,
                                   std::filesystem::copy_options::overwrite_existing, error);
    }

    // Finds the addresses of the city on the search page and shows the first.
    void showCity(const std::string& city)
    {
        contact_->GetTabControl()->SetSelected(PAGE_SEARCH);
        auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
        ASSERT_NE(search, nullptr);
        TestDriver::SetText(search->tb_search_city, city);
        ASSERT_TRUE(TestDriver::Click(search->btn_search_search));
        ASSERT_GE(search->GetResultCount(), 1);
        ASSERT_TRUE(search->MoveFirst());
    }

    static void expectHolds(const std::string& text, const std::vector<std::string>& values)
    {
        for (const std::string& value : values)
            EXPECT_NE(text.find(value), std::string::npos) << value << " in:\n" << text;
    }

    std::vector<std::string> opened_;
};

class ShippedPrintsInEachLanguage : public ShippedPrintsTest, public ::testing::WithParamInterface<int> {
protected:
    bool german() const { return GetParam() == kGerman; }
};

TEST_P(ShippedPrintsInEachLanguage, ThePersonPagePrintsThePerson)
{
    open(GetParam());
    clickOnPage(*contact_, PAGE_PERSON, "btn_person_print");
    expectHolds(printedText(), {"Anna Ameise", "Alpha Ltd", "Hafenweg 3", "20457 Hamburg", "040 123", "anna@alpha.de",
                                german() ? "04.03.1970" : "1970-03-04"});
}

// The letter of the address page goes to each person with a name, never to the blank person a
// new address starts with, and names the recipient as the clipboard copy does; an address with no
// named person gets one letter to the company with the general salutation.
TEST_P(ShippedPrintsInEachLanguage, TheLetterGoesToNamedPersonsWithTheClipboardsAddressBlock)
{
    execute(kLetterData);
    open(GetParam());
    struct Case {
        const char* city;
        std::string salutation;
    };
    const Case cases[] = {
        {"Wien", "Sehr geehrte Frau Dr. Größl,"},
        {"Graz", german() ? "Sehr geehrte Damen und Herren," : "Dear Sir or Madam,"},
    };
    for (std::size_t report = 0; report < std::size(cases); ++report) {
        SCOPED_TRACE(cases[report].city);
        showCity(cases[report].city);
        clickOnPage(*contact_, PAGE_ADDRESS, "btn_address_clipboard");
        const std::string block = GetClipboardText();
        clickOnPage(*contact_, PAGE_ADDRESS, "btn_address_print");
        const std::string letter = printedText(report);
        EXPECT_EQ(std::count(letter.begin(), letter.end(), '\f'), 1) << "one letter:\n" << letter;
        // The block's lines, in their order; the English block's empty line stays out.
        std::size_t at = 0;
        std::istringstream lines(block);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            at = letter.find(line + "\n", at);
            ASSERT_NE(at, std::string::npos) << "\"" << line << "\" of the clipboard copy in:\n" << letter;
        }
        EXPECT_NE(letter.find("\n" + cases[report].salutation + "\n"), std::string::npos) << letter;
        EXPECT_EQ(letter.find("\n,\n"), std::string::npos) << "no letter without a salutation:\n" << letter;
        TestDriver::Reset();
    }
}

// The headings of the person sheet and the history print stand apart from the table above them:
// further than the table's rows stand apart from each other (measured between the words as
// pdftotext places them; the last place of a word counts).
TEST_P(ShippedPrintsInEachLanguage, TheSheetsHeadingsStandApartFromTheTablesAbove)
{
    open(GetParam());
    struct Sheet {
        int page;
        const char* button;
        std::pair<const char*, const char*> rows;                   // two rows' labels, one under the other
        std::vector<std::pair<const char*, const char*>> headings;  // a table's last label, the heading under it
    };
    const std::vector<Sheet> sheets =
        german() ? std::vector<Sheet>{{PAGE_PERSON, "btn_person_print", {"Mobil", "Fax"},
                                       {{"Postfach", "Erreichbarkeit"}, {"Internet", "Person"}}},
                                      {PAGE_REPORT, "btn_report_print", {"Telefon", "Bearbeiter"}, {{"Anhang", "Bericht"}}}}
                 : std::vector<Sheet>{{PAGE_PERSON, "btn_person_print", {"Mobile", "Fax"}, {{"ZIP", "reach"}, {"Web", "Person"}}},
                                      {PAGE_REPORT, "btn_report_print", {"Phone", "Handled"}, {{"Attachment", "Report"}}}};
    const std::regex word(R"re(<word xMin="[^"]*" yMin="([^"]*)" xMax="[^"]*" yMax="([^"]*)">([^<]*)</word>)re");
    for (std::size_t report = 0; report < sheets.size(); ++report) {
        const Sheet& sheet = sheets[report];
        SCOPED_TRACE(sheet.button);
        clickOnPage(*contact_, sheet.page, sheet.button);
        printedText(report);
        ASSERT_EQ(opened_.size(), report + 1);
        const win::RunResult run =
            win::runAndCollectOutput("/usr/bin/pdftotext", {"-bbox", opened_[report], "-"}, 60000);
        ASSERT_TRUE(run.finished && run.exitCode == 0) << run.error;
        std::map<std::string, std::pair<double, double>> words;  // top and bottom
        for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), word); it != std::sregex_iterator();
             ++it)
            words[(*it)[3]] = {std::stod((*it)[1]), std::stod((*it)[2])};
        const auto gap = [&](const std::string& above, const std::string& below) {
            EXPECT_TRUE(words.count(above) && words.count(below)) << above << ", " << below << " in:\n" << run.output;
            return words[below].first - words[above].second;
        };
        const double rows = gap(sheet.rows.first, sheet.rows.second);
        ASSERT_GT(rows, 0);
        for (const auto& [above, heading] : sheet.headings)
            EXPECT_GE(gap(above, heading), 2 * rows) << heading;
        TestDriver::Reset();
    }
}

TEST_P(ShippedPrintsInEachLanguage, TheHistoryPagePrintsTheEntry)
{
    open(GetParam());
    clickOnPage(*contact_, PAGE_REPORT, "btn_report_print");
    expectHolds(printedText(), {"Pumps discussed", "Send quote", "Alpha Ltd", "Anna Ameise",
                                german() ? "02.01.2020 10:15" : "2020-01-02 10:15"});
}

TEST_P(ShippedPrintsInEachLanguage, TheFollowUpListPrintsItsActions)
{
    open(GetParam());
    printFromWindow(*contact_, MenuCommand::FollowUpList, &NextAction::btn_nextaction_print);
    expectHolds(printedText(), {"Call Anna", "Alpha Ltd", "040 123", german() ? "06.01.2020" : "2020-01-06"});
}

TEST_P(ShippedPrintsInEachLanguage, TheBirthdayListPrintsItsPersons)
{
    open(GetParam());
    printFromWindow(*contact_, MenuCommand::BirthdayList, &Birthdate::btn_birthdate_print);
    expectHolds(printedText(), {"Ameise", "Anna", "Alpha Ltd", german() ? "04.03.1970" : "1970-03-04"});
}

TEST_P(ShippedPrintsInEachLanguage, TheDailyPrintPrintsTheDaysEntries)
{
    open(GetParam());
    TestDriver::QueueDialogScript([](WDialog* dialog) {
        auto* daily = dynamic_cast<PrintReportDaily*>(dialog);
        ASSERT_NE(daily, nullptr);
        TestDriver::SetText(daily->tb_reportdaily_createafter, "02.01.2020");
        TestDriver::SetText(daily->tb_reportdaily_createbefore, "02.01.2020");
        TestDriver::Click(daily->btn_reportdaily_print);
    });
    TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::DailyReports));
    settle();
    expectHolds(printedText(), {"Pumps discussed", "Alpha Ltd", "Anna Ameise", german() ? "02.01.2020" : "2020-01-02", "10:15"});
}

// The mail with its sender named by the person stored with the address, and the names of the
// attachments the archive keeps for it.
TEST_P(ShippedPrintsInEachLanguage, TheEmailPagePrintsTheMail)
{
    for (const char* name : {"Angebot 4711.pdf", "Preise.xlsx"})
        testsupport::writeFile(program_ + "Attachments/5/" + name, "attached");
    open(GetParam());
    EmailForm* page = chooseTheOnlyMail(*contact_);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->CurrentMailId(), 5u);
    TestDriver::Reset();
    clickOnPage(*contact_, PAGE_EMAIL, "btn_email_print");
    expectHolds(printedText(), {"Order 4711", "Anna Ameise <anna@alpha.de>", "Please send 'the' quote.",
                                "Angebot 4711.pdf\nPreise.xlsx"});
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedPrintsInEachLanguage, ::testing::Values(kGerman, kEnglish),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == kGerman ? "German" : "English");
                         });

// The desktop has no program for PDF files: the report is written all the same and the user is
// told where it lies.
TEST_F(ShippedPrintsTest, AReportNothingCanShowIsNamedInABox)
{
    open(kEnglish);
    SetDocumentOpener([](const std::string&) { return false; });
    clickOnPage(*contact_, PAGE_PERSON, "btn_person_print");
    const std::string report = program_ + "Files/WordReport0.pdf";
    EXPECT_TRUE(std::filesystem::exists(report));
    const std::vector<std::string> boxes = boxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(report), std::string::npos) << boxes[0];
}

}  // namespace
