// Messages and the delete question of the list editors.
#include "records/person/lists/list_dialog_support.h"

#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wform.h"

namespace listsui {

void ShowOutcome(WForm* dialog, listscore::Outcome outcome)
{
    const std::string tag = listscore::OutcomeTextTag(outcome);
    if (!tag.empty())
        HMessageBox::Message(dialog, dialog->GetText(), GetUiText(tag));
}

bool ConfirmDelete(WForm* dialog)
{
    return HMessageBox::Ask(dialog, MB_YESNO | MB_ICONQUESTION, dialog->GetText(), GetUiText("lbset_confirmdelete")) ==
           IDYES;
}

}  // namespace listsui
