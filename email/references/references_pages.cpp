// The layouts and the behaviour of the references wizard's pages 1, 3, 4, 6 and 7.
#include "email/references/references_pages.h"

#include "base/core/contact_services.h"
#include "base/ui/ui_text.h"
#include "email/references/core/reference_lists.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"

namespace {

// Lays out five wizard pages and fills them with texts and contact data. Each page has two layers:
// a base constructor lists the controls with their ids and rectangles, and the derived constructor
// adds a Create handler for texts and clicks. The setters use the controls unchecked, so they may
// be called only once Create has run. Pages 1, 4 and 6 ask the services for a transaction on each
// lookup and treat a missing one as an empty result, while pages 3 and 7 only show what they are
// given.
constexpr const char* kBold = "10.MS Sans Serif.Bold";
constexpr unsigned kList = WStyle::VScroll | WStyle::Border;

// Takes the member by reference because the slot keeps its address and the pointer is filled in
// later. Only the height differs between pages, and 7 plus the height has to stay above the next
// control: 7 + 30 = 37 on page 1, where the next one begins at 40.
WControlEntry explanation(WLabel*& member, int height)
{
    return {.slot = WControlSlot(&member, "lbl_explanation"), .id = 101, .rect = {7, 7, 290, height},
            .style = WStyle::MultiLineCaption};
}

void fillNames(WListBox* list, const std::vector<std::string>& names)
{
    // Emptied first, so a second call for another address replaces the names and does not add to
    // them; an empty vector leaves an empty box.
    list->Clear();
    for (const std::string& name : names)
        list->AddItem(name);
}

}  // namespace

// ---- page 1 ----

__EmailArchiveReferencesPage1_Base::__EmailArchiveReferencesPage1_Base()
    : EmailArchiveReferencesPageBase("EmailArchiveReferencesPage1")
{
    // The rectangles are left, top, width and height. The options stand 13 apart, from 56 to 108,
    // and the last ends at 119; a sixth at 121 would reach 132 and cover the list's caption at
    // 125. The sample address stands only until SetEmailAddress replaces it.
    onCreate<__EmailArchiveReferencesPage1_Base>(this, [](__EmailArchiveReferencesPage1_Base* p) {
        return std::vector<WControlEntry>{
            explanation(p->lbl_explanation, 30),
            {.slot = W_MEMBER(p->lbl_headerfield), .id = 102, .rect = {7, 40, 70, 10}, .font = kBold},
            {.slot = W_MEMBER(p->lbl_emailaddr), .id = 103, .rect = {80, 40, 217, 10}, .text = "name@example.com",
             .font = kBold},
            {.slot = W_MEMBER(p->rb_add_addr2person), .id = 104, .rect = {14, 56, 283, 11}},
            {.slot = W_MEMBER(p->rb_newperson), .id = 105, .rect = {14, 69, 283, 11}},
            {.slot = W_MEMBER(p->rb_newaddress), .id = 106, .rect = {14, 82, 283, 11}},
            {.slot = W_MEMBER(p->rb_removeaddress), .id = 107, .rect = {14, 95, 283, 11}},
            {.slot = W_MEMBER(p->rb_donothing), .id = 108, .rect = {14, 108, 283, 11}},
            {.slot = W_MEMBER(p->lb_names), .id = 110, .rect = {7, 136, 290, 66}, .style = kList},
            {.slot = W_MEMBER(p->lbl_referenz), .id = 111, .rect = {7, 125, 290, 9}},
        };
    });
}

EmailArchiveReferencesPage1::EmailArchiveReferencesPage1(ContactServices& services) : services_(services)
{
    // Uses the control pointers, so it has to run after the layout's own Create handler has filled
    // them. The same holds for the handlers of the other pages here.
    InsertEventHandler(WEvent::Create, 1, this, [this](WObject*, WObject*, WEventData*) {
        setTexts({{lbl_explanation, "emailref_p1_explanation"},
                  {rb_add_addr2person, "emailref_p1_add_addr2person"},
                  {rb_newperson, "emailref_p1_newperson"},
                  {rb_newaddress, "emailref_p1_newaddress"},
                  {rb_removeaddress, "emailref_p1_removeaddr"},
                  {rb_donothing, "emailref_p1_donothing"},
                  {lbl_referenz, "emailref_p1_referenz"}});
        // The four options that lead to further work share one handler and report false; the last
        // option reports true, as nothing is left to do after it.
        for (WOptionButton* option : {rb_add_addr2person, rb_newperson, rb_newaddress, rb_removeaddress})
            option->AddEventHandler(WEvent::Click, this,
                                    [this](WObject*, WObject*, WEventData*) { return optionClicked(false); });
        rb_donothing->AddEventHandler(WEvent::Click, this,
                                      [this](WObject*, WObject*, WEventData*) { return optionClicked(true); });
        return false;
    });
}

bool EmailArchiveReferencesPage1::optionClicked(bool finish)
{
    // The callback is optional: without one a click changes just the option itself.
    if (finishButton_)
        finishButton_(finish);
    return false;
}

bool EmailArchiveReferencesPage1::SetEmailAddress(const std::string& address)
{
    lbl_emailaddr->SetText(address);
    WTransaction* transaction = services_.GetTransaction();
    // The list is read anew on each call. Without a transaction it is emptied, so names of an
    // earlier address do not remain beside the new one.
    fillNames(lb_names, transaction ? emailref::PersonsUsingAddress(*transaction, address) : std::vector<std::string>{});
    return true;
}

int EmailArchiveReferencesPage1::GetAction() const
{
    // The action number is the place in this array plus one: rb_newaddress, third, gives 3.
    // SetAction has the same list, and the order of the two must stay equal.
    const WOptionButton* options[] = {rb_add_addr2person, rb_newperson, rb_newaddress, rb_removeaddress, rb_donothing};
    for (int i = 0; i < 5; ++i)
        if (options[i] && options[i]->GetChecked())
            return i + 1;
    return 0;
}

bool EmailArchiveReferencesPage1::SetAction(int action)
{
    WOptionButton* options[] = {rb_add_addr2person, rb_newperson, rb_newaddress, rb_removeaddress, rb_donothing};
    // Actions 1 to 4 pick their option, so 2 takes index 1, rb_newperson. Everything else, 5 as
    // well as 0 or a negative number, falls to index 4, rb_donothing. A 0 from GetAction therefore
    // comes back as 5 once it has been set here.
    options[action >= 1 && action <= 4 ? action - 1 : 4]->SetChecked(true);
    return true;
}

// ---- page 3 ----

__EmailArchiveReferencesPage3_Base::__EmailArchiveReferencesPage3_Base()
    : EmailArchiveReferencesPageBase("EmailArchiveReferencesPage3")
{
    // Captions fill the left column up to 87 and the values begin at 90. The bold address is 11
    // high and starts one unit above its caption, which is 9 high, so both have their middle at
    // 60.5. The person's field is 30 high to give a long text room to wrap.
    onCreate<__EmailArchiveReferencesPage3_Base>(this, [](__EmailArchiveReferencesPage3_Base* p) {
        return std::vector<WControlEntry>{
            explanation(p->lbl_explanation, 40),
            {.slot = W_MEMBER(p->lbl_emailaddr), .id = 102, .rect = {7, 56, 80, 9}},
            {.slot = W_MEMBER(p->lbl_person), .id = 103, .rect = {7, 72, 80, 9}},
            {.slot = W_MEMBER(p->lbl_selected_emailaddr), .id = 104, .rect = {90, 55, 207, 11}, .font = kBold},
            {.slot = W_MEMBER(p->lbl_selected_person), .id = 105, .rect = {90, 71, 207, 30},
             .style = WStyle::MultiLineCaption, .font = kBold},
        };
    });
}

EmailArchiveReferencesPage3::EmailArchiveReferencesPage3()
{
    // Only the captions get texts here; the two bold values stay without one until their setters
    // are called.
    InsertEventHandler(WEvent::Create, 1, this, [this](WObject*, WObject*, WEventData*) {
        setTexts({{lbl_explanation, "emailref_p3_explanation"},
                  {lbl_emailaddr, "emailref_p3_emailaddr"},
                  {lbl_person, "emailref_p3_person"}});
        return false;
    });
}

bool EmailArchiveReferencesPage3::SetEmailAddress(const std::string& address)
{
    // On this page lbl_emailaddr is the caption and the address goes into the label beside it. On
    // the other pages lbl_emailaddr holds the address itself.
    lbl_selected_emailaddr->SetText(address);
    return true;
}

bool EmailArchiveReferencesPage3::SetPersonText(const std::string& text)
{
    lbl_selected_person->SetText(text);
    return true;
}

// ---- page 4 ----

__EmailArchiveReferencesPage4_Base::__EmailArchiveReferencesPage4_Base()
    : EmailArchiveReferencesPageBase("EmailArchiveReferencesPage4")
{
    // The header field and the address share one line at 40: the first ends at 77 and the second
    // begins at 80. The list ends at 78 + 124 = 202, the same lower edge as the lists of pages 1
    // and 6.
    onCreate<__EmailArchiveReferencesPage4_Base>(this, [](__EmailArchiveReferencesPage4_Base* p) {
        return std::vector<WControlEntry>{
            explanation(p->lbl_explanation, 30),
            {.slot = W_MEMBER(p->lbl_emailaddr), .id = 102, .rect = {80, 40, 217, 10}, .font = kBold},
            {.slot = W_MEMBER(p->lbl_explanation2), .id = 103, .rect = {7, 56, 290, 20},
             .style = WStyle::MultiLineCaption},
            {.slot = W_MEMBER(p->lb_names), .id = 104, .rect = {7, 78, 290, 124}, .style = kList},
            {.slot = W_MEMBER(p->lbl_headerfield), .id = 106, .rect = {7, 40, 70, 10}, .font = kBold},
        };
    });
}

EmailArchiveReferencesPage4::EmailArchiveReferencesPage4(ContactServices& services) : services_(services)
{
    // The header field is left out of the texts because it depends on the message at hand;
    // SetHeaderFieldText supplies it.
    InsertEventHandler(WEvent::Create, 1, this, [this](WObject*, WObject*, WEventData*) {
        setTexts({{lbl_explanation, "emailref_p4_explanation"}, {lbl_explanation2, "emailref_p4_explanation2"}});
        return false;
    });
}

bool EmailArchiveReferencesPage4::SetEmailAddress(const std::string& address)
{
    lbl_emailaddr->SetText(address);
    WTransaction* transaction = services_.GetTransaction();
    std::vector<std::string> names =
        transaction ? emailref::PersonsUsingAddress(*transaction, address) : std::vector<std::string>{};
    // Unlike page 1, an empty result puts one line of text into the list. A missing transaction
    // ends here too, so the user sees the same line in both cases.
    if (names.empty())
        names.push_back(GetUiText("emailref_p4_nopersons"));
    fillNames(lb_names, names);
    return true;
}

bool EmailArchiveReferencesPage4::SetHeaderFieldText(const std::string& text)
{
    lbl_headerfield->SetText(text);
    return true;
}

// ---- page 6 ----

__EmailArchiveReferencesPage6_Base::__EmailArchiveReferencesPage6_Base()
    : EmailArchiveReferencesPageBase("EmailArchiveReferencesPage6")
{
    // Three rows of caption and data, 14 apart from 60 on, with captions up to 93 and data from
    // 96. The caption of the further contacts is 18 high so that it can wrap beside the list.
    onCreate<__EmailArchiveReferencesPage6_Base>(this, [](__EmailArchiveReferencesPage6_Base* p) {
        return std::vector<WControlEntry>{
            explanation(p->lbl_explanation, 30),
            {.slot = W_MEMBER(p->lbl_company), .id = 102, .rect = {7, 60, 86, 9}},
            {.slot = W_MEMBER(p->lbl_maincontact), .id = 103, .rect = {7, 74, 86, 9}},
            {.slot = W_MEMBER(p->lbl_additionalcontacts), .id = 104, .rect = {7, 88, 86, 18},
             .style = WStyle::MultiLineCaption},
            {.slot = W_MEMBER(p->lbl_company_data), .id = 105, .rect = {96, 60, 201, 9}},
            {.slot = W_MEMBER(p->lbl_maincontact_data), .id = 106, .rect = {96, 74, 201, 9}},
            {.slot = W_MEMBER(p->lb_additional_contacts_data), .id = 107, .rect = {96, 88, 201, 114}, .style = kList},
            {.slot = W_MEMBER(p->lbl_emailaddr), .id = 108, .rect = {7, 42, 290, 10}, .font = kBold},
        };
    });
}

EmailArchiveReferencesPage6::EmailArchiveReferencesPage6(ContactServices& services) : services_(services)
{
    // The data controls get no text here; ShowAddress fills them.
    InsertEventHandler(WEvent::Create, 1, this, [this](WObject*, WObject*, WEventData*) {
        setTexts({{lbl_explanation, "emailref_p6_explanation"},
                  {lbl_company, "emailref_p6_company"},
                  {lbl_maincontact, "emailref_p6_maincontact"},
                  {lbl_additionalcontacts, "emailref_p6_addcontacts"}});
        return false;
    });
}

bool EmailArchiveReferencesPage6::ShowAddress(std::int64_t addressId)
{
    WTransaction* transaction = services_.GetTransaction();
    // Without a transaction an empty record is used, so the three fields below are still written
    // and nothing of an address shown before remains.
    const emailref::AddressContacts contacts =
        transaction ? emailref::ReadAddressContacts(*transaction, addressId) : emailref::AddressContacts{};
    lbl_company_data->SetText(contacts.company);
    lbl_maincontact_data->SetText(contacts.mainContact);
    fillNames(lb_additional_contacts_data, contacts.furtherContacts);
    return true;
}

bool EmailArchiveReferencesPage6::SetEmailAddress(const std::string& address)
{
    // Writes the heading only. The contacts come from ShowAddress, which goes by the address id
    // and not by this text, so a caller has to make both calls.
    lbl_emailaddr->SetText(address);
    return true;
}

// ---- page 7 ----

__EmailArchiveReferencesPage7_Base::__EmailArchiveReferencesPage7_Base()
    : EmailArchiveReferencesPageBase("EmailArchiveReferencesPage7")
{
    // The explanation is the tallest of these pages: it runs from 7 to 67, which is why the
    // address begins as low as 74.
    onCreate<__EmailArchiveReferencesPage7_Base>(this, [](__EmailArchiveReferencesPage7_Base* p) {
        return std::vector<WControlEntry>{
            explanation(p->lbl_explanation, 60),
            {.slot = W_MEMBER(p->lbl_emailaddr), .id = 102, .rect = {7, 74, 290, 10}, .font = kBold},
        };
    });
}

EmailArchiveReferencesPage7::EmailArchiveReferencesPage7()
{
    // No services are needed, since the page looks nothing up: one fixed text here and the address
    // from its setter.
    InsertEventHandler(WEvent::Create, 1, this, [this](WObject*, WObject*, WEventData*) {
        setTexts({{lbl_explanation, "emailref_p7_explanation"}});
        return false;
    });
}

bool EmailArchiveReferencesPage7::SetEmailAddress(const std::string& address)
{
    lbl_emailaddr->SetText(address);
    return true;
}
