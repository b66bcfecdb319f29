// What the list editors' windows share: the message for a refused or failed write and the
// question before a deletion.
#pragma once

#include "records/person/lists/core/list_outcome.h"

class WForm;

namespace listsui {

// Shows the outcome's message in a box captioned with the dialog's caption; nothing for a
// write that went through or for a change without a message.
void ShowOutcome(WForm* dialog, listscore::Outcome outcome);
// "lbset_confirmdelete" with Yes and No; true for Yes.
bool ConfirmDelete(WForm* dialog);

}  // namespace listsui
