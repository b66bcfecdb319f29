// Printing from the main window, the whole road: the search page with three results, the
// template menu's item, the export, the real rur.writer, the report with the three companies
// handed to the desktop; Cancel while rur.writer runs kills it and opens nothing; the address
// page's print button and a missing default template; the e-mail page's print of a mail.
#include "app/contact.h"
#include "app/login.h"
#include "app/progress_cancel_form.h"
#include "app/tests/contact_fixture.h"
#include "app/tests/print_road_support.h"
#include "base/core/contact_page.h"
#include "base/testsupport/log_entries.h"
#include "base/testsupport/program_run.h"
#include "base/ui/ui_text.h"
#include "email/email_form.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "platform/secret/password_hash.h"
#include "platform/win/process.h"
#include "records/address/address_form.h"
#include "search/search_form.h"
#include "tools/print/core/print_templates.h"
#include "tools/print/core/report_runner.h"
#include "tools/print/core/word_print.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

using testsupport::ContactTest;
using namespace printroad;

namespace {

constexpr const char* kData =
    "insert into address (addressid, userid, groupid, companyname, city) values (1, 1, 1, 'Alpha Ltd', 'Berlin');"
    "insert into address (addressid, userid, groupid, companyname, city) values (2, 1, 1, 'Beta & Sons', 'Berlin');"
    "insert into address (addressid, userid, groupid, companyname, city) values (3, 1, 1, 'Gamma GmbH', 'Berlin');"
    "insert into address (addressid, userid, groupid, companyname, city) values (4, 1, 1, 'Delta Inc', 'Hamburg');"
    "insert into person (personid, addressid, defaultperson, surname, phone1) values (11, 1, 1, 'Ant', '030 1');"
    "insert into person (personid, addressid, defaultperson, surname, phone1) values (21, 2, 1, 'Cat', '030 2');"
    "insert into person (personid, addressid, defaultperson, surname, phone1) values (31, 3, 1, 'Dog', '030 3');"
    "insert into person (personid, addressid, defaultperson, surname, phone1) values (41, 4, 1, 'Eel', '040 4')";

// Starts the real rur.writer; with cancelAfterStart it presses Cancel in the progress window
// once the program runs and holds its end back until it is terminated.
class WatchedRunner : public printcore::ReportRunner {
public:
    explicit WatchedRunner(Contact& contact) : contact_(contact), real_(printcore::MakeProcessRunner()) {}

    class Watched : public printcore::ReportProcess {
    public:
        Watched(std::unique_ptr<printcore::ReportProcess> real, bool holdEnd, bool& terminated)
            : real_(std::move(real)), holdEnd_(holdEnd), terminated_(terminated) {}
        void NotifyEnd(std::function<void()> ended) override
        {
            if (holdEnd_)
                held_ = std::move(ended);
            else
                real_->NotifyEnd(std::move(ended));
        }
        void Terminate() override
        {
            terminated_ = true;
            real_->Terminate();
            if (held_)
                held_();
        }

    private:
        std::unique_ptr<printcore::ReportProcess> real_;
        bool holdEnd_;
        bool& terminated_;
        std::function<void()> held_;
    };

    std::unique_ptr<printcore::ReportProcess> Start(const std::string& program, const std::vector<std::string>& args,
                                                    std::string* error) override
    {
        ++starts;
        std::unique_ptr<printcore::ReportProcess> real;
        if (standInFolder) {
            // In rur.writer's place a program that has begun its report, naming the part it
            // writes as rur.writer does, and goes on writing until it is ended.
            real = real_->Start("/bin/sh",
                                {"-c", "printf '%%PDF-1.4 part' > \"$0/.WordReport0.pdf.$$-1.tmp\"; exec sleep 600",
                                 *standInFolder},
                                error);
            partSeen = real && testsupport::waitUntil([&] { return !partsIn(*standInFolder).empty(); });
            cancelAfterStart = true;
        } else {
            real = real_->Start(program, args, error);
        }
        if (!real || !cancelAfterStart)
            return real;
        for (WForm* popup : contact_.GetPopups())
            if (auto* progress = dynamic_cast<ProgressCancelForm*>(popup)) {
                TestDriver::QueueMessageBoxAnswer(IDYES);
                TestDriver::Click(progress->FindControl("btn_progress_cancel"));
            }
        return std::make_unique<Watched>(std::move(real), true, terminated);
    }

    // The parts of reports in the folder.
    static std::vector<std::string> partsIn(const std::string& folder)
    {
        std::vector<std::string> parts;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().starts_with(".WordReport"))
                parts.push_back(entry.path().filename().string());
        return parts;
    }

    int starts = 0;
    bool cancelAfterStart = false;
    bool terminated = false;
    std::optional<std::string> standInFolder;  // set: a stand-in runs, see Start
    bool partSeen = false;

private:
    Contact& contact_;
    std::unique_ptr<printcore::ReportRunner> real_;
};

class PrintRoadTest : public ContactTest {
protected:
    // The installation ships rur.writer beside the program, which registers it at its start.
    void layOutProgramFolder() override
    {
        std::filesystem::create_symlink(RUR_PROGRAM_DIR_BUILT "rur.writer", program_ + "rur.writer");
    }
    void openWithBerlinFound()
    {
        std::filesystem::create_directories(program_ + "Files");
        execute(kData);
        createLoggedIn();
        contact_->Show();
        ProcessPendingEvents();
        auto runner = std::make_unique<WatchedRunner>(*contact_);
        runner_ = runner.get();
        contact_->SetReportRunner(std::move(runner));
        contact_->SetReportOpener([this](const std::string& path) {
            opened_.push_back(path);
            return true;
        });
        search_ = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
        ASSERT_NE(search_, nullptr);
        TestDriver::SetText(search_->tb_search_city, "Berlin");
        ASSERT_TRUE(TestDriver::Click(search_->btn_search_search));
        ASSERT_EQ(search_->GetResultCount(), 3);
    }

    // The phone list's item in the print popup of the menu shown.
    WMenuItem* phoneListItem() { return printLines(*contact_, {"PhoneList", "Telefonliste"}).item; }

    SearchForm* search_ = nullptr;
    WatchedRunner* runner_ = nullptr;
    std::vector<std::string> opened_;
};

TEST_F(PrintRoadTest, TheTemplateMenuPrintsTheSearchResultThroughRurWriter)
{
    openWithBerlinFound();
    WMenuItem* item = phoneListItem();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(TestDriver::ChooseMenuItem(item));
    settle();

    ASSERT_EQ(opened_.size(), 1u) << "the report is handed to the desktop";
    const std::string text = pdfText(opened_[0]);
    std::size_t at = 0;
    for (const char* company : {"Alpha Ltd", "Beta & Sons", "Gamma GmbH"}) {
        const std::size_t found = text.find(company, at);
        ASSERT_NE(found, std::string::npos) << company << " in:\n" << text;
        at = found;
    }
    EXPECT_EQ(text.find("Delta Inc"), std::string::npos) << "only the search result is printed";
    EXPECT_EQ(opened_[0], program_ + "Files/WordReport0.pdf");
}

TEST_F(PrintRoadTest, CancelWhileRurWriterRunsKillsItAndOpensNothing)
{
    openWithBerlinFound();
    runner_->cancelAfterStart = true;
    EXPECT_FALSE(contact_->PrintTemplate(printcore::TemplateNameOfMenuText(phoneListItem()->GetText())));
    settle();
    EXPECT_EQ(runner_->starts, 1);
    EXPECT_TRUE(runner_->terminated);
    EXPECT_TRUE(opened_.empty());
    EXPECT_NE(logAfterEnd().find("Contact::PrintWordReport - terminated by user request"), std::string::npos);
}

// Cancel while the report is being written: the part written so far goes at once with the
// program, not only when the next print starts.
TEST_F(PrintRoadTest, CancelWhileTheReportIsWrittenRemovesItsPartAtOnce)
{
    openWithBerlinFound();
    runner_->standInFolder = program_ + "Files";
    ASSERT_TRUE(TestDriver::ChooseMenuItem(phoneListItem()));
    settle();
    EXPECT_TRUE(runner_->partSeen);
    EXPECT_TRUE(runner_->terminated);
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(WatchedRunner::partsIn(program_ + "Files"), std::vector<std::string>{});
}

TEST_F(PrintRoadTest, TheAddressPagePrintsItsAddressWithTheDefaultTemplate)
{
    openWithBerlinFound();
    ASSERT_TRUE(search_->MoveLast());
    const int addressId = contact_->GetAddressId();
    auto* address = dynamic_cast<AddressForm*>(contact_->GetContactPage(PAGE_ADDRESS));
    ASSERT_NE(address, nullptr);
    contact_->GetTabControl()->SetSelected(PAGE_ADDRESS);
    ProcessPendingEvents();

    // The default template the installation's first start wrote.
    ASSERT_TRUE(TestDriver::Click(address->FindControl("btn_address_print")));
    settle();
    ASSERT_EQ(opened_.size(), 1u);
    const std::string text = pdfText(opened_[0]);
    const std::string company = addressId == 3 ? "Gamma GmbH" : addressId == 2 ? "Beta & Sons" : "Alpha Ltd";
    EXPECT_NE(text.find(company), std::string::npos) << text;
    EXPECT_EQ(text.find('\f'), text.rfind('\f')) << "one letter, one page";

    // No default template set anywhere: the page says so and prints nothing.
    win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").deleteValue("AddressDefaultPrintTemplate");
    const std::size_t boxes = TestDriver::GetMessageBoxes().size();
    const int starts = runner_->starts;
    ASSERT_TRUE(TestDriver::Click(address->FindControl("btn_address_print")));
    settle();
    ASSERT_EQ(TestDriver::GetMessageBoxes().size(), boxes + 1);
    EXPECT_EQ(opened_.size(), 1u);
    EXPECT_EQ(runner_->starts, starts);
}

// The e-mail page's print: the mail as the one record of the print data, the main window's
// report name and progress window, rur.writer's report handed to the desktop.
TEST_F(PrintRoadTest, TheEmailPagePrintsTheSelectedMailThroughRurWriter)
{
    execute("insert or ignore into EmailHeaderField values (1, 'FROM'), (2, 'TO'), (3, 'CC');"
            "insert into EmailAdr values (10, 'ant@alpha.de');"
            "insert into email (emailid, createdate, text_ascii, subject) "
            "values (5, '2024-03-01 08:30:00', 'Hello \"Ant\"', 'Order 4711');"
            "insert into EmailAdrRel values (5, 10, 1)");
    openWithBerlinFound();
    execute("update person set email = 'ant@alpha.de' where personid = 11");
    ASSERT_TRUE(search_->MoveFirst());
    ASSERT_EQ(contact_->GetAddressId(), 1);
    std::ofstream(program_ + GetUiText("contact_printtemplates") + "/Mail.htm")
        << "<p>{{Subject}}</p><p>From {{FROM}}</p><p>{{Text}}</p>";
    win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setText("EmailDefaultPrintTemplate", "Mail");

    EmailForm* page = chooseTheOnlyMail(*contact_);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->CurrentMailId(), 5u);

    ASSERT_TRUE(TestDriver::Click(page->FindControl("btn_email_print")));
    settle();
    EXPECT_EQ(runner_->starts, 1);
    ASSERT_EQ(opened_.size(), 1u) << logAfterEnd();
    EXPECT_EQ(opened_[0], program_ + "Files/WordReport0.pdf");
    const std::string text = pdfText(opened_[0]);
    for (const char* value : {"Order 4711", "From ant@alpha.de", "Hello 'Ant'"})
        EXPECT_NE(text.find(value), std::string::npos) << value << " in:\n" << text;
}

}  // namespace
