// Printing through the form printer from the main window, the whole road: the address page's
// print-form button exports its address, starts the real rur.form (unattended, printing to a
// PDF file), waits for it and gets the PDF with the address's values; Cancel while rur.form
// shows its window ends it; a fatal error in rur.form is reported; a missing template stops
// before anything is exported or started; the settings command changes the button's form.
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/progress_cancel_form.h"
#include "app/tests/contact_fixture.h"
#include "base/testsupport/program_run.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wclipboard.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "platform/win/process.h"
#include "printforms/core/form_install.h"
#include "printforms/core/form_registry.h"
#include "printforms/form_program.h"
#include "printforms/form_main_window.h"
#include "printforms/settings/print_form_settings.h"
#include "printforms/start/form_templates.h"
#include "records/address/address_form.h"
#include "records/person/person_form.h"
#include "search/search_form.h"
#include "tests/support/screenshot_folder.h"
#include "tools/print/core/report_runner.h"

#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

using testsupport::ContactTest;

namespace {

// Each address has its own city, so a search for Berlin leads to address 1 alone. Address 1 has
// two persons, Anna as the default and Bert, so a print shows which person was chosen; Delta AG
// must never turn up in Alpha's print.
constexpr const char* kData =
    "insert into address (addressid, userid, groupid, companyname, street, zip_street, city) "
    "values (1, 1, 1, 'Alpha GmbH', 'Amselweg 1', '10115', 'Berlin');"
    "insert into address (addressid, userid, groupid, companyname, street, zip_street, city) "
    "values (2, 1, 1, 'Delta AG', 'Dornweg 4', '20095', 'Hamburg');"
    "insert into person (personid, addressid, defaultperson, firstname, surname) values (11, 1, 1, 'Anna', 'Adler');"
    "insert into person (personid, addressid, defaultperson, firstname, surname) values (12, 1, 0, 'Bert', 'Berger');"
    "insert into person (personid, addressid, defaultperson, firstname, surname) values (21, 2, 1, 'Dora', 'Dach')";

// Starts the real programs and counts the starts; with cancelWhenShown it waits until rur.form
// runs its window and then presses Cancel in the progress window. The exit code of the last run
// is kept when the print lets go of it.
class WatchingRunner : public printcore::ReportRunner {
public:
    // `contact` is held by reference and must outlive the runner. `formLog` is the path of
    // rur.form's log, read only when cancelWhenShown is set. The starting itself is left to the
    // runner made by MakeProcessRunner.
    WatchingRunner(Contact& contact, std::string formLog)
        : contact_(contact), formLog_(std::move(formLog)), real_(printcore::MakeProcessRunner()) {}

    // Wraps a started process and hands every call through unchanged. It exists for its
    // destructor, the last moment at which the exit code can still be asked for.
    class Kept : public printcore::ReportProcess {
    public:
        Kept(std::unique_ptr<printcore::ReportProcess> real, std::optional<int>& exitCode)
            : real_(std::move(real)), exitCode_(exitCode) {}
        // The body runs before real_ is destroyed, so the process can still answer. The result
        // goes through the reference into the runner's lastExitCode, which means the runner must
        // live longer than the processes it hands out.
        ~Kept() override { exitCode_ = real_->ExitCode(); }
        void NotifyEnd(std::function<void()> ended) override { real_->NotifyEnd(std::move(ended)); }
        void Terminate() override { real_->Terminate(); }
        std::optional<int> ExitCode() override { return real_->ExitCode(); }

    private:
        std::unique_ptr<printcore::ReportProcess> real_;
        std::optional<int>& exitCode_;
    };

    std::unique_ptr<printcore::ReportProcess> Start(const std::string& program, const std::vector<std::string>& args,
                                                    std::string* error) override
    {
        // Counted before the start is tried, so a start that fails counts too and `starts == 0`
        // proves that none was attempted.
        ++starts;
        arguments = args;
        auto process = real_->Start(program, args, error);
        // A failed start is passed on as null with its error text. Wrapped in Kept it would look
        // like a success, and the first call would go through a null pointer.
        if (!process)
            return process;
        if (cancelWhenShown) {
            // The log is polled until rur.form writes "Loading form", for at most 120 seconds. A
            // timeout is recorded as a failure, but the code goes on to press Cancel, so the print
            // does not stay open.
            EXPECT_TRUE(testsupport::waitUntil(
                [&] { return testsupport::readFile(formLog_).find("Loading form") != std::string::npos; },
                std::chrono::seconds(120)));
            // The progress window is found among the main window's popups by its type. All this
            // happens before Start returns, so Cancel is confirmed while the caller does not hold
            // the process yet.
            for (WForm* popup : contact_.GetPopups())
                if (auto* progress = dynamic_cast<ProgressCancelForm*>(popup)) {
                    // The answer has to be waiting before the click, because the click itself
                    // raises the question and needs the Yes at once.
                    TestDriver::QueueMessageBoxAnswer(IDYES);
                    TestDriver::Click(progress->FindControl("btn_progress_cancel"));
                }
        }
        return std::make_unique<Kept>(std::move(process), lastExitCode);
    }

    int starts = 0;
    std::vector<std::string> arguments;
    bool cancelWhenShown = false;
    // Empty until a wrapped process has been destroyed; a later run overwrites it. It also stays
    // empty if the process reports no exit code at that moment.
    std::optional<int> lastExitCode;

private:
    Contact& contact_;
    std::string formLog_;
    std::unique_ptr<printcore::ReportRunner> real_;
};

class PrintFormRoadTest : public ContactTest {
protected:
    void SetUp() override
    {
        ContactTest::SetUp();
        // rur.form installed beside the main program, as the build lays it out.
        namespace fs = std::filesystem;
        // The folders are copied, not linked, because tests delete and add templates and pictures
        // in them and the source tree must stay as it is. program_ ends in a slash, as the names
        // are simply appended.
        for (const char* folder : {"templates", "images"})
            fs::copy(std::string(RUR_SOURCE_DIR) + "printforms/" + folder, program_ + folder,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::create_directories(program_ + "data");
        // The exported PrintData.CSV goes into this folder. create_directories accepts a folder
        // that is already there.
        fs::create_directories(program_ + "Files");
        // The two literals are joined by the preprocessor's neighbour, the compiler, so
        // RUR_PROGRAM_DIR_BUILT has to be a string literal ending in a slash. create_symlink
        // throws when the name is already taken.
        fs::create_symlink(RUR_PROGRAM_DIR_BUILT "rur.form", program_ + "rur.form");
        // Tells where the form printer is installed. The path is written here without a closing
        // slash, unlike program_.
        win::regSetValue(win::Hive::LocalMachine, formcore::kFormRegistryKey, formcore::kAppPathValue,
                         win::RegValue::ofText(dir_.path() + "program"));
        ::setenv(formprint::kPrintAllToVariable, pdf_.c_str(), 1);
    }
    void TearDown() override
    {
        // The variable belongs to the whole test process and would reach later tests if it stayed.
        // Unsetting it again after a test has already done so does no harm.
        ContactTest::TearDown();
        ::unsetenv(formprint::kPrintAllToVariable);
    }

    // Brings the main window to address 1 on the address page with the watching runner in place.
    // Extra rows and templates that a test needs at opening are put in before this call.
    void openOnAlpha()
    {
        execute(kData);
        createLoggedIn();
        contact_->Show();
        ProcessPendingEvents();
        auto runner = std::make_unique<WatchingRunner>(*contact_, program_ + "logs/rur.form.log");
        // The plain pointer is taken before the move: afterwards the main window owns the runner,
        // and runner_ is good only as long as the window keeps it.
        runner_ = runner.get();
        contact_->SetReportRunner(std::move(runner));
        auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
        ASSERT_NE(search, nullptr);
        // Berlin matches only Alpha GmbH, so the first hit must be address 1, which is checked
        // before a test relies on it.
        TestDriver::SetText(search->tb_search_city, "Berlin");
        ASSERT_TRUE(TestDriver::Click(search->btn_search_search));
        ASSERT_TRUE(search->MoveFirst());
        ASSERT_EQ(contact_->GetAddressId(), 1);
        address_ = dynamic_cast<AddressForm*>(contact_->GetContactPage(PAGE_ADDRESS));
        ASSERT_NE(address_, nullptr);
        contact_->GetTabControl()->SetSelected(PAGE_ADDRESS);
        ProcessPendingEvents();
    }

    WControl* button() const { return address_->FindControl("btn_address_printform"); }
    // Asked for anew at each call, since the settings command rebuilds the menu and a kept pointer
    // or item could be out of date.
    WPopupMenu* menu() const { return button()->GetContextMenu(); }

    // The print-form menu's item of that text; null when there is none.
    WMenuItem* menuItem(const std::string& text) const
    {
        WPopupMenu* menu = button()->GetContextMenu();
        // A button without a menu makes the loop end at once, so the result is null just as for a
        // text that is not found.
        for (int i = 0; menu && i < menu->GetItemCount(); ++i)
            if (menu->GetItem(i)->GetText() == text)
                return menu->GetItem(i);
        return nullptr;
    }

    std::string pdfText()
    {
        // `-layout` keeps the text in its place on the page, and `-` sends it to standard output,
        // where it is collected. A missing PDF makes pdftotext fail and so fails the test here.
        const win::RunResult run = win::runAndCollectOutput("/usr/bin/pdftotext", {"-layout", pdf_, "-"}, 60000);
        // ASSERT cannot be used in a function that returns a value, so a failure is recorded and
        // whatever output there was is still returned.
        EXPECT_TRUE(run.finished && run.exitCode == 0) << run.error;
        return run.output;
    }

    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : TestDriver::GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    // The progress window closes and is freed through the event loop.
    static void settle()
    {
        // Several rounds, because handling one event can post another that only a later round
        // takes up.
        for (int i = 0; i < 5; ++i)
            ProcessPendingEvents();
    }

    // Built from dir_, which the base class has ready before this member is initialised. The file
    // lies outside the program folder.
    std::string pdf_ = dir_.path() + "form.pdf";
    WatchingRunner* runner_ = nullptr;
    AddressForm* address_ = nullptr;
};

TEST_F(PrintFormRoadTest, TheButtonPrintsTheAddressThroughRurForm)
{
    openOnAlpha();
    // The page's default form is the parcel label, with its picture and description.
    ASSERT_TRUE(button()->IsVisible());
    ASSERT_TRUE(button()->IsEnabled());
    EXPECT_EQ(address_->GetPrintFormTemplate(), formstart::kDefaultFormName);
    EXPECT_EQ(win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").text("Address_qorform_DefaultTemplate"),
              formstart::kDefaultFormName);
    // The test runs in either interface language; one known text tells which is on and so which
    // description the tooltip must show.
    const bool german = GetUiText("contact_pf_parname") == "Beschreibung";
    EXPECT_EQ(button()->GetToolTip(),
              german ? "Paketmarke mit Absender und Empfänger" : "Parcel label with sender and recipient");
    // The menu offers every template above its separator and the settings.
    ASSERT_NE(menuItem("Standard"), nullptr);
    ASSERT_NE(menuItem(formstart::kDefaultFormName), nullptr);

    ASSERT_TRUE(TestDriver::Click(button()));
    settle();
    EXPECT_EQ(runner_->starts, 1);
    // The data file comes first and the template second; the comparison also fails on an extra
    // argument.
    EXPECT_EQ(runner_->arguments,
              (std::vector<std::string>{program_ + "Files/PrintData.CSV", program_ + "templates/paketmarke.ini"}));
    // The streamed text is evaluated only when the check fails, and then there is at least one
    // box, so index 0 is valid.
    EXPECT_TRUE(boxTexts().empty()) << boxTexts()[0];
    // One label, for the address's default person.
    const std::string text = pdfText();
    for (const char* value : {"Alpha GmbH", "Anna Adler", "Amselweg 1", "10115 Berlin"})
        EXPECT_NE(text.find(value), std::string::npos) << value << " in:\n" << text;
    EXPECT_EQ(text.find("Berger"), std::string::npos);
    EXPECT_EQ(text.find("Delta"), std::string::npos);
    // pdftotext ends each page with a form feed. With one page the first and the last are the
    // same; a second page would put them at different positions.
    EXPECT_EQ(text.find('\f'), text.rfind('\f')) << "one record, one page";
    // The data file holds the columns the templates name.
    const std::string data = testsupport::readFile(program_ + "Files/PrintData.CSV");
    // The first line, up to its CRLF, names the columns. Only this line is searched, so a value in
    // a record cannot pass for a column name.
    const std::string header = data.substr(0, data.find("\r\n"));
    for (const char* column : {"Company", "First_Name", "Name", "Street", "ZIP", "City", "CountryCode"})
        EXPECT_NE(header.find(column), std::string::npos) << column << " in " << header;

    // The form printing popup of the menu bar prints the same way.
    std::filesystem::remove(pdf_);
    // The first PDF was removed just before, so the text read below can only come from this second
    // print.
    ASSERT_TRUE(contact_->PrintFormTemplate("Standard"));
    settle();
    EXPECT_NE(pdfText().find("Anna Adler"), std::string::npos);
    EXPECT_EQ(runner_->starts, 2);
}

// The "Standard" form names the person as a letter's address block does (the clipboard copy's
// line) and puts the country on its own line under the town, for an address abroad only.
TEST_F(PrintFormRoadTest, TheStandardFormPrintsTheNameAsTheLetterAndTheCountryOfAnAddressAbroad)
{
    // Address 3 has country 2 and must show a country line; address 4 has country 1 and must not.
    // The persons have refid and titleid crossed, 1002/1001 and 1001/1002, so two different name
    // lines are compared. Umlauts and ß go through export and print as well.
    execute("insert into address (addressid, userid, groupid, companyname, street, zip_street, city, ccodeid) "
            "values (3, 1, 1, 'Beta GmbH', 'Ringstraße 5', '1010', 'Wien', 2);"
            "insert into person (personid, addressid, defaultperson, refid, titleid, firstname, surname) "
            "values (31, 3, 1, 1002, 1001, 'Änne', 'Größl');"
            "insert into address (addressid, userid, groupid, companyname, street, zip_street, city, ccodeid) "
            "values (4, 1, 1, 'Gamma GmbH', 'Gartenweg 2', '80331', 'München', 1);"
            "insert into person (personid, addressid, defaultperson, refid, titleid, firstname, surname) "
            "values (41, 4, 1, 1001, 1002, 'Gerd', 'Gans')");
    openOnAlpha();
    auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
    struct Case {
        const char* city;
        const char* town;     // the line of post code and town
        const char* country;  // the line under it; empty: none
    };
    // Four prints, each address in each language. The expected country is "Österreich" in both, so
    // the interface language must not change it.
    for (const MenuCommand language : {MenuCommand::German, MenuCommand::English}) {
        for (const Case& c : {Case{"Wien", "1010 Wien", "Österreich"}, Case{"München", "80331 München", ""}}) {
            SCOPED_TRACE(std::string(c.city) + (language == MenuCommand::German ? ", German" : ", English"));
            TestDriver::ChooseMenuCommand(contact_.get(), MenuId(language));
            settle();
            // The round before ended on the address page, so the search page is brought to the
            // front again before its box and button are used.
            contact_->GetTabControl()->SetSelected(PAGE_SEARCH);
            TestDriver::SetText(search->tb_search_city, c.city);
            ASSERT_TRUE(TestDriver::Click(search->btn_search_search));
            ASSERT_TRUE(search->MoveFirst());
            contact_->GetTabControl()->SetSelected(PAGE_ADDRESS);
            ProcessPendingEvents();
            // The expected name is not written out here but taken from the second line of the
            // clipboard block, the first being the company. The form is thus held to the same
            // wording as the copy in either language.
            ASSERT_TRUE(TestDriver::Click(address_->FindControl("btn_address_clipboard")));
            std::istringstream block(GetClipboardText());
            std::string company, name;
            std::getline(block, company);
            std::getline(block, name);
            // getline stops at the line feed and leaves the carriage return of a CRLF, which would
            // spoil the comparison with the page's line.
            if (!name.empty() && name.back() == '\r')
                name.pop_back();

            // Without this the PDF of the round before could be read in place of a print that
            // failed.
            std::filesystem::remove(pdf_);
            ASSERT_TRUE(contact_->PrintFormTemplate("Standard"));
            settle();
            // With an error code the copy does not throw, and the code is not looked at: a failed
            // copy does not fail the test. A name reads, for example, "StandardForm_1010
            // Wien_German.pdf".
            std::error_code kept;  // for a person to look at
            std::filesystem::copy_file(pdf_, testsupport::screenshotFolder() + "StandardForm_" + c.town +
                                           (language == MenuCommand::German ? "_German.pdf" : "_English.pdf"),
                                       std::filesystem::copy_options::overwrite_existing, kept);
            // The page's lines without the blanks of the layout.
            std::vector<std::string> lines;
            std::istringstream page(pdfText());
            for (std::string line; std::getline(page, line);) {
                // A line "   1010 Wien  " has its first other character at 3 and its last
                // non-blank at 11, so 11 + 1 - 3 = 9 characters are kept: "1010 Wien". Lines of
                // only blanks or a form feed are dropped.
                const auto first = line.find_first_not_of(" \f");
                if (first != std::string::npos)
                    lines.push_back(line.substr(first, line.find_last_not_of(' ') + 1 - first));
            }
            EXPECT_NE(std::find(lines.begin(), lines.end(), name), lines.end()) << name;
            const auto town = std::find(lines.begin(), lines.end(), c.town);
            ASSERT_NE(town, lines.end()) << c.town;
            // When the town is the last line there is nothing to read after it, and an empty text
            // stands in. For München that equals the expected ""; for Wien the next line must be
            // "Österreich".
            EXPECT_EQ(town + 1 == lines.end() ? std::string() : *(town + 1), c.country);
            // An empty country begins with the terminating zero, so München must give 4 lines and
            // Wien 5. The count catches an extra line anywhere on the page.
            EXPECT_EQ(lines.size(), std::size_t(c.country[0] ? 5 : 4)) << "company, name, street, town, country";
        }
    }
}

TEST_F(PrintFormRoadTest, ThePersonPagePrintsItsPersonWithItsButton)
{
    openOnAlpha();
    contact_->GetTabControl()->SetSelected(PAGE_PERSON);
    ProcessPendingEvents();
    auto* person = dynamic_cast<PersonForm*>(contact_->GetContactPage(PAGE_PERSON));
    ASSERT_NE(person, nullptr);
    // The person the page's boxes show is the one printed.
    const std::string surname = person->FindControl("tb_person_surname")->GetText();
    // Which of Alpha's two persons the page shows first is left open; the checks below follow the
    // surname found in the box.
    ASSERT_TRUE(surname == "Adler" || surname == "Berger") << surname;
    const bool shownAdler = surname == "Adler";
    WControl* personButton = person->FindControl("btn_person_printform");
    ASSERT_TRUE(personButton->IsVisible());
    EXPECT_EQ(person->GetPrintFormTemplate(), formstart::kDefaultFormName);
    ASSERT_TRUE(TestDriver::Click(personButton));
    settle();
    EXPECT_EQ(runner_->starts, 1);
    const std::string text = pdfText();
    EXPECT_NE(text.find(shownAdler ? "Anna Adler" : "Bert Berger"), std::string::npos) << text;
    // The other person's surname must be missing, which shows that the page's person was printed
    // and not both.
    EXPECT_EQ(text.find(shownAdler ? "Berger" : "Adler"), std::string::npos) << text;
}

TEST_F(PrintFormRoadTest, CancelWhileRurFormShowsItsWindowEndsIt)
{
    ::unsetenv(formprint::kPrintAllToVariable);
    openOnAlpha();
    // Can be set only now, because the runner is made in openOnAlpha, and must be set before the
    // click that starts rur.form.
    runner_->cancelWhenShown = true;
    // The click starts the print, the runner's Start waits for the log line, presses Cancel and
    // answers Yes, and the print then ends the process.
    ASSERT_TRUE(TestDriver::Click(button()));
    settle();
    EXPECT_EQ(runner_->starts, 1);
    // It was killed: its end is known, and it never came to its orderly end.
    EXPECT_TRUE(runner_->lastExitCode.has_value());
    EXPECT_EQ(testsupport::readFile(program_ + "logs/rur.form.log").find("Application stopped"), std::string::npos);
    // The only box is Cancel's own question; the cancelled print says nothing.
    EXPECT_EQ(boxTexts().size(), 1u) << boxTexts().back();
    EXPECT_FALSE(std::filesystem::exists(pdf_));
    EXPECT_NE(logAfterEnd().find("Contact::PrintRozavez - terminated by user request"), std::string::npos);
}

TEST_F(PrintFormRoadTest, AFatalErrorOfRurFormIsReported)
{
    // A background picture that Linux cannot read ends rur.form with its error.
    testsupport::writeFile(program_ + "templates/broken.ini",
                           "[GUI]\r\nFormName=Broken\r\nBackground=form.emf\r\n[Control0]\r\nName=A\r\n"
                           "[FormField0]\r\nContent=x\r\n");
    // The template names this file as its background, and its content is plain text. Both files
    // are in place before the window opens, so the menu lists "Broken", taken from FormName.
    testsupport::writeFile(program_ + "images/form.emf", "not a picture");
    openOnAlpha();
    WMenuItem* broken = menuItem("Broken");
    ASSERT_NE(broken, nullptr);
    ASSERT_TRUE(TestDriver::ChooseMenuItem(broken));
    settle();
    EXPECT_EQ(runner_->starts, 1);
    EXPECT_FALSE(std::filesystem::exists(pdf_));
    // Exactly one box is allowed, and its text must carry the exit code that rur.form uses for a
    // fatal error.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{win::formatMessage(GetUiText("contact_qorform_failed"),
                                                                      {formprint::kFatalExitCode})});
}

TEST_F(PrintFormRoadTest, AMissingTemplateStopsBeforeTheExport)
{
    openOnAlpha();
    // Removed only after the window has opened, so the button still offers the form and the check
    // made at printing time has to notice.
    std::filesystem::remove(program_ + "templates/paketmarke.ini");
    ASSERT_TRUE(TestDriver::Click(button()));
    settle();
    // No start and no data file together show that the template is looked for before either step.
    EXPECT_EQ(runner_->starts, 0);
    EXPECT_FALSE(std::filesystem::exists(program_ + "Files/PrintData.CSV"));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{GetUiText("contact_printform_notemplate") + ": " + program_ +
                                                   "templates/paketmarke.ini"});
}

TEST_F(PrintFormRoadTest, TheSettingsCommandChangesTheButtonsForm)
{
    openOnAlpha();
    // Queued first, as the settings dialog runs while the menu item is being handled.
    TestDriver::QueueDialogScript([](WDialog* window) {
        auto& dialog = *static_cast<PrintFormSettings*>(window);
        TestDriver::PickComboEntry(dialog.cb_template, dialog.cb_template->FindText("Standard"));
        TestDriver::Click(dialog.btn_ok);
    });
    // Item 10001 opens the settings dialog that the queued script answers. By the time the call
    // returns, the new default is in the registry and on the page.
    ASSERT_TRUE(TestDriver::ChooseMenuItem(menu()->FindItem(10001)));
    EXPECT_EQ(win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").text("Address_qorform_DefaultTemplate"),
              "Standard");
    EXPECT_EQ(address_->GetPrintFormTemplate(), "Standard");
    EXPECT_EQ(button()->GetToolTip(), contact_->GetPrintForm_Template("Standard")->description);
    // Two empty texts would also pass the comparison above, so the description must have content.
    EXPECT_FALSE(button()->GetToolTip().empty());
    // The menu was rebuilt, not added to.
    int standards = 0;
    // Each match adds 1. A menu filled again without being emptied would hold "Standard" twice and
    // give 2.
    for (int i = 0; i < menu()->GetItemCount(); ++i)
        standards += menu()->GetItem(i)->GetText() == "Standard";
    EXPECT_EQ(standards, 1);

    // A default the form printer does not have hides the button.
    TestDriver::QueueDialogScript([](WDialog* window) {
        // The dialog is left by Cancel, so no form is picked from its list. "Gone" is named both
        // here and in the registry, and no template of that name exists.
        auto& dialog = *static_cast<PrintFormSettings*>(window);
        dialog.templateName = "Gone";
        TestDriver::Click(dialog.btn_cancel);
    });
    // Written before the command runs, so the button is set up again with the unknown name in
    // place.
    win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setText("Address_qorform_DefaultTemplate", "Gone");
    ASSERT_TRUE(TestDriver::ChooseMenuItem(menu()->FindItem(10001)));
    EXPECT_FALSE(button()->IsVisible());
    EXPECT_FALSE(button()->IsEnabled());
    // The log is read last, after the checks that still need the window's button.
    EXPECT_NE(logAfterEnd().find("AddressForm::PrintForm_Init - failed to initialize PrintForm button"),
              std::string::npos);
}

}  // namespace
