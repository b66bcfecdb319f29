// The consistency check (after a question, with a summary at its end) and the name restore
// over the main window's services.
#include "app/admin/database_commands.h"

#include "app/admin/database_check.h"
#include "base/core/contact_services.h"
#include "base/text/salutation.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wcursor.h"
#include "platform/forms/wmessagebox.h"
#include "platform/win/format_message.h"

#include <filesystem>

namespace {

// Runs two maintenance commands for the main window: a consistency check that asks first, repairs
// through callbacks into ContactServices and ends in a summary box, and a restore that deletes the
// rename configuration. The check gets nothing but the transaction and these callbacks. One hold
// on journal refusals is shared by the callbacks and the closing report, so it has to be created
// before the run and live until the report is shown.
constexpr const char* kCaptionTag = "contact_caption";

void box(WForm* owner, const std::string& text)
{
    HMessageBox::Message(owner, GetUiText(kCaptionTag), text);
}

}  // namespace

// Each entry's step.count is a pointer to a member of the result, so the order of kCheckStepTexts
// is the order of the lines. Steps that found nothing are listed too. Counts of 120 checked, 3
// found and 2 repaired go into the step's text in that order.
std::string DatabaseCheckSummary(const appadmin::DatabaseCheckResult& result)
{
    std::string text = GetUiText("contact_dbcheck_done");
    for (const appadmin::CheckStepText& step : appadmin::kCheckStepTexts) {
        const appadmin::CheckCount& count = result.*step.count;
        text += "\r\n" + win::formatMessage(GetUiText(step.tag), {count.checked, count.found, count.repaired});
    }
    if (result.FoundNothing())
        text += "\r\n\r\n" + GetUiText("contact_dbcheck_nothing");
    return text;
}

void RunDatabaseCheck(WForm* owner, ContactServices& services)
{
    if (!services.GetTransaction())
        return;
    // Every repair is journalled and reaches the server: nothing runs without a Yes.
    if (HMessageBox::Ask(owner, MB_YESNO, GetUiText(kCaptionTag), GetUiText("contact_dbcheck_query")) != IDYES) {
        services.WriteDebugLog("Contact::menu_eng_Dbcheck_Click - check not confirmed", 4);
        return;
    }
    WTransaction& transaction = *services.GetTransaction();
    // A refusal of the journal would refuse every further repair: none is tried after it, and it
    // is told once, with the summary.
    JournalRefusalHold held(services, runkind::kDatabaseCheck);
    appadmin::DatabaseCheckServices check;
    // Refused() has to stand first in the condition: after a refusal the check gets false without
    // a call of UpdateDB.
    check.updateDB = [&services, &held](const std::string& sql) { return !held.Refused() && services.UpdateDB(sql); };
    check.nextId = [&services, &held](const std::string& table, const std::string& column) {
        return held.Refused() ? 0u : services.GetNextId(table, column);
    };
    check.salutation = [&transaction](std::uint32_t titleId, const std::string& salutation, const std::string& surname) {
        return apptext::GetSalutation(&transaction, titleId, salutation, surname);
    };
    check.stopped = [&held] { return held.Refused(); };
    check.inform = [owner](const std::string& tag, std::int64_t count) {
        box(owner, win::formatMessage(GetUiText(UiCountTag(tag, count)), {count}));
    };
    check.log = [&services](std::string_view text, int level) { services.WriteDebugLog(text, level); };

    appadmin::DatabaseCheckResult result;
    {
        // The block ends the life of this object before one of the closing boxes opens.
        const WaitCursor wait;
        result = appadmin::RunDatabaseCheck(transaction, check);
    }
    if (held.Refused()) {
        std::int64_t unrepaired = 0;
        // Adds up what stayed open: steps with 3 found, 1 repaired and 4 found, 4 repaired give 2
        // + 0 = 2.
        for (const appadmin::CheckStepText& step : appadmin::kCheckStepTexts)
            unrepaired += (result.*step.count).found - (result.*step.count).repaired;
        HMessageBox::Error(owner, GetUiText(kCaptionTag),
                           held.Take(unrepaired) + "\r\n\r\n" + DatabaseCheckSummary(result));
        return;
    }
    box(owner, DatabaseCheckSummary(result));
}

std::string RenameConfigurationPath(const std::string& programDirectory)
{
    // No separator is added, so "C:/App/" gives "C:/App/Database/RenameFields.INI", but "C:/App"
    // would give "C:/AppDatabase/RenameFields.INI".
    return programDirectory + "Database/RenameFields.INI";
}

void RunNameRestore(WForm* owner, ContactServices& services, const std::function<void()>& markGridsForReset)
{
    const std::string path = RenameConfigurationPath(services.GetProgramDirectory());
    if (markGridsForReset)
        markGridsForReset();
    std::error_code error;
    // With the error_code argument a failed query does not throw; it yields false and is told like
    // an absent file.
    if (!std::filesystem::exists(path, error)) {
        box(owner, GetUiText("contact_dbrestore_nofile"));
        return;
    }
    if (HMessageBox::Ask(owner, MB_YESNO, GetUiText(kCaptionTag),
                         win::formatMessage(GetUiText("contact_dbrestore_query"), {path})) != IDYES)
        return;
    services.WriteDebugLog("Contact::menu_eng_DbRestore_Click - deleting rename configuration", 2);
    // False also when the file has vanished since the test above; that ends in the error box too.
    if (std::filesystem::remove(path, error)) {
        box(owner, GetUiText("contact_dbrestore_ok"));
        return;
    }
    box(owner, win::formatMessage(GetUiText("contact_dbrestore_error"), {path}));
    services.WriteDebugLog("Contact::menu_eng_DbRestore_Click - failed to delete file: " + path, 1);
}
