// HMessageBox: the one way the main program shows a message or asks a question. While a box
// is open the main window's modal counter holds the idle watchdog off; while a progress window
// runs, plain messages become system-modal error boxes. Callable from any thread.
#pragma once

#include "platform/forms/wmessagebox.h"

#include <atomic>
#include <string>

class WForm;

// The generated base of the message box: the class library's box as it is.
class __HMessageBox_Base : public WMessageBox {};

class HMessageBox : public __HMessageBox_Base {
public:
    // Shows caption and text with an OK button and the icon of the message's kind
    // (MB_ICONINFORMATION, MB_ICONWARNING or MB_ICONERROR; information when not given). A null
    // caption or text shows nothing; a null owner means the main window. False only when the
    // system-modal mode refused a null text.
    static bool Message(WForm* owner, const char* caption, const char* text, unsigned icon = MB_ICONINFORMATION);
    static bool Message(WForm* owner, const std::string& caption, const std::string& text,
                        unsigned icon = MB_ICONINFORMATION);
    // The same for a message that tells of a failure: the error icon.
    static bool Error(WForm* owner, const std::string& caption, const std::string& text)
    {
        return Message(owner, caption, text, MB_ICONERROR);
    }

    // Asks with the message-box style (buttons, icon, modality) and returns the button pressed
    // (IDOK .. IDHELP, IDFAILED for a box that could not be shown); Cancel (2) without showing
    // anything when the caption or the text is null. A null owner means no owner window.
    static int Ask(WForm* owner, unsigned style, const char* caption, const char* text);
    static int Ask(WForm* owner, unsigned style, const std::string& caption,
                   const std::string& text);
    // The same with the buttons' captions of a question of its own (the standard captions for
    // the buttons `buttonTexts` gives none).
    static int Ask(WForm* owner, unsigned style, const std::string& caption, const std::string& text,
                   const WMessageBoxButtonTexts& buttonTexts);

    // Set by the progress window while it runs. Always true.
    static bool SetSystemModal(bool on);
    static bool IsSystemModal();

private:
    static std::atomic<bool> systemModal_;
};
