// __Contact_Base: the generated layer of the main window. It makes what the window's layout
// describes: the window itself, the German and English menu bars with every command, the tab
// control with its five pages, the resize timer, the five database connections and the queries
// of the main window, and the handler tables that bind the window's events to Contact.
// Contact overrides the handlers it implements; the others keep the base's "not handled".
#pragma once

#include "app/menu_command.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/wform.h"
#include "platform/forms/wtimer.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ContactPage;
class WMenu;
class WMenuItem;
class WTabControl;
struct WMenuEntry;

// One line of the main window's menu resources: both menu bars share structure and command
// numbers; only captions, hints and the initial check marks differ.
struct ContactMenuLine {
    int level;
    MenuCommand command;  // None for a popup or a separator
    const char* german;
    const char* english;
    unsigned germanState = 0;
    unsigned englishState = 0;
    const char* germanHint = "";
    const char* englishHint = "";
};

// The menu resources "ID_Contact_menu_ger" and "ID_Contact_menu_eng", in resource order.
const std::vector<ContactMenuLine>& ContactMenuLines();
// The menu table of one language, as WMenu::Create reads it.
std::vector<WMenuEntry> ContactMenuTable(bool german);

inline constexpr int kContactPageCount = 5;
// The design captions of the five tabs, in tab order.
inline constexpr std::array<const char*, kContactPageCount> kContactTabCaptions = {
    "Search", "Address", "Person", "Report", "Email"};
// The pictures of the five tabs (16 x 16, images/<name>.png), in tab order.
inline constexpr std::array<const char*, kContactPageCount> kContactTabPictures = {
    "tab_search", "tab_address", "tab_person", "tab_report", "tab_email"};

class ContactServices;

class __Contact_Base : public WForm {
public:
    __Contact_Base();
    ~__Contact_Base() override;

    // true: registers the handler tables of the window, the tab control and the timer;
    // false: removes them again (the window's Destroy handler does this).
    void RegisterEvents(bool on);

    WMenu* GetGermanMenu() const { return menu_ger_.get(); }
    WMenu* GetEnglishMenu() const { return menu_eng_.get(); }
    WTabControl* GetTabControl() const { return tabctrl; }
    // The page on a tab (PAGE_SEARCH .. PAGE_EMAIL), created when it is first needed: a page
    // is made when its tab is first selected or when something asks for it. Null while the
    // window has no tab control (before its creation, after its destruction) or for an index
    // out of range.
    ContactPage* GetContactPage(int index);
    WModelessDialog* GetPageForm(int index);
    // The page only when it was created already; what is told to every page goes to these, as
    // a page made later reads its state when it is created.
    ContactPage* CreatedContactPage(int index) const;
    WModelessDialog* CreatedPageForm(int index) const;

    // The connections and queries, public as the layout's components always were.
    WTransaction transaction_1;
    WTransaction transaction_message;
    WTransaction transaction_zipcity;
    WTransaction transaction_birthdate;
    WTransaction transaction_checknextaction;
    WQuery query_update;
    WQuery query_newaddressid;
    WQuery query_checkdb;
    WQuery query_calcbirthdate;
    WQuery query_checknextaction;
    WQuery query_types;
    WQuery query_countrycode;
    WQuery query_exportprintdata;

protected:
    // The Create event: the layout in its order; calls Contact_Create near its end.
    bool CreateChildren(WObject* source, WEventData* data);
    // Destroys the window; for the application's main window also posts the quit message 0.
    bool DefaultClose(WObject* source, WEventData* data);
    // Puts the tab control first in the window's child order.
    void SetControlOrder();
    // Destroys the pages made so far (their Destroy events save their settings). A window
    // deleted without being closed calls it first, while the settings it hands the pages are
    // still there.
    void DestroyPages();

    // The handlers of the window's events, implemented by Contact. Each returns false here:
    // the event goes on as if nobody handled it.
    virtual bool Contact_Create(WObject* source, WEventData* data);
    virtual bool Contact_Show(WObject* source, WEventData* data);
    virtual bool Contact_Size(WObject* source, WEventData* data);
    virtual bool Contact_MenuInit(WObject* source, WEventData* data);
    virtual bool Contact_Command(WObject* source, WEventData* data);
    virtual bool Contact_Help(WObject* source, WEventData* data);
    virtual bool Contact_DropFiles(WObject* source, WEventData* data);
    virtual bool Contact_User(WObject* source, WEventData* data);
    virtual bool Contact_QueryClose(WObject* source, WEventData* data);
    virtual bool Contact_Close(WObject* source, WEventData* data);
    virtual bool Contact_Destroy(WObject* source, WEventData* data);
    // A menu item was chosen (the source is its WMenuItem, whose id is the command).
    virtual bool MenuItem_Click(WObject* source, WEventData* data);
    // The first popup of a menu bar ("&Datei" / "&File") is about to open (the source is the
    // menu bar it belongs to).
    virtual bool menu_File_Init(WObject* source, WEventData* data);
    // The tab control's Create event (tab icons) and its selection change (page switch).
    virtual bool tabctrl_Create(WObject* source, WEventData* data);
    virtual bool SelectForm(WObject* source, WEventData* data);
    // Gives a page what it asks of the main window beyond its services, before it is created.
    virtual void PreparePage(int index, WModelessDialog* form);
    // A page was created after the start-up page: it takes on what the window
    // told the pages created before it (font size, language, city lookup).
    virtual void PageCreated(int index, WModelessDialog* form);
    // One-shot repaint after a size correction: stops the timer and repaints the window.
    bool timer_repaint_Timer(WObject* source, WEventData* data);

    WTabControl* tabctrl = nullptr;
    WTimer timer_repaint;

private:
    struct PageSlot {
        std::unique_ptr<WModelessDialog> form;
        ContactPage* page = nullptr;
        // The page class's own Create (as a child of the given window).
        std::function<bool(WWindow*)> create;
    };

    void createMenus();
    void bindMenu(WMenu* menu);
    void configureConnections();
    void connectAtCreation(WTransaction& transaction);
    void configureQueries();
    // The tabs, and the page of the selected tab.
    void createPages();
    // Makes and creates the page of a tab when it does not exist yet; null when it cannot.
    PageSlot* ensurePage(int index);
    // The page object of a tab; empty while its class is not part of the program yet.
    PageSlot makePage(int index);
    // What the pages are given to reach the main window: its services.
    virtual ContactServices& PageServices() = 0;

    std::unique_ptr<WMenu> menu_ger_;
    std::unique_ptr<WMenu> menu_eng_;
    std::array<PageSlot, kContactPageCount> pages_;
    // The start-up page is made: pages made from now on are told PageCreated.
    bool pagesReady_ = false;
};
