// WExeApplication: the application object with its start, run and end events, the driver
// that fires them, and the message loop that runs until a quit message arrives.
#pragma once

#include "platform/forms/wobject.h"

#include <functional>
#include <string>
#include <vector>

class WExeApplication : public WObject {
public:
    WExeApplication();
    ~WExeApplication() override;

    // The application driver: makes sure the GUI application exists, records the thread it
    // runs on, fires the start event, then the run event unless a start handler set the abort
    // flag, and always the end event. Returns the exit code held in the event data.
    int Execute(int argc, char** argv);

    // Runs the message loop of the GUI thread until PostQuitMessage; returns its exit code.
    int RunMessageLoop();

    const std::vector<std::string>& GetArguments() const { return arguments_; }
    static WExeApplication* GetApplication();

private:
    std::vector<std::string> arguments_;
};

// Creates the process's QApplication when none exists yet (tests and the driver both call it).
void EnsureGuiApplication();
// Asks the GUI thread's message loop to end with the exit code; safe from any thread. A quit
// posted before the loop runs ends it as soon as it starts; until then it ends no modal dialog.
void PostQuitMessage(int exitCode);
bool IsGuiThread();
// True while an event loop runs inside the message loop (a modal dialog's, a box's), or any
// event loop while the message loop does not run: the code that opened it waits for its end.
bool InNestedEventLoop();
// Handles every event already queued for the calling thread, and returns.
void ProcessPendingEvents();
// For long work on the GUI thread that keeps its windows painted: handles the events already
// queued, user input too unless `userInput` is false, but runs no deferred deletion.
void ProcessWindowEvents(bool userInput = true);
// Runs `work` later on the GUI thread, from its event loop; safe from any thread once the GUI
// application exists (EnsureGuiApplication).
void PostToGuiThread(std::function<void()> work);
// True when RUR_UNATTENDED is "1" or the GUI runs without a screen (the offscreen or minimal
// platform) and RUR_UNATTENDED is not "0": no dialog may wait for a person then.
bool IsUnattended();
