// The extended search pages: the window built from the page's control table, its lookup lists
// on the dialog's read-only connection, its terms over the controls, the date check, the date
// buttons and the clear buttons.
#include "search/extended/search_extended2_page.h"

#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wbinding.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlabelfit.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "search/extended/core/birthdate_lists.h"
#include "search/extended/core/date_box_check.h"
#include "search/extended/search_extended2.h"
#include "search/term_control_adapters.h"

#include <map>
#include <string>

using extsearch::LayoutEntry;
using extsearch::LayoutKind;

namespace {

// Only Title rows take this font; TableEntry leaves the font unset for the other kinds.
constexpr const char* kBoldFont = "8.MS Sans Serif.Bold";

// The main window's lists the address page shows; when the main window has none open (a page
// run on its own), the page reads the same list on the dialog's connection.
const std::map<std::string, std::string>& MainWindowLists()
{
    // The key does two jobs: it is the value a layout row carries in listQuery, and the name under
    // which the open query is looked up. A changed key must therefore change in the layout table
    // as well, and each statement must return the columns its rows ask for.
    static const std::map<std::string, std::string> lists = {
        {"Contact::query_countrycode", "SELECT  COUNTRYCODE.CCODEID, COUNTRYCODE.CODE\nFROM DBA.COUNTRYCODE COUNTRYCODE\n"
                                       "ORDER BY CODE COLLATE LOCALE"},
        {"Contact::query_types", "SELECT ADDRESSTYPE.TYPEID, ADDRESSTYPE.TYPENAME FROM DBA.ADDRESSTYPE ADDRESSTYPE "
                                 "ORDER BY ADDRESSTYPE.TYPENAME COLLATE LOCALE"},
    };
    return lists;
}

// The control of a table row; a list shows its entries in the program's language.
WControlEntry TableEntry(const LayoutEntry& e, bool english)
{
    // Every row starts as a label, so Label and Title need no slot of their own; the other kinds
    // replace it.
    WControlEntry entry{.slot = WControlSlot::Named<WLabel>(e.name), .id = e.id, .rect = e.rect};
    switch (e.kind) {
    case LayoutKind::Label:
        break;
    case LayoutKind::Title:
        entry.font = kBoldFont;
        break;
    case LayoutKind::Text:
        entry.slot = WControlSlot::Named<WTextBox>(e.name);
        entry.style = WStyle::Border;
        entry.textLimit = e.textLimit;
        break;
    case LayoutKind::Date:
        entry.slot = WControlSlot::Named<WMaskedTextBox>(e.name);
        entry.style = WStyle::Border;
        // The mask fixes only the places, two, two and four between slashes. Whether they form a
        // date is checked when the box loses the focus.
        entry.mask = "##/##/####";
        break;
    case LayoutKind::List:
        entry.slot = WControlSlot::Named<WComboBox>(e.name);
        // A row without a query gets an unbound list, which has to be filled in code, as
        // PageCreate does for the birthdate lists.
        if (e.listQuery) {
            entry.listQuery = e.listQuery;
            // The English columns are used only where the row has them; otherwise an English
            // program shows the ordinary ones.
            entry.listColumns = english && e.englishListColumns ? e.englishListColumns : e.listColumns;
        }
        break;
    case LayoutKind::Check:
        entry.slot = WControlSlot::Named<WCheckBox>(e.name);
        break;
    // Both kinds are the same control here; LayOut tells them apart by the row's kind when it
    // gives them picture and handler.
    case LayoutKind::DateButton:
    case LayoutKind::ClearButton:
        entry.slot = WControlSlot::Named<WPictureButton>(e.name);
        break;
    }
    return entry;
}

}  // namespace

// Nothing is built yet: the Create event starts LayOut, which makes the controls, calls FillLists
// and ends with PageCreate. The dialog is kept by reference and must outlive the page, which uses
// its connection, log and term collection.
SearchExtended2Page::SearchExtended2Page(extsearch::Page page, SearchExtended2& dialog) : page_(page), dialog_(dialog)
{
    const extsearch::PageLayout& layout = extsearch::LayoutOf(page_);
    SetName(layout.className);
    WFormResource resource;
    resource.dialogRect = {0, 0, 494, 230};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &SearchExtended2Page::LayOut);
    AddEventHandler(WEvent::Destroy, this, &SearchExtended2Page::Destroyed);
}

SearchExtended2Page::~SearchExtended2Page()
{
    // The terms learn that their controls are gone before the controls go.
    termControls_.clear();
    // Destroying the window here, while queries_ still exists, lets the Destroyed handler close
    // the page's queries. It then finds termControls_ already empty.
    if (IsCreated())
        Destroy();
}

bool SearchExtended2Page::Create(WWindow* parent)
{
    return WModelessDialog::Create(parent);
}

// Finds the row by the control's name, so names must be unique within a page. The result points
// into the layout table and is null for an object that is no control or has no row.
const LayoutEntry* SearchExtended2Page::EntryOf(WObject* control) const
{
    auto* window = dynamic_cast<WControl*>(control);
    if (!window)
        return nullptr;
    for (const LayoutEntry& entry : extsearch::LayoutOf(page_).entries)
        if (window->GetName() == entry.name)
            return &entry;
    return nullptr;
}

bool SearchExtended2Page::LayOut(WObject*, WEventData*)
{
    const extsearch::PageLayout& layout = extsearch::LayoutOf(page_);
    // Any primary language other than 7 counts as English for the choice of list columns.
    const bool english = dialog_.GetServices().GetPrimaryLanguage() != 7;
    std::vector<WControlEntry> table;
    for (const LayoutEntry& entry : layout.entries)
        table.push_back(TableEntry(entry, english));
    CreateControls(this, table);

    // A second pass, since FindControl can find the buttons only after CreateControls. The cast
    // gives null for rows of other kinds, so the pointer is used only inside the two button
    // branches.
    for (const LayoutEntry& entry : layout.entries) {
        auto* button = dynamic_cast<WPictureButton*>(FindControl(entry.name));
        if (entry.kind == LayoutKind::DateButton) {
            button->SetMissingPicture(WStandardPicture::InfoView, "x-office-calendar");
            button->AddEventHandler(WEvent::Click, this, &SearchExtended2Page::DateButtonClick);
        } else if (entry.kind == LayoutKind::ClearButton) {
            button->SetMissingPicture(WStandardPicture::Trash, "edit-clear");
            button->AddEventHandler(WEvent::Click, this, &SearchExtended2Page::ClearButtonClick);
        }
    }
    // The lists are filled before PageCreate adds the terms, so the terms meet lists that already
    // have their entries; the birthdate lists are the exception and are filled after them.
    FillLists();
    return PageCreate();
}

void SearchExtended2Page::FillLists()
{
    const extsearch::PageLayout& layout = extsearch::LayoutOf(page_);
    // The page's own lists, read once now on the dialog's connection.
    for (const auto& [name, sql] : layout.queries) {
        // A query that cannot be opened is logged and the page goes on without its entries. Opened
        // or not, it is kept in queries_ until Destroyed.
        auto query = std::make_unique<WQuery>();
        query->SetName(name);
        query->SetTransaction(&dialog_.transaction_searchext2);
        if (query->Open(sql))
            FillBoundLists(this, *query);
        else
            dialog_.WriteLog(std::string(layout.className) + "::FillLists - cannot open " + name, 1);
        queries_.push_back(std::move(query));
    }
    // These two belong to the dialog and serve all its pages, so the page does not close them; the
    // dialog does so after its pages are gone.
    FillBoundLists(this, dialog_.query_searchext2_user);
    FillBoundLists(this, dialog_.query_searchext2_group);
    for (const LayoutEntry& entry : layout.entries) {
        // A row with no query and a row whose query is not in the map both end up at end() and are
        // skipped.
        const auto list = entry.listQuery ? MainWindowLists().find(entry.listQuery) : MainWindowLists().end();
        if (list == MainWindowLists().end())
            continue;
        auto* combo = dynamic_cast<WComboBox*>(FindControl(entry.name));
        // An open query of the main window is only borrowed: its rows are shown without a new
        // read, and it stays open.
        if (WQuery* shared = WQuery::Find(list->first); shared && shared->IsOpen()) {
            FillComboFromQuery(combo, *shared, entry.listColumns);
            continue;
        }
        // Needed for this one list only. The entries are in the combo before the query goes out of
        // scope, so it is not put into queries_.
        WQuery own(&dialog_.transaction_searchext2);
        if (own.Open(list->second))
            FillComboFromQuery(combo, own, entry.listColumns);
    }
}

bool SearchExtended2Page::PageCreate()
{
    const extsearch::PageLayout& layout = extsearch::LayoutOf(page_);
    for (const LayoutEntry& entry : layout.entries) {
        // A row is skipped when it has neither tag nor prefix; a suffix alone sets no text. With
        // no tag, a prefix "(" and a suffix ")" the control would show "()". The prefix may be
        // empty but not null, as it is read here.
        if (!entry.textTag && !*entry.prefix)
            continue;
        const std::string text = entry.textTag ? GetUiText(entry.textTag) : std::string();
        FindControl(entry.name)->SetText(entry.prefix + text + entry.suffix);
    }
    // A renamed field's caption may need more room than its label was made with.
    FitLabelsBesideFields(*this);
    for (const LayoutEntry& entry : layout.entries)
        if (entry.kind == LayoutKind::Date)
            FindControl(entry.name)->AddEventHandler(WEvent::LostFocus, this,
                                                     &SearchExtended2Page::MaskedTextBoxLostFocusEvent);

    // The terms read the controls through adapters that live as long as the controls.
    extsearch::PageControls controls;
    // The adapter follows from the control's real class, not from the specification. Date boxes
    // are taken as text boxes too.
    for (const extsearch::TermControlSpec& spec : extsearch::TermControlsOf(page_)) {
        WControl* control = FindControl(spec.name);
        std::unique_ptr<TermControl> adapter;
        if (auto* box = dynamic_cast<WTextBox*>(control))
            adapter = std::make_unique<WindowTextControl>(box);
        else if (auto* combo = dynamic_cast<WComboBox*>(control))
            adapter = std::make_unique<WindowListControl>(combo);
        else if (auto* check = dynamic_cast<WCheckBox*>(control))
            adapter = std::make_unique<WindowCheckControl>(check);
        // A name without a control, or with one of another class, costs only this adapter: it is
        // logged and the remaining ones are still made.
        if (!adapter) {
            dialog_.WriteLog(std::string(layout.className) + "::PageCreate - no control " + spec.name, 1);
            continue;
        }
        // The raw pointer is taken before the move, which leaves adapter empty. The adapter itself
        // does not change its address when termControls_ takes it over or grows, so the pointer
        // stays valid until that vector is cleared.
        controls.Add(spec.name, adapter.get());
        termControls_.push_back(std::move(adapter));
    }
    extsearch::AddPageTerms(page_, dialog_.GetTermCollection(), controls);

    if (page_ == extsearch::Page::Person) {
        // The names must match List rows of the person page's table. Each entry gets its visible
        // text and its key written as decimal text, so key 7 is stored as "7".
        const std::pair<const char*, extsearch::BirthdatePart> lists[] = {
            {"cb_searchext2pers_birthdate_day", extsearch::BirthdatePart::Day},
            {"cb_searchext2pers_birthdate_month", extsearch::BirthdatePart::Month},
            {"cb_searchext2pers_birthdate_year", extsearch::BirthdatePart::Year},
        };
        for (const auto& [name, part] : lists) {
            auto* combo = dynamic_cast<WComboBox*>(FindControl(name));
            for (const auto& item : extsearch::BirthdateItems(part))
                combo->AddItem(item.text, std::to_string(item.key));
        }
    }
    return false;
}

bool SearchExtended2Page::Destroyed(WObject*, WEventData*)
{
    // The adapters go first, so the terms let go of their controls before anything else of the
    // page is released.
    termControls_.clear();
    for (auto& query : queries_)
        query->Close();
    queries_.clear();
    return false;
}

bool SearchExtended2Page::MaskedTextBoxLostFocusEvent(WObject* source, WEventData*)
{
    auto* box = dynamic_cast<WTextBox*>(source);
    const extsearch::PageLayout& layout = extsearch::LayoutOf(page_);
    // The checks run from left to right, so the dialog is asked only about a text that was really
    // refused. No message appears when the page has no date text of its own or when the dialog
    // already tells of the date.
    if (!box || !layout.dateTag || extsearch::IsAcceptedDateText(box->GetText()) || dialog_.TellsRefusedDate())
        return false;
    // The text stays and the focus moves on; the date term asks for nothing meanwhile.
    HMessageBox::Message(this, GetUiText("searchext2_caption"), GetUiText(layout.dateTag));
    dialog_.WriteLog(std::string(layout.className) + "::MaskedTextBoxLostFocusEvent - date format invalid", 2);
    return false;
}

bool SearchExtended2Page::DateButtonClick(WObject* source, WEventData*)
{
    // The button's row names the date box it serves in target, so one handler does for all date
    // buttons of a page.
    const LayoutEntry* entry = EntryOf(source);
    if (entry && entry->target)
        dialog_.PickDate(dynamic_cast<WMaskedTextBox*>(FindControl(entry->target)));
    return false;
}

bool SearchExtended2Page::ClearButtonClick(WObject* source, WEventData*)
{
    const LayoutEntry* entry = EntryOf(source);
    // A button without a row, without a target or with a target that is no list gives null, and
    // the click then does nothing.
    auto* combo = entry && entry->target ? dynamic_cast<WComboBox*>(FindControl(entry->target)) : nullptr;
    if (!combo)
        return false;
    // Index -1 leaves no entry chosen.
    combo->SetSelected(-1);
    // The term bound to the list marks itself modified, so the list of conditions drops it.
    combo->FireEvent(WEvent::SelectionChanged);
    return false;
}
