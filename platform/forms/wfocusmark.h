// The focus mark: controls whose style shows no sign of the focus (list boxes, list views, grids,
// buttons that show a picture and multi-line texts shown for reading) get a frame in the highlight
// colour while they have the focus, however they got it. For the library's own files (names a Qt type).
#pragma once

class QWidget;

// Gives the widget the program's style with the focus mark.
void ShowFocusMark(QWidget* widget);
