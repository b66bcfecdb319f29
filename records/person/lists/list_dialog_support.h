// What the list editors' windows share: the message for a refused or failed write, the list read
// again after a write with the boxes that keep a refused entry, and the question before a
// deletion.
#pragma once

#include "records/person/lists/core/list_outcome.h"

#include <functional>
#include <initializer_list>

class WForm;
class WTextBox;

namespace listsui {

// Shows the outcome's message in a box captioned with the dialog's caption; nothing for a
// write that went through or for a change without a message.
void ShowOutcome(WForm* dialog, listscore::Outcome outcome);
// After a write was tried, `refresh` reads the list again, which shows its selected entry in the
// boxes; when the write was refused, the boxes given keep what was typed in them, for the next
// try. True when they kept it; nothing runs when no write was tried.
bool RefreshAfterWrite(listscore::Outcome outcome, std::initializer_list<WTextBox*> typed,
                       const std::function<void()>& refresh);
// "lbset_confirmdelete" with Yes and No; true for Yes.
bool ConfirmDelete(WForm* dialog);

}  // namespace listsui
