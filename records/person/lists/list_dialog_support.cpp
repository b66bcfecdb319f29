// Messages and the delete question of the list editors.
#include "records/person/lists/list_dialog_support.h"

#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wform.h"
#include "platform/forms/wtextbox.h"

#include <string>
#include <utility>
#include <vector>

namespace listsui {

// Turns the result of a list write into what the user sees. The helpers in listscore decide which
// outcomes carry a message, count as a tried write or keep the typed entry; the functions here
// only act on that and hold no state between calls.
void ShowOutcome(WForm* dialog, listscore::Outcome outcome)
{
    const std::string tag = listscore::OutcomeTextTag(outcome);
    if (!tag.empty())
        HMessageBox::Message(dialog, dialog->GetText(), GetUiText(tag));
}

bool RefreshAfterWrite(listscore::Outcome outcome, std::initializer_list<WTextBox*> typed,
                       const std::function<void()>& refresh)
{
    if (!listscore::WriteTried(outcome))
        return false;
    const bool keep = listscore::KeepsTypedEntry(outcome);
    std::vector<std::pair<WTextBox*, std::string>> texts;
    // The texts are copied out before the refresh, since reading the list again overwrites the
    // boxes; null boxes are skipped.
    for (WTextBox* box : typed)
        if (box && keep)
            texts.emplace_back(box, box->GetText());
    refresh();
    for (const auto& [box, text] : texts)
        box->SetText(text);
    return keep;
}

bool ConfirmDelete(WForm* dialog)
{
    return HMessageBox::Ask(dialog, MB_YESNO | MB_ICONQUESTION, dialog->GetText(), GetUiText("lbset_confirmdelete")) ==
           IDYES;
}

}  // namespace listsui
