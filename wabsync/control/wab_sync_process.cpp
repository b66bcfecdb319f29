// The real rur.wabsync process over the platform's process layer.
#include "wabsync/control/wab_sync_process.h"

#include "platform/win/process.h"

namespace {

// Wraps a started platform process so that the sync control can test, wait for and kill it without
// knowing the platform types. ProgramLauncher builds the launcher; each call of it starts the
// program and hands the caller sole ownership of the wrapper.
class ProgramProcess final : public WabSyncProcess {
public:
    explicit ProgramProcess(win::Process process) : process_(std::move(process)) {}
    bool HasEnded() override { return process_.hasEnded(); }
    bool Wait(std::uint32_t timeoutMs) override { return process_.wait(timeoutMs); }
    bool Terminate() override { return process_.terminate(0); }

private:
    win::Process process_;
};

}  // namespace

WabSyncLauncher ProgramLauncher(const std::string& programDirectory)
{
    // The directory is captured by value because the launcher may outlive the caller's string.
    return [programDirectory](bool idlePriority, std::string* error) -> std::unique_ptr<WabSyncProcess> {
        win::StartOptions options;
        options.workingDirectory = programDirectory;
        options.newProcessGroup = true;
        options.idlePriority = idlePriority;
        win::Process process;
        if (!process.start(programDirectory + kWabSyncProgramName, {}, options, error))
            return nullptr;
        return std::make_unique<ProgramProcess>(std::move(process));
    };
}
