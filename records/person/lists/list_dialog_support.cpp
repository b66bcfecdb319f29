// Messages, the delete question and the fixed-pitch lists of the list editors.
#include "records/person/lists/list_dialog_support.h"

#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wform.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QWidget>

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

void KeepFixedPitch(WControl* list)
{
    QWidget* widget = list ? list->GetWidget() : nullptr;
    if (!widget || QFontInfo(widget->font()).fixedPitch())
        return;
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(widget->font().pointSizeF());
    widget->setFont(fixed);
}

}  // namespace listsui
