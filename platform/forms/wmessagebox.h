// WMessageBox: the message box with the Windows style flags and button identifiers. The box's
// parent is the owner form's window only when that window is visible and enabled; after the
// box the active window and the focus are put back. Without a screen to wait for (scripted
// answers, RUR_UNATTENDED=1) no box is shown: see TestDriver. A box is never answered by keys
// pressed before it was shown, nor by a plain letter: Alt and the letter press a button.
#pragma once

#include <functional>
#include <string>
#include <vector>

class WForm;

inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONASTERISK = 0x40;
inline constexpr unsigned MB_DEFBUTTON1 = 0x0;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_APPLMODAL = 0x0;
inline constexpr unsigned MB_SYSTEMMODAL = 0x1000;
inline constexpr unsigned MB_TASKMODAL = 0x2000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDCLOSE = 8;
inline constexpr int IDHELP = 9;
inline constexpr int IDFAILED = 10;  // a box that could not be shown, or an answer out of range

inline constexpr unsigned MB_ICONMASK = 0xF0;

// The icon a box of the style shows: the style's own icon; without one, a box that only tells
// (OK alone) shows the information icon and a box that offers a choice the question icon.
unsigned MessageBoxIcon(unsigned flags);

// The buttons of a style, in the order they are shown.
std::vector<int> MessageBoxButtons(unsigned flags);
// The button a box of the style takes when Enter is pressed (or nobody is there to press).
int MessageBoxDefaultButton(unsigned flags);

// The caption of a button by its identifier, in the program's language; an empty caption
// leaves the library's own, in the toolkit's language (German or English).
using WMessageBoxButtonTexts = std::function<std::string(int id)>;
// The caption a box shows on the button.
std::string MessageBoxButtonText(int id, const WMessageBoxButtonTexts& texts = {});

// The property a shown box carries once it takes keys as answers: the keys pressed before it was
// shown have been dropped by then.
inline constexpr const char* kMessageBoxTakesKeys = "rurTakesKeys";

// The desktop's warning sound, for a key that has nothing to do.
void MessageBeep();

// The width in pixels a box needs for its title bar to show the caption whole: the caption in
// the title's font and the room of the frame's buttons beside it. A shown box is at least that
// wide. Needs the GUI application.
int MessageBoxCaptionWidth(const std::string& caption);

class WMessageBox {
public:
    // Shows the box and returns the button pressed (1..9), or IDFAILED. Safe from any thread.
    static int Message(WForm* owner, const std::string& caption, const std::string& text, unsigned flags = MB_OK);
    // The same with the buttons' captions taken from `buttonTexts`.
    static int Message(WForm* owner, const std::string& caption, const std::string& text, unsigned flags,
                       const WMessageBoxButtonTexts& buttonTexts);
};
