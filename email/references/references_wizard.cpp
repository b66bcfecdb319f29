// The references wizard: the seven pages in its sheet, the page flow of each action with the
// jumps through user event 115, and Finish carrying out the action the wizard shows.
#include "email/references/references_wizard.h"

#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "base/ui/wizard_page.h"
#include "email/references/core/reference_actions.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"

namespace {

// Brings up a page of the main window.
constexpr int kSelectFormEvent = 100;
constexpr int kLevelError = 1;

// The actions of page 1's options, in their order.
enum Action { kNoAction = 0, kActionAdd = 1, kActionNewPerson = 2, kActionNewAddress = 3, kActionRemove = 4,
              // carryOut has no case for kNoAction or kActionNothing, so Finish with either writes
              // nothing and shows no message. The numbers have to stay those that page 1's
              // GetAction returns and its SetAction takes.
              kActionNothing = 5 };

}  // namespace

// The five button pointers stay null until the Create event has built the controls, so nothing may
// use them between construction and Create.
__EmailArchiveReferencesWizard_Base::__EmailArchiveReferencesWizard_Base()
{
    SetName("EmailArchiveReferencesWizard");
    WFormResource resource;
    resource.font = "8.MS Sans Serif";  // no size of its own: the sheet takes its pages' size
    SetFormResource(resource);
    InsertEventHandler(WEvent::Create, 1, this, [this](WObject*, WObject*, WEventData*) {
        // The design buttons are never shown: the sheet's own buttons pass their presses on.
        CreateControls(this, {
            {.slot = W_MEMBER(cb_Back), .id = 102, .rect = {0, 0, 1, 1}, .style = WStyle::Hidden},
            {.slot = W_MEMBER(cb_Next), .id = 103, .rect = {0, 0, 1, 1}, .style = WStyle::Hidden},
            {.slot = W_MEMBER(cb_Finish), .id = 104, .rect = {0, 0, 1, 1}, .style = WStyle::Hidden},
            {.slot = W_MEMBER(cb_Help), .id = 105, .rect = {0, 0, 1, 1}, .style = WStyle::Hidden},
            {.slot = W_MEMBER(cb_Cancel), .id = 106, .rect = {0, 0, 1, 1}, .style = WStyle::Hidden},
        });
        // CreateControls has to come first, since it fills the members passed here. The Click
        // handlers are added later in Wizard_Create, for every button but Cancel.
        SetDesignButton(WWizardButton::Back, cb_Back);
        SetDesignButton(WWizardButton::Next, cb_Next);
        SetDesignButton(WWizardButton::Finish, cb_Finish);
        SetDesignButton(WWizardButton::Help, cb_Help);
        SetDesignButton(WWizardButton::Cancel, cb_Cancel);
        return false;
    });
}

EmailArchiveReferencesWizard::EmailArchiveReferencesWizard(ContactServices& services, ReferencesWizardHooks hooks,
                                                           win::Clock& clock)
    : services_(services),
      page1(services),
      page2(services, clock),
      page4(services),
      page5(services, clock),
      page6(services),
      hooks_(std::move(hooks))
{
    const std::string caption = GetUiText("emailref_caption");
    SetText(caption);
    // The order of this array gives each page its index in the sheet and must match the enum Page:
    // page4 at index 3 is kRemove, page7 at index 6 is kNewAddress.
    WModelessDialog* const pages[] = {&page1, &page2, &page3, &page4, &page5, &page6, &page7};
    for (WModelessDialog* page : pages)
        AddPage(page, caption);
    // Wizard_Create dereferences cb_Back and its neighbours, so it relies on the base's Create
    // handler having built them.
    InsertEventHandler(WEvent::Create, 1, this, &EmailArchiveReferencesWizard::Wizard_Create);
    AddEventHandler(WEvent::Destroy, this, &EmailArchiveReferencesWizard::Wizard_Destroy);
    AddEventHandler(WEvent::User, this, &EmailArchiveReferencesWizard::Wizard_User);
    AddEventHandler(WEvent::PageActivate, this, &EmailArchiveReferencesWizard::Sheet_PageActivate);
    AddEventHandler(WEvent::PageChange, this, &EmailArchiveReferencesWizard::Sheet_PageChange);
}

EmailArchiveReferencesWizard::~EmailArchiveReferencesWizard() = default;

bool EmailArchiveReferencesWizard::SetEmailId(std::uint32_t emailId)
{
    emailId_ = emailId;
    return true;
}

// Page and button state are reset before the sheet starts, because activating the first page reads
// finishOn_. The action and the chosen ids are not reset here; RunReferencesWizard gets clean ones
// by building a new wizard for each run.
int EmailArchiveReferencesWizard::Create(WForm* owner)
{
    currentPage_ = -1;
    finishOn_ = false;
    SetButtonTexts(WizardButtonTexts());
    SetHelpButton(true);
    return WWizard::Create(owner);
}

// The state is stored as well as shown, so that Sheet_PageActivate can apply it again on the next
// page.
bool EmailArchiveReferencesWizard::SetFinishButton(bool finish)
{
    finishOn_ = finish;
    EnableButton(finish ? WWizardButton::Finish : WWizardButton::Next, true);
    return true;
}

bool EmailArchiveReferencesWizard::Wizard_Create(WObject*, WEventData*)
{
    services_.RegisterPopup(this);
    SetText(GetUiText("emailref_caption"));
    cb_Back->AddEventHandler(WEvent::Click, this, &EmailArchiveReferencesWizard::cb_Back_Click);
    cb_Next->AddEventHandler(WEvent::Click, this, &EmailArchiveReferencesWizard::cb_Next_Click);
    cb_Finish->AddEventHandler(WEvent::Click, this, &EmailArchiveReferencesWizard::cb_Finish_Click);
    cb_Help->AddEventHandler(WEvent::Click, this, &EmailArchiveReferencesWizard::cb_Help_Click);
    return false;
}

bool EmailArchiveReferencesWizard::Wizard_Destroy(WObject*, WEventData*)
{
    services_.UnregisterPopup(this);
    return false;
}

// Receives the event that jump posted. The page change it causes passes through PageDeactivated
// too, which is why SetSelected clears validate_ before it jumps away from the person page.
bool EmailArchiveReferencesWizard::Wizard_User(WObject*, WEventData* data)
{
    return SelectWizardPage(*this, data);
}

// The stored button state is applied before SetSelected, because the confirmation pages then
// override it with Finish. The choosers set nothing, so going back from a confirmation leaves
// Finish on offer there.
bool EmailArchiveReferencesWizard::Sheet_PageActivate(WObject*, WEventData* data)
{
    currentPage_ = static_cast<WPageChangeEventData*>(data)->to;
    // The sheet puts its buttons back to its defaults; a page keeps the ones it found.
    SetFinishButton(finishOn_);
    SetSelected();
    return false;
}

// PageDeactivated answers whether the page may be left, the sheet wants to know whether to stay,
// hence the negation. The choice of the page is stored even when the change is refused.
bool EmailArchiveReferencesWizard::Sheet_PageChange(WObject*, WEventData* data)
{
    auto* change = static_cast<WPageChangeEventData*>(data);
    change->cancel = !PageDeactivated(change->from);
    return false;
}

// Going back must work without a chosen row, so the check is off. With forward_ false, SetSelected
// knows that a page reached now is only passed through on the way back.
bool EmailArchiveReferencesWizard::cb_Back_Click(WObject*, WEventData*)
{
    forward_ = false;
    validate_ = false;
    return false;
}

// Switches the check on again after a Back or a jump has switched it off; without this a chooser
// could be left forward with no row.
bool EmailArchiveReferencesWizard::cb_Next_Click(WObject*, WEventData*)
{
    currentPage_ = GetActivePage();
    forward_ = true;
    validate_ = true;
    return false;
}

// The choice is taken again because it may have changed since the page was entered: someone who
// goes back from the confirmation and picks another row leaves no page before pressing Finish. On
// a confirmation page takeChoice does nothing and the stored values count.
bool EmailArchiveReferencesWizard::cb_Finish_Click(WObject*, WEventData*)
{
    takeChoice(currentPage_);
    carryOut();
    return false;
}

// The manual, opened as the main window's help command opens it; without a main window to
// open it the user is told so.
bool EmailArchiveReferencesWizard::cb_Help_Click(WObject*, WEventData*)
{
    WForm* main = services_.GetMainWindow();
    // A main window whose FireEvent returns false ends in the same message as no main window.
    if (main && main->FireEvent(WEvent::Help))
        return false;
    services_.WriteDebugLog("EmailArchiveReferencesWizard::cb_Help_Click - no window to open the help", kLevelError);
    HMessageBox::Message(this, GetUiText("emailref_caption"), GetUiText("contact_nohelpfile"));
    return false;
}

void EmailArchiveReferencesWizard::SetSelected()
{
    switch (currentPage_) {
    case kChoose:
        page1.SetFinishButtonHandler([this](bool finish) { SetFinishButton(finish); });
        page1.SetEmailAddress(emailAddress);
        page1.lbl_headerfield->SetText(headerFieldText());
        // On return an option is already selected. It stays, and so does the button state, so
        // Finish can carry out the shown option straight away.
        if (page1.GetAction() != kNoAction)
            return;
        page1.SetAction(kActionNothing);
        SetFinishButton(true);
        return;
    case kPerson:
        // Next on page 1 leads to this index for every action, and the ones that need no person
        // are sent on from here: removing the link goes 0, 1, 3. validate_ is cleared first, since
        // leaving this page with chosenPersonId_ still 0 would otherwise bring up the request for
        // a person and cancel the jump.
        switch (chosenAction_) {
        case kActionAdd:
            page2.SetLog([this](std::string_view text, int level) { services_.WriteDebugLog(text, level); });
            page2.SetEmailAddress(emailAddress);
            page2.SelectPerson(chosenPersonId_);
            return;
        case kActionNewPerson:
            validate_ = false;
            jump(kAddress);
            return;
        case kActionNewAddress:
            validate_ = false;
            jump(kNewAddress);
            return;
        case kActionRemove:
            validate_ = false;
            jump(kRemove);
            return;
        default:
            jump(kChoose);
            return;
        }
    case kConfirmPerson:
        // Back from the removal (index 3) lands here, on a page that belongs to another action, so
        // it goes on to page 1.
        if (!forward_) {
            jump(kChoose);
            return;
        }
        page3.SetEmailAddress(emailAddress);
        page3.SetPersonText(chosenPersonText_);
        SetFinishButton(true);
        return;
    case kRemove:
        // Back from the address chooser (index 4) lands here and is sent on in the same way.
        if (!forward_) {
            jump(kChoose);
            return;
        }
        page4.SetEmailAddress(emailAddress);
        page4.SetHeaderFieldText(headerFieldText());
        SetFinishButton(true);
        return;
    case kAddress:
        page5.SetLog([this](std::string_view text, int level) { services_.WriteDebugLog(text, level); });
        // Passing the stored id makes the row chosen earlier current again when the user returns.
        page5.UpdateGrid(chosenAddressId_);
        page5.SetEmailAddress(emailAddress);
        return;
    case kConfirmAddress:
        // Back from the new address (index 6) lands here and is sent on to page 1.
        if (!forward_) {
            jump(kChoose);
            return;
        }
        page6.ShowAddress(chosenAddressId_);
        page6.SetEmailAddress(emailAddress);
        SetFinishButton(true);
        return;
    case kNewAddress:
        page7.SetEmailAddress(emailAddress);
        SetFinishButton(true);
        return;
    default:
        return;
    }
}

// The choice is stored first, because the checks below read the stored ids, where 0 means that no
// row is chosen.
bool EmailArchiveReferencesWizard::PageDeactivated(int page)
{
    takeChoice(page);
    switch (page) {
    case kChoose:
        return true;
    case kPerson:
        if (chosenPersonId_ == 0 && validate_) {
            message("emailref_needperson");
            return false;
        }
        return true;
    case kAddress:
        if (chosenAddressId_ == 0 && validate_) {
            message("emailref_needaddress");
            return false;
        }
        return true;
    default:
        services_.WriteDebugLog("EmailArchiveReferencesWizard::PageDeactivated - unknown page", kLevelError);
        return true;
    }
}

void EmailArchiveReferencesWizard::takeChoice(int page)
{
    switch (page) {
    case kChoose:
        chosenAction_ = page1.GetAction();
        return;
    case kPerson:
        chosenPersonId_ = page2.GetPersonId();
        chosenPersonText_ = page2.GetPersonText();
        return;
    case kAddress:
        chosenAddressId_ = page5.GetAddressId();
        return;
    default:
        return;
    }
}

// The event is posted, not fired, so the page changes after the activation handler that asked for
// it has returned.
void EmailArchiveReferencesWizard::jump(int page)
{
    if (page < 0 || page >= GetPageCount()) {
        services_.WriteDebugLog("EmailArchiveReferencesWizard::SetSelected - new page number invalid", kLevelError);
        return;
    }
    PostUserEvent(this, kWizardSelectPageEvent, page);
}

void EmailArchiveReferencesWizard::carryOut()
{
    // Whichever action runs: a write it tried that the journal refused has told the user why,
    // and the action's own "could not be saved" is not shown after it.
    const JournalRefusalWatch watch(services_);
    emailref::ActionResult result;
    switch (chosenAction_) {
    case kActionAdd:
        result = emailref::AddAddressToPerson(services_, chosenPersonId_, emailAddress);
        break;
    case kActionNewPerson:
        result = emailref::NewPerson(services_, chosenAddressId_, emailAddress);
        break;
    case kActionNewAddress:
        result = emailref::NewAddress(services_, emailAddress, emailref::DefaultCountry(services_));
        break;
    case kActionRemove:
        result = emailref::RemoveAddress(services_, emailId_, headerField, emailAddress);
        // Of the four actions this is the one that alters the mail's links, so the others leave
        // changed false even when they have written something.
        changed = result.ok;
        break;
    default:
        return;
    }
    if (!result.ok && watch.Told())
        return;
    // messageText is shown as it stands and goes first; message is a tag that still has to be
    // looked up.
    if (!result.messageText.empty())
        HMessageBox::Message(this, GetUiText("emailref_caption"), result.messageText);
    else if (!result.message.empty())
        message(result.message);
    // A page is brought up just for a successful action that names one; the hook, when set,
    // replaces the event to the main window.
    if (!result.ok || result.show == emailref::ShowPage::None)
        return;
    const int shown = static_cast<int>(result.show);
    if (hooks_.showPage)
        hooks_.showPage(shown);
    else if (WForm* main = services_.GetMainWindow())
        PostUserEvent(main, kSelectFormEvent, shown);
}

void EmailArchiveReferencesWizard::message(const std::string& tag)
{
    HMessageBox::Message(this, GetUiText("emailref_caption"), GetUiText(tag));
}

std::string EmailArchiveReferencesWizard::headerFieldText() const { return GetUiText("emailref_hf_" + headerField); }

bool RunReferencesWizard(ContactServices& services, WForm* owner, std::uint32_t emailId, const std::string& address,
                         const std::string& headerField, ReferencesWizardHooks hooks)
{
    EmailArchiveReferencesWizard wizard(services, std::move(hooks));
    wizard.SetEmailId(emailId);
    wizard.emailAddress = address;
    wizard.headerField = headerField;
    // The inputs have to be set before this call, since page 1 shows them as soon as it is
    // activated; changed is final once it returns.
    wizard.Create(owner);
    return wizard.changed;
}
