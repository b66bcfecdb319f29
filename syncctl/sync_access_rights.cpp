// The rights window: layout, texts, and the grid filled from a fresh probe.
#include "syncctl/sync_access_rights.h"

#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlayout.h"
#include "syncctl/file_access_rights.h"

#include <algorithm>
#include <initializer_list>

// Shows the access rights to a file or folder in a grid and warns when a required one is not
// granted. The base class sets up the form and creates the controls; the derived class then adds
// texts and button handlers and fills the grid. The first table is a probe handed in beforehand or
// a fresh one, and later refreshes probe again. Both ways end in showTable, which writes the rows,
// switches the warning and enlarges the window to fit.
__SyncAccessRights_Base::__SyncAccessRights_Base()
{
    SetName("SyncAccessRights");
    WFormResource resource;
    resource.caption = "Zugriffsrechte";
    resource.dialogRect = {0, 0, 320, 232};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__SyncAccessRights_Base::CreateChildren);
}

bool __SyncAccessRights_Base::CreateChildren(WObject*, WEventData*)
{
    // The buttons end at 253 + 60 = 313, level with the grid's right edge at 7 + 306, and
    // fitGridToRows later moves what lies below the grid.
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_filename), .id = 104, .rect = {7, 7, 306, 10}, .text = "<dateiname>"},
        {.slot = W_MEMBER(grid_rights), .id = 101, .rect = {7, 20, 306, 140}, .style = WStyle::Border},
        {.slot = W_MEMBER(lbl_explanation), .id = 102, .rect = {7, 165, 306, 26}},
        {.slot = W_MEMBER(lbl_missing), .id = 105, .rect = {7, 193, 306, 12}, .font = "12.MS Sans Serif.Bold"},
        {.slot = W_MEMBER(btn_refresh), .id = 106, .rect = {187, 211, 60, 15}, .style = WStyle::DefaultButton},
        {.slot = W_MEMBER(btn_close), .id = 103, .rect = {253, 211, 60, 15}, .style = WStyle::CancelButton},
    });
    return false;
}

SyncAccessRights::SyncAccessRights(ContactServices& services) : services_(services)
{
    // This handler uses the controls CreateChildren makes, so it has to run after the base class's
    // Create handler; position 1 puts it behind that one.
    InsertEventHandler(WEvent::Create, 1, this, &SyncAccessRights::SyncAccessRights_Create);
    AddEventHandler(WEvent::Destroy, this, &SyncAccessRights::SyncAccessRights_Destroy);
    AddEventHandler(WEvent::User, this, &SyncAccessRights::SyncAccessRights_User);
}

SyncAccessRights::~SyncAccessRights() = default;

int SyncAccessRights::Create(WForm* owner)
{
    WDialog::Create(owner);
    return 0;
}

bool SyncAccessRights::IsRequired(const std::string& requirementText)
{
    // The decision hangs on the displayed text: one that begins with a capital N means not
    // required, and anything else, even an empty text, means required. Translations of the
    // requirement texts have to keep to this.
    return !requirementText.starts_with("N");
}

bool SyncAccessRights::SyncAccessRights_Create(WObject*, WEventData*)
{
    services_.RegisterPopup(this);
    // Remembered so that Destroy unregisters only a window that was registered, and only once.
    registered_ = true;
    SetText(GetUiText("syncaccessrights_caption"));
    lbl_explanation->SetText(GetUiText("syncaccessrights_explanation"));
    btn_close->SetText(GetUiText("syncaccessrights_close"));
    btn_refresh->SetText(GetUiText("syncaccessrights_refresh"));
    lbl_missing->SetText(GetUiText("syncaccessrights_missing_red"));
    lbl_missing->SetTextColor(255, 0, 0);
    grid_rights->SetColumnCount(4);
    for (int column = 0; column < 4; ++column)
        grid_rights->SetColumnTitle(column, GetUiText("syncaccessrights_col" + std::to_string(column)));
    // The columns share the grid's width by what their titles and values need, so the names of
    // the rights show whole and the short answers take no more room than they need.
    for (int column = 0; column < 4; ++column)
        grid_rights->SetColumnWidth(column, 0);
    btn_refresh->AddEventHandler(WEvent::Click, this, &SyncAccessRights::btn_refresh_Click);
    btn_close->AddEventHandler(WEvent::Click, this, &SyncAccessRights::btn_close_Click);
    // Filled at once: the user opened the window to see the rights.
    if (probed)
        showTable(*probed);
    else
        Refresh();
    return false;
}

bool SyncAccessRights::SyncAccessRights_Destroy(WObject*, WEventData*)
{
    if (registered_)
        services_.UnregisterPopup(this);
    registered_ = false;
    return false;
}

bool SyncAccessRights::SyncAccessRights_User(WObject*, WEventData*)
{
    // The event's data is not looked at: a User event simply means probe again.
    Refresh();
    return false;
}

bool SyncAccessRights::btn_refresh_Click(WObject*, WEventData*)
{
    Refresh();
    return false;
}

bool SyncAccessRights::btn_close_Click(WObject*, WEventData*)
{
    // The message box has this window as its owner, so it comes before EndDialog.
    HMessageBox::Message(this, GetText(), GetUiText("syncaccessrights_share"));
    EndDialog(0);
    return false;
}

void SyncAccessRights::Refresh()
{
    // Without a rights source the grid keeps what it shows, such as the table handed in as probed.
    if (rights)
        showTable(rights->GetAccessRights());
}

bool SyncAccessRights::IsNeededOfFolder(const tagHAccessRight& right)
{
    // True means that the right's own requirement text applies, not that the right is required.
    // For a folder, FILE_WRITE_ATTRIBUTES and DELETE get the "not needed" text instead.
    return !right.is_directory || (right.name != "FILE_WRITE_ATTRIBUTES" && right.name != "DELETE");
}

void SyncAccessRights::showTable(const std::vector<tagHAccessRight>& table)
{
    grid_rights->SetRowCount(static_cast<int>(table.size()));
    bool missing = false;
    for (int row = 0; row < static_cast<int>(table.size()); ++row) {
        const tagHAccessRight& right = table[static_cast<std::size_t>(row)];
        // The tag is built from the right's name, so a new right needs a UI text of its own. The
        // text fetched here is both shown in column 1 and judged by IsRequired.
        const std::string requirement = IsNeededOfFolder(right) ? GetUiText("syncaccessrights_" + right.name)
                                                                : GetUiText("syncaccessrights_notneeded");
        grid_rights->SetCell(row, 0, right.text);
        grid_rights->SetCell(row, 1, requirement);
        grid_rights->SetCell(row, 2, GetUiText(right.granted ? "syncaccessrights_granted" : "syncaccessrights_notgranted"));
        // A right that is not granted but also not required leaves column 3 empty and does not
        // raise the warning.
        const bool lacking = IsRequired(requirement) && !right.granted;
        grid_rights->SetCell(row, 3, lacking ? GetUiText("syncaccessrights_missing") : std::string());
        missing = missing || lacking;
    }
    grid_rights->Invalidate();
    lbl_filename->SetText(file_name);
    // Set on each fill, so the warning disappears again once a refresh finds the rights granted.
    lbl_missing->Show(missing);
    fitGridToRows();
}

void SyncAccessRights::fitGridToRows()
{
    const WRect grid = grid_rights->GetRect();
    // The height still lacking for the rows: a grid 140 high whose rows need 200 has to grow by
    // 60.
    int grow = grid_rights->GetHeightForRows(grid_rights->GetRowCount()) - grid.height;
    const WRect client = GetClientRect();
    // The window stays on its screen: its title bar and frame take room there too.
    constexpr int kFrameRoom = 40;
    // Caps the growth at the room left on the screen. With a work area of 300 and a client height
    // of 232, 300 - 40 - 232 leaves 28 of those 60. A work area without height sets no cap.
    if (const WRect screen = GetScreenWorkArea(); screen.height > 0)
        grow = std::min(grow, screen.height - kFrameRoom - client.height);
    // The window only grows. A refresh with as many rows finds nothing lacking and moves nothing,
    // and fewer rows do not shrink it.
    if (grow <= 0)
        return;
    grid_rights->SetRect({grid.x, grid.y, grid.width, grid.height + grow});
    // Moves down by the same amount what stands below the grid; a control added there has to join
    // this list or the grid will cover it.
    for (WControl* below : std::initializer_list<WControl*>{lbl_explanation, lbl_missing, btn_refresh, btn_close}) {
        WRect place = below->GetRect();
        place.y += grow;
        below->SetRect(place);
    }
    SetClientSize(client.width, client.height + grow);
}
