// The command loop of rur.wabsync and the publishing of its progress.
#include "wabsync/frame/sync_frame.h"

#include "platform/win/case_fold.h"

namespace wabsync {

namespace {

// The argument without its leading and trailing blanks.
std::string trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    // For " anna " first is 1 and last is 4, which gives 4 characters. A last position exists here
    // because a first one was found.
    return std::string(text.substr(first, last - first + 1));
}

// The length is checked first, so a text shorter than the prefix never matches; "/U:anna" matches
// "/u:" because only its first three characters are compared, without regard to case.
bool startsWithFolded(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && win::compareFolded(text.substr(0, prefix.size()), prefix) == 0;
}

}  // namespace

SyncFrame::SyncFrame(SyncControl& engine, apptext::LogSink log, std::function<void(std::string_view)> echo)
    : engine_(engine), log_(std::move(log)), echo_(std::move(echo))
{
}

bool SyncFrame::OpenSharedObjects()
{
    image_ = WabSyncSharedBlock();
    std::string error;
    if (!block_.open(&error)) {
        log("wabsync_sm_open - " + error, 1);
        return false;
    }
    // The image takes over what the block already holds, so later comparisons run against the
    // values a reader can see.
    image_ = block_.read();
    if (!openSignalEvent(commandEvent_, kCommandEventName, &error) ||
        !openSignalEvent(statusEvent_, kStatusEventName, &error)) {
        log("OpenSharedObjects - the events cannot be created: " + error, 1);
        block_.close();
        return false;
    }
    return block_.writeStatus(image_);
}

void SyncFrame::CloseSharedObjects()
{
    block_.close();
    commandEvent_.close();
    statusEvent_.close();
}

// The block is written before the event is set, so a reader woken by the event finds the new
// values.
void SyncFrame::publish()
{
    block_.writeStatus(image_);
    statusEvent_.set();
}

void SyncFrame::SetSyncStatus(std::int32_t status)
{
    if (status == image_.status())
        return;
    image_.setStatus(status);
    publish();
    // The terminate command takes the same way as one from outside: it is left in the block and
    // handled by the next WaitForCommand. The loop therefore ends only after the current
    // publishing is done. An unchanged status returns above and posts nothing.
    if (runOnce_ && (status == static_cast<std::int32_t>(WabSyncStatus::SyncCompleted) ||
                     status == static_cast<std::int32_t>(WabSyncStatus::Failed))) {
        log("SetSyncStatus - runonce causes terminate command", 4);
        block_.writeCommand(WabSyncCommand::Terminate, std::nullopt);
        commandEvent_.set();
    }
}

void SyncFrame::SetSyncMessage(std::string_view key)
{
    // The key is set on a copy and read back, so the comparison is between stored forms and not
    // with the raw argument.
    WabSyncSharedBlock changed = image_;
    changed.setMessageKey(key);
    if (changed.messageKey() == image_.messageKey())
        return;
    image_ = changed;
    publish();
    if (echo_)
        echo_(image_.messageKey() + "\r\n");
}

void SyncFrame::PublishEngineState()
{
    // The skipped files' count goes out with the status that follows it at the latest, so the
    // end of a run is never read without it.
    if (const std::int32_t skipped = engine_.GetSyncSkipped(); skipped != image_.skippedFiles()) {
        // If the status is unchanged the count is published at once; otherwise it waits in the
        // image for the next publish below, at the latest the one in SetSyncStatus.
        image_.setSkippedFiles(skipped);
        if (engine_.GetSyncStatus() == image_.status())
            publish();
    }
    // The step's counts go out before the status, so a reader that sees the end of a run (or
    // of a step) sees the counts it ended with.
    if (const std::int32_t total = engine_.GetSyncTotal(); total != image_.stepTotal()) {
        image_.setStepTotal(total);
        publish();
    }
    if (const std::int32_t done = engine_.GetSyncCurrent(); done != image_.stepDone()) {
        image_.setStepDone(done);
        publish();
    }
    SetSyncStatus(engine_.GetSyncStatus());
    SetSyncMessage(engine_.GetSyncMessageKey());
}

// Each poll that passes without a command publishes the engine's progress, so this wait is also
// what keeps the block current during a run. A failed wait is turned into Terminate, as retrying
// could loop without end.
std::int32_t SyncFrame::WaitForCommand()
{
    for (;;) {
        const win::WaitResult waited = commandEvent_.wait(static_cast<std::uint32_t>(kCommandPoll.count()));
        if (waited == win::WaitResult::Signaled)
            break;
        if (waited == win::WaitResult::Failed) {
            log("WaitForCommand - the command event failed, terminating", 1);
            return static_cast<std::int32_t>(WabSyncCommand::Terminate);
        }
        PublishEngineState();
    }
    const WabSyncSharedBlock taken = block_.takeCommand();
    image_.setCommand(0);
    // ExecuteCommand reads the user name from the image, so it must be copied before the command
    // is returned.
    image_.setUserName(taken.userName());
    statusEvent_.set();
    return taken.command();
}

bool SyncFrame::ExecuteCommand(std::int32_t command)
{
    bool terminate = false;
    switch (static_cast<WabSyncCommand>(command)) {
    case WabSyncCommand::None:
        break;
    case WabSyncCommand::Start:
        engine_.StartSync(image_.userName());
        break;
    case WabSyncCommand::Stop:
        engine_.StopSync();
        break;
    case WabSyncCommand::Restart:
        // The stop has to come first; the new run uses the user name that came with this command.
        engine_.StopSync();
        engine_.StartSync(image_.userName());
        break;
    case WabSyncCommand::Terminate:
        log("ExecuteCommand - terminate command received", 4);
        engine_.StopSync();
        terminate = true;
        break;
    default:
        log("ExecuteCommand - invalid command", 1);
        break;
    }
    // Publishes the command's effect without waiting for the next poll, and for Terminate it is
    // the last publish before the loop ends.
    PublishEngineState();
    return terminate;
}

// Arguments that match neither form are ignored. "/u: anna " loses its first three characters and
// then its blanks, so Start is posted for "anna"; a bare "/u:" still posts Start, with an empty
// name.
void SyncFrame::ParseArguments(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        if (win::compareFolded(argument, "/runonce") == 0) {
            runOnce_ = true;
        } else if (startsWithFolded(argument, "/u:")) {
            block_.writeCommand(WabSyncCommand::Start, trimmed(std::string_view(argument).substr(3)));
            commandEvent_.set();
        }
    }
}

void SyncFrame::Run()
{
    // The condition does all the work: ExecuteCommand returns true only for Terminate, so an
    // invalid command is logged and the loop goes on.
    while (!ExecuteCommand(WaitForCommand())) {
    }
}

}  // namespace wabsync
