// The generated layer of the e-mail page: the controls with their places and resize rules in
// thirds, the queries, the attachment list's popup menu, the company timer and the order of
// creation and teardown.
#include "email/email_form.h"

#include "base/ui/program_pictures.h"
#include "email/page/core/email_page_statements.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtextbox.h"
#include "platform/forms/wtimer.h"

namespace {

// Builds the page's controls from tables, connects their events to virtual handlers and takes
// everything down in a fixed order. The constructor only prepares the resource, the queries and
// the handlers for Create, Close and Destroy. The Create event then makes menu, controls and
// timer, registers their events and calls EmailForm_Create; the Destroy event lets the derived
// page finish before events, timer, queries, controls and menu go. Since the registered handlers
// are virtual, an event registered here ends in the derived page's override.
constexpr const char* kBold = "8.MS Sans Serif.Bold";
// The four numbers are percentages of the page's growth: move right, move down, added width, added
// height.
const WResizeRule kGrowWidth{0, 0, 100, 0};
// The page's growth in height: two fifths to the mail list, the rest to the shown mail below
// it, where the three address lists share it, one third each, top to bottom.
const WResizeRule kGrid{0, 0, 100, 40};
// Where move and growth add up to 100, the distance to the page's edge stays constant. If the page
// grows by 100 in width and 50 in height, kText moves 33 right and 20 down and gains 33 in width
// and 30 in height, so its bottom edge follows by the full 50.
const WResizeRule kBelowGrid{0, 40, 0, 0};
const WResizeRule kRightBelowGrid{100, 40, 0, 0};
const WResizeRule kThirdMoveBelowGrid{33, 40, 0, 0};
const WResizeRule kThirdMoveGrowBelowGrid{33, 40, 33, 0};
const WResizeRule kText{33, 40, 33, 60};
const WResizeRule kAttachments{67, 40, 33, 60};
// The 60 percent below the grid is split into 20 for each list, and each list moves by what those
// above it gained. With 50 more height the lists move 20, 30 and 40 and grow 10 each; the last one
// thus ends 50 lower. A label must use the same downward move as its list, or the two drift apart.
const WResizeRule kFirstList{0, 40, 33, 20};
const WResizeRule kSecondLabel{0, 60, 0, 0};
const WResizeRule kSecondList{0, 60, 33, 20};
const WResizeRule kThirdLabel{0, 80, 0, 0};
const WResizeRule kThirdList{0, 80, 33, 20};

}  // namespace

__EmailForm_Base::__EmailForm_Base()
{
    SetName("EmailForm");
    WFormResource resource;
    resource.caption = "Email";
    resource.dialogRect = {0, 0, 524, 290};
    resource.font = "8.MS Sans Serif";
    SetFormResource(resource);
    const std::pair<WQuery*, const char*> queries[] = {
        {&query_email_company, emailpage::kCompanySql},
        {&query_email_mainperson, emailpage::kMainPersonSql},
        {&query_email_headerfield, emailpage::kHeaderFieldSql},
        {&query_email_contactnames, ""},
        {&query_email_completeaddr, emailpage::kCompleteAddressSql},
        {&query_email_text, emailpage::kMailTextSql},
    };
    for (const auto& [query, sql] : queries) {
        query->SetTransactionName("Contact::transaction_1");
        query->SetSQL(sql);
    }
    AddEventHandler(WEvent::Create, this, &__EmailForm_Base::CreateChildren);
    AddEventHandler(WEvent::Close, this, &__EmailForm_Base::DefaultClose);
    AddEventHandler(WEvent::Destroy, this, &__EmailForm_Base::DestroyChildren);
}

// The handlers go first, so the Destroy call below no longer reaches DestroyChildren from here. By
// now the derived part is gone and a virtual call would end in the empty versions of this class; a
// teardown that needs EmailForm_Destroy must therefore happen earlier.
__EmailForm_Base::~__EmailForm_Base()
{
    RemoveEventHandler(WEvent::Create, this, &__EmailForm_Base::CreateChildren);
    RemoveEventHandler(WEvent::Close, this, &__EmailForm_Base::DefaultClose);
    RemoveEventHandler(WEvent::Destroy, this, &__EmailForm_Base::DestroyChildren);
    if (IsCreated())
        Destroy();
}

// Rectangles are left, top, width and height in the units of dialogRect. The text box {115, 186,
// 325, 99} ends at 440 and 285, leaving 10 before the attachment list at 450, which also ends at
// 285. A changed place has to be checked against its neighbours and its resize rule.
void __EmailForm_Base::CreateControlTable()
{
    constexpr unsigned kList = WStyle::Border;
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_email_company), .id = 102, .rect = {5, 8, 52, 9}, .font = "8.Arial"},
        {.slot = W_MEMBER(lbl_email_company_value), .id = 103, .rect = {60, 8, 450, 12}, .font = kBold,
         .resize = kGrowWidth},
        {.slot = W_MEMBER(grid_email), .id = 107, .rect = {5, 25, 505, 120}, .style = WStyle::Border,
         .resize = kGrid},
        {.slot = W_MEMBER(lb_email_from), .id = 113, .rect = {5, 170, 109, 28}, .style = kList,
         .resize = kFirstList},
        {.slot = W_MEMBER(lbl_email_from), .id = 114, .rect = {5, 160, 100, 9}, .font = kBold,
         .resize = kBelowGrid},
        // The shown mail's subject above its text, on two lines when it needs them.
        {.slot = W_MEMBER(lbl_email_subject), .id = 110, .rect = {115, 161, 40, 9}, .font = kBold,
         .resize = kThirdMoveBelowGrid},
        {.slot = W_MEMBER(tb_email_subject), .id = 111, .rect = {155, 159, 285, 24},
         .style = WStyle::Border | WStyle::MultiLine | WStyle::ReadOnly, .resize = kThirdMoveGrowBelowGrid},
        {.slot = W_MEMBER(tb_email_textascii), .id = 112, .rect = {115, 186, 325, 99},
         .style = WStyle::Border | WStyle::MultiLine | WStyle::ReadOnly | WStyle::VScroll, .textLimit = 32000,
         .resize = kText},
        {.slot = W_MEMBER(lb_email_to), .id = 115, .rect = {5, 213, 109, 28}, .style = kList,
         .resize = kSecondList},
        {.slot = W_MEMBER(lbl_email_to), .id = 116, .rect = {5, 203, 100, 9}, .font = kBold,
         .resize = kSecondLabel},
        {.slot = W_MEMBER(lb_email_cc), .id = 117, .rect = {5, 257, 109, 29}, .style = kList,
         .resize = kThirdList},
        {.slot = W_MEMBER(lbl_email_cc), .id = 118, .rect = {5, 247, 100, 9}, .font = kBold,
         .resize = kThirdLabel},
        {.slot = W_MEMBER(lbl_email_emailadr), .id = 120, .rect = {115, 148, 330, 10},
         .resize = kThirdMoveGrowBelowGrid},
        {.slot = W_MEMBER(btn_email_delete), .id = 122, .rect = {450, 160, 26, 26},
         .picture = ButtonPicturePath("email_delete"), .resize = kRightBelowGrid},
        {.slot = W_MEMBER(btn_email_print), .id = 123, .rect = {484, 160, 26, 26},
         .picture = ButtonPicturePath("email_print"), .resize = kRightBelowGrid},
        {.slot = W_MEMBER(lbl_email_emailcount), .id = 125, .rect = {5, 147, 105, 9}, .resize = kBelowGrid},
        {.slot = W_MEMBER(lv_attachments), .id = 126, .rect = {450, 195, 60, 90},
         .style = WStyle::Border | WStyle::IconView | WStyle::SingleSelection, .resize = kAttachments},
    });
}

// Each registration is kept as an object and its token, and switching off walks that list. The
// objects are plain pointers, so switching off must come before they are destroyed. Switching on
// twice in a row would register each handler twice.
void __EmailForm_Base::RegisterEvents(bool on)
{
    if (!on) {
        for (const auto& [object, token] : eventTokens_)
            object->RemoveEventHandler(token);
        eventTokens_.clear();
        return;
    }
    using Handler = bool (__EmailForm_Base::*)(WObject*, WEventData*);
    // A null object is skipped silently, so whatever should receive events has to exist before
    // registration.
    auto add = [this](WObject* object, int event, Handler handler) {
        if (object)
            eventTokens_.emplace_back(object, object->AddEventHandler(event, this, handler));
    };
    using B = __EmailForm_Base;
    add(this, WEvent::User, &B::EmailForm_User);
    add(this, WEvent::Command, &B::EmailForm_Command);
    add(timer_company.get(), WEvent::Timer, &B::timer_company_Timer);
    add(grid_email, WEvent::Click, &B::grid_email_Click);
    add(grid_email, WEvent::Select, &B::grid_email_Select);
    // Despite its name, EmailForm_Key is registered for the grid's keys only, not for the form or
    // the other controls.
    add(grid_email, WEvent::KeyDown, &B::EmailForm_Key);
    // The three address lists share their handlers, which have to tell them apart by the source
    // argument.
    for (WListBox* list : {lb_email_from, lb_email_to, lb_email_cc}) {
        add(list, WEvent::SelectionChanged, &B::lb_email_Select);
        add(list, WEvent::DoubleClick, &B::lb_email_DoubleClick);
        add(list, WEvent::ContextMenu, &B::lb_email_RightButton);
    }
    add(btn_email_delete, WEvent::Click, &B::btn_email_delete_Click);
    add(btn_email_print, WEvent::Click, &B::btn_email_print_Click);
    add(lv_attachments, WEvent::DoubleClick, &B::lv_attachments_DoubleClick);
    add(lv_attachments, WEvent::KeyDown, &B::lv_attachments_Key);
    add(lv_attachments, WEvent::KeyUp, &B::lv_attachments_Key);
    if (menu_attachments) {
        // The ids must match those given to the menu in CreateChildren; an entry whose id is not
        // found stays without a handler and raises no error.
        const std::pair<int, Handler> items[] = {{10000, &B::attachments_open_Click},
                                                 {10001, &B::attachments_copy_Click},
                                                 {10003, &B::attachments_delete_Click}};
        for (const auto& [id, handler] : items)
            if (WMenuItem* item = menu_attachments->FindItem(id))
                add(item, WEvent::Click, handler);
    }
}

bool __EmailForm_Base::CreateChildren(WObject*, WEventData* data)
{
    menu_attachments = std::make_unique<WPopupMenu>();
    menu_attachments->Create({WMenuEntry::Item(1, 10000, "&Open"), WMenuEntry::Item(1, 10001, "&Copy"),
                              WMenuEntry::Separator(1), WMenuEntry::Item(1, 10003, "&Delete")});
    menu_attachments->SetOwnerForm(this);
    CreateControlTable();
    // The list gets a plain pointer while menu_attachments stays the owner, so the menu must
    // outlive the list.
    if (lv_attachments)
        lv_attachments->SetContextMenu(menu_attachments.get());
    timer_company = std::make_unique<WTimer>();
    // Each start yields one Timer event. The timer is only prepared here, not started.
    timer_company->SetSingleShot(true);
    // Must follow the creation of menu, controls and timer, because missing objects get no
    // handlers. It precedes EmailForm_Create, so events raised while the derived page fills its
    // controls already reach their handlers.
    RegisterEvents(true);
    const bool result = EmailForm_Create(this, data);
    // The page is shown after the derived setup, whatever its result; that result is only passed
    // on as the answer to the event.
    Show();
    return result;
}

bool __EmailForm_Base::DefaultClose(WObject*, WEventData*)
{
    // Closing ends the page instead of hiding it; the Destroy event then runs DestroyChildren.
    Destroy();
    return true;
}

bool __EmailForm_Base::DestroyChildren(WObject*, WEventData*)
{
    // First, while controls, queries and timer still exist, so the derived page can use them as it
    // finishes.
    EmailForm_Destroy();
    // Needs the timer, the controls and the menu items alive, since tokens are removed through
    // their pointers. After it, the steps below raise no more calls into the handlers registered
    // there.
    RegisterEvents(false);
    if (timer_company)
        timer_company->Stop();
    timer_company.reset();
    for (WQuery* query : {&query_email_company, &query_email_mainperson, &query_email_headerfield,
                          &query_email_contactnames, &query_email_completeaddr, &query_email_text})
        query->Close();
    // Controls go before the menu because the attachment list still points to it.
    DestroyControls();
    menu_attachments.reset();
    return false;
}

// Defaults for the derived page to override: the event handlers answer false and do nothing, so
// one without an override is harmless to register.
bool __EmailForm_Base::EmailForm_Create(WObject*, WEventData*) { return false; }
void __EmailForm_Base::EmailForm_Destroy() {}
bool __EmailForm_Base::EmailForm_User(WObject*, WEventData*) { return false; }
bool __EmailForm_Base::EmailForm_Command(WObject*, WEventData*) { return false; }
bool __EmailForm_Base::EmailForm_Key(WObject*, WEventData*) { return false; }
bool __EmailForm_Base::grid_email_Click(WObject*, WEventData*) { return false; }
bool __EmailForm_Base::grid_email_Select(WObject*, WEventData*) { return false; }
bool __EmailForm_Base::lb_email_Select(WObject*, WEventData*) { return false; }
bool __EmailForm_Base::lb_email_DoubleClick(WObject*, WEventData*) { return false; }
bool __EmailForm_Base::lb_email_RightButton(WObject*, WEventData*) { return false; }
bool __EmailForm_Base::btn_email_delete_Click(WObject*, WEventData*) { return false; }
bool __EmailForm_Base::btn_email_print_Click(WObject*, WEventData*) { return false; }
bool __EmailForm_Base::lv_attachments_DoubleClick(WObject*, WEventData*) { return false; }
bool __EmailForm_Base::lv_attachments_Key(WObject*, WEventData*) { return false; }
bool __EmailForm_Base::attachments_open_Click(WObject*, WEventData*) { return false; }
bool __EmailForm_Base::attachments_copy_Click(WObject*, WEventData*) { return false; }
bool __EmailForm_Base::attachments_delete_Click(WObject*, WEventData*) { return false; }
bool __EmailForm_Base::timer_company_Timer(WObject*, WEventData*) { return false; }
