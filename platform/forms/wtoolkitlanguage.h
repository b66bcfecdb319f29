// The language of the texts, dates and numbers Qt itself gives the windows.
#pragma once

// Shows the texts of Qt's own dialogs (open, save, print, colour, font) and of standard
// buttons in the program's language: German for primary language 7, English otherwise, from
// Qt's translations in the system's translation folder; Qt's dates and numbers (the default
// locale) and the date separators of masked boxes follow too. The GUI application starts in
// the system's language; a program that switches its language at run time calls this again,
// and open windows follow. False when the German translations are not installed (Qt's texts
// then stay English).
bool SetToolkitLanguage(int primaryLanguage);
// The language set last: 7 German or 9 English; the system's before the GUI application starts.
int ToolkitLanguage();
