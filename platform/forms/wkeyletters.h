// Key letters of a dialog's buttons and tabs: every command button, tab, check box and option
// button of a dialog that shows a caption is pressed (or chosen) by Alt and a letter of its own. A
// caption that names its letter ("&Suchen") keeps it; every other one gets the first letter of its
// caption that no other control of the dialog uses, a word's first letter before the others, the
// command buttons before the tabs, the tabs before the picture buttons that take their letter from
// their tip, and those before the check and option boxes, so that the letters never clash within
// the dialog, whatever the language and whatever a rename made of a caption; nor is the first
// letter of a command's caption given to another control. A picture button
// shows no caption: it is named by its tip, and one that takes its letter from the tip shows the
// key at the tip's end ("Suche speichern (Alt+C)"). For the library's own files (they name Qt
// types).
#pragma once

#include <QString>

class QAbstractButton;
class QTabBar;
class QWidget;

namespace wkeys {

// Gives each button of the dialog window without a key letter one that no other control of the
// window uses. From then on a button of the window whose caption is set anew gets its letter
// again (KeepKeyLetter).
void AssignKeyLetters(QWidget* window);
// After a button's caption was set: when its window has key letters, the button gets one again.
void KeepKeyLetter(QAbstractButton* button);
// The caption as the program set it, without the key letter the dialog gave it.
QString CaptionOf(const QAbstractButton* button);

// After a tab's caption was set: when its window has key letters, the tab gets one again.
void KeepTabKeyLetter(QTabBar* tabs, int index);
// The tab's caption as the program set it, without the key letter the dialog gave it.
QString TabCaptionOf(const QTabBar* tabs, int index);

// Sets the tip of a control. A button without a caption is named by its tip for the screen
// reader; one that takes its letter from its tip (LetterFromTip) shows the key at its end.
void SetTip(QWidget* control, const QString& tip);
// The tip as the program set it, without the key the dialog added.
QString TipOf(const QWidget* control);
// The picture button is pressed by Alt and a letter of its tip, which the dialog's key letters
// choose with the others.
void LetterFromTip(QAbstractButton* button);

// The key letter of a caption, lower case ("&Suchen": "s"); empty when it names none ("&&" is a
// plain "&").
QString KeyLetterOf(const QString& caption);
// The first letter or digit of a caption, lower case ("Ä&ndern": "ä"): the key a user tries first
// for a command, which no other control of its dialog is given.
QString FirstLetterOf(const QString& caption);

}  // namespace wkeys
