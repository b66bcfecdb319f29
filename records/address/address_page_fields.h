// Window-free tables of the address page: the field numbers its labels and combo boxes hand to
// the popup menus, the controls of each more-fields panel with the panel's caption, and the
// UI-text tag of each label and check box.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace addresspage {

// The controls whose right click remembers a field number for the popup menus.
const std::vector<std::pair<const char*, int>>& ContextMenuFields();
// The field number of a control's right click; -1 when the control has no such handler.
// lbl_address_morefields stands for panel 4 (40) or 5 (41) and for nothing (0) otherwise.
int ContextMenuField(std::string_view control, int moreFieldsPanel);

// The labels and status boxes that get the rename-field menu when their field is renameable.
const std::vector<std::pair<const char*, int>>& RenameFieldControls();

inline constexpr int kMoreFieldsPanelCount = 5;
// The controls of a panel (1 to 5); empty for any other number.
const std::vector<const char*>& PanelControls(int panel);
// The caption tag of lbl_address_morefields for a panel; empty for an invalid panel.
std::string PanelCaptionTag(int panel);
// The field number of the more-fields label while the panel is shown (40, 41 or 0).
int MoreFieldsField(int panel);

// The UI-text tag of a label ("lbl_address_...") or check box ("ch_address_..."): "address_"
// and the rest of its name; empty for other names.
std::string CaptionTag(std::string_view controlName);

}  // namespace addresspage

namespace addresspage {

// A number setting read as text: decimal digits after optional blanks and a sign; a text
// without digits counts as 0.
int SettingNumber(std::string_view text);

}  // namespace addresspage
