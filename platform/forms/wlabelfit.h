// A label on the left of its field that fits its text: a caption longer than the label was
// made for (a renamed field, another language) widens the label, and the field gives up as much
// on its left while its right edge stays.
#pragma once

class WControl;
class WForm;
class WLabel;

// Fits the label to its text on one line, from the place both were made at: never narrower than
// made, the field keeping at least a third of its width (a label that sizes itself only moves
// its field). In dialog units, so a later change of the form's font keeps the fit. Both must be
// controls of the same form.
void FitLabelBeside(WLabel* label, WControl* field);
// The same for every label of the form with a field right beside it on its line; labels made in
// one column, with their fields in one column, grow together, so the fields stay in line.
void FitLabelsBesideFields(WForm& form);
