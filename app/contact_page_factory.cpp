// The page objects of the main window's five tabs, in tab order: search, address, person,
// history, e-mail. Each is constructed here and created as a child of the window when its tab
// is first selected or the window first needs it.
#include "app/contact_base.h"

#include "base/core/contact_page.h"
#include "email/email_form.h"
#include "history/report_form.h"
#include "records/address/address_form.h"
#include "records/person/person_form.h"
#include "search/search_form.h"

namespace {

struct MadePage {
    std::unique_ptr<WModelessDialog> form;
    ContactPage* page = nullptr;
    std::function<bool(WWindow*)> create;
};

template <class Page, class... Args>
MadePage construct(Args&... args)
{
    auto page = std::make_unique<Page>(args...);
    Page* raw = page.get();
    return {std::move(page), raw, [raw](WWindow* owner) { return raw->Create(owner); }};
}

}  // namespace

__Contact_Base::PageSlot __Contact_Base::makePage(int index)
{
    MadePage made;
    switch (index) {
    case PAGE_SEARCH:
        made = construct<SearchForm>(PageServices());
        break;
    case PAGE_ADDRESS:
        made = construct<AddressForm>(PageServices());
        break;
    case PAGE_PERSON:
        made = construct<PersonForm>(PageServices());
        break;
    case PAGE_REPORT:
        made = construct<ReportForm>(PageServices());
        break;
    case PAGE_EMAIL:
        made = construct<EmailForm>(PageServices());
        break;
    default:
        break;
    }
    PageSlot slot;
    slot.form = std::move(made.form);
    slot.page = made.page;
    slot.create = std::move(made.create);
    return slot;
}
