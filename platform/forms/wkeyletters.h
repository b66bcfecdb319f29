// Key letters of a dialog's buttons: every command button, check box and option button of a
// dialog that shows a caption is pressed by Alt and a letter of its own. A caption that names its
// letter ("&Suchen") keeps it; every other one gets the first letter of its caption that no other
// control of the dialog uses, a word's first letter before the others, the command buttons before
// the check and option boxes, so that the letters never clash within the dialog, whatever the
// language and whatever a rename made of a caption. For the library's own files (they name Qt
// types).
#pragma once

#include <QString>

class QAbstractButton;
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

// The key letter of a caption, lower case ("&Suchen": "s"); empty when it names none ("&&" is a
// plain "&").
QString KeyLetterOf(const QString& caption);

}  // namespace wkeys
