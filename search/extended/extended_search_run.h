// The way from the search page to the extended search and back: the dialog runs over the main
// window, and when the user started the search its condition runs on the search page.
#pragma once

class ContactServices;
class SearchForm;
class WForm;

namespace extsearch {

// True when the dialog's search ran on the page. The grid has the focus afterwards either way.
bool RunExtendedSearch(SearchForm& page, ContactServices& services, WForm* owner);

}  // namespace extsearch
