// Waiting for a program the print started: the main window's modal counter raised for as long
// as it runs, a look once a second at whether it ended, and Cancel in the progress window ends it.
// Shared by the document-merge program and the form printer.
#pragma once

#include "platform/win/clock.h"

#include <functional>
#include <string>
#include <vector>

class ProgressWindow;

namespace printcore {

class ReportProcess;

// Raises the modal counter (leaving false) and lowers it again (true) however the run ends.
class ModalScope {
public:
    explicit ModalScope(const std::function<void(bool leaving)>& modalBusy);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    const std::function<void(bool)>& modalBusy_;
};

// A started program's command line as messages and the log show it: program and arguments,
// each in double quotes, separated by blanks.
std::string CommandLineText(const std::string& program, const std::vector<std::string>& args);

enum class ProgramEnd { Ended, Cancelled };

// Waits until the program ends, a second at a time on `clock`. After every second it still runs,
// `eachSecond` (when set) follows its progress; then a Cancel in the progress window terminates
// it and the wait ends as Cancelled.
ProgramEnd WaitForProgram(ReportProcess& process, ProgressWindow& progress, win::Clock& clock,
                          const std::function<void()>& eachSecond = {});

}  // namespace printcore
