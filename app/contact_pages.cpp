// Page switching and record navigation of the main window: the tabs' pictures, the state a page
// takes when it is made after start-up, the tab change, a record chosen beside the pages shown
// on the page on screen, the moves through the search page's result (which is the record cursor
// of the whole window) from any page, the accelerators F6 to F9, and the window size kept in the
// settings key.
#include "app/contact.h"

#include "base/core/contact_page.h"
#include "base/debuglog/debug_log_line.h"
#include "base/ui/program_pictures.h"
#include "platform/forms/wgraphics.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/win/format_message.h"
#include "records/address/address_form.h"
#include "search/search_form.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr int kAcceleratorFirst = 11000;  // F6 .. F9 give 11000 .. 11003

// The value of a text as an unsigned number; nullopt when it is none.
std::optional<int> sizeOf(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end == text->data() || value <= 0)
        return std::nullopt;
    return value;
}

}  // namespace

void Contact::PageCreated(int index, WModelessDialog* form)
{
    if (pageFontSize_ && form->IsCreated())
        form->SetFont(pageFontText(form->GetFont()));
    if (ContactPage* page = CreatedContactPage(index))
        page->UpdateLanguageText(language_.GetPrimaryLanguage());
    if (index == PAGE_ADDRESS && zipcityAvailable_) {
        if (auto* address = dynamic_cast<AddressForm*>(CreatedContactPage(index)))
            address->EnableLookupCity(true);
    }
}

void Contact::PostSelectForm(int index)
{
    PostUserEvent(this, 100, index);
}

void Contact::pageGotSelected(int index, const char* caller)
{
    ContactPage* page = index >= PAGE_SEARCH && index <= PAGE_EMAIL ? GetContactPage(index) : nullptr;
    if (index < PAGE_SEARCH || index > PAGE_EMAIL) {
        WriteDebugLog(std::string(caller) + " - unknown window was selected", debuglog::kError);
        return;
    }
    if (page)
        page->GotSelected();
}

bool Contact::tabctrl_Create(WObject*, WEventData*)
{
    WTabControl* tabs = GetTabControl();
    if (!tabs)
        return false;
    for (int i = 0; i < tabs->GetTabCount() && i < kContactPageCount; ++i) {
        const std::string picture = ButtonPicturePath(kContactTabPictures[static_cast<std::size_t>(i)]);
        const WIcon icon(picture);
        if (icon.IsEmpty())
            WriteDebugLog("Contact::tabctrl_Create - the tab picture " + picture + " cannot be read",
                          debuglog::kWarning);
        tabs->SetTabIcon(i, icon);
    }
    return false;
}

bool Contact::SelectForm(WObject*, WEventData*)
{
    if (closing_.load() || returningToEntry_)
        return true;
    WTabControl* tabs = GetTabControl();
    const int selected = tabs ? tabs->GetSelected() : -1;
    // The switch left a box with an entry its page could not take, and said so: the page stays
    // shown, with the focus in that box, as it stays at every other way out.
    if (entryTold_ && shownPage_ != selected && CreatedContactPage(shownPage_)) {
        returningToEntry_ = true;
        tabs->SetSelected(shownPage_);
        returningToEntry_ = false;
        CreatedContactPage(shownPage_)->FocusKeptText();
        return false;
    }
    shownPage_ = selected;
    // A text that the box left by the switch could not store is told once the switch is done, as
    // when the box is left by Tab, and stays in its box; a way out of the record asks about it.
    pageGotSelected(selected, "Contact::SelectForm");
    return false;
}

// The page on screen takes up the record at once: a record page and the e-mail page show it,
// the search page puts its cursor on the record's row when its result lists it.
bool Contact::ShowRecord(int addressId, int personId, RecordOwner owner)
{
    // An edit that cannot be stored keeps the user on the record when they choose to stay; the
    // record shown chosen again is no way out of it.
    if (!SetAddressId(addressId, personId, owner.groupId, owner.userId))
        return false;
    const WTabControl* tabs = GetTabControl();
    const int selected = tabs ? tabs->GetSelected() : -1;
    if (selected == PAGE_SEARCH) {
        if (auto* search = dynamic_cast<SearchForm*>(CreatedContactPage(PAGE_SEARCH)))
            search->PlaceCursorOnListed(addressId, personId);
    } else if (selected > PAGE_SEARCH && selected <= PAGE_EMAIL && CreatedContactPage(selected)) {
        pageGotSelected(selected, "Contact::ShowRecord");
    }
    return true;
}

void Contact::moveRecord(search::ResultMove move, const char* caller)
{
    // A move that reaches no other record (F6 or F7 on the first, F8 or F9 on the last) does
    // nothing: it asks nothing, and a text kept or typed stays in its box as it is. One that
    // reaches another record is a way out of the one shown: an edit that cannot be stored keeps
    // the user on it when they choose to stay. Next and Previous start from the row of the
    // record shown, which need not be the row the cursor was left on ("to address" of the
    // follow-up list shows any address), and skip the further rows (persons) of its address.
    auto* search = dynamic_cast<SearchForm*>(GetContactPage(PAGE_SEARCH));
    const std::optional<std::pair<int, int>> reached =
        search ? search->RecordAfterMove(move, GetAddressId(), GetPersonId()) : std::nullopt;
    if (!reached || IsCurrentRecord(reached->first, reached->second))
        return;
    if (!MayLeaveRecord())
        return;
    // The way out may have filled the result anew: the move is taken from it as it is now.
    search->MoveToRecordAfter(move, GetAddressId(), GetPersonId());
    const WTabControl* tabs = GetTabControl();
    pageGotSelected(tabs ? tabs->GetSelected() : -1, caller);
}

void Contact::AddressMoveFirstForm()
{
    moveRecord(search::ResultMove::First, "Contact::AddressMoveFirstForm");
}

void Contact::AddressMovePreviousForm()
{
    moveRecord(search::ResultMove::Previous, "Contact::AddressMovePreviousForm");
}

void Contact::AddressMoveNextForm()
{
    moveRecord(search::ResultMove::Next, "Contact::AddressMoveNextForm");
}

void Contact::AddressMoveLastForm()
{
    moveRecord(search::ResultMove::Last, "Contact::AddressMoveLastForm");
}

void Contact::AddressDeletedForm(int addressId)
{
    auto* search = dynamic_cast<SearchForm*>(GetContactPage(PAGE_SEARCH));
    const bool shown = search && search->ShowResultWithout(addressId);
    const WTabControl* tabs = GetTabControl();
    const int selected = tabs ? tabs->GetSelected() : -1;
    if (shown) {
        pageGotSelected(selected, "Contact::AddressDeletedForm");
        return;
    }
    // No address is left to show; the page says nothing of one deleted meanwhile. A user who
    // stays on the record shown (a text kept beside it) goes on seeing it.
    if (!SetAddressId(0, 0, 0, 0))
        return;
    if (ContactPage* page = selected >= PAGE_SEARCH && selected <= PAGE_EMAIL ? CreatedContactPage(selected) : nullptr)
        page->ShowNoRecord();
}

bool Contact::Contact_Command(WObject*, WEventData* event)
{
    auto* command = dynamic_cast<WCommandEventData*>(event);
    if (!command || command->notifyCode != 1)
        return false;
    switch (command->id - kAcceleratorFirst) {
    case 0:
        AddressMoveFirstForm();
        break;
    case 1:
        AddressMovePreviousForm();
        break;
    case 2:
        AddressMoveNextForm();
        break;
    case 3:
        AddressMoveLastForm();
        break;
    default:
        WriteDebugLog(win::formatMessage("Contact::Contact_Command - unhandled accelerator key, id = %1!u!",
                                         {static_cast<unsigned long long>(command->id)}),
                      debuglog::kWarning);
        break;
    }
    return false;
}

bool Contact::SaveWindowSize()
{
    if (IsMinimized())
        return true;
    if (!win::regKeyExists(registryRoot_, settingsKey_)) {
        WriteDebugLog("Contact::SaveWindowSize - failed to open registry", debuglog::kError);
        return false;
    }
    const win::RegistryKey key(registryRoot_, settingsKey_);
    const WRect rect = GetRect();
    const bool width = key.setText("WindowSize_X", win::formatMessage("%1!u!", {static_cast<unsigned long long>(rect.width)})) ==
                       win::RegStatus::Ok;
    const bool height = key.setText("WindowSize_Y", win::formatMessage("%1!u!", {static_cast<unsigned long long>(rect.height)})) ==
                        win::RegStatus::Ok;
    const bool maximised = key.setText("WindowMaximized", IsMaximized() ? "1" : "0") == win::RegStatus::Ok;
    return width && height && maximised;
}

bool Contact::RestoreWindowSize()
{
    if (!win::regKeyExists(registryRoot_, settingsKey_)) {
        WriteDebugLog("Contact::RestoreWindowSize - failed to open registry", debuglog::kError);
        return false;
    }
    const win::RegistryKey key(registryRoot_, settingsKey_);
    WRect rect = GetRect();
    if (const auto width = sizeOf(key.text("WindowSize_X")))
        rect.width = *width;
    if (const auto height = sizeOf(key.text("WindowSize_Y")))
        rect.height = *height;
    const WRect area = GetScreenWorkArea();
    if (!IsValid() || IsMinimized() || IsMaximized() || area.width <= 0 || area.height <= 0) {
        SetRect(rect);
        return true;
    }
    // The window with its frame (title bar included) stays inside the work area of its screen.
    const WRect client = GetRect();
    const WRect framed = GetFrameRect();
    const int frameWidth = std::max(0, framed.width - client.width);
    const int frameHeight = std::max(0, framed.height - client.height);
    rect.width = std::max(1, std::min(rect.width, area.width - frameWidth));
    rect.height = std::max(1, std::min(rect.height, area.height - frameHeight));
    SetRect({client.x, client.y, rect.width, rect.height});
    MoveFrameTo(area.x + (area.width - rect.width - frameWidth) / 2, area.y + (area.height - rect.height - frameHeight) / 2);
    if (key.text("WindowMaximized") == std::optional<std::string>("1"))
        SetMaximized(true);
    return true;
}
