// Numbered names taken exclusively at the moment a file is made.
#include "platform/win/free_name.h"

#include "platform/win/file_modes.h"
#include "platform/win/files.h"

#include <cctype>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace win {

namespace {

// Names tried before giving up: far more than a folder of reports holds above where a search
// starts.
constexpr int kMaxTries = 100000;

void setError(int* error, int value)
{
    if (error)
        *error = value;
}

// Makes the name exclusively: the temporary file linked under it, or where the file system
// knows no links, an empty file made with O_EXCL and then replaced by the temporary file. 0, or
// the errno value (EEXIST when the name is taken).
int takeName(const std::string& temporary, const std::string& name)
{
    if (::link(temporary.c_str(), name.c_str()) == 0) {
        ::unlink(temporary.c_str());
        return 0;
    }
    const int failure = errno;
    if (failure != EPERM && failure != ENOTSUP && failure != EOPNOTSUPP && failure != ENOSYS)
        return failure;
    const int claimed = createNewFile(name, O_WRONLY);
    if (claimed < 0)
        return errno;
    ::close(claimed);
    // The empty file under the name is this program's own, so the rename replaces nothing of
    // another's.
    if (std::rename(temporary.c_str(), name.c_str()) != 0) {
        const int renameFailure = errno;
        ::unlink(name.c_str());
        return renameFailure;
    }
    return 0;
}

}  // namespace

std::string NumberedName::text() const
{
    return stem + (number ? std::to_string(*number) : std::string()) + suffix;
}

NumberedName NumberedName::next() const
{
    return {stem, number ? *number + 1 : 1, suffix};
}

NumberedName splitNumberedName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t end = path.rfind('.');
    if (end == std::string::npos || end <= nameStart)
        end = path.size();
    std::size_t start = end;
    // At most 18 digits, so the number fits whatever its digits.
    while (start > nameStart && end - start < 18 && std::isdigit(static_cast<unsigned char>(path[start - 1])))
        --start;
    NumberedName name{path.substr(0, start), std::nullopt, path.substr(end)};
    if (start < end)
        name.number = std::stoull(path.substr(start, end - start));
    return name;
}

std::string publishUnderFreeName(const std::string& temporary, const std::string& wanted, int* error)
{
    NumberedName name = splitNumberedName(wanted);
    for (int tries = 0; tries < kMaxTries; ++tries) {
        // The name wanted as it was written first, then the numbers after its own.
        const std::string candidate = tries == 0 ? wanted : (name = name.next()).text();
        const int failure = takeName(temporary, candidate);
        if (failure == 0) {
            syncDirectory(parentDirectory(candidate));
            return candidate;
        }
        if (failure != EEXIST) {
            setError(error, failure);
            return {};
        }
    }
    setError(error, EEXIST);
    return {};
}

}  // namespace win
