// Building a form's controls from its control table.
#include "platform/forms/wlayout.h"

#include "platform/forms/wform.h"
#include "platform/forms/wgraphics.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kPictureFileProperty = "pictureFile";
}  // namespace

// Builds the controls in table order. A null form, or one without a client widget, gives false
// before anything is made. An entry that fails is skipped with its member left untouched.
bool CreateControls(WForm* form, const std::vector<WControlEntry>& table) {
    if (!form || !form->GetClientWidget()) return false;
    bool all = true;
    for (const WControlEntry& entry : table) {
        std::unique_ptr<WControl> control = entry.slot.Make();
        if (!control) {
            all = false;
            continue;
        }
        control->SetName(entry.slot.GetName());
        control->SetDialogRect(entry.rect);
        // On failure the unique_ptr destroys the half-made control on `continue`, before the form
        // or the member has seen it.
        if (!control->Create(form, entry.id, form->DialogToPixels(entry.rect), entry.style, entry.text)) {
            all = false;
            continue;
        }
        if (!entry.font.empty()) control->SetFont(entry.font);
        control->SetResizeRule(entry.resize);
        control->SetHelpContext(entry.helpContext);
        // Either name alone is enough to set the binding.
        if (!entry.binding.query.empty() || !entry.binding.column.empty())
            control->SetDataBinding(entry.binding.query, entry.binding.column);
        control->SetBindingTexts(entry.binding.texts);
        // The casts pick the settings that fit the control's kind; a mask on a plain text box is
        // ignored.
        if (auto* masked = dynamic_cast<WMaskedTextBox*>(control.get()); masked && !entry.mask.empty())
            masked->SetMask(entry.mask);
        if (auto* box = dynamic_cast<WTextBox*>(control.get()); box && entry.textLimit > 0)
            box->SetTextLimit(entry.textLimit);
        // Only stores the names; the box is not filled here.
        if (auto* combo = dynamic_cast<WComboBox*>(control.get()); combo && !entry.listQuery.empty())
            combo->SetListSource(entry.listQuery, entry.listColumns);
        if (!entry.picture.empty()) {
            if (auto* button = dynamic_cast<WPictureButton*>(control.get())) button->SetIcon(WIcon(entry.picture));
            else if (auto* box = dynamic_cast<WPictureBox*>(control.get())) box->SetBitmap(WBitmap(entry.picture));
            // The file stays readable on the widget, so tests can hold the shipped pictures to the
            // forms that name them.
            control->GetWidget()->setProperty(kPictureFileProperty, QString::fromStdString(entry.picture));
        }
        control->MarkOriginalPlace();
        // Taken before the move below empties `control`.
        WControl* raw = control.get();
        const WControlSlot& slot = entry.slot;
        // The callback holds its own copy of the slot, since the table may be a temporary that is
        // gone when it runs. The slot keeps the member's address, so the member must still exist
        // then.
        form->AdoptControl(std::move(control), [slot] { slot.Set(nullptr); });
        slot.Set(raw);
    }
    // Runs once after the loop, even when entries failed.
    form->SetControlOrder();
    return all;
}
