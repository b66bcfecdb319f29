// Labels on the left of their boxes that fit their captions, column by column: a caption longer
// than its label was made for (a renamed field, another language) is shown whole, on one line
// where the boxes of its column can give the room, else wrapped onto more lines; the boxes of a
// column keep one left edge and the width their content needs.
#pragma once

class QWidget;
class WForm;

// Fits every label of the form that has a box right beside it on its line. Labels made in one
// column, with their boxes in one column, are fitted together:
// - the column's labels grow by what its longest caption needs on one line, as far as every box
//   whose left edge is the column's (labelled or not) can give from its left: a box keeps two
//   thirds of its width and what its content needs (a list its widest entry, a text box ten
//   characters: a post code, a date; a check box its tick and caption); a box that cannot give
//   moves whole when the control right beside it can give instead (a right-aligned label's free
//   room, another box);
// - where that is not enough, the column grows only as far as every caption then fits on two
//   lines, and a caption too long for one line wraps, its label reaching down from the top of
//   its box; where wrapped captions would run into the label below, the boxes give more room,
//   down to what their content needs.
// Computed from the places the controls were made at, so fitting again (new texts, another
// font) starts afresh; after the first fit a change of the form's font fits the labels again.
void FitLabelsBesideFields(WForm& form);

// Called by the form after its font changed: fits again a form whose labels were fitted.
void RefitLabelsAfterFontChange(WForm& form);

// True for a label that a fit wrapped: it keeps the place the fit gave it instead of sizing
// itself to its caption on one line.
bool IsLabelWrappedByFit(const QWidget* label);
