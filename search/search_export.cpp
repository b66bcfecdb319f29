// The exports of the search result from the page: the file dialog, the progress window, the
// messages and the history entries after a serial-letter export. What is written comes from
// search/export; the result grid stays untouched, the export runs on the page's second query.
#include "search/search_form.h"

#include "base/core/contact_services.h"
#include "base/text/list_separator.h"
#include "base/ui/hfiledialog.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/wapplication.h"
#include "platform/win/format_message.h"
#include "search/export/export_file.h"
#include "search/export/export_worker.h"
#include "search/export/outlook_export.h"
#include "search/export/serial_letter_export.h"
#include "search/terms/result_progress.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace {

// The progress window of one export; every call does nothing when the main window offers none.
class ExportProgress {
public:
    explicit ExportProgress(const SearchPageHooks& hooks)
        : window_(hooks.startProgress ? hooks.startProgress() : nullptr) {}
    ~ExportProgress() { Finish(); }
    void Start(const std::string& infoTag, const std::string& actionTag, std::int64_t rows)
    {
        if (!window_)
            return;
        window_->SetCaptionText(GetUiText("search_progress_caption"));
        window_->SetInfoText(GetUiText(infoTag));
        window_->SetActionText(GetUiText(actionTag));
        Range(rows);
    }
    void Range(std::int64_t rows)
    {
        // The full 32-bit row count: no range wraps to an empty span.
        const search::ProgressRange range = search::ResultProgressRange(rows);
        if (window_)
            window_->SetRange(range.start, range.end);
    }
    void Action(const std::string& tag) { if (window_) window_->SetActionText(GetUiText(tag)); }
    bool Cancelled() { return window_ && window_->IsCancelled(); }
    void Position(std::int64_t done) { if (window_) window_->SetPosition(static_cast<std::int32_t>(done)); }
    searchexport::ExportProgressHooks Hooks()
    {
        return {[this] { return Cancelled(); }, [this](std::int64_t done) { Position(done); }};
    }
    void Finish()
    {
        if (window_)
            window_->Finish();
        window_.reset();
    }

private:
    std::unique_ptr<SearchProgress> window_;
};

// Runs an export's work on a thread of its own while this thread keeps the windows' events
// going, shows the position and passes a Cancel on; `eachPass` gets the position after each
// wait of the thread. Returns once the work has ended.
void RunExportThread(ExportProgress& progress, std::function<void(const searchexport::ExportProgressHooks&)> work,
                     const std::function<void(std::int64_t done)>& eachPass)
{
    searchexport::ExportWorker worker(std::move(work));
    for (;;) {
        const bool ended = worker.WaitFor(std::chrono::milliseconds(20));
        ProcessWindowEvents();
        if (ended)
            break;
        eachPass(worker.Position());
        if (progress.Cancelled())
            worker.Cancel();
    }
}

}  // namespace

std::optional<std::string> SearchForm::ChooseExportFile()
{
    HFileDialog dialog;
    dialog.SetOwner(this);
    dialog.SetFilters({{GetUiText("search_expol_title1"), "*.csv"},
                       {GetUiText("search_expol_title2"), "*.txt"},
                       {GetUiText("search_expol_title3"), "*.*"}});
    dialog.SetFlags(OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER);
    // Both exports write the file: the save kind, with its Save button and the question
    // before an existing file is replaced.
    if (!dialog.SaveFile())
        return std::nullopt;
    std::optional<std::string> path = searchexport::ExportTargetPath(dialog.GetFileName(), dialog.GetFilterIndex());
    if (!path)
        ShowBox("contact_caption", "search_nofilename");
    return path;
}

bool SearchForm::ExportOutlook(ContactServices& services)
{
    const std::optional<std::string> path = ChooseExportFile();
    if (!path)
        return false;
    const std::string separator = apptext::GetListSeparator();
    // The header names its fields; they are joined with the separator the lines use.
    std::string header = GetUiText("search_expol_header");
    for (std::size_t at = header.find("\";\""); separator != ";" && at != std::string::npos;
         at = header.find("\";\"", at + 2))
        header.replace(at + 1, 1, separator);
    // The file is replaced only when the export ends, so one that is killed leaves it as it was:
    // with the whole export, else with the header line alone.
    if (!searchexport::CanWriteExportFile(*path)) {
        ShowError("search_caption", "search_expol_fileopenerror");
        return false;
    }
    const auto headerOnly = [&] { return searchexport::WriteExportFile(*path, header + "\r\n"); };
    const std::optional<std::string> statement = searchexport::OutlookExportStatement(query_search.GetSQL());
    if (!statement) {
        headerOnly();
        services.WriteDebugLog("SearchForm::ExportOutlookThread - SQL statement does not contain from-Clause", 1);
        return false;
    }
    const WTransaction* connection = query_print.GetTransaction();
    const std::optional<std::string> databaseFile =
        connection ? connection->ResolveDatabaseFile() : std::optional<std::string>();
    if (!databaseFile) {
        headerOnly();
        services.WriteDebugLog("SearchForm::ExportOutlook - failed to open query object, SQL = " + *statement, 1);
        return false;
    }

    // The rows are read and the file written on a thread of its own, on a read-only connection
    // of its own; this thread shows the progress and passes the Cancel on.
    const searchexport::OutlookExportJob job{*databaseFile, *statement, header, separator, *path};
    std::atomic<std::int64_t> counted{-1};
    searchexport::OutlookExportResult result;
    ExportProgress progress(hooks_);
    progress.Start("search_progress_info", "search_progress_export_open", 0);
    bool ranged = false, writing = false;
    RunExportThread(
        progress,
        [&](const searchexport::ExportProgressHooks& workerHooks) {
            result = searchexport::RunOutlookExport(job, workerHooks, [&](std::int64_t rows) { counted = rows; });
        },
        [&](std::int64_t done) {
            const std::int64_t rows = counted.load();
            if (!ranged && rows > 0) {
                ranged = true;
                progress.Range(rows);
                progress.Action("search_progress_export");
            }
            progress.Position(done);
            if (!writing && ranged && done == rows) {
                writing = true;
                progress.Action("search_progress_write");
            }
        });
    progress.Finish();
    using Outcome = searchexport::OutlookExportResult::Outcome;
    if (result.outcome != Outcome::Written)
        headerOnly();
    switch (result.outcome) {
    case Outcome::NotOpened:
        services.WriteDebugLog("SearchForm::ExportOutlook - failed to open query object, SQL = " + *statement, 1);
        return false;
    case Outcome::NoRows:
        services.WriteDebugLog("SearchForm::ExportOutlook - no addresses selected for printing", 3);
        ShowBox("search_caption", "search_nothingtoexport");
        return false;
    case Outcome::Cancelled:
        return false;
    case Outcome::NotWritten:
        ShowError("search_caption", "search_expol_filewriteerror");
        return false;
    case Outcome::Written:
        break;
    }
    ShowMessage(GetUiText("search_caption"), win::formatMessage(GetUiText(UiCountTag("search_expol_ok", result.rows)), {result.rows}));
    return true;
}

bool SearchForm::ExportText(ContactServices& services)
{
    constexpr const char* kName = "SearchForm::ExportText";
    // The result as the page's query holds it now: a new layout of the grid or another language
    // leaves it empty, whatever the last search found.
    if (!query_search.IsOpen() || query_search.GetRowCount() == 0) {
        ShowBox("search_caption", "search_expser_noresult");
        return false;
    }
    const std::optional<std::string> statement =
        searchexport::SerialLetterStatement(GetUiText("search_expser_sql"), query_search.GetSQL());
    if (!statement) {
        services.WriteDebugLog("SearchForm::ExportSerLetter - SQL statement does not contain from-Clause", 1);
        return false;
    }
    services.WriteDebugLog(std::string(kName) + " - sql " + *statement, 4);
    FinishResult();  // the progress counts the whole result
    const std::optional<std::string> path = ChooseExportFile();
    if (!path)
        return false;
    const WTransaction* connection = query_print.GetTransaction();
    const std::optional<std::string> databaseFile =
        connection ? connection->ResolveDatabaseFile() : std::optional<std::string>();
    if (!databaseFile) {
        services.WriteDebugLog(std::string(kName) + " - failed to open query object, SQL = " + *statement, 1);
        ShowError("search_caption", "search_exp_queryfail");
        return false;
    }

    // The rows are read and the file written on a thread of its own, on a read-only connection
    // of its own, a mebibyte at a time; the file is replaced only with the whole export. The
    // progress counts the persons of the result, which the statement's rows are.
    const searchexport::SerialLetterJob job{*databaseFile, *statement, apptext::GetListSeparator(), *path};
    const std::int64_t expected = query_search.GetRowCount();
    searchexport::SerialLetterResult exported;
    ExportProgress writing(hooks_);
    writing.Start("search_progress_info", "search_progress_export", expected);
    RunExportThread(
        writing,
        [&](const searchexport::ExportProgressHooks& workerHooks) {
            exported = searchexport::RunSerialLetterExport(job, workerHooks);
        },
        [&](std::int64_t done) { writing.Position(std::min(done, expected)); });
    writing.Finish();
    using Outcome = searchexport::ExportOutcome;
    switch (exported.outcome) {
    case Outcome::NotOpened:
        services.WriteDebugLog(std::string(kName) + " - failed to open query object, SQL = " + *statement, 1);
        ShowError("search_caption", "search_exp_queryfail");
        return false;
    case Outcome::NoRows:
        services.WriteDebugLog(std::string(kName) + " - no addresses selected for printing", 3);
        ShowBox("search_caption", "search_nothingtoexport");
        return false;
    case Outcome::Cancelled:
        services.WriteDebugLog(std::string(kName) + " - export aborted by user", 4);
        return false;
    case Outcome::NotWritten:
        ShowError("search_caption", "search_expol_filewriteerror");
        services.WriteDebugLog(std::string(kName) + " - WriteFile failed", 1);
        return false;
    case Outcome::Written:
        break;
    }
    services.WriteDebugLog(win::formatMessage("SearchForm::ExportText - exporting %1!d! records", {exported.rows}), 4);
    services.WriteDebugLog(std::string(kName) + " - export completed: OK", 4);

    std::string text;
    std::int64_t typeId = 0;
    if (!hooks_.askExportHistory) {
        LogNotAvailable("SearchForm::ExportText - history entries");
        return true;
    }
    if (!hooks_.askExportHistory(exported.rows, text, typeId))
        return true;
    ExportProgress historyProgress(hooks_);
    historyProgress.Start("search_progress_info2", "search_progress_update", exported.rows);
    const searchexport::HistoryResult history =
        searchexport::RecordExportHistory(services, exported.persons, text, typeId, historyProgress.Hooks());
    historyProgress.Finish();
    if (!history.journalRefusal.empty())
        HMessageBox::Error(nullptr, GetUiText("contact_caption"), history.journalRefusal);
    else if (history.cancelled)
        ShowMessage(GetUiText("search_caption"),
                    win::formatMessage(GetUiText(UiCountTag("search_expser_history_cancelled", history.written)),
                                       {history.written}));
    else if (history.refused > 0 || history.failed > 0)
        ShowMessage(GetUiText("search_caption"),
                    win::formatMessage(GetUiText(UiCountTag("search_expser_history", history.written)),
                                       {history.written, history.refused, history.failed}));
    return history.Succeeded();
}
