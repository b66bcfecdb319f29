// Named blocks of shared memory, such as the 1108-byte "wabsync_sharedmemory" through which the
// main program steers the address-book sync. A block exists while some process holds it open; a
// new block is zero-filled. Access is not synchronised: callers guard it with a named mutex.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace win {

class SharedMemory {
public:
    SharedMemory();
    ~SharedMemory();  // unmaps the block
    SharedMemory(SharedMemory&&) noexcept;
    SharedMemory& operator=(SharedMemory&&) noexcept;

    // Creates the block with `size` bytes, or opens it when it exists, and maps it read-write.
    // An existing block keeps its size and must be at least `size` bytes long.
    bool create(const std::string& name, std::size_t size, std::string* error = nullptr);
    bool isOpen() const;
    bool alreadyExisted() const;  // another holder had it open when create() opened it

    void* data() const;        // null when not open
    std::size_t size() const;  // the mapped length
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace win
