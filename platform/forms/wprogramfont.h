// The font size the user chose for the whole program.
#pragma once

// The point size the user chose for the program's windows (8 normal, 10 large). A top-level
// window or dialog made afterwards shows its resource's 8-point font at that size (other sizes
// move by as much), and so do the message boxes and file dialogs; windows already open keep
// theirs. A tab page follows its main window instead.
void SetProgramFontSize(int pointSize);
int GetProgramFontSize();
