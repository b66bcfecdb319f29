// Opens the extended search for the search page and hands its condition over.
#include "search/extended/extended_search_run.h"

#include "base/core/contact_services.h"
#include "platform/forms/wgrid.h"
#include "search/extended/search_extended2.h"
#include "search/search_form.h"

namespace extsearch {

bool RunExtendedSearch(SearchForm& page, ContactServices& services, WForm* owner)
{
    services.ResetIdleTimer();
    // A new dialog for every opening: it starts with empty controls and an empty list.
    SearchExtended2 dialog(services);
    const bool search = dialog.Create(owner) == 1;
    if (search)
        page.ExecuteHandedOverSearch(dialog.GetSQL());
    else if (page.grid_search_address)
        page.grid_search_address->SetFocus();
    return search;
}

}  // namespace extsearch
