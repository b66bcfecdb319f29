// The generated layer of the CSV import dialog: the dialog resource "ID_ImportCSV" with its
// controls and places.
#include "tools/csvimport/import_csv.h"

#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"

// Construction describes the window and leaves every control pointer null. The controls come into
// being when the Create event reaches CreateChildren, so code that runs before that event, such as
// a derived constructor, must not touch them.
__ImportCSV_Base::__ImportCSV_Base()
{
    SetName("ImportCSV");
    WFormResource resource;
    resource.caption = "CSV Import";
    // The control rectangles have to stay inside this size: the rightmost ones end at 458 + 70 =
    // 528 of 535, the lowest at 281 + 15 = 296 of 311.
    resource.dialogRect = {0, 0, 535, 311};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    // Registered in the base constructor, so the handler is in place before the body of a derived
    // constructor runs.
    AddEventHandler(WEvent::Create, this, &__ImportCSV_Base::CreateChildren);
}

bool __ImportCSV_Base::CreateChildren(WObject*, WEventData*)
{
    constexpr const char* kBold = "8.MS Sans Serif.Bold";
    // Each slot names the member that receives its control. The column list is sorted, so its line
    // numbers are not column numbers. The assignment list is not sorted, since its lines must stay
    // in step with assignedColumns_, and its fixed-width font keeps the arrows aligned. The mode
    // list and its label start hidden at the row of 78, between the target field and the list at
    // 98. Combo heights cover the opened list, as the rows are 18 apart.
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_import_avaiblecols), .id = 101, .rect = {7, 30, 190, 10}, .text = "Columns",
         .font = kBold},
        {.slot = W_MEMBER(lbl_import_usedcols), .id = 102, .rect = {210, 30, 318, 10}, .text = "Assignments",
         .font = kBold},
        {.slot = W_MEMBER(lb_import_csvfields), .id = 103, .rect = {7, 42, 190, 228},
         .style = WStyle::Border | WStyle::VScroll | WStyle::Sorted},
        {.slot = W_MEMBER(lb_import_assigned), .id = 104, .rect = {210, 98, 318, 172},
         .style = WStyle::Border | WStyle::VScroll | WStyle::SingleSelection, .font = "8.Courier New"},
        {.slot = W_MEMBER(cb_import_csvfields), .id = 105, .rect = {300, 42, 150, 120}, .style = WStyle::Sorted},
        {.slot = W_MEMBER(lbl_import_csvfields), .id = 106, .rect = {210, 44, 88, 10}, .text = "CSV column:"},
        {.slot = W_MEMBER(cb_import_qorfields), .id = 107, .rect = {300, 60, 150, 120}, .style = WStyle::Sorted},
        {.slot = W_MEMBER(lbl_import_qorfields), .id = 108, .rect = {210, 62, 88, 10}, .text = "Target field:"},
        {.slot = W_MEMBER(cb_import_detailmode), .id = 109, .rect = {300, 78, 150, 60}, .style = WStyle::Hidden},
        {.slot = W_MEMBER(lbl_import_detailmode), .id = 110, .rect = {210, 80, 88, 10}, .style = WStyle::Hidden,
         .text = "Missing values:"},
        {.slot = W_MEMBER(btn_import_add), .id = 111, .rect = {458, 41, 70, 14}, .style = WStyle::DefaultButton,
         .text = "Assign"},
        {.slot = W_MEMBER(btn_import_delete), .id = 112, .rect = {458, 59, 70, 14}, .text = "Remove"},
        {.slot = W_MEMBER(btn_import_execute), .id = 113, .rect = {392, 281, 64, 15}, .text = "Import"},
        {.slot = W_MEMBER(btn_import_save), .id = 114, .rect = {324, 281, 60, 15}, .text = "Save"},
        {.slot = W_MEMBER(btn_import_cancel), .id = 115, .rect = {464, 281, 64, 15}, .text = "Close"},
        {.slot = W_MEMBER(btn_import_load), .id = 116, .rect = {258, 281, 60, 15}, .text = "Load"},
        {.slot = W_MEMBER(lbl_import_csvfile), .id = 117, .rect = {7, 10, 60, 10}, .text = "CSV file:"},
        {.slot = W_MEMBER(btn_import_selectfile), .id = 118, .rect = {458, 8, 70, 15}, .text = "Suchen"},
        {.slot = W_MEMBER(tb_import_csvfilename), .id = 119, .rect = {70, 8, 380, 13},
         .style = WStyle::Border | WStyle::Disabled},
        {.slot = W_MEMBER(lbl_import_settings), .id = 120, .rect = {7, 284, 60, 10}, .text = "Settings:"},
        // The settings file's name is shown, not typed: Tab passes it by.
        {.slot = W_MEMBER(tb_import_settings), .id = 121, .rect = {70, 282, 182, 13},
         .style = WStyle::Border | WStyle::ReadOnly | WStyle::NoTabStop},
    });
    return false;
}
