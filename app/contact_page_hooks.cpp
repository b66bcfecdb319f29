// What the search and address pages reach of the main window beyond its services: page
// selection, record navigation, the start-up splash and the main window's own lists. Hooks
// left empty here belong to commands that come with their own subsystems; the pages log and
// skip them.
#include "app/contact.h"

#include "app/core/contact_page.h"
#include "records/address/address_form.h"
#include "search/search_form.h"

namespace {

constexpr int kCountryCodesQuery = 1;
constexpr int kAddressTypesQuery = 11;

}  // namespace

void Contact::PreparePage(int index, WModelessDialog* form)
{
    if (index == PAGE_SEARCH) {
        SearchPageHooks hooks;
        hooks.selectPage = [this](int page) { PostSelectForm(page); };
        hooks.refreshCountryCodes = [this] { query_countrycode.Requery(); };
        hooks.splashMessage = [this](const std::string& text) { AddSplashMessage(text); };
        static_cast<SearchForm*>(form)->SetHooks(std::move(hooks));
    } else if (index == PAGE_ADDRESS) {
        AddressPageHooks hooks;
        hooks.moveRecord = [this](AddressMove move) {
            switch (move) {
            case AddressMove::First:
                AddressMoveFirstForm();
                break;
            case AddressMove::Previous:
                AddressMovePreviousForm();
                break;
            case AddressMove::Next:
                AddressMoveNextForm();
                break;
            case AddressMove::Last:
                AddressMoveLastForm();
                break;
            }
        };
        hooks.selectPage = [this](int page) { PostSelectForm(page); };
        hooks.refreshMainList = [this](int queryId) {
            if (queryId == kCountryCodesQuery)
                query_countrycode.Requery();
            else if (queryId == kAddressTypesQuery)
                query_types.Requery();
        };
        static_cast<AddressForm*>(form)->SetHooks(std::move(hooks));
    }
}
