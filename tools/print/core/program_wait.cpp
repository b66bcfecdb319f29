// The wait for a program the print started.
#include "tools/print/core/program_wait.h"

#include "base/core/progress_window.h"
#include "tools/print/core/report_runner.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace printcore {

// Keeps the main window in its modal state while a started program runs, and waits for that
// program in steps of one second. The end notice sets a shared flag and wakes the wait; between
// steps the caller's callback runs first and Cancel is looked at second. ModalScope holds only a
// reference to the caller's function, so that function must outlive the scope.
ModalScope::ModalScope(const std::function<void(bool)>& modalBusy) : modalBusy_(modalBusy)
{
    if (modalBusy_)
        modalBusy_(false);
}

ModalScope::~ModalScope()
{
    if (modalBusy_)
        modalBusy_(true);
}

std::string CommandLineText(const std::string& program, const std::vector<std::string>& args)
{
    std::string text = "\"" + program + "\"";
    for (const std::string& arg : args)
        text += " \"" + arg + "\"";
    return text;
}

ProgramEnd WaitForProgram(ReportProcess& process, ProgressWindow& progress, win::Clock& clock,
                          const std::function<void()>& eachSecond)
{
    // Shared with the end notice, which may come from another thread after a cancel returned.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        bool ended = false;
    };
    const auto state = std::make_shared<State>();
    process.NotifyEnd([state] {
        std::lock_guard lock(state->mutex);
        state->ended = true;
        state->wake.notify_all();
    });
    for (;;) {
        {
            std::unique_lock lock(state->mutex);
            // The flag remembers a notice that came before this wait began, so such an end is not
            // missed.
            if (clock.WaitUntil(state->wake, lock, clock.Now() + std::chrono::seconds(1), [&] { return state->ended; }))
                return ProgramEnd::Ended;
        }
        // Runs outside the lock, so the end notice can set the flag meanwhile.
        if (eachSecond)
            eachSecond();
        if (progress.IsCancelled()) {
            process.Terminate();
            return ProgramEnd::Cancelled;
        }
    }
}

}  // namespace printcore
