// Starting the document-merge program: an interface, so that the main window starts the real
// program (an absolute path and an argument list, never a shell) and tests put a fake in place.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace printcore {

// A started run of the program.
class ReportProcess {
public:
    virtual ~ReportProcess() = default;
    // Calls `ended` once, from any thread, when the program has ended (at once when it already
    // has). Set once, before waiting.
    virtual void NotifyEnd(std::function<void()> ended) = 0;
    // Kills the program at once.
    virtual void Terminate() = 0;
    // The program's exit code once it ended; none while it runs or when it cannot be known.
    virtual std::optional<int> ExitCode() { return std::nullopt; }
};

class ReportRunner {
public:
    virtual ~ReportRunner() = default;
    // Starts the program with the arguments; null with the reason in *error when it cannot.
    virtual std::unique_ptr<ReportProcess> Start(const std::string& program, const std::vector<std::string>& args,
                                                 std::string* error) = 0;
};

// The runner of real processes.
std::unique_ptr<ReportRunner> MakeProcessRunner();

}  // namespace printcore
