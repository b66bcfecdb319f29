// Splash: the window on the screen from the program's start until the main window shows itself,
// with the product name, the logo and the list of start-up messages, newest in view.
#pragma once

#include "platform/forms/wform.h"

#include <chrono>
#include <functional>
#include <optional>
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
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // One frame at 60 Hz: the splash repaints at most this often.
    static constexpr std::chrono::milliseconds kFrame{16};

    // Appends a start-up line; repaints at once, the newest line selected and in view, unless it
    // did so less than a frame ago (the line then shows with the next repaint). False for an
    // empty text or no window.
    bool AddMessage(const std::string& text);
    // After the window was shown: the window system's expose paints it, which counts as the
    // frame's repaint (a line added within the frame shows with the next one).
    void Shown();
    bool SetCaption(const std::string& text);
    // How many times AddMessage repainted; and the clock it measures frames with.
    int RepaintCount() const { return repaints_; }
    void SetClock(Clock clock) { clock_ = std::move(clock); }

private:
    Clock clock_ = [] { return std::chrono::steady_clock::now(); };
    std::optional<std::chrono::steady_clock::time_point> lastRepaint_;
    int repaints_ = 0;
};
