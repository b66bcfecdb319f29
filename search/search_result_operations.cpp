// The operations on the search result for the main window's commands: handing addresses to
// another user and the list of the result's address ids. Both work on the statement the result
// query last ran, through the page's second query, so that the result and the grid stay as
// they are.
#include "search/search_form.h"

#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/win/format_message.h"
#include "search/export/batched_writes.h"
#include "search/terms/result_grant.h"
#include "search/terms/result_progress.h"
#include "search/terms/search_term_texts.h"

#include <algorithm>
#include <string>

bool SearchForm::GrantAddress(std::int32_t addressId, std::int32_t userId)
{
    if (userId == 0)
        return false;

    std::optional<std::int64_t> groupId;
    {
        SearchReadGuard guard(query_print);
        if (query_print.Open(search::ReceiverGroupQuery(userId))
            && query_print.GetRowCount() > 0 && !query_print.IsNull(1))
            groupId = query_print.GetLong(1);
        query_print.Close();
    }

    if (addressId != 0)
        return services_.UpdateDB(search::GrantOneAddressStatement(userId, addressId));

    std::unique_ptr<SearchProgress> progress = hooks_.startProgress ? hooks_.startProgress() : nullptr;
    auto finish = [&progress] {
        if (progress)
            progress->Finish();
        progress.reset();
    };
    if (progress) {
        progress->SetCaptionText(GetUiText("search_grant_caption"));
        progress->SetInfoText(GetUiText("search_grant_info"));
        progress->SetActionText(GetUiText("search_grant_select"));
    }

    const std::optional<std::string> statement = search::AddressIdListStatement(query_search.GetSQL());
    if (!statement) {
        Log("SearchForm::GrantAddress - SQL statement does not contain from-Clause", 1);
        finish();
        return false;
    }
    bool opened;
    {
        SearchReadGuard guard(query_print);
        opened = query_print.Open(*statement);
    }
    if (!opened) {
        Log("SearchForm::GrantAddress - failed to open query object, SQL = " + *statement, 1);
        finish();
        return false;
    }
    const std::int64_t addresses = query_print.GetRowCount();
    if (addresses == 0) {
        query_print.Close();
        finish();
        Log("SearchForm::GrantAddress - no addresses selected for granting to another user", 3);
        ShowBox("contact_caption", "search_nothingtogrant");
        return false;
    }

    // The bar counts the addresses written (a result row is a person), from 10 up to its end.
    constexpr std::int32_t kFirstPosition = 10;
    const search::ProgressRange range = search::ResultProgressRange(addresses, kFirstPosition);
    if (progress) {
        progress->SetRange(range.start, range.end);
        progress->SetActionText(GetUiText("search_grant_grant"));
    }
    // The changes are written into a batch as the addresses are gone through and committed a
    // batch of 1,000 at a time; the bar counts the addresses written. A cancel commits those of
    // the addresses gone through. They name no secret column. A refusal of the journal stops the
    // run and is told once.
    JournalRefusalHold held(services_, runkind::kHandOver);
    searchexport::BatchedWrites writes(services_, searchexport::kRowsPerBatch, journal::Secrets::None);
    const auto show = [&] {
        if (progress)
            progress->SetPosition(static_cast<std::int32_t>(std::min<std::int64_t>(kFirstPosition + writes.Done(), range.end)));
    };
    bool cancelled = false;
    for (bool row = query_print.MoveFirst(); row && !writes.JournalRefused(); row = query_print.MoveNext()) {
        if (progress && progress->IsCancelled()) {
            cancelled = true;
            break;
        }
        writes.Add(search::GrantFoundAddressStatement(userId, query_print.GetLong(1), groupId));
        show();
    }
    query_print.Close();
    writes.Flush();
    show();
    finish();
    if (writes.JournalRefused()) {
        const std::int64_t unwritten = addresses - writes.Written();
        Log(win::formatMessage("SearchForm::GrantAddress - stopped, the journal refused the change: %1!d! addresses "
                               "keep their owner",
                               {unwritten}),
            1);
        HMessageBox::Error(nullptr, GetUiText("contact_caption"), held.Take(unwritten));
        return false;
    }
    if (cancelled) {
        Log(win::formatMessage("SearchForm::GrantAddress - cancelled by the user after %1!d! addresses",
                               {static_cast<long long>(writes.Written())}),
            3);
        ShowMessage(GetUiText("contact_caption"),
                    win::formatMessage(GetUiText(UiCountTag("search_grant_cancelled", writes.Written())),
                                       {writes.Written()}));
    }
    return true;
}

std::int64_t SearchForm::GetFoundAddressCount()
{
    const std::optional<std::string> statement = search::AddressIdListStatement(query_search.GetSQL());
    if (!statement)
        return 0;
    std::int64_t count = 0;
    {
        SearchReadGuard guard(query_print);
        if (query_print.Open("select count(*) from (" + *statement + ")") && query_print.MoveFirst())
            count = query_print.GetLong(1);
    }
    query_print.Close();
    return count;
}

std::vector<std::int32_t> SearchForm::GetAddressIDList()
{
    const std::optional<std::string> statement = search::AddressIdListStatement(query_search.GetSQL());
    if (!statement) {
        Log("SearchForm::GetAddressIDList - SQL statement does not contain from-Clause", 1);
        return {};
    }
    bool opened;
    {
        SearchReadGuard guard(query_print);
        opened = query_print.Open(*statement);
    }
    if (!opened) {
        Log("SearchForm::GetAddressIDList - failed to open query object, SQL = " + *statement, 1);
        return {};
    }
    std::vector<std::int32_t> ids;
    ids.reserve(static_cast<std::size_t>(query_print.GetRowCount()));
    for (bool row = query_print.MoveFirst(); row; row = query_print.MoveNext())
        ids.push_back(static_cast<std::int32_t>(query_print.GetLong(1)));
    query_print.Close();
    if (ids.empty())
        Log("SearchForm::GetAddressIDList - no addresses selected", 3);
    return ids;
}
