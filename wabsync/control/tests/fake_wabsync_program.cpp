// A stand-in for the rur.wabsync program in the main program's tests: a process of its own that
// opens the shared block and the events, publishes idle, answers the start command with a run
// that stays at "reading the address book" (step 3 of 10), the stop command with the failed end
// of an aborted run, and ends on the terminate command. Every command it takes is appended to
// the file named by RUR_FAKE_WABSYNC_LOG.
#include "wabsync/protocol/message_keys.h"
#include "wabsync/protocol/shared_objects.h"

#include <cstdlib>
#include <fstream>

namespace {

void publish(wabsync::SharedBlockAccess& block, win::NamedEvent& statusEvent, wabsync::WabSyncStatus status,
             int total, int done, std::string_view key)
{
    wabsync::WabSyncSharedBlock image;
    image.setStatus(status);
    image.setStepTotal(total);
    image.setStepDone(done);
    image.setMessageKey(key);
    block.writeStatus(image);
    statusEvent.set();
}

}  // namespace

int main()
{
    wabsync::SharedBlockAccess block;
    win::NamedEvent commandEvent, statusEvent;
    if (!block.open() || !wabsync::openSignalEvent(commandEvent, wabsync::kCommandEventName) ||
        !wabsync::openSignalEvent(statusEvent, wabsync::kStatusEventName))
        return 255;
    const char* logPath = std::getenv("RUR_FAKE_WABSYNC_LOG");
    publish(block, statusEvent, wabsync::WabSyncStatus::Idle, 0, 0, {});
    for (;;) {
        if (commandEvent.wait(win::kInfinite) != win::WaitResult::Signaled)
            return 254;
        const wabsync::WabSyncSharedBlock taken = block.takeCommand();
        const auto command = static_cast<wabsync::WabSyncCommand>(taken.command());
        if (command == wabsync::WabSyncCommand::None)
            continue;
        if (logPath)
            std::ofstream(logPath, std::ios::app) << taken.command() << ' ' << taken.userName() << '\n';
        switch (command) {
        case wabsync::WabSyncCommand::Start:
            publish(block, statusEvent, wabsync::WabSyncStatus::ReadingWab, 10, 3, wabsync::lm::kLoadingWab);
            break;
        case wabsync::WabSyncCommand::Stop:
            publish(block, statusEvent, wabsync::WabSyncStatus::Failed, 0, 0, wabsync::lm::kSyncAborted);
            break;
        case wabsync::WabSyncCommand::Terminate:
            return 0;
        default:
            break;
        }
    }
}
