// The pages' print commands reach the report runner with their default template and the
// restriction to what the page shows: the person page, the history entry, the follow-up list
// and the birthday list, and the daily print of the chosen days; a history template without its
// statement and an empty search result are refused with their message and start nothing.
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/contact_fixture.h"
#include "app/tests/print_road_support.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "history/birthday/birthdate_list.h"
#include "history/followup/next_action.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/registry.h"
#include "records/person/person_form.h"
#include "search/search_form.h"
#include "tools/print/print_report_daily.h"
#include "tools/print/core/hand_over.h"
#include "tools/print/core/report_runner.h"
#include "tools/print/core/word_print.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

using testsupport::ContactTest;
using namespace printroad;

namespace {

constexpr const char* kData =
    "insert into address (addressid, userid, groupid, companyname, city) values (1, 1, 1, 'Alpha Ltd', 'Berlin');"
    "insert into address (addressid, userid, groupid, companyname, city) values (2, 1, 1, 'Beta & Sons', 'Hamburg');"
    "insert into person (personid, addressid, defaultperson, surname, birthdate) values (11, 1, 1, 'Ant', '1970-03-04');"
    "insert into person (personid, addressid, defaultperson, surname, birthdate) values (21, 2, 1, 'Cat', '1980-05-06');"
    "insert into nextactions (actionid, addressid, kontaktuser, dateaction, actiontext) "
    "values (7, 1, 1, '2020-01-02', 'Open task');"
    "insert into nextactions (actionid, addressid, kontaktuser, dateaction, datedone, actiontext) "
    "values (8, 2, 1, '2020-01-02', '2020-01-03', 'Done task');"
    "insert into report (reportid, addressid, personid, userid, datecreated, reporttext) "
    "values (31, 1, 11, 1, '2020-01-02 10:00:00.000', 'Called Alpha');"
    "insert into report (reportid, addressid, personid, userid, datecreated, reporttext) "
    "values (41, 2, 21, 1, '2020-01-02 11:00:00.000', 'Called Beta');"
    "insert into report (reportid, addressid, personid, userid, datecreated, reporttext) "
    "values (42, 2, 21, 1, '2020-01-03 23:59:59.000', 'Late call');"
    "insert into report (reportid, addressid, personid, userid, datecreated, reporttext) "
    "values (43, 2, 21, 1, '2020-01-04 00:00:00.000', 'Next day');"
    "insert into report (reportid, addressid, personid, userid, datecreated, reporttext) "
    "values (44, 2, 21, 1, '2020-01-01 23:59:59.000', 'Day before')";

// Takes the run instead of rur.writer: keeps the document template and the print data it was
// handed and reports the report as written.
class RecordingRunner : public printcore::ReportRunner {
public:
    class Ended : public printcore::ReportProcess {
    public:
        void NotifyEnd(std::function<void()> ended) override { ended(); }
        void Terminate() override {}
    };

    explicit RecordingRunner(std::string dataFile) : dataFile_(std::move(dataFile)) {}

    std::unique_ptr<printcore::ReportProcess> Start(const std::string&, const std::vector<std::string>& args,
                                                    std::string*) override
    {
        templates.push_back(args.empty() ? std::string() : std::filesystem::path(args.back()).filename().string());
        std::ifstream in(dataFile_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        data.push_back(text.str());
        // The report the writer makes, which the program then shows.
        if (const std::string target = printcore::ReadHandOver(printcore::kTargetFileName); !target.empty())
            std::ofstream(target, std::ios::binary) << "%PDF-1.4\n";
        printcore::WriteHandOver({{printcore::kProgress, printcore::kFinished}});
        return std::make_unique<Ended>();
    }

    std::vector<std::string> templates;
    std::vector<std::string> data;

private:
    std::string dataFile_;
};

class PagePrintCommandsTest : public ContactTest {
protected:
    void open()
    {
        std::filesystem::create_directories(program_ + "Files");
        const win::RegistryKey command(win::Hive::LocalMachine, printcore::kProgramCommandKey);
        ASSERT_EQ(command.create(), win::RegStatus::Ok);
        command.setText("", std::string("\"") + RUR_PROGRAM_DIR_BUILT + "rur.writer\" /n");
        execute(kData);
        createLoggedIn();
        contact_->Show();
        ProcessPendingEvents();
        auto runner = std::make_unique<RecordingRunner>(contact_->GetPrintDataFileName());
        runner_ = runner.get();
        contact_->SetReportRunner(std::move(runner));
        contact_->SetReportOpener([](const std::string&) { return true; });
        search_ = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
        ASSERT_NE(search_, nullptr);
        folder_ = program_ + GetUiText("contact_printtemplates") + "/";
    }

    // A template of the test's own: the document and, unless empty, its statement.
    void writeTemplate(const std::string& name, const std::string& sql)
    {
        std::ofstream(folder_ + name + ".htm") << "<p>{{Text}}</p>";
        if (!sql.empty())
            std::ofstream(folder_ + name + ".sql") << sql;
    }

    static void setDefault(const std::string& value, const std::string& name)
    {
        win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setText(value, name);
    }

    void findBerlin()
    {
        TestDriver::SetText(search_->tb_search_city, "Berlin");
        ASSERT_TRUE(TestDriver::Click(search_->btn_search_search));
        ASSERT_EQ(search_->GetResultCount(), 1);
        ASSERT_TRUE(search_->MoveFirst());
    }

    RecordingRunner* runner_ = nullptr;
    SearchForm* search_ = nullptr;
    std::string folder_;
};

TEST_F(PagePrintCommandsTest, EachPagePrintsItsRecordsWithItsDefaultTemplate)
{
    open();
    writeTemplate("PersonSheet", "SELECT PERSON.SURNAME Text FROM PERSON PERSON WHERE 1=1");
    writeTemplate("ActionSheet",
                  "SELECT NEXTACTIONS.ACTIONTEXT Text, ADDRESS.COMPANYNAME Firma FROM NEXTACTIONS NEXTACTIONS "
                  "LEFT JOIN ADDRESS ADDRESS ON ADDRESS.ADDRESSID = NEXTACTIONS.ADDRESSID WHERE 1=1");
    writeTemplate("EntrySheet", "SELECT REPORT.REPORTTEXT Text FROM REPORT REPORT WHERE 1=1");
    writeTemplate("BirthdaySheet",
                  "SELECT PERSON.SURNAME Text FROM ADDRESS ADDRESS, PERSON PERSON "
                  "WHERE ADDRESS.ADDRESSID = PERSON.ADDRESSID AND NOT PERSON.BIRTHDATE IS NULL");
    findBerlin();

    const struct {
        const char* name;
        const char* value;     // the default template's registry value
        const char* sheet;     // its template
        std::function<void()> print;
        std::vector<const char*> printed;  // the texts of the print data, in order
        std::vector<const char*> left;     // texts that must not be printed
    } cases[] = {
        {"person page", "PersonDefaultPrintTemplate", "PersonSheet",
         [&] { clickOnPage(*contact_, PAGE_PERSON, "btn_person_print"); }, {"Ant"}, {"Cat"}},
        {"history entry", "ReportDefaultPrintTemplate", "EntrySheet",
         [&] { clickOnPage(*contact_, PAGE_REPORT, "btn_report_print"); }, {"Called Alpha"}, {"Called Beta"}},
        {"follow-up list", "NextActionDefaultPrintTemplate", "ActionSheet",
         [&] { printFromWindow(*contact_, MenuCommand::FollowUpList, &NextAction::btn_nextaction_print); }, {"Open task"},
         {"Done task"}},
        {"birthday list", "BirthdateDefaultPrintTemplate", "BirthdaySheet",
         [&] { printFromWindow(*contact_, MenuCommand::BirthdayList, &Birthdate::btn_birthdate_print); }, {"Ant", "Cat"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver::Reset();
        runner_->templates.clear();
        runner_->data.clear();
        setDefault(c.value, c.sheet);
        c.print();
        for (int i = 0; i < 5; ++i)
            ProcessPendingEvents();
        EXPECT_EQ(boxTexts(), std::vector<std::string>{});
        ASSERT_EQ(runner_->templates, std::vector<std::string>{std::string(c.sheet) + ".htm"});
        const std::string& data = runner_->data[0];
        std::size_t at = 0;
        for (const char* text : c.printed) {
            const std::size_t found = data.find(text, at);
            ASSERT_NE(found, std::string::npos) << text << " in:\n" << data;
            at = found;
        }
        for (const char* text : c.left)
            EXPECT_EQ(data.find(text), std::string::npos) << text << " in:\n" << data;
    }
}

// A history template needs its own statement: the general "search_sql" has no history table
// to narrow to the entry, so a template without its ".sql" is refused and nothing runs.
TEST_F(PagePrintCommandsTest, AHistoryTemplateWithoutItsStatementIsRefused)
{
    open();
    writeTemplate("EntryBare", "");
    setDefault("ReportDefaultPrintTemplate", "EntryBare");
    findBerlin();
    TestDriver::Reset();
    clickOnPage(*contact_, PAGE_REPORT, "btn_report_print");
    for (int i = 0; i < 5; ++i)
        ProcessPendingEvents();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{GetUiText("contact_epd_sqlfilemissing") + folder_ + "EntryBare.sql"});
    EXPECT_TRUE(runner_->templates.empty());
}

// The daily print from its menu command: the entries of the chosen days in their order, the
// last day whole, none of the days around; its template needs its own statement as well.
TEST_F(PagePrintCommandsTest, TheDailyPrintPrintsTheChosenDaysWhole)
{
    open();
    writeTemplate("DaySheet", "SELECT REPORT.REPORTTEXT Text FROM REPORT REPORT WHERE 1=1");
    writeTemplate("DayBare", "");
    const auto chooseDays = [] {
        TestDriver::QueueDialogScript([](WDialog* dialog) {
            auto* daily = dynamic_cast<PrintReportDaily*>(dialog);
            ASSERT_NE(daily, nullptr);
            TestDriver::SetText(daily->tb_reportdaily_createafter, "02.01.2020");
            TestDriver::SetText(daily->tb_reportdaily_createbefore, "03.01.2020");
            TestDriver::Click(daily->btn_reportdaily_print);
        });
    };

    setDefault("ReportDailyDefaultPrintTemplate", "DaySheet");
    TestDriver::Reset();
    chooseDays();
    TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::DailyReports));
    for (int i = 0; i < 5; ++i)
        ProcessPendingEvents();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    ASSERT_EQ(runner_->data.size(), 1u);
    EXPECT_EQ(runner_->data[0], "Text\r\n\"Called Alpha\"\r\n\"Called Beta\"\r\n\"Late call\"\r\n");

    setDefault("ReportDailyDefaultPrintTemplate", "DayBare");
    TestDriver::Reset();
    chooseDays();
    TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::DailyReports));
    for (int i = 0; i < 5; ++i)
        ProcessPendingEvents();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{GetUiText("contact_epd_sqlfilemissing") + folder_ + "DayBare.sql"});
    EXPECT_EQ(runner_->data.size(), 1u);
}

TEST_F(PagePrintCommandsTest, AnEmptySearchResultIsRefusedBeforeTheRun)
{
    open();
    findBerlin();

    // A search that finds nothing leaves the template menu's print nothing to print.
    contact_->GetTabControl()->SetSelected(PAGE_SEARCH);
    ProcessPendingEvents();
    TestDriver::SetText(search_->tb_search_city, "Nowhere");
    TestDriver::Click(search_->btn_search_search);
    ASSERT_EQ(search_->GetResultCount(), 0);
    TestDriver::Reset();
    EXPECT_FALSE(contact_->PrintTemplate("Address"));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{GetUiText("search_nothingtoprint")});
    EXPECT_TRUE(runner_->templates.empty());
}

}  // namespace
