// Creating the controls of a generated base from their place in dialog units; the form owns
// each control and frees it with its window.
#pragma once

#include "platform/forms/wform.h"

#include <memory>
#include <string>

// Creates the control as the form's child; null when its window could not be made.
template <class T>
T* CreateFormControl(WForm* form, int id, const char* name, const WRect& dialogUnits,
                     unsigned style = 0, const std::string& text = {})
{
    auto control = std::make_unique<T>();
    control->SetName(name);
    if (!control->Create(form, id, form->DialogToPixels(dialogUnits), style, text))
        return nullptr;
    return static_cast<T*>(form->AdoptControl(std::move(control)));
}
