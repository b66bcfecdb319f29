// Splash: the window on the screen from the program's start until the main window shows itself,
// with the product name, the logo and the list of start-up messages, newest in view.
#pragma once

#include "platform/forms/wform.h"

#include <string>

class WLabel;
class WListBox;
class WPictureBox;

// The generated layer: a white window without caption bar or frame, and its controls.
class __Splash_Base : public WModelessDialog {
public:
    __Splash_Base();

protected:
    bool CreateChildren(WObject* source, WEventData* data);

    WListBox* lb_splash_messages = nullptr;
    WPictureBox* pb_splash_logo = nullptr;
    WLabel* lbl_splash_qortarvo = nullptr;
    WLabel* lbl_splash_german = nullptr;
    WLabel* lbl_splash_english = nullptr;
};

class Splash : public __Splash_Base {
public:
    // Appends a start-up line and repaints at once; false for an empty text or no window.
    bool AddMessage(const std::string& text);
    bool SetCaption(const std::string& text);
};
