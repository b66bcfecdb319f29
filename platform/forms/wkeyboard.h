// The keyboard rules every form and control of the window library shares: which key presses
// press a button, open a context menu or ask for help, and where the focus goes when the control
// holding it is disabled or hidden. For the library's own files (they name Qt types).
#pragma once

class QKeyEvent;
class QObject;
class QWidget;

namespace wkeys {

// Enter or Return without Ctrl, Alt or Shift (the keypad's Enter counts).
bool IsEnterKey(const QKeyEvent* key);
// F1 without modifiers.
bool IsHelpKey(const QKeyEvent* key);
// Shift+F10: the keyboard's way to a context menu beside the Menu key.
bool IsContextMenuKey(const QKeyEvent* key);

// Alt (with or without Shift or Ctrl) and a key that types a character, reaching `receiver`
// because no menu, key letter or shortcut took it: such a key never types its character, into a
// text box or a list's search alike. A menu that is open takes it as its line's letter.
bool IsUntakenAltLetter(const QKeyEvent* key, const QObject* receiver);
// From now on, for the whole application, an untaken Alt and letter only sounds the warning:
// nothing is typed. Called once the GUI application exists; a second call does nothing.
void KeepAltLettersFromTyping();

// Raises a keyboard context-menu event on `widget`, placed at its current row (a list or grid),
// its text cursor (a text box) or its lower left corner. True when a receiver took it.
bool OpenContextMenuByKeyboard(QWidget* widget);

// When the focus of `widget`'s window lies on `widget` or inside it, hands it back to the list the
// widget's commands act on: the nearest list box, list view or grid before it in the tab order;
// without one, to the nearest control before it that takes the focus by Tab. Called before the
// widget is disabled or hidden, so the focus never moves on to the controls after it (such as a
// delete button after Add and Change).
void MoveFocusBackFrom(QWidget* widget);

// The first control inside `container` that takes the focus by Tab; null when none does.
QWidget* FirstTabStopIn(QWidget* container);
// Gives the focus to the first control inside `container` that takes it by Tab (an option button
// hands it to the chosen option of its group); false when none does.
bool FocusFirstIn(QWidget* container);
// A window opens on its first control, an option group on its chosen option: when no control of
// `window` has the focus yet and its first control is an option button, the chosen option of
// that group takes the focus (a key such as Space then keeps the choice instead of changing it).
void EnterOnChosenOption(QWidget* window);
// A box the user types text into: a text box that is not read-only.
bool IsTypingBox(const QWidget* widget);

}  // namespace wkeys
