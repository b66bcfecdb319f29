// The generated layer of the extended search dialog: its control table, the timers, its own
// connection with the user and group lists, and the registration of its handlers.
#include "search/extended/search_extended2.h"

#include "platform/forms/wcontrol.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtabcontrol.h"

// Sets up the dialog when its window is created and takes it down when the window is destroyed;
// the constructor itself makes no control, it only sets names and the form resource and registers
// LayOut and Destroyed. LayOut makes the controls from one table, ties timers and buttons to their
// handlers, has the pages created and then sets the tab order, which is read from those pages.
// SearchExtended2_Create runs on the finished layout, and the update timer starts last. Destroyed
// goes the other way: timers first, then the pages, then the two queries. The control members are
// therefore to be used only after LayOut has filled them.
__SearchExtended2_Base::__SearchExtended2_Base()
{
    SetName("SearchExtended2");
    WFormResource resource;
    resource.caption = "SearchExtended2";
    resource.dialogRect = {0, 0, 510, 346};
    resource.font = "8.MS Sans Serif";
    SetFormResource(resource);
    transaction_searchext2.SetName("SearchExtended2::transaction_searchext2");
    query_searchext2_group.SetName("SearchExtended2::query_searchext2_group");
    query_searchext2_user.SetName("SearchExtended2::query_searchext2_user");
    AddEventHandler(WEvent::Create, this, &__SearchExtended2_Base::LayOut);
    AddEventHandler(WEvent::Destroy, this, &__SearchExtended2_Base::Destroyed);
}

__SearchExtended2_Base::~__SearchExtended2_Base() = default;

bool __SearchExtended2_Base::LayOut(WObject* source, WEventData* data)
{
    // Most rows of the table share one of these three rules; the operator label and its list fit
    // none of them and give their own.
    const WResizeRule stretch{0, 0, 100, 100};
    const WResizeRule below{0, 100, 100, 0};
    const WResizeRule corner{100, 100, 0, 0};
    // Each row's slot names the member that receives the control, so this call must come before
    // the first use of a button or list below. The buttons stand in three columns, 24 wide with a
    // gap of 4: 424 + 24 + 4 = 452, and 452 + 24 + 4 = 480. A new button has to keep to these
    // columns or it overlaps its neighbour.
    CreateControls(this, {
        {.slot = W_MEMBER(tabctrl), .id = 101, .rect = {5, 5, 500, 250}, .resize = stretch},
        {.slot = W_MEMBER(btn_searchext2_search), .id = 102, .rect = {452, 258, 24, 16}, .resize = corner},
        {.slot = W_MEMBER(btn_searchext2_close), .id = 104, .rect = {480, 258, 24, 16}, .resize = corner},
        {.slot = W_MEMBER(btn_searchext2_save), .id = 105, .rect = {424, 302, 24, 18}, .resize = corner},
        {.slot = W_MEMBER(btn_searchext2_load), .id = 106, .rect = {452, 302, 24, 18}, .resize = corner},
        {.slot = W_MEMBER(btn_searchext2_add), .id = 107, .rect = {480, 302, 24, 18}, .resize = corner},
        {.slot = W_MEMBER(lbl_searchext2_operator), .id = 108, .rect = {5, 261, 100, 9}, .resize = {0, 100, 0, 0}},
        {.slot = W_MEMBER(cb_searchext2_operator), .id = 109, .rect = {108, 259, 60, 60}, .resize = {0, 100, 0, 0}},
        {.slot = W_MEMBER(lb_searchext2_terms), .id = 110, .rect = {5, 276, 413, 66}, .style = WStyle::Border,
         .resize = below},
        {.slot = W_MEMBER(btn_searchext2_delete), .id = 111, .rect = {424, 278, 24, 18}, .resize = corner},
        {.slot = W_MEMBER(btn_searchext2_negate), .id = 112, .rect = {452, 278, 24, 18}, .text = "!",
         .font = "18.Arial Black", .resize = corner},
        {.slot = W_MEMBER(btn_searchext2_showsql), .id = 113, .rect = {480, 278, 24, 18}, .style = WStyle::Hidden,
         .resize = corner},
    });
    // The negate button is left out here because its table row already gives it the text "!".
    btn_searchext2_search->SetMissingPicture(WStandardPicture::ContentsView, "edit-find");
    btn_searchext2_close->SetMissingPicture(WStandardPicture::MediaSkipBackward, "window-close");
    btn_searchext2_save->SetMissingPicture(WStandardPicture::Save, "document-save");
    btn_searchext2_load->SetMissingPicture(WStandardPicture::NewFolder, "document-open");
    btn_searchext2_add->SetMissingPicture(WStandardPicture::File, "list-add");
    btn_searchext2_delete->SetMissingPicture(WStandardPicture::Trash, "edit-delete");

    // Only the interval and the handler are set here. The start waits for the end of LayOut, so
    // that no tick is due while pages and terms are still being made.
    tim_updatelist.SetInterval(1000);
    tim_updatelist.AddEventHandler(WEvent::Timer, this, &__SearchExtended2_Base::tim_updatelist_Timer);
    // A single-shot timer ticks once for each start; LayOut does not start this one.
    tim_resize.SetSingleShot(true);
    tim_resize.AddEventHandler(WEvent::Timer, this, &__SearchExtended2_Base::tim_resize_Timer);
    // Registered after the controls are made, so a size event raised while they are being created
    // does not reach the handler.
    AddEventHandler(WEvent::Size, this, &__SearchExtended2_Base::SearchExtended2_Resize);
    AddEventHandler(WEvent::User, this, &__SearchExtended2_Base::SearchExtended2_User);
    btn_searchext2_search->AddEventHandler(WEvent::Click, this, &__SearchExtended2_Base::btn_searchext2_search_Click);
    btn_searchext2_close->AddEventHandler(WEvent::Click, this, &__SearchExtended2_Base::btn_searchext2_close_Click);
    btn_searchext2_save->AddEventHandler(WEvent::Click, this, &__SearchExtended2_Base::btn_searchext2_save_Click);
    btn_searchext2_load->AddEventHandler(WEvent::Click, this, &__SearchExtended2_Base::btn_searchext2_load_Click);
    btn_searchext2_add->AddEventHandler(WEvent::Click, this, &__SearchExtended2_Base::btn_searchext2_add_Click);
    cb_searchext2_operator->AddEventHandler(WEvent::SelectionChanged, this,
                                            &__SearchExtended2_Base::cb_searchext2_operator_Change);
    btn_searchext2_delete->AddEventHandler(WEvent::Click, this, &__SearchExtended2_Base::btn_searchext2_deleteterm_Click);
    btn_searchext2_negate->AddEventHandler(WEvent::Click, this, &__SearchExtended2_Base::btn_searchext2_not_Click);
    btn_searchext2_showsql->AddEventHandler(WEvent::Click, this, &__SearchExtended2_Base::btn_searchext2_showsql_Click);

    // Must come before the tab order is gathered: the loop below finds only pages that are already
    // in the tab control.
    CreatePages();
    // Tab goes as the dialog is read: the page tabs, the conditions of the page shown, the
    // operator with the search and close buttons beside it, the list of conditions with its
    // buttons, the saved searches. The pages' controls follow the tabs as the pages were put
    // into them; the dialog's own controls are put after them. Labels take no focus and are no
    // link of the order.
    std::vector<WControl*> order;
    // A tab without a page is passed over, and a page's controls are taken in the order the page
    // gives them.
    for (int i = 0; i < tabctrl->GetTabCount(); ++i)
        if (WForm* page = tabctrl->GetPage(i))
            for (WControl* control : page->GetControls())
                if (!dynamic_cast<WLabel*>(control))
                    order.push_back(control);
    order.insert(order.end(), {cb_searchext2_operator, btn_searchext2_search,
                               btn_searchext2_close, lb_searchext2_terms, btn_searchext2_delete,
                               btn_searchext2_negate, btn_searchext2_showsql, btn_searchext2_save,
                               btn_searchext2_load, btn_searchext2_add});
    SetTabOrder(order);
    // The result is kept, not returned at once, so that the timer starts whatever the handler
    // answers.
    const bool result = SearchExtended2_Create(source, data);
    tim_updatelist.Start();
    return result;
}

bool __SearchExtended2_Base::Destroyed(WObject*, WEventData*)
{
    // Both timers are stopped before the pages go, so that no tick works on pages being torn down.
    tim_updatelist.Stop();
    tim_resize.Stop();
    // LayOut adds these handlers at each creation of the window; left in place, they would add up
    // if the same dialog object were created again.
    tim_updatelist.RemoveEventHandlers(this);
    tim_resize.RemoveEventHandlers(this);
    // The pages go before the queries because they filled their user and group lists from them and
    // ran their own queries on the same connection.
    DestroyPages();
    query_searchext2_group.Close();
    query_searchext2_user.Close();
    return false;
}
