// Loading and saving the bytes of one attachment.
#include "email/store/attachment_file.h"

#include "platform/win/file_modes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace emailstore {

namespace {

// Moves one attachment's bytes between memory and disk. Loading reads a whole regular file into a
// local buffer and hands it to the object only once complete; saving goes through WriteTo, which
// loops until the content is written and the descriptor closed. Failures return false and, apart
// from LoadFromBytes, are logged with a path or system message. WriteTo is const and leaves the
// stored path alone, so MailFolderWriter can write an attachment elsewhere without changing it.
std::string systemText(int error) { return std::strerror(error); }

}  // namespace

bool HEmailAttachmentFile::LoadFromFile(const std::string& path, bool keepPath, const apptext::LogSink& log)
{
    if (path.empty()) {
        apptext::writeLog(log, "HEmailAttachmentFile::LoadFromFile - FilePath missing", 2);
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        apptext::writeLog(log, "HEmailAttachmentFile::LoadFromFile - failed to open file: " + path +
                                   " message from system: " + systemText(errno), 2);
        return false;
    }
    struct stat info {};
    // The open descriptor is checked rather than the path, so the file measured is the file read.
    // The size limit comes before the allocation below.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > kMaxMailBytes) {
        apptext::writeLog(log, "HEmailAttachmentFile::LoadFromFile - file too large or not a file: " + path, 2);
        ::close(fd);
        return false;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        // A signal may interrupt the read before any byte arrives; the same position is then tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file became shorter after fstat. read sets no errno for that, so EIO
        // supplies the message.
        if (n <= 0) {
            apptext::writeLog(log, "HEmailAttachmentFile::LoadFromFile - failed to read file: " + path +
                                       " message from system: " + systemText(n < 0 ? errno : EIO), 1);
            ::close(fd);
            // A failure here also drops the content and path held before the call, unlike the
            // earlier exits.
            Free();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // An empty file is still a successful load, only logged.
    if (bytes.empty())
        apptext::writeLog(log, "HEmailAttachmentFile::LoadFromFile - file empty: " + path, 4);
    content_ = std::move(bytes);
    path_ = keepPath ? path : std::string();
    return true;
}

bool HEmailAttachmentFile::LoadFromBytes(std::vector<unsigned char> bytes)
{
    // Refused bytes leave the old content and path in place.
    if (bytes.size() > kMaxMailBytes)
        return false;
    content_ = std::move(bytes);
    path_.clear();
    return true;
}

bool HEmailAttachmentFile::Save2File(const std::string& path, bool takePath, const apptext::LogSink& log)
{
    // The path is taken before writing, so it stays even when the write fails.
    if (takePath)
        path_ = path;
    return WriteTo(path, log);
}

bool HEmailAttachmentFile::WriteTo(const std::string& path, const apptext::LogSink& log) const
{
    if (path.empty()) {
        apptext::writeLog(log, "HEmailAttachmentFile::Save2File - FilePath missing", 2);
        return false;
    }
    // Private to the account (or its installation's group), like every record file.
    const int fd = win::openPrivateFile(path, O_WRONLY | O_TRUNC | O_NOFOLLOW);
    if (fd < 0) {
        apptext::writeLog(log, "HEmailAttachmentFile::Save2File - failed to create file: " + path +
                                   " message from system: " + systemText(errno), 2);
        return false;
    }
    std::size_t done = 0;
    while (done < content_.size()) {
        const ssize_t n = ::write(fd, content_.data() + done, content_.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Kept now because close and the log call may change errno; it is put back below for
            // callers that read it, such as MailFolderWriter::Write.
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            apptext::writeLog(log, "HEmailAttachmentFile::Save2File - failed to write file: " + path +
                                       " message from system: " + systemText(error), 1);
            errno = error;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a delayed write error only at close, so a failure here counts as a
    // failed save.
    if (::close(fd) != 0) {
        apptext::writeLog(log, "HEmailAttachmentFile::Save2File - failed to write file: " + path +
                                   " message from system: " + systemText(errno), 1);
        return false;
    }
    return true;
}

}  // namespace emailstore
