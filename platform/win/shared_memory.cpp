// Shared memory blocks: a hold on the name (see named_object_file.h) and a data file mapped by
// every holder. The first holder empties and resizes the file, which zero-fills the block.
#include "platform/win/shared_memory.h"

#include "platform/win/named_object_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace win {
namespace {

// Builds a block in a local Impl and moves it into impl_ only once the mapping has succeeded, so
// the queries see either a complete block or none. The name yields a path prefix, the hold is
// taken on that prefix, and only then is the data file beside it opened, measured and mapped. A
// failure on the way returns early and leaves the cleanup to the local Impl's destructor.
constexpr const char* kKind = "shm";

std::string errnoText()
{
    return std::generic_category().message(errno);
}

}  // namespace

struct SharedMemory::Impl {
    NamedObjectHold hold;
    void* data = nullptr;
    std::size_t size = 0;

    // This body runs before the members are destroyed, so the block is unmapped while hold still
    // exists.
    ~Impl()
    {
        if (data)
            ::munmap(data, size);
    }
};

SharedMemory::SharedMemory() = default;
SharedMemory::~SharedMemory() = default;
SharedMemory::SharedMemory(SharedMemory&&) noexcept = default;
SharedMemory& SharedMemory::operator=(SharedMemory&&) noexcept = default;

bool SharedMemory::create(const std::string& name, std::size_t size, std::string* error)
{
    // A block already open is given up first, so a failed create() leaves the object closed.
    close();
    if (size == 0) {
        if (error)
            *error = "a shared memory block needs a size";
        return false;
    }
    const std::string prefix = namedObjectPath(kKind, name, error);
    if (prefix.empty())
        return false;
    const std::string dataPath = prefix + ".data";

    auto impl = std::make_unique<Impl>();
    // O_TRUNC drops the old bytes before ftruncate grows the file again; resizing alone would keep
    // them.
    auto freshStart = [&](std::string* err) {
        const int fd = openObjectFile(dataPath, O_RDWR | O_CREAT | O_TRUNC, err);
        if (fd < 0)
            return false;
        const bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
        // The text is built before close(), which may change errno.
        if (!ok && err)
            *err = "cannot size " + dataPath + ": " + errnoText();
        ::close(fd);
        return ok;
    };
    if (!impl->hold.acquire(prefix, freshStart, error))
        return false;

    const int fd = openObjectFile(dataPath, O_RDWR, error);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(size)) {
        if (error)
            *error = "the shared memory block " + name + " is smaller than " + std::to_string(size) + " bytes";
        ::close(fd);
        return false;
    }
    // The whole file is mapped, not just the requested part: asking for 1108 bytes of a 4096-byte
    // block gives size() 4096.
    const std::size_t length = static_cast<std::size_t>(st.st_size);
    void* map = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);  // the mapping stays valid without the descriptor
    if (map == MAP_FAILED) {
        if (error)
            *error = "cannot map " + dataPath + ": " + errnoText();
        return false;
    }
    // Set only after the MAP_FAILED check: that value is not null, so the destructor would try to
    // unmap it.
    impl->data = map;
    impl->size = length;
    impl_ = std::move(impl);
    return true;
}

bool SharedMemory::isOpen() const
{
    return impl_ != nullptr;
}

bool SharedMemory::alreadyExisted() const
{
    return impl_ && impl_->hold.existed();
}

void* SharedMemory::data() const
{
    return impl_ ? impl_->data : nullptr;
}

std::size_t SharedMemory::size() const
{
    return impl_ ? impl_->size : 0;
}

void SharedMemory::close()
{
    impl_.reset();
}

}  // namespace win
