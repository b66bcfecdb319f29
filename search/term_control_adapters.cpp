// The window controls seen as the search terms' controls.
#include "search/term_control_adapters.h"

#include "platform/forms/wcontrol.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"

// Lets code that knows only the abstract controls read, write and watch a text box, a combo box
// and a check box. Each constructor registers its adapter as an event handler of the control and
// each destructor removes it, so the control has to outlive the adapter. Control events arrive in
// Changed, which passes them on through NotifyChanged.
WindowTextControl::WindowTextControl(WTextBox* box) : box_(box)
{
    box_->AddEventHandler(WEvent::TextChanged, this, &WindowTextControl::Changed);
}

WindowTextControl::~WindowTextControl()
{
    box_->RemoveEventHandlers(this);
}

std::string WindowTextControl::GetText() const
{
    return box_->GetText();
}

void WindowTextControl::SetText(const std::string& text)
{
    // NotifyChanged is not called here: the TextChanged event leads to Changed, and a call of our
    // own would notify twice.
    box_->SetText(text);
}

bool WindowTextControl::Changed(WObject*, WEventData*)
{
    NotifyChanged();
    return false;
}

WindowListControl::WindowListControl(WComboBox* combo) : combo_(combo)
{
    combo_->AddEventHandler(WEvent::SelectionChanged, this, &WindowListControl::Changed);
}

WindowListControl::~WindowListControl()
{
    combo_->RemoveEventHandlers(this);
}

int WindowListControl::GetSelectedIndex() const
{
    return combo_->GetSelected();
}

void WindowListControl::SetSelectedIndex(int index)
{
    // A selection made by code raises no event of the combo box.
    combo_->SetSelected(index);
    // Runs even when the index was already selected, so a listener can be notified without a real
    // change.
    NotifyChanged();
}

int WindowListControl::GetCount() const
{
    return combo_->GetCount();
}

std::int64_t WindowListControl::GetItemKey(int index) const
{
    return combo_->GetItemData(index);
}

std::string WindowListControl::GetItemText(int index) const
{
    return combo_->GetItemText(index);
}

bool WindowListControl::Changed(WObject*, WEventData*)
{
    NotifyChanged();
    return false;
}

WindowCheckControl::WindowCheckControl(WCheckBox* box) : box_(box)
{
    box_->AddEventHandler(WEvent::Click, this, &WindowCheckControl::Changed);
}

WindowCheckControl::~WindowCheckControl()
{
    box_->RemoveEventHandlers(this);
}

bool WindowCheckControl::IsChecked() const
{
    return box_->GetChecked();
}

void WindowCheckControl::SetChecked(bool checked)
{
    // Setting by code raises no click.
    box_->SetChecked(checked);
    // Without this call a box set by code would change unnoticed, since Changed runs only on a
    // click.
    NotifyChanged();
}

bool WindowCheckControl::Changed(WObject*, WEventData*)
{
    NotifyChanged();
    return false;
}
