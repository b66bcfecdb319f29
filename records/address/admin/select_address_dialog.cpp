// The address picker: layout, the grid built from the configured statement's columns, the
// type-ahead search and the chosen address id as end value.
#include "records/address/admin/select_address_dialog.h"

#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/wbinding.h"
#include "platform/forms/wcursor.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlayout.h"
#include "records/address/admin/address_picker.h"
#include "search/terms/read_only_guard.h"

#include <vector>

namespace {

// Keys that add to the type-ahead text: the virtual keys of letters, digits and the blank are
// their characters.
bool isTypedCharacter(int key)
{
    // Letter keys arrive as capitals whatever the shift state. The range 'a' to 'z' must stay out,
    // as those codes belong to other keys, such as the number pad.
    return key == ' ' || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z');
}

// Opens the picker's statement, which comes from the UI texts and their field renames, under the
// read-only guard: it may read addresses but never change anything nor read password hashes. A
// connection that cannot be guarded runs nothing.
bool openGuarded(WQuery& query)
{
    WTransaction* transaction = query.GetTransaction();
    // Connects on demand, because the guard below needs a live connection to act on.
    if (!transaction || (!transaction->IsConnected() && !transaction->Connect()))
        return false;
    // The guard lives until the function returns and so covers Open; IsActive is tested first, so
    // the statement is not opened when the guard did not take hold.
    const ReadOnlyStatementGuard guard(*transaction);
    return guard.IsActive() && query.Open();
}

}  // namespace

__SelectAddress_Base::__SelectAddress_Base()
{
    SetName("SelectAddress");
    WFormResource resource;
    resource.caption = "Select address";
    resource.dialogRect = {0, 0, 258, 243};
    resource.font = "8.MS Sans Serif";
    resource.sizable = true;
    SetFormResource(resource);
    query_seladr.SetName("SelectAddress::query_seladr");
    AddEventHandler(WEvent::Create, this, &__SelectAddress_Base::CreateChildren);
}

bool __SelectAddress_Base::CreateChildren(WObject*, WEventData*)
{
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_seladr_info), .id = 101, .rect = {5, 10, 250, 25}, .style = WStyle::MultiLineCaption,
         .resize = {0, 0, 100, 0}},
        {.slot = W_MEMBER(grid_seladr), .id = 102, .rect = {5, 35, 246, 175}, .style = WStyle::Border,
         .resize = {0, 0, 100, 100}},
        // Enter takes the highlighted address, as a double click does.
        {.slot = W_MEMBER(btn_seladr_ok), .id = 103, .rect = {30, 225, 50, 14}, .style = WStyle::DefaultButton,
         .resize = {0, 100, 0, 0}},
        {.slot = W_MEMBER(btn_seladr_cancel), .id = 104, .rect = {180, 225, 50, 14}, .resize = {100, 100, 0, 0}},
    });
    return false;
}

SelectAddress::SelectAddress()
{
    // Has to run after CreateChildren from the base constructor, as it uses the buttons and the
    // grid.
    InsertEventHandler(WEvent::Create, 1, this, &SelectAddress::SelectAddress_Create);
    AddEventHandler(WEvent::Destroy, this, &SelectAddress::SelectAddress_Destroy);
    AddEventHandler(WEvent::Size, this, &SelectAddress::SelectAddress_Size);
    // Single shot, so a pause in typing starts one search and not a repeating one.
    timer_seladr.SetSingleShot(true);
    timer_seladr.AddEventHandler(WEvent::Timer, this, &SelectAddress::timer_seladr_Timer);
}

int SelectAddress::Create(WForm* owner)
{
    const int end = WDialog::Create(owner);
    // Negative end values become 0, so a caller can take a result above 0 as an address id.
    return end > 0 ? end : 0;
}

void SelectAddress::log(const std::string& text, int level) const
{
    if (MainWindow)
        MainWindow->WriteDebugLog(text, level);
}

bool SelectAddress::SelectAddress_Create(WObject*, WEventData*)
{
    if (MainWindow)
        MainWindow->RegisterPopup(this);
    btn_seladr_cancel->SetText(GetUiText("seladr_cancel"));
    btn_seladr_ok->SetText(GetUiText("seladr_ok"));
    btn_seladr_ok->AddEventHandler(WEvent::Click, this, &SelectAddress::btn_seladr_ok_Click);
    btn_seladr_cancel->AddEventHandler(WEvent::Click, this, &SelectAddress::btn_seladr_cancel_Click);
    grid_seladr->AddEventHandler(WEvent::KeyDown, this, &SelectAddress::grid_seladr_KeyDown);

    if (MainWindow)
        query_seladr.SetTransaction(MainWindow->GetTransaction());
    std::string statement = GetUiText("seladr_sql");
    SetText(CaptionText);
    lbl_seladr_info->SetText(InfoText);
    // The suffix is joined on without a separator and must bring its own leading blank and fit the
    // end of the configured statement.
    if (!SqlSuffix.empty())
        statement += SqlSuffix;
    query_seladr.SetSQL(statement);
    // UpdateGrid needs the full statement in the query. It opens a layout variant of it, then
    // closes that and puts this statement back for the open below.
    UpdateGrid();

    bool rows = false;
    if (!openGuarded(query_seladr)) {
        log("SelectAddress::SelectAddress_Create - query open failed: SQL = " + statement, 1);
    } else {
        rows = query_seladr.MoveFirst();
        if (!rows)
            log("SelectAddress::SelectAddress_Create - no data: SQL = " + statement, 2);
    }
    // A failed open and an empty result look the same to the user; the log tells them apart, with
    // level 1 for the failure and 2 for no data.
    if (!rows) {
        HMessageBox::Message(this, CaptionText, GetUiText("seladr_nodata"));
        EndDialog(0);
        return false;
    }
    // The query stays open after the grid is filled, because the OK handler reads the chosen id
    // from it.
    FillGridFromQuery(grid_seladr, query_seladr);
    sizeColumns();
    grid_seladr->SetCurrentRow(0);
    grid_seladr->SetFocus();
    return false;
}

bool SelectAddress::SelectAddress_Destroy(WObject*, WEventData*)
{
    // Stops a pending search, whose handler would otherwise use the grid while the dialog is going
    // away.
    timer_seladr.Stop();
    if (MainWindow)
        MainWindow->UnregisterPopup(this);
    return false;
}

void SelectAddress::UpdateGrid()
{
    // Kept so that each way out of this method can restore the caller's statement.
    const std::string previous = query_seladr.GetSQL();
    const std::string layout = addressadmin::PickerLayoutStatement(previous);
    query_seladr.SetSQL(layout);
    if (!openGuarded(query_seladr)) {
        log("SelectAddress::UpdateGrid - query open failed, SQL = " + layout, 1);
        query_seladr.SetSQL(previous);
        return;
    }
    const int count = query_seladr.GetColumnCount();
    // At least one column must remain after the hidden ones, otherwise the grid would have nothing
    // to show.
    if (count <= addressadmin::kPickerHiddenColumns) {
        log("SelectAddress::UpdateGrid - invalid SQL, not enough fields, SQL = " + layout, 1);
        query_seladr.Close();
        query_seladr.SetSQL(previous);
        return;
    }
    std::string columns;
    grid_seladr->SetColumnCount(count - addressadmin::kPickerHiddenColumns);
    // Query columns count from 1 and grid columns from 0. If one column were hidden, query column
    // 2 would become grid column 0.
    for (int c = addressadmin::kPickerHiddenColumns + 1; c <= count; ++c) {
        const std::string name = query_seladr.GetColumnName(c);
        grid_seladr->SetColumnTitle(c - addressadmin::kPickerHiddenColumns - 1, name);
        columns += (columns.empty() ? "" : ";") + name;
    }
    grid_seladr->SetColumnList(columns);
    sizeColumns();
    query_seladr.Close();
    query_seladr.SetSQL(previous);
}

void SelectAddress::sizeColumns()
{
    const int count = grid_seladr->GetColumnCount();
    const int width = addressadmin::PickerColumnWidth(grid_seladr->GetRect().width, count);
    for (int c = 0; c < count; ++c)
        grid_seladr->SetColumnWidth(c, width);
}

// The grid pointer is tested because a size event may come before the controls exist.
bool SelectAddress::SelectAddress_Size(WObject*, WEventData*)
{
    // The grid follows the dialog's size; its columns share the new width.
    if (grid_seladr)
        sizeColumns();
    return false;
}

bool SelectAddress::grid_seladr_KeyDown(WObject*, WEventData* data)
{
    auto* key = dynamic_cast<WKeyEventData*>(data);
    // Combinations with Ctrl or Alt are left alone, so shortcuts do not end up in the search text.
    if (!key || key->control || key->alt)
        return false;
    if (!isTypedCharacter(key->key))
        return false;
    typeAhead_ += addressadmin::TypeAheadCharacter(static_cast<char>(key->key));
    // Each accepted key starts the timer anew, so the letters of a quickly typed word are
    // collected in typeAhead_ and searched together.
    timer_seladr.Start(addressadmin::kPickerTypeAheadMs);
    return true;
}

bool SelectAddress::timer_seladr_Timer(WObject*, WEventData*)
{
    WaitCursor wait;
    // With no current column the search uses the first one; the row below is treated the same way.
    const int column = std::max(0, grid_seladr->GetCurrentColumn());
    const int rows = grid_seladr->GetRowCount();
    std::vector<std::string> values;
    values.reserve(static_cast<std::size_t>(std::max(0, rows)));
    for (int row = 0; row < rows; ++row)
        values.push_back(grid_seladr->GetCell(row, column));
    const int current = std::max(0, grid_seladr->GetCurrentRow());
    const auto found = addressadmin::FindTypeAheadRow(values, static_cast<std::size_t>(current), typeAhead_);
    // Without a match the search ran to the end of the result.
    if (rows > 0)
        grid_seladr->SetCurrentRow(found ? static_cast<int>(*found) : rows - 1);
    // Cleared with or without a match, so the next key begins a new search text.
    typeAhead_.clear();
    return false;
}

bool SelectAddress::btn_seladr_ok_Click(WObject*, WEventData*)
{
    const int row = grid_seladr->GetCurrentRow();
    std::int64_t addressId = 0;
    // Grid rows count from 0 and query rows from 1, so grid row 4 is query row 5. This relies on
    // the grid keeping the query's row order, and on the configured statement having the address
    // id as its first column.
    if (row >= 0 && query_seladr.IsOpen() && query_seladr.MoveTo(row + 1))
        addressId = query_seladr.GetLong(1);
    // An id of 0 stands for no usable row; the message is shown and the dialog stays open for
    // another choice.
    if (addressId != 0) {
        EndDialog(static_cast<int>(addressId));
        return false;
    }
    HMessageBox::Message(this, CaptionText, GetUiText("seladr_nosol"));
    return false;
}

bool SelectAddress::btn_seladr_cancel_Click(WObject*, WEventData*)
{
    EndDialog(0);
    return false;
}

int RunSelectAddress(WForm* owner, ContactServices& services, const std::string& captionText,
                     const std::string& infoText, const std::string& sqlSuffix)
{
    // The fields are set before Create, since the Create handler reads them to build the statement
    // and the texts.
    SelectAddress dialog;
    dialog.MainWindow = &services;
    dialog.CaptionText = captionText;
    dialog.InfoText = infoText;
    dialog.SqlSuffix = sqlSuffix;
    return dialog.Create(owner);
}
