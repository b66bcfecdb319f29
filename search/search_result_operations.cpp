// The operations on the search result for the main window's commands: handing addresses to
// another user and the list of the result's address ids. Both work on the statement the result
// query last ran, through the page's second query, so that the result and the grid stay as
// they are.
#include "search/search_form.h"

#include "base/core/contact_services.h"
#include "platform/win/format_message.h"
#include "search/terms/result_grant.h"
#include "search/terms/result_progress.h"
#include "search/terms/search_term_texts.h"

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

    FinishResult();  // the progress counts the whole result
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
        // 32-bit range: a result of 65,536 rows or more never wraps to an empty span.
        const search::ProgressRange range = search::ResultProgressRange(resultCount_, 10);
        progress->SetRange(range.start, range.end);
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
    if (query_print.GetRowCount() == 0) {
        query_print.Close();
        finish();
        Log("SearchForm::GrantAddress - no addresses selected for granting to another user", 3);
        ShowBox("contact_caption", "search_nothingtogrant");
        return false;
    }

    if (progress)
        progress->SetActionText(GetUiText("search_grant_grant"));
    std::int32_t position = 10;
    for (bool row = query_print.MoveFirst(); row; row = query_print.MoveNext(), ++position) {
        if (progress && progress->IsCancelled()) {
            Log(win::formatMessage("SearchForm::GrantAddress - cancelled by the user after %1!d! addresses",
                                   {static_cast<long long>(position - 10)}),
                3);
            break;
        }
        if (progress)
            progress->SetPosition(position);
        services_.UpdateDB(search::GrantFoundAddressStatement(userId, query_print.GetLong(1), groupId));
    }
    query_print.Close();
    finish();
    return true;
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
