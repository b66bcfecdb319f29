// The search benchmark's cases, shared by the benchmark and the test of their plans.
#include "bench/search_cases.h"

#include "bench/search_data.h"

namespace benchdata {

// Pairs each benchmark case with the typed text and the reading rights it runs under. The text
// goes into the caller's box first, then the term is built on that box; a field outside the enum
// gives a null term.
std::unique_ptr<SearchTermTextBox> SearchTermFor(SearchField field, PlainTextControl& box)
{
    switch (field) {
    case SearchField::CompanyPrefix: {
        box.SetText("Schm");
        auto term = std::make_unique<SearchTermTextBox>(&box, "company", "", "address.companyname");
        term->AddField("address.addressline2", "");
        return term;
    }
    case SearchField::SurnameWildcard: {
        box.SetText("M*er");
        auto term = std::make_unique<SearchTermTextBox>(&box, "surname", "", "person.surname");
        term->SetMatchType(SearchTermTextBox::Equals);
        return term;
    }
    case SearchField::City:
        box.SetText("Berlin");
        return std::make_unique<SearchTermTextBox>(&box, "city", "", "address.city");
    }
    return nullptr;
}

search::ReadingRights SearchRights(bool ownAndGroup)
{
    search::ReadingRights rights;
    rights.userId = 3;
    if (!ownAndGroup) {
        rights.allRead = true;
    } else {
        rights.ownRead = rights.groupRead = true;
        // The generator places users in groups by the same formula, so user 3 gets 2 + 3 % 4 = 5;
        // change both together.
        rights.groupIds = {2 + (3 % kGroups)};
    }
    return rights;
}

}  // namespace benchdata
