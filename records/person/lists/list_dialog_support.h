// What the list editors' windows share: the message for a refused or failed write, the
// question before a deletion, and the fixed-pitch font of the lists whose lines are columns.
#pragma once

#include "records/person/lists/core/list_outcome.h"

class WControl;
class WForm;

namespace listsui {

// Shows the outcome's message in a box captioned with the dialog's caption; nothing for a
// write that went through or for a change without a message.
void ShowOutcome(WForm* dialog, listscore::Outcome outcome);
// "lbset_confirmdelete" with Yes and No; true for Yes.
bool ConfirmDelete(WForm* dialog);
// Lists whose lines are columns padded with blanks: where the control's font is not of fixed
// pitch (its face is not installed), the desktop's fixed-pitch font of the same size stands in.
void KeepFixedPitch(WControl* list);

}  // namespace listsui
