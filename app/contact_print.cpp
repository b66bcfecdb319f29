// Printing through document templates, the main window's side: the services the print core
// works with (texts, boxes, log, the read-only connection, rur.writer's runner, the report
// counter, the desktop's opener), the template menu and its click, the print of the selected
// page's records, and the template adjustment of the first start.
#include "app/contact.h"

#include "app/contact_printing.h"
#include "app/search_progress_window.h"
#include "base/debuglog/debug_log_line.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wcursor.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"
#include "records/address/admin/address_block_functions.h"
#include "records/address/core/default_country.h"
#include "search/search_form.h"
#include "tools/print/core/daily_period.h"
#include "tools/print/core/page_print.h"
#include "tools/print/core/print_templates.h"
#include "tools/print/core/report_setup.h"
#include "tools/print/core/word_print.h"
#include "tools/print/print_report_daily.h"

namespace {

// Text tag shared by the template print, the print of one record and the list prints, so an empty
// selection gets the same box text in each of them.
constexpr const char* kNothingToPrint = "search_nothingtoprint";

}  // namespace

// Builds a fresh bundle of callbacks and raw pointers on each call, while the lasting state
// (connection, names, runner, opener) stays in printing_, created on the first call. The bundle
// owns neither the runner nor the names and its callbacks capture this, so it must not outlive the
// window; callers take one per print.
printcore::PrintServices Contact::printServices()
{
    if (!printing_) {
        printing_ = std::make_shared<ContactPrinting>();
        printing_->runner = printcore::MakeProcessRunner();
    }
    // The folder name is joined without adding a separator, so programDirectory_ has to end in
    // one: "C:/App/" gives "C:/App/Files/".
    if (!printing_->names)
        printing_->names = std::make_unique<printcore::ReportNames>(programDirectory_ + "Files/");
    printcore::PrintServices services;
    services.ui.text = [](const std::string& tag) { return GetUiText(tag); };
    services.ui.message = [this](const std::string& text) { HMessageBox::Message(this, GetText(), text); };
    services.ui.log = [this](std::string_view text, int level) { WriteDebugLog(text, level); };
    // Run when a print asks for its connection, not when the services are built, so methods that
    // only need the state or the names open nothing. The result is null when opening failed, and
    // callers have to check it; a lost connection is opened again at the next request.
    services.connection = [this]() -> WTransaction* {
        // Abroad is judged against the country of new addresses as it stands when a print
        // starts: read once here, not for every row the print reads.
        printing_->homeCountry = addresscore::ReadDefaultCountryCode(win::RegistryKey(registryRoot_, settingsKey_));
        // The export reads through a connection of its own that can only read.
        if (!printing_->connection || !printing_->connection->IsConnected()) {
            std::string error;
            // Replacing the pointer drops the former connection together with the functions added
            // to it, which is why they are added again on this path and not for a connection that
            // is reused. The reused one still sees a changed home country, because its function
            // reads the value through the printing state.
            printing_->connection = printcore::OpenReadOnlyConnection(transaction_1, &error);
            if (!printing_->connection)
                WriteDebugLog("Contact::ExportPrintData - no read-only connection: " + error, debuglog::kError);
            // The templates name the recipient as the clipboard copy does. The connection lives
            // in the printing state, so the function may hold that state.
            else if (!addressadmin::AddAddressBlockFunctions(
                         *printing_->connection, [printing = printing_.get()]() { return printing->homeCountry; }))
                WriteDebugLog("Contact::ExportPrintData - the address block functions could not be added",
                              debuglog::kError);
        }
        // A connection without the address block functions is still handed out; that failure is
        // only logged, and templates that don't use them can print.
        return printing_->connection.get();
    };
    services.programDirectory = programDirectory_;
    services.templateFolder = GetUiText("contact_printtemplates");
    services.reportNames = printing_->names.get();
    // A snapshot of the pointer, unlike the opener below, which is looked up in the printing state
    // when a report is opened.
    services.runner = printing_->runner.get();
    services.modalBusy = [this](bool leaving) { ModalBusy(leaving); };
    // A report that nothing can show is named in a box: it exists, and the user must find it.
    services.openReport = [this](const std::string& path) {
        return showDocument(path, "Contact::PrintWordReport", printing_->opener);
    };
    return services;
}

// The call to printServices is made for its side effect: it creates printing_, which is null until
// something has asked for the services. Assigning destroys the former runner, so services taken
// earlier hold a stale pointer and must not be used afterwards.
void Contact::SetReportRunner(std::unique_ptr<printcore::ReportRunner> runner)
{
    printServices();
    printing_->runner = std::move(runner);
}

// Needs printing_ to exist just as the runner does, but also reaches services taken earlier, since
// their openReport reads the opener at the time of the call.
void Contact::SetReportOpener(std::function<bool(const std::string& path)> opener)
{
    printServices();
    printing_->opener = std::move(opener);
}

// Gives 0 without exporting when there is no connection, the statement or path is empty, or no
// progress window is passed.
std::uint32_t Contact::ExportPrintData(const std::string& sql, const std::string& path, ProgressWindow* progress)
{
    const printcore::PrintServices services = printServices();
    WTransaction* connection = services.connection();
    if (!connection || sql.empty() || path.empty() || !progress)
        return 0;
    WaitCursor wait;
    return printcore::ExportPrintData(*connection, sql, path, progress, services.ui, services.exportOptions);
}

std::string Contact::GetPrintDataFileName() const
{
    return printcore::PrintDataFileName(programDirectory_);
}

// Calls printServices only to make sure the name source exists. It is the same object the services
// point to, so these names and those of the print core come from one sequence.
std::string Contact::GetWordReportFileName()
{
    printServices();
    return printing_->names->Next();
}

bool Contact::PrintWordReport(const std::string& templatePath, const std::string& sql, ProgressWindow* progress)
{
    return printcore::PrintWordReport(printServices(), templatePath, sql, progress);
}

bool Contact::RunWordReport(const std::string& templatePath, ProgressWindow* progress, std::uint32_t recordCount)
{
    return printcore::RunWordReport(printServices(), templatePath, progress, recordCount);
}

// The caller becomes the sole owner, so every early return of a print method also releases the
// progress window. StartSearchProgress must deliver a window, as it is used here without a check.
std::unique_ptr<ProgressWindow> Contact::startPrintProgress()
{
    std::unique_ptr<ProgressWindow> progress = StartSearchProgress(*this);
    progress->SetCaptionText(GetUiText("contact_epd_caption"));
    progress->SetRange(0, 100);
    progress->SetInfoText(GetUiText("contact_epd_info"));
    progress->SetActionText(GetUiText("contact_epd_init"));
    return progress;
}

// Rebuilds the part of the popup above its first separator and may be called repeatedly. When the
// folder holds no templates the user is told and the menu keeps its present entries.
void Contact::UpdatePrintTemplateList(WMenuItem* menu)
{
    if (!menu)
        return;
    const printcore::PrintServices services = printServices();
    const std::string folder = printcore::TemplateFolder(programDirectory_, services.templateFolder);
    const std::vector<std::string> files = printcore::ListTemplateFiles(folder);
    if (files.empty()) {
        WriteDebugLog("Contact::UpdatePrintTemplateList - no templates found: " + folder + "/" +
                          printcore::kTemplatePattern,
                      debuglog::kError);
        HMessageBox::Message(this, GetText(), GetUiText("contact_noprinttemplates"));
        return;
    }
    // The separator marks the end of the template entries and must stay in the popup: without one,
    // this loop would empty the whole menu. Removing comes before the letters are collected, or
    // the old entries would block key letters for the new ones.
    while (menu->GetItemCount() > 0 && !menu->GetItem(0)->IsSeparator())
        menu->RemoveItem(0);
    // Each template gets a key letter that the popup's other lines (the daily print, the form
    // printing) do not have.
    std::string taken;
    for (int i = 0; i < menu->GetItemCount(); ++i)
        if (const char letter = printcore::MenuKeyLetter(menu->GetItem(i)->GetText()))
            taken += letter;
    // Counting up from 0 keeps the templates in list order above the separator: three templates
    // take positions 0, 1 and 2, and the separator moves to 3.
    int position = 0;
    for (const std::string& text : printcore::TemplateMenuTexts(printcore::TemplateMenuNames(files), taken)) {
        if (WMenuItem* item = menu->InsertItem(position++, WMenuEntry::Item(1, 0, text)))
            item->AddEventHandler(WEvent::Click, this, &Contact::PrintItem_Click);
    }
}

// All template entries share this handler, and the item's text alone tells which template was
// chosen, so TemplateNameOfMenuText has to undo what TemplateMenuTexts added.
bool Contact::PrintItem_Click(WObject* source, WEventData*)
{
    // The print reads the records as stored: a text kept for them is asked about first, before
    // the progress window opens.
    if (auto* item = dynamic_cast<WMenuItem*>(source); item && MayLeaveRecord())
        PrintTemplate(printcore::TemplateNameOfMenuText(item->GetText()));
    return false;
}

// Prints the whole search result when the search tab is selected, and otherwise the current
// address, also from the person, history and e-mail tabs. The restriction is appended to the
// template's own statement, which must therefore end where a further condition can follow.
bool Contact::PrintTemplate(const std::string& name)
{
    const printcore::PrintServices services = printServices();
    std::unique_ptr<ProgressWindow> progress = startPrintProgress();
    printcore::LoadedTemplate loaded;
    if (!printcore::LoadTemplate(services, name, "Contact::PrintItem_Click", false, loaded))
        return false;
    WTabControl* tabs = GetTabControl();
    if (tabs && tabs->GetSelected() == PAGE_SEARCH) {
        auto* search = dynamic_cast<SearchForm*>(GetContactPage(PAGE_SEARCH));
        // The statement of the search is taken over instead of a list of ids, so the print follows
        // the query behind the result. An empty statement is refused like an empty result, as
        // there would be nothing to restrict by.
        const std::string searchSql = search ? search->query_search.GetSQL() : std::string();
        if (!search || search->GetResultCount() <= 0 || searchSql.empty()) {
            WriteDebugLog("SearchForm::PrintAddress - no addresses selected for printing", debuglog::kImportant);
            HMessageBox::Message(this, GetUiText("contact_caption"), GetUiText(kNothingToPrint));
            return false;
        }
        progress->SetActionText(GetUiText("search_buildprintsql"));
        return printcore::PrintWordReport(services, loaded.path, loaded.sql + printcore::SearchResultRestriction(searchSql),
                                          progress.get());
    }
    if (GetAddressId() == 0) {
        WriteDebugLog("AddressForm::PrintAddress - no addresses selected for printing", debuglog::kImportant);
        HMessageBox::Message(this, GetUiText("contact_caption"), GetUiText(kNothingToPrint));
        return false;
    }
    progress->SetActionText(GetUiText("search_buildprintsql"));
    return printcore::PrintWordReport(
        services, loaded.path, loaded.sql + printcore::IdRestriction("address.addressid", static_cast<std::uint32_t>(GetAddressId())),
        progress.get());
}

// Prints one record with the default template named by the settings value valueName; noTemplateTag
// is the text tag for a missing one, and function names the caller in the log. The column must
// belong to a table the template's statement reads, and id 0 means that no record is shown.
bool Contact::printCurrentRecord(const char* valueName, const char* noTemplateTag, const char* function,
                                 const std::string& column, std::uint32_t id, bool needsStatement)
{
    const printcore::PrintServices services = printServices();
    std::unique_ptr<ProgressWindow> progress = startPrintProgress();
    printcore::LoadedTemplate loaded;
    if (!printcore::LoadDefaultTemplate(services, registryRoot_, settingsKey_, productKey_, valueName, noTemplateTag,
                                        function, needsStatement, loaded))
        return false;
    // Checked after the template is loaded, so a user lacking both a default template and a record
    // hears about the template first.
    if (id == 0) {
        WriteDebugLog(std::string(function) + " - nothing selected for printing", debuglog::kImportant);
        HMessageBox::Message(this, GetUiText("contact_caption"), GetUiText(kNothingToPrint));
        return false;
    }
    progress->SetActionText(GetUiText("search_buildprintsql"));
    // Replaces the 0 to 100 range of startPrintProgress, since building the statement for a single
    // id is one step.
    progress->SetRange(0, 1);
    progress->SetPosition(0);
    const std::string sql = loaded.sql + printcore::IdRestriction(column, id);
    progress->SetPosition(1);
    return printcore::PrintWordReport(services, loaded.path, sql, progress.get());
}

// Prints the birthday list or the follow-up list with its own default template. The appendix is
// joined to the template's statement with nothing between, so the caller has to begin it with a
// blank. The outcome of the print is not passed on.
void Contact::printList(const std::string& appendix, bool hasRows, bool birthdays)
{
    const printcore::PrintServices services = printServices();
    std::unique_ptr<ProgressWindow> progress = startPrintProgress();
    printcore::LoadedTemplate loaded;
    const bool found =
        birthdays ? printcore::LoadDefaultTemplate(services, registryRoot_, settingsKey_, productKey_,
                                                   "BirthdateDefaultPrintTemplate", "birhtdate_nodefaulttemplate",
                                                   "Birthdate::EngPrintBirthDate_PrintAlpha_Click", false, loaded)
                  : printcore::LoadDefaultTemplate(services, registryRoot_, settingsKey_, productKey_,
                                                   "NextActionDefaultPrintTemplate", "nextaction_nodefaulttemplate",
                                                   "NextAction::btn_nextaction_print_Click", true, loaded,
                                                   "nextaction_failreadsql");
    if (!found)
        return;
    // The caller says whether its list has rows, because the appendix alone does not show it.
    if (!hasRows) {
        WriteDebugLog("NextAction::PrintAddress - no addresses selected for printing", debuglog::kImportant);
        HMessageBox::Message(this, GetUiText("contact_caption"), GetUiText(kNothingToPrint));
        return;
    }
    progress->SetActionText(GetUiText("search_buildprintsql"));
    printcore::PrintWordReport(services, loaded.path, loaded.sql + appendix, progress.get());
}

void Contact::PrintWordAdjustVersion()
{
    // The services are a temporary that ends with this statement, so the callee may use the ui
    // callbacks during the call but must not keep a reference to them.
    printcore::AdjustTemplatesToVersion(programDirectory_, printServices().ui);
}

// Takes both dates as the box texts that ParseBoxDate reads. The dates and the default template
// are checked before the progress window is opened, so these refusals show only their message box.
bool Contact::PrintReportDailyRange(const std::string& from, const std::string& to)
{
    std::chrono::year_month_day first, last;
    if (!printcore::ParseBoxDate(from, first) || !printcore::ParseBoxDate(to, last)) {
        HMessageBox::Message(this, GetText(), GetUiText("printdaily_nodate"));
        return false;
    }
    const std::string name = printcore::DefaultTemplateName(registryRoot_, settingsKey_, productKey_,
                                                            "ReportDailyDefaultPrintTemplate");
    if (name.empty()) {
        HMessageBox::Message(this, GetUiText("contact_caption"), GetUiText("reportdaily_nodefaulttemplate"));
        return false;
    }
    const printcore::PrintServices services = printServices();
    std::unique_ptr<ProgressWindow> progress = startPrintProgress();
    printcore::LoadedTemplate loaded;
    if (!printcore::LoadTemplate(services, name, "Contact::menu_eng_ReportDaily_Click", true, loaded))
        return false;
    // The condition is joined with "and", so the template's statement must already contain a where
    // clause and must not end in an order by of its own; the sorting is added last here.
    const std::string sql =
        loaded.sql + " and " + printcore::DailyCondition(first, last) + " order by report.datecreated";
    return printcore::PrintWordReport(services, loaded.path, sql, progress.get());
}

void Contact::menu_eng_ReportDaily_Click()
{
    PrintReportDaily dialog(*this);
    if (dialog.Create(this) != 1)
        return;
    // The dates are read from the dialog object after Create has returned, and go on as text, so
    // the range method does the parsing and tells the user about a bad date.
    PrintReportDailyRange(printcore::BoxDate(dialog.GetFrom()), printcore::BoxDate(dialog.GetTo()));
}
