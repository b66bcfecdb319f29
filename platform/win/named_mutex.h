// Named mutexes shared by the programs of one user, such as the debug log's "rur.debug.log".
// Ownership is the kernel's exclusive flock, so a mutex whose owner process dies is released at
// once; the next owner learns it from WaitResult::Abandoned. The owning thread may take it again
// (each wait then needs its own release). A thread that ends while owning is not noticed: only
// the death of the owning process abandons a mutex.
#pragma once

#include "platform/win/wait.h"

#include <memory>
#include <string>

namespace win {

class NamedMutex {
public:
    NamedMutex();
    ~NamedMutex();  // releases an ownership still held, as a release would
    NamedMutex(NamedMutex&&) noexcept;
    NamedMutex& operator=(NamedMutex&&) noexcept;

    // Creates the mutex, or opens it when it exists. Only a new mutex is owned at once by the
    // calling thread when `initiallyOwned` is set. False, with the reason, on failure.
    bool create(const std::string& name, bool initiallyOwned, std::string* error = nullptr);
    bool isOpen() const;
    bool alreadyExisted() const;  // another holder had it open when create() opened it

    // Signaled or Abandoned when the calling thread owns the mutex within `timeoutMs`.
    WaitResult wait(std::uint32_t timeoutMs);
    // False when the calling thread does not own the mutex.
    bool release();
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace win
