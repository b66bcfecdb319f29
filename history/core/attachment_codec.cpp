// Compression of files into the stored hexadecimal zlib text and the streamed restore.
#include "history/core/attachment_codec.h"

#include "platform/win/file_modes.h"
#include "platform/win/files.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace historycore {
namespace {

// Turns bytes into a zlib stream written as hexadecimal text, and such text back into bytes. Both
// directions work in pieces through fixed buffers: deflateToHex pulls its input from a read
// callback, and inflateHex pushes its output into a sink callback, so files and memory share the
// same two loops. The public functions supply the callbacks and turn failures into outcomes. A
// restore to disk writes to a temporary file first and puts it in the target's place only after
// the stream has reached its end marker.
constexpr std::size_t kChunk = 256 * 1024;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Accepts both cases, although appendHex writes upper case only. Any other character counts as 0,
// so "4G" reads as 0x40; such damage is left for zlib's own checks to find.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// Appends to what earlier pieces left in out, growing it once and then filling in place. The byte
// 0x4F becomes '4' and 'F', high half first.
void appendHex(std::string& out, const unsigned char* bytes, std::size_t count)
{
    const std::size_t start = out.size();
    out.resize(start + 2 * count);
    char* target = out.data() + start;
    for (std::size_t i = 0; i < count; ++i) {
        target[2 * i] = kHexDigits[bytes[i] >> 4];
        target[2 * i + 1] = kHexDigits[bytes[i] & 0x0F];
    }
}

// Feeds the bytes from `read` through deflate at level 9 into hex text.
int deflateToHex(const std::function<long(unsigned char*, std::size_t)>& read, std::string& hex,
                 std::uint64_t& consumed, bool& readFailed)
{
    // The empty braces matter: they set zlib's allocator pointers to null, which deflateInit takes
    // as a request for its default allocators.
    z_stream stream{};
    int code = deflateInit(&stream, 9);
    if (code != Z_OK)
        return code;
    std::vector<unsigned char> in(kChunk);
    std::vector<unsigned char> out(kChunk);
    bool finished = false;
    while (!finished) {
        // The callback returns the number of bytes delivered, 0 at the end of the input and a
        // negative number on failure.
        const long got = read(in.data(), in.size());
        if (got < 0) {
            readFailed = true;
            deflateEnd(&stream);
            return Z_ERRNO;
        }
        consumed += static_cast<std::uint64_t>(got);
        // Only an empty read finishes the stream, so a short read in the middle does no harm. An
        // empty source finishes on the first pass and still yields a complete, if tiny, zlib
        // stream.
        const int flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = in.data();
        stream.avail_in = static_cast<uInt>(got);
        // A completely filled output buffer may mean that more is waiting, so deflate is called
        // again until it leaves room. By then it has taken all of the input, and the buffer can be
        // refilled.
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            code = deflate(&stream, flush);
            // Z_BUF_ERROR is not treated as a failure: it comes up when the previous call filled
            // the buffer exactly and nothing was left to write.
            if (code == Z_STREAM_ERROR) {
                deflateEnd(&stream);
                return code;
            }
            appendHex(hex, out.data(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        finished = code == Z_STREAM_END;
    }
    deflateEnd(&stream);
    return Z_OK;
}

// Owns the descriptor and closes it once. Copying is forbidden because two owners would close the
// same number twice; a negative value stands for no file and is left alone.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Lets the caller see whether closing succeeded, which the destructor cannot report. The
    // member is set to -1 first, so the destructor does not close it again.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// Inflates the hex text; each piece of output goes to `sink` (false stops with CreateFailed).
RestoredFile inflateHex(std::string_view hex, const std::function<bool(const unsigned char*, std::size_t)>& sink)
{
    RestoredFile result;
    z_stream stream{};
    int code = inflateInit(&stream);
    if (code != Z_OK) {
        result.outcome = code == Z_MEM_ERROR ? RestoredFile::MemoryShort : RestoredFile::Damaged;
        result.zlibCode = code;
        return result;
    }
    std::vector<unsigned char> in(kChunk);
    std::vector<unsigned char> out(kChunk);
    // Two digits make one byte and an odd last digit is dropped: 7 characters give 3 bytes.
    const std::size_t byteCount = hex.size() / 2;
    std::size_t position = 0;
    code = Z_OK;
    // Stops at the end marker, so whatever follows it in the text is ignored.
    while (code != Z_STREAM_END) {
        // For 600000 bytes the pieces are 262144, 262144 and 75712. position never passes
        // byteCount, so the unsigned subtraction cannot wrap.
        const std::size_t piece = std::min(in.size(), byteCount - position);
        for (std::size_t i = 0; i < piece; ++i) {
            const std::size_t at = 2 * (position + i);
            in[i] = static_cast<unsigned char>(16 * hexValue(hex[at]) + hexValue(hex[at + 1]));
        }
        position += piece;
        stream.next_in = in.data();
        stream.avail_in = static_cast<uInt>(piece);
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            code = inflate(&stream, Z_NO_FLUSH);
            // deflateToHex sets no preset dictionary, so a stream that asks for one is not of this
            // form and counts as damaged.
            if (code == Z_NEED_DICT)
                code = Z_DATA_ERROR;
            // Z_BUF_ERROR is left out on purpose: here it only says that inflate needs more input,
            // and the check after the inner loop decides whether there is any.
            if (code == Z_DATA_ERROR || code == Z_STREAM_ERROR || code == Z_MEM_ERROR) {
                inflateEnd(&stream);
                result.outcome = code == Z_MEM_ERROR ? RestoredFile::MemoryShort : RestoredFile::Damaged;
                result.zlibCode = code;
                return result;
            }
            const std::size_t produced = out.size() - stream.avail_out;
            if (produced > 0 && !sink(out.data(), produced)) {
                inflateEnd(&stream);
                result.outcome = RestoredFile::CreateFailed;
                return result;
            }
            // Counted only after the sink has accepted the piece, so size never includes refused
            // bytes.
            result.size += produced;
        } while (stream.avail_out == 0 && code != Z_STREAM_END);
        // An empty text ends here too: inflate gets no input, no end marker comes, and the result
        // is Damaged with Z_BUF_ERROR.
        if (code != Z_STREAM_END && position >= byteCount) {
            // The data ended before the stream's end marker.
            inflateEnd(&stream);
            result.outcome = RestoredFile::Damaged;
            result.zlibCode = Z_BUF_ERROR;
            return result;
        }
    }
    inflateEnd(&stream);
    return result;
}

std::string temporaryName(const std::string& baseName)
{
    // One generator per thread, seeded at first use, so concurrent restores need no lock.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    // Cutting the base name to 64 bytes bounds the result at 1 + 64 + 1 + 16 + 5 = 87 bytes, so a
    // base name near the usual limit of 255 bytes still gives a temporary name that can be
    // created.
    return "." + baseName.substr(0, 64) + "." + suffix + ".part";
}

}  // namespace

std::string ZlibCodeName(int code)
{
    switch (code) {
    case Z_DATA_ERROR:
        return "Z_DATA_ERROR";
    case Z_STREAM_ERROR:
        return "Z_STREAM_ERROR";
    case Z_BUF_ERROR:
        return "Z_BUF_ERROR";
    case Z_MEM_ERROR:
        return "Z_MEM_ERROR";
    default:
        return "unknown error";
    }
}

CompressedFile CompressFileToHex(const std::string& path)
{
    CompressedFile result;
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        result.outcome = CompressedFile::OpenFailed;
        return result;
    }
    struct stat info {};
    // The size is only a hint for reserving memory, taken from regular files because other kinds
    // do not report their content length there. The text still grows when it needs more.
    if (::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        result.hex.reserve(static_cast<std::size_t>(info.st_size) + 64);
    bool readFailed = false;
    const int code = deflateToHex(
        [&file](unsigned char* buffer, std::size_t size) -> long {
            // A read interrupted by a signal is repeated; other errors go back as a negative count
            // and end the compression.
            for (;;) {
                const ssize_t got = ::read(file.get(), buffer, size);
                if (got >= 0 || errno != EINTR)
                    return static_cast<long>(got);
            }
        },
        result.hex, result.size, readFailed);
    // Tested before the code, because deflateToHex returns Z_ERRNO for a failed read and that
    // would otherwise be reported as ZlibFailed. Both branches clear the text so that no partial
    // stream can be stored.
    if (readFailed) {
        result.outcome = CompressedFile::ReadFailed;
        result.hex.clear();
    } else if (code != Z_OK) {
        result.outcome = CompressedFile::ZlibFailed;
        result.zlibCode = code;
        result.hex.clear();
    }
    return result;
}

std::string CompressBytesToHex(std::string_view bytes)
{
    std::string hex;
    std::uint64_t consumed = 0;
    bool readFailed = false;
    std::size_t position = 0;
    deflateToHex(
        [&](unsigned char* buffer, std::size_t size) -> long {
            // Becomes 0 once all bytes are handed over, which is the end signal deflateToHex waits
            // for.
            const std::size_t piece = std::min(size, bytes.size() - position);
            std::copy_n(bytes.data() + position, piece, buffer);
            position += piece;
            return static_cast<long>(piece);
        },
        hex, consumed, readFailed);
    return hex;
}

namespace {

// A file the user chose keeps what the file it replaces had, but for the execute bits.
RestoredFile inflateHexOverChosenFile(std::string_view hex, const std::string& target)
{
    RestoredFile result;
    win::AtomicFileWriter file;
    if (!file.open(target, nullptr, win::ReplacedFile::AsItWas)) {
        result.outcome = RestoredFile::CreateFailed;
        return result;
    }
    result = inflateHex(hex, [&file](const unsigned char* data, std::size_t count) {
        return file.write(std::string_view(reinterpret_cast<const char*>(data), count));
    });
    if (result.outcome != RestoredFile::Ok)
        return result;  // the writer removes its temporary file; the target stays as it was
    if (!file.commit()) {
        result.outcome = RestoredFile::CreateFailed;
        return result;
    }
    // Done after the commit, on the file now standing under the target's name. Test and change go
    // through one descriptor, so both concern the same file. A mode of 0755 becomes 0644.
    FileDescriptor written(::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (written.get() >= 0 && ::fstat(written.get(), &info) == 0 && (info.st_mode & 0111) != 0)
        (void)::fchmod(written.get(), info.st_mode & 07666);
    return result;
}

}  // namespace

// A chosen file goes through the atomic writer, which carries over what the replaced file had. For
// the program's own folder the temporary file lies beside the target, since rename works only
// within one file system.
RestoredFile InflateHexToFolder(std::string_view hex, const std::string& folder, const std::string& baseName,
                                RestoreTarget kind)
{
    const std::string target = folder + "/" + baseName;
    if (kind == RestoreTarget::ChosenFile)
        return inflateHexOverChosenFile(hex, target);
    const std::string temporary = folder + "/" + temporaryName(baseName);
    // The temporary file is always a new file of our own in the folder (a link under its name is
    // not followed), with the mode of a new file of the folder (file_modes.h), whatever the umask.
    FileDescriptor file(win::createNewFile(temporary, O_WRONLY));
    if (file.get() < 0) {
        RestoredFile failed;
        failed.outcome = RestoredFile::CreateFailed;
        return failed;
    }
    RestoredFile result = inflateHex(hex, [&file](const unsigned char* data, std::size_t count) {
        return win::writeAll(file.get(), std::string_view(reinterpret_cast<const char*>(data), count));
    });
    // Closed before the rename and on failure too. Its result counts, because a write error may
    // show up only at closing.
    const bool closed = file.close();
    if (result.outcome == RestoredFile::Ok && !closed)
        result.outcome = RestoredFile::CreateFailed;
    // rename replaces a link or file of the target's name itself and never writes through it.
    if (result.outcome == RestoredFile::Ok && ::rename(temporary.c_str(), target.c_str()) != 0)
        result.outcome = RestoredFile::CreateFailed;
    // Covers every failure after creation, a failed rename included; the old target, if there was
    // one, is untouched.
    if (result.outcome != RestoredFile::Ok)
        ::unlink(temporary.c_str());
    return result;
}

bool InflateHexToString(std::string_view hex, std::string& bytes)
{
    bytes.clear();
    // On failure bytes keeps the pieces inflated before the damage, so callers must look at the
    // result before using them.
    const RestoredFile result = inflateHex(hex, [&bytes](const unsigned char* data, std::size_t count) {
        bytes.append(reinterpret_cast<const char*>(data), count);
        return true;
    });
    return result.outcome == RestoredFile::Ok;
}

}  // namespace historycore
