// Every print the program offers works on a new installation: an empty registry, the shipped
// templates and rur.writer beside the program, a user's records and nothing else. Each print is
// started as a user starts it, in German and in English, and its report, read back with
// pdftotext, holds the record's values. A report that nothing can show is named in a box.
#include "app/html_help.h"
#include "app/tests/contact_fixture.h"
#include "app/tests/print_road_support.h"
#include "history/birthday/birthdate_list.h"
#include "history/followup/next_action.h"
#include "platform/forms/wtextbox.h"
#include "search/search_form.h"
#include "tools/print/print_report_daily.h"

#include <filesystem>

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

    // The one report of the test, handed to the desktop, as text; no box on the way.
    std::string printedText()
    {
        EXPECT_EQ(boxTexts(), std::vector<std::string>{});
        if (opened_.size() != 1u) {
            ADD_FAILURE() << opened_.size() << " reports opened; log:\n" << logAfterEnd();
            return {};
        }
        EXPECT_EQ(opened_[0], program_ + "Files/WordReport0.pdf");
        return pdfText(opened_[0]);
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

TEST_P(ShippedPrintsInEachLanguage, TheEmailPagePrintsTheMail)
{
    open(GetParam());
    EmailForm* page = chooseTheOnlyMail(*contact_);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->CurrentMailId(), 5u);
    TestDriver::Reset();
    clickOnPage(*contact_, PAGE_EMAIL, "btn_email_print");
    expectHolds(printedText(), {"Order 4711", "anna@alpha.de", "Please send 'the' quote."});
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
