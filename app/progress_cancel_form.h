// ProgressCancelForm: the progress window of a long operation, with two lines of text, a bar,
// the percentage and a Cancel button. The window lives on the GUI thread; every operation may be
// called from any thread. A caller working on the GUI thread keeps the window responsive through
// its SetPosition and IsCancelled calls, which let waiting window events through while the
// window, modal to the application, keeps input away from every other window.
#pragma once

#include "platform/forms/wform.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

class Contact;
class WCommandButton;
class WLabel;
class WProgressBar;

// The generated layer: a small window with caption bar but no close box, and its controls.
class __ProgressCancelForm_Base : public WModelessDialog {
public:
    __ProgressCancelForm_Base();

protected:
    bool CreateChildren(WObject* source, WEventData* data);

    WProgressBar* progb_progress = nullptr;
    WLabel* lbl_progress_information = nullptr;
    WLabel* lbl_progress_progress = nullptr;
    WCommandButton* btn_progress_cancel = nullptr;
    WLabel* lbl_progress_action = nullptr;
};

class ProgressCancelForm : public __ProgressCancelForm_Base {
public:
    // Makes the object and has its window opened a moment later, on the GUI thread; sets the
    // system-modal mode of HMessageBox. The caller ends it with End, its last use of the object.
    static ProgressCancelForm* Start();

    // A null text is refused (false) and leaves the old one; otherwise the text is kept and
    // shown at once when the window is open, or when it opens.
    bool SetCaptionText(const char* text);
    bool SetInfoText(const char* text);
    bool SetActionText(const char* text);
    bool SetCaptionText(const std::string& text) { return SetCaptionText(text.c_str()); }
    bool SetInfoText(const std::string& text) { return SetInfoText(text.c_str()); }
    bool SetActionText(const std::string& text) { return SetActionText(text.c_str()); }

    // Re-arms the idle watchdog of MainWindow; shows the position's percentage of the range when
    // it changed. False while the window is not open.
    bool SetPosition(std::int32_t position);
    // True once the user confirmed Cancel, or a signal asked the program to end; stays true.
    bool IsCancelled();
    // Enables or disables the Cancel button of the open window. Always true.
    bool EnableCancel(bool on);
    // Asks the window to close; true when the request could be posted. The object is freed
    // once its window is gone.
    virtual bool End();

    // Whether the window is open (for those who watch it).
    bool IsWindowOpen() const { return windowOpen_.load(); }

    std::int32_t RangeMinimum = 0;
    std::int32_t RangeMaximum = 100;
    // Receives the log lines and keeps the idle watchdog awake; set right after Start.
    Contact* MainWindow = nullptr;
    // The main window is going: the progress windows still to be freed no longer reach it.
    static void ForgetMainWindow(const Contact* mainWindow);
    // How often the progress windows of this process let window events through for a caller on
    // the GUI thread (at most ten times a second of win::ProgramClock() each).
    static std::int64_t EventPasses();

private:
    ProgressCancelForm();
    ~ProgressCancelForm() override;

    bool ProgressCancelForm_Create(WObject* source, WEventData* data);
    bool ProgressCancelForm_Show(WObject* source, WEventData* data);
    bool ProgressCancelForm_Destroy(WObject* source, WEventData* data);
    bool btn_progress_cancel_Click(WObject* source, WEventData* data);

    // Keeps the text and, when the window is open, has `show` put it on the screen.
    bool setStoredText(std::string& stored, const char* text,
                       std::function<void(ProgressCancelForm*, const std::string&)> show);
    void log(const char* text, int level);
    // On the GUI thread: centres the window over MainWindow when that is shown.
    void placeOverMainWindow();
    // Runs the work on the GUI thread: at once when called there, else queued.
    static void onGuiThread(std::function<void()> work);
    // On the GUI thread: lets waiting events through, at most ten times a second.
    void keepResponsive();
    // On the GUI thread: frees the object once End was called and the window is gone.
    void releaseWhenDone();

    std::mutex textMutex_;
    std::string captionText_, infoText_, actionText_;
    std::atomic<std::uint16_t> lastPercentage_{0};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> windowOpen_{false};
    std::atomic<bool> endRequested_{false};
    bool windowGone_ = false;     // GUI thread only
    bool releaseQueued_ = false;  // GUI thread only
    std::optional<std::chrono::steady_clock::time_point> lastEventPass_;  // GUI thread only
};
