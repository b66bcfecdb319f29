// The generated layer of the main window: window description, menus, tab control and pages,
// connections and queries, and the handler tables, made in the layout's order.
#include "app/contact_base.h"

#include "base/core/contact_page.h"
#include "base/startup/connect_failure.h"
#include "base/startup/installation_settings.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wgraphics.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtoolkitlanguage.h"
#include "platform/win/format_message.h"
#include "platform/win/paths.h"

#include <unistd.h>

namespace {

// Passed to tabctrl->Create as the control's id within this window.
constexpr int kTabControlId = 104;
constexpr const char* kAddressDataSource = "DARedavadu";
constexpr const char* kMessageDataSource = "DSNmessage";
constexpr const char* kZipcityDataSource = "DSNzipcity";
constexpr const char* kDatabaseUser = "dba";
constexpr const char* kThreadParameters = "-gp=2048";
// The exit code of a program ended from the auto-connect question (0xC000013A, 8 bits here).
constexpr int kAutoConnectExitCode = 0xC000013A & 0xFF;

// Pictures of the window and of two German menu items; a missing file shows none.
std::string picturePath(const char* name)
{
    // Nothing is put between the directory and "images/", so programDirectory() has to return a
    // path that ends in a separator.
    return win::programDirectory() + "images/" + name;
}

}  // namespace

// Only describes the window and registers three handlers; no child exists until the Create event
// runs CreateChildren. Close and Destroy are bound here and not in RegisterEvents, so taking the
// handler tables away with RegisterEvents(false) leaves both in place. Contact_Destroy is virtual,
// so the member pointer reaches the override in Contact.
__Contact_Base::__Contact_Base()
{
    SetName("Contact");
    WFormResource resource;
    resource.caption = "rur.rorov";
    resource.dialogRect = {55, 119, 533, 328};
    resource.font = "8.MS Sans Serif";
    resource.sizable = true;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__Contact_Base::CreateChildren);
    AddEventHandler(WEvent::Close, this, &__Contact_Base::DefaultClose);
    AddEventHandler(WEvent::Destroy, this, &__Contact_Base::Contact_Destroy);
}

// The derived part of the object is already gone here, so a derived class whose pages still need
// its services calls DestroyPages itself beforehand. The call below then skips the forms that are
// no longer created.
__Contact_Base::~__Contact_Base()
{
    // The pages' windows go with this window; the page objects must not outlive it.
    DestroyPages();
}

// Destroys windows, not objects: each form stays owned by its slot until pages_ itself goes. Since
// the slot stays filled, a later ensurePage returns the old entry and makes no new page.
void __Contact_Base::DestroyPages()
{
    for (PageSlot& slot : pages_) {
        // The form is null for a tab whose page was never asked for.
        if (slot.form && slot.form->IsCreated())
            slot.form->Destroy();
    }
}

// Asking has a side effect: a page that does not exist yet is made on the spot, with its windows.
// Code that only wants to reach pages already there uses CreatedContactPage.
ContactPage* __Contact_Base::GetContactPage(int index)
{
    const PageSlot* slot = ensurePage(index);
    return slot ? slot->page : nullptr;
}

WModelessDialog* __Contact_Base::GetPageForm(int index)
{
    const PageSlot* slot = ensurePage(index);
    return slot ? slot->form.get() : nullptr;
}

// Never makes a page; an unused slot still holds its initial null. The result can also be a page
// whose create step is still running, because ensurePage fills the slot before it calls create.
ContactPage* __Contact_Base::CreatedContactPage(int index) const
{
    if (index < 0 || index >= kContactPageCount)
        return nullptr;
    return pages_[static_cast<std::size_t>(index)].page;
}

WModelessDialog* __Contact_Base::CreatedPageForm(int index) const
{
    if (index < 0 || index >= kContactPageCount)
        return nullptr;
    return pages_[static_cast<std::size_t>(index)].form.get();
}

// The one place where pages come into being. It goes from the range check through makePage, the
// slot, PreparePage and the page's own create to the tab, and that order matters: each step relies
// on the one before it. The returned pointer leads into pages_, a fixed array, so it stays valid
// as long as this window object.
__Contact_Base::PageSlot* __Contact_Base::ensurePage(int index)
{
    // A valid index runs from 0 to 4. The tab control is missing before CreateChildren has made it
    // and again after its destruction, when the callback given to AdoptControl has reset the
    // pointer.
    if (index < 0 || index >= kContactPageCount || !tabctrl)
        return nullptr;
    PageSlot& slot = pages_[static_cast<std::size_t>(index)];
    // Made already, or being created and asking for itself.
    if (slot.form)
        return &slot;
    // Built in a local first, so a tab without a page class leaves its slot empty and the next
    // request simply tries again.
    PageSlot made = makePage(index);
    if (!made.form || !made.create)
        return nullptr;
    // Stored before create runs: code called during the creation may ask for this very page, and
    // it then gets this slot instead of starting a second page.
    slot = std::move(made);
    // Has to come before create, so that the page finds what the main window gives it while it
    // builds itself.
    PreparePage(index, slot.form.get());
    slot.create(this);
    // Only a form with a real window can be shown on the tab; one whose creation failed stays in
    // the slot unattached.
    if (slot.form->IsCreated())
        tabctrl->SetPage(index, slot.form.get());
    // False while createPages makes the start-up page, so that page is not reported. If the window
    // starts on tab 0 and tab 3 is asked for later, only PageCreated(3, form) is called.
    if (pagesReady_)
        PageCreated(index, slot.form.get());
    return &slot;
}

// Runs once the window itself exists. The steps build on each other: handlers need the tab
// control, queries need the connections, and the hand-written step expects menus, queries and the
// first page to be ready.
bool __Contact_Base::CreateChildren(WObject*, WEventData*)
{
    // 1-2: the window's own settings came with the resource; its icon comes now.
    SetIcon(WIcon(picturePath("rur.rorov.png")));
    // 3-4: menus, then the tab control.
    createMenus();
    auto tabs = std::make_unique<WTabControl>();
    tabctrl = tabs.get();
    tabctrl->Create(this, kTabControlId, DialogToPixels({0, 5, 530, 310}));
    tabctrl->SetName("tabctrl");
    // The window takes over ownership and tabctrl stays a plain pointer. The callback clears it
    // when the control goes, which is what the null checks on tabctrl elsewhere rely on.
    AdoptControl(std::move(tabs), [this] { tabctrl = nullptr; });
    // Only the German bar gets the two pictures; the items of the English bar stay without.
    if (WMenuItem* logoff = menu_ger_->FindItem(MenuId(MenuCommand::LogOff)))
        logoff->SetBitmap(WBitmap(picturePath("menu_logoff.png")));
    if (WMenuItem* exit = menu_ger_->FindItem(MenuId(MenuCommand::Exit)))
        exit->SetBitmap(WBitmap(picturePath("menu_exit.png")));
    // 5: connections, tab sizes and the tab control's resize rule.
    configureConnections();
    tabctrl->SetItemSize(96, 0);
    tabctrl->SetResizeRule({0, 0, 100, 100});
    tabctrl->MarkOriginalPlace();
    // 6-8: handler tables, connects, queries.
    RegisterEvents(true);
    // Only the two connections marked auto-connect are opened here, this one and
    // transaction_message. The other three are configured but left closed.
    connectAtCreation(transaction_1);
    // The user may have chosen to go on without the database, so a failed connect can reach this
    // point.
    if (transaction_1.IsConnected()) {
        // Read uncommitted has no meaning for one SQLite connection: committing is all.
        transaction_1.Commit();
    }
    connectAtCreation(transaction_message);
    // Comes after the connects because it opens two queries on transaction_1 at once.
    configureQueries();
    // 9-10: the pages, then the tab control first in the child order.
    createPages();
    SetControlOrder();
    // 11-12: the hand-written create step, then the tab control's own Create event.
    Contact_Create(this, nullptr);
    // The control was created before RegisterEvents bound tabctrl_Create, so the handler has not
    // seen that event; it is fired by hand now that the tabs exist. The pointer is tested again
    // because Contact_Create runs code of the derived class first.
    if (tabctrl)
        tabctrl->FireEvent(WEvent::Create);
    // 13: WForm::Create shows the window once this handler returns.
    return false;
}

// Both bars are built and bound at the start, so either can serve later without new handlers. The
// German one becomes the window's menu; the English one is only held and therefore gets its owner
// form set directly.
void __Contact_Base::createMenus()
{
    menu_ger_ = std::make_unique<WMenu>();
    menu_ger_->Create(ContactMenuTable(true));
    bindMenu(menu_ger_.get());
    SetMenu(menu_ger_.get());
    menu_eng_ = std::make_unique<WMenu>();
    menu_eng_->Create(ContactMenuTable(false));
    bindMenu(menu_eng_.get());
    menu_eng_->SetOwnerForm(this);
}

// Called once for each bar. It binds the opening of the first popup, then every command item, and
// last empties the placeholder popup.
void __Contact_Base::bindMenu(WMenu* menu)
{
    if (WMenuItem* file = menu->GetItem(0)) {
        // The lambda replaces the event's source with the menu bar, so menu_File_Init can tell
        // which of the two bars is opening. The cast holds because the receiver registered here is
        // this object.
        file->AddEventHandler(WEvent::PopupMenuInit, this,
                              [menu](WObject* receiver, WObject*, WEventData* data) {
                                  return static_cast<__Contact_Base*>(receiver)->menu_File_Init(
                                      menu, data);
                              });
    }
    // Every command item, at any depth, goes to the command handler.
    std::vector<WMenuItem*> open = {};
    // A stack of entries still to visit takes the place of recursion. It begins with the top-level
    // items; a popup is replaced by its children, a separator is dropped and anything else gets
    // the click handler. The visiting order is of no importance, as each entry is bound on its
    // own.
    for (int i = 0; i < menu->GetItemCount(); ++i)
        open.push_back(menu->GetItem(i));
    while (!open.empty()) {
        WMenuItem* entry = open.back();
        open.pop_back();
        if (entry->IsPopup()) {
            for (int i = 0; i < entry->GetItemCount(); ++i)
                open.push_back(entry->GetItem(i));
        } else if (!entry->IsSeparator()) {
            // One handler serves all commands of both bars and tells them apart by the id of the
            // item that sent the event.
            entry->AddEventHandler(WEvent::Click, this, &__Contact_Base::MenuItem_Click);
        }
    }
    // The form-printing popup starts empty: its placeholder separator goes.
    if (WMenuItem* file = menu->GetItem(0)) {
        // Finds the popup by its content, not by its position or caption: it is the popup under
        // the first menu that holds the DailyReports command. That works the same for both
        // languages.
        for (int i = 0; i < file->GetItemCount(); ++i) {
            WMenuItem* print = file->GetItem(i);
            if (!print->IsPopup() || !print->FindItem(MenuId(MenuCommand::DailyReports)))
                continue;
            for (int j = 0; j < print->GetItemCount(); ++j) {
                WMenuItem* forms = print->GetItem(j);
                // Only a popup whose single item is a separator is emptied; one with real entries
                // stays as it is. Entries put into it later are not covered by the walk above and
                // need a handler of their own.
                if (forms->IsPopup() && forms->GetItemCount() == 1 && forms->GetItem(0)->IsSeparator())
                    forms->RemoveItem(0);
            }
        }
    }
}

// Sets properties only and opens nothing. Three of the connections share the address data source,
// so the birthday and next-action queries each run on a connection apart from transaction_1.
void __Contact_Base::configureConnections()
{
    // The names do real work: configureQueries ties each query to its connection by this name, so
    // they must differ and be set before it runs.
    transaction_1.SetName("Contact::transaction_1");
    transaction_1.SetDataSource(kAddressDataSource);
    transaction_1.SetAutoConnect(true);
    transaction_1.SetAccessMode(WTransaction::AccessMode::ReadWrite);

    transaction_message.SetName("Contact::transaction_message");
    transaction_message.SetDataSource(kMessageDataSource);
    transaction_message.SetUserID(kDatabaseUser);
    transaction_message.SetPassword(startup::kDatabasePassword);
    transaction_message.SetAutoConnect(true);
    transaction_message.SetAccessMode(WTransaction::AccessMode::ReadOnly);

    transaction_zipcity.SetName("Contact::transaction_zipcity");
    transaction_zipcity.SetDataSource(kZipcityDataSource);
    transaction_zipcity.SetUserID(kDatabaseUser);
    transaction_zipcity.SetPassword(startup::kDatabasePassword);
    transaction_zipcity.SetAccessMode(WTransaction::AccessMode::ReadOnly);

    transaction_birthdate.SetName("Contact::transaction_birthdate");
    transaction_birthdate.SetDataSource(kAddressDataSource);
    transaction_birthdate.SetConnectParameters(kThreadParameters);
    transaction_birthdate.SetAccessMode(WTransaction::AccessMode::ReadWrite);

    transaction_checknextaction.SetName("Contact::transaction_checknextaction");
    transaction_checknextaction.SetDataSource(kAddressDataSource);
    transaction_checknextaction.SetConnectParameters(kThreadParameters);
    transaction_checknextaction.SetAccessMode(WTransaction::AccessMode::ReadOnly);
}

// Returns normally both after a success and when the user chooses to go on, so callers that need
// the connection ask IsConnected() afterwards.
void __Contact_Base::connectAtCreation(WTransaction& transaction)
{
    if (transaction.Connect())
        return;
    const WDataErrorList& errors = transaction.GetErrors();
    // Only the first error is shown; with an empty list the reason is left empty.
    const std::string reason = errors.empty() ? std::string() : errors.front().Message;
    // The UI texts are not loaded yet: the box speaks the language the toolkit was given at the start.
    const int language = ToolkitLanguage();
    const std::string text =
        startup::ConnectFailureText(transaction.GetDataSource(), transaction.GetName(), reason, language);
    // No is the default, so a hasty Enter (or a run nobody watches) does not end the program.
    const int answer = WMessageBox::Message(this, startup::ConnectFailureCaption(language), text,
                                            MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
    // _exit ends the process at once, without destructors or exit handlers; the status is 58, the
    // low byte 0x3A. Any answer other than Yes continues the creation without this connection.
    if (answer == IDYES)
        ::_exit(kAutoConnectExitCode);
}

// One table row per query, applied by a single loop, so a new query needs just a row here and its
// member in the class.
void __Contact_Base::configureQueries()
{
    struct QuerySetting {
        WQuery* query;
        const char* name;
        WTransaction* transaction;
        WQuery::CursorType cursor;
        const char* sql;
    };
    using Cursor = WQuery::CursorType;
    // The new address id is the highest one plus one: with 41 as the maximum the query gives 42,
    // while an empty table gives NULL, not 1. The next-action count takes two parameters, first
    // the user and then the group. It counts open actions dated today or earlier that belong to
    // that user, to that group, or to nobody.
    const QuerySetting settings[] = {
        {&query_update, "Contact::query_update", &transaction_1, Cursor::Static, ""},
        {&query_newaddressid, "Contact::query_newaddressid", &transaction_1, Cursor::Static,
         "SELECT  max(addressid)+1\nFROM DBA.ADDRESS ADDRESS"},
        {&query_checkdb, "Contact::query_checkdb", &transaction_1, Cursor::Dynamic, ""},
        {&query_calcbirthdate, "Contact::query_calcbirthdate", &transaction_birthdate,
         Cursor::Static, ""},
        {&query_checknextaction, "Contact::query_checknextaction", &transaction_checknextaction,
         Cursor::Static,
         "select count (actionid) from nextactions\nwhere\ndatedone is null\n AND ( "
         "(nextactions.kontaktuser = ?) OR (nextactions.kontaktgroup = ? and not "
         "nextactions.kontaktgroup is NULL) OR (nextactions.kontaktgroup is NULL AND "
         "nextactions.kontaktuser is NULL) ) AND Date(dateaction) <= Today(*) \n\n"},
        {&query_types, "Contact::query_types", &transaction_1, Cursor::Dynamic,
         "SELECT ADDRESSTYPE.TYPEID, ADDRESSTYPE.TYPENAME FROM DBA.ADDRESSTYPE ADDRESSTYPE "
         "ORDER BY ADDRESSTYPE.TYPENAME COLLATE LOCALE"},
        {&query_countrycode, "Contact::query_countrycode", &transaction_1, Cursor::Dynamic,
         "SELECT  COUNTRYCODE.CCODEID, COUNTRYCODE.CODE\nFROM DBA.COUNTRYCODE COUNTRYCODE\n"
         "ORDER BY CODE COLLATE LOCALE"},
        {&query_exportprintdata, "Contact::query_exportprintdata", &transaction_1,
         Cursor::Static, ""},
    };
    for (const QuerySetting& setting : settings) {
        setting.query->SetName(setting.name);
        // The link goes by name, not by pointer, so the transaction must have its name already.
        setting.query->SetTransactionName(setting.transaction->GetName());
        setting.query->SetCursorType(setting.cursor);
        setting.query->SetSQL(setting.sql);
    }
    // These two lists are opened right away; the other queries only receive their settings here.
    query_types.Open();
    query_countrycode.Open();
}

void __Contact_Base::createPages()
{
    // A page costs its queries and windows: only the selected tab's page is made now, the
    // others when their tab is first selected.
    for (int i = 0; i < kContactPageCount; ++i)
        tabctrl->InsertTab(i, kContactTabCaptions[static_cast<std::size_t>(i)]);
    // Asked after all tabs are inserted, so the control has a selection to report.
    ensurePage(tabctrl->GetSelected());
    // Set only after the start-up page is complete; set earlier, ensurePage would report that page
    // through PageCreated as well.
    pagesReady_ = true;
}

void __Contact_Base::SetControlOrder()
{
    // The base arranges the children first and the tab control is moved afterwards, so its place
    // is decided last.
    WForm::SetControlOrder();
    if (tabctrl)
        tabctrl->Lower();
}

// The same table serves both directions, so what is added is exactly what is removed. The entries
// point to virtual functions, so the overrides in Contact are called although the table names the
// base.
void __Contact_Base::RegisterEvents(bool on)
{
    using Handler = bool (__Contact_Base::*)(WObject*, WEventData*);
    struct Binding {
        int event;
        Handler handler;
    };
    // The window's table; Close is registered after DefaultClose, so it runs before it.
    static const Binding windowTable[] = {
        {WEvent::Show, &__Contact_Base::Contact_Show},
        {WEvent::Size, &__Contact_Base::Contact_Size},
        {WEvent::MenuInit, &__Contact_Base::Contact_MenuInit},
        {WEvent::Command, &__Contact_Base::Contact_Command},
        {WEvent::Help, &__Contact_Base::Contact_Help},
        {WEvent::DropFiles, &__Contact_Base::Contact_DropFiles},
        {WEvent::User, &__Contact_Base::Contact_User},
        {WEvent::QueryClose, &__Contact_Base::Contact_QueryClose},
        {WEvent::Close, &__Contact_Base::Contact_Close},
    };
    for (const Binding& binding : windowTable) {
        if (on)
            AddEventHandler(binding.event, this, binding.handler);
        else
            RemoveEventHandler(binding.event, this, binding.handler);
    }
    // The tab control may be gone already when the tables are removed during destruction.
    if (tabctrl) {
        if (on) {
            tabctrl->AddEventHandler(WEvent::Create, this, &__Contact_Base::tabctrl_Create);
            tabctrl->AddEventHandler(WEvent::SelectionChanged, this, &__Contact_Base::SelectForm);
        } else {
            tabctrl->RemoveEventHandlers(this);
        }
    }
    if (on)
        timer_repaint.AddEventHandler(WEvent::Timer, this, &__Contact_Base::timer_repaint_Timer);
    else
        timer_repaint.RemoveEventHandlers(this);
}

// The last stop of a close: it was registered first and runs after Contact_Close. The window is
// destroyed before the quit message is posted, so the Destroy handlers run while the message loop
// is still alive.
bool __Contact_Base::DefaultClose(WObject*, WEventData*)
{
    Destroy();
    PostQuitMessage(0);
    return true;
}

bool __Contact_Base::timer_repaint_Timer(WObject*, WEventData*)
{
    timer_repaint.Stop();
    Invalidate();
    return false;
}

// CreateChildren calls this directly, with null event data, and ignores the result; an override
// must not read the data.
bool __Contact_Base::Contact_Create(WObject*, WEventData*) { return false; }
bool __Contact_Base::Contact_Show(WObject*, WEventData*) { return false; }
bool __Contact_Base::Contact_Size(WObject*, WEventData*) { return false; }
bool __Contact_Base::Contact_MenuInit(WObject*, WEventData*) { return false; }
bool __Contact_Base::Contact_Command(WObject*, WEventData*) { return false; }
bool __Contact_Base::Contact_Help(WObject*, WEventData*) { return false; }
bool __Contact_Base::Contact_DropFiles(WObject*, WEventData*) { return false; }
bool __Contact_Base::Contact_User(WObject*, WEventData*) { return false; }
bool __Contact_Base::Contact_QueryClose(WObject*, WEventData*) { return false; }
bool __Contact_Base::Contact_Close(WObject*, WEventData*) { return false; }
bool __Contact_Base::Contact_Destroy(WObject*, WEventData*) { return false; }
bool __Contact_Base::MenuItem_Click(WObject*, WEventData*) { return false; }
bool __Contact_Base::menu_File_Init(WObject*, WEventData*) { return false; }
bool __Contact_Base::tabctrl_Create(WObject*, WEventData*) { return false; }
// Nothing in this class makes a page when the selection changes. An override has to ask for it
// through GetContactPage or GetPageForm.
bool __Contact_Base::SelectForm(WObject*, WEventData*) { return false; }
// The form has no window yet at this point, so an override can hand over values but not work with
// the page's controls.
void __Contact_Base::PreparePage(int, WModelessDialog*) {}
void __Contact_Base::PageCreated(int, WModelessDialog*) {}
