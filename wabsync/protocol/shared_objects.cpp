// Guarded accesses to the address-book mirror's shared block.
#include "wabsync/protocol/shared_objects.h"

#include <cstring>

namespace wabsync {

// Calling this on an object that is already open drops the old mapping and mutex first, so both
// members come from the same attempt. The mapping is made before the mutex, which leaves just one
// thing to undo when the second step fails.
bool SharedBlockAccess::open(std::string* error)
{
    close();
    std::string reason;
    if (!memory_.create(std::string(kSharedMemoryName), kBlockSize, &reason)) {
        if (error)
            *error = "CreateFileMapping failed: " + reason;
        return false;
    }
    // The accesses copy at fixed offsets up to kBlockSize and don't check the length again, so a
    // smaller mapping would be overrun.
    if (memory_.size() < kBlockSize) {
        if (error)
            *error = "MapViewOfFile failed: the block is too small";
        memory_.close();
        return false;
    }
    if (!mutex_.create(std::string(kBlockMutexName), false, &reason)) {
        if (error)
            *error = "CreateMutex failed: " + reason;
        memory_.close();
        return false;
    }
    return true;
}

bool SharedBlockAccess::isOpen() const
{
    return memory_.isOpen() && mutex_.isOpen();
}

void SharedBlockAccess::close()
{
    mutex_.close();
    memory_.close();
}

template <typename Step>
bool SharedBlockAccess::locked(Step&& step)
{
    if (!isOpen())
        return false;
    const win::WaitResult waited = mutex_.wait(kBlockLockTimeoutMs);
    // Abandoned means the last holder ended without releasing. The wait still hands over
    // ownership, so the step may run and the release below is due.
    if (waited != win::WaitResult::Signaled && waited != win::WaitResult::Abandoned)
        return false;
    step(static_cast<std::uint8_t*>(memory_.data()));
    mutex_.release();
    return true;
}

WabSyncSharedBlock SharedBlockAccess::read()
{
    WabSyncSharedBlock block;
    // A failed lock needs no branch: the local block then simply keeps its initial zeros.
    locked([&](std::uint8_t* bytes) { std::memcpy(block.data(), bytes, kBlockSize); });
    return block;
}

WabSyncSharedBlock SharedBlockAccess::takeCommand()
{
    WabSyncSharedBlock block;
    locked([&](std::uint8_t* bytes) {
        std::memcpy(block.data(), bytes, kBlockSize);
        // Clearing in a second hold could wipe a command written in between.
        std::memset(bytes + kCommandOffset, 0, 4);
    });
    return block;
}

bool SharedBlockAccess::writeCommand(std::int32_t command, const std::optional<std::string>& userName)
{
    WabSyncSharedBlock part;
    part.setCommand(command);
    if (userName)
        part.setUserName(*userName);
    // Without a name the copy stops where the name field begins, so the stored name stays.
    const std::size_t length = userName ? kCommandPartSize : kUserNameOffset;
    return locked([&](std::uint8_t* bytes) { std::memcpy(bytes, part.data(), length); });
}

bool SharedBlockAccess::writeStatus(const WabSyncSharedBlock& image)
{
    return locked([&](std::uint8_t* bytes) {
        std::memcpy(bytes + kStatusPartOffset, image.data() + kStatusPartOffset, kStatusPartSize);
    });
}

bool openSignalEvent(win::NamedEvent& event, std::string_view name, std::string* error)
{
    return event.create(std::string(name), win::NamedEvent::Reset::Auto, false, error);
}

}  // namespace wabsync
