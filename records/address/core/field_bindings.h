// The editable controls of the address page and the column each one saves: the control name,
// its kind, the column as the layout's binding text writes it and whether the column belongs
// to the default person's PERSON row. The page registers exactly these controls.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace addresscore {

enum class ControlKind { TextBox, ComboBox, CheckBox };

// Where a control's value is written: a column of ADDRESS, or of the default person's row.
struct FieldBinding {
    std::string column;
    bool person = false;
};

// The binding as the layout hands it over: the person mark ("1", compared exactly) and the
// column name.
FieldBinding BindingFromTexts(std::string_view personMark, std::string_view column);

struct AddressPageField {
    const char* control;
    ControlKind kind;
    const char* column;
    bool person;
};

// The 28 text boxes, 16 combo boxes and 5 check boxes that save, in registration order.
const std::vector<AddressPageField>& AddressPageFields();
// The entry of a control, or null when the control saves nothing.
const AddressPageField* FindAddressPageField(std::string_view control);

}  // namespace addresscore
