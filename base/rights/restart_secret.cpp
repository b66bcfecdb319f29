// The one-time restart secret: written by the exiting main program, consumed by the login of
// the restarted one.
#include "base/rights/restart_secret.h"

#include "base/text/hex_codec.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/paths.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <span>
#include <sstream>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace apprights {

namespace {

// Seconds since the epoch on the program's clock.
long long wallSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(win::ProgramClock().WallNow().time_since_epoch()).count();
}

constexpr const char* kFileName = "rur.rorov.restart";
constexpr const char* kProductKeyPath = "Software\\RUR\\rur.rorov";
constexpr const char* kHeader = "rur.rorov restart secret";
constexpr std::size_t kTokenBytes = 32;
constexpr std::size_t kMaxFileSize = 512;

void setText(std::string* out, std::string text)
{
    if (out)
        *out = std::move(text);
}

bool randomBytes(unsigned char* data, std::size_t size)
{
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = getrandom(data + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

bool isUpperHex(std::string_view text)
{
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

template <typename T>
bool parseNumber(std::string_view text, T& value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// SHA-256 of the bytes as 64 upper-case hex digits; empty when the digest cannot be made.
std::string sha256Hex(std::string_view bytes)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        return {};
    return apptext::BytesToHex(std::span<const unsigned char>(digest.data(), length));
}

// True when the stored check value is the hash of the content; the comparison takes the same
// time wherever the two differ.
bool matchesCheckValue(std::string_view content, const std::optional<std::string>& stored)
{
    const std::string actual = sha256Hex(content);
    return stored && !actual.empty() && stored->size() == actual.size() &&
           CRYPTO_memcmp(stored->data(), actual.data(), actual.size()) == 0;
}

// The value of a line "name value", or nothing.
std::optional<std::string> field(std::istringstream& lines, std::string_view name)
{
    std::string line;
    if (!std::getline(lines, line) || !line.starts_with(name) || line.size() <= name.size() ||
        line[name.size()] != ' ')
        return std::nullopt;
    return line.substr(name.size() + 1);
}

}  // namespace

std::string RestartSecretPath()
{
    return win::runtimeDirectory() + kFileName;
}

win::RegistryKey RestartProductKey()
{
    return win::RegistryKey(win::Hive::LocalMachine, kProductKeyPath);
}

bool WriteRestartSecret(std::int32_t userId, std::string* error, const win::RegistryKey& productKey)
{
    if (userId == 0) {
        setText(error, "nobody is logged in");
        return false;
    }
    std::array<unsigned char, kTokenBytes> token{};
    if (!randomBytes(token.data(), token.size())) {
        setText(error, std::string("no random bytes: ") + std::strerror(errno));
        return false;
    }
    std::ostringstream content;
    content << kHeader << "\nuser " << userId << "\ntoken " << apptext::BytesToHex(token) << "\ncreated "
            << wallSeconds() << "\n";

    // The check value goes first: a file without it is refused, so a failure in between leaves
    // nothing that logs anybody in.
    const std::string check = sha256Hex(content.str());
    if (check.empty() || productKey.setText(kRestartCheckValue, check) != win::RegStatus::Ok) {
        setText(error, "the check value cannot be written into the product key");
        return false;
    }

    // Written under a temporary name that nobody else can take or read, then renamed into place.
    const std::string path = RestartSecretPath();
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        setText(error, temporary + ": " + std::strerror(errno));
        return false;
    }
    const bool written = ::fchmod(fd, 0600) == 0 && win::writeAll(fd, content.str()) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int failure = written ? errno : writeErrno;
        ::unlink(temporary.c_str());
        productKey.deleteValue(kRestartCheckValue);
        setText(error, path + ": " + std::strerror(failure));
        return false;
    }
    return true;
}

std::optional<std::int32_t> ConsumeRestartSecret(std::string* reason, const win::RegistryKey& productKey)
{
    // One use only: the check value and the file are gone before anything is judged. A check
    // value that cannot be deleted could be used again, so it counts as none.
    std::optional<std::string> check = productKey.text(kRestartCheckValue);
    if (productKey.value(kRestartCheckValue) && productKey.deleteValue(kRestartCheckValue) != win::RegStatus::Ok)
        check.reset();

    const std::string path = RestartSecretPath();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int failure = errno;
        setText(reason, failure == ENOENT ? "no restart secret" : path + ": " + std::strerror(failure));
        if (failure != ENOENT)
            ::unlink(path.c_str());  // a link or other oddity in its place is never used
        return std::nullopt;
    }
    const bool removed = ::unlink(path.c_str()) == 0;

    struct stat info {};
    std::string content;
    bool safe = removed && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
                (info.st_mode & 077) == 0 && info.st_size > 0 && static_cast<std::size_t>(info.st_size) <= kMaxFileSize;
    if (safe) {
        content.resize(static_cast<std::size_t>(info.st_size));
        safe = ::read(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    }
    ::close(fd);
    if (!safe) {
        setText(reason, "the restart secret is not a private file of this user");
        return std::nullopt;
    }
    if (!matchesCheckValue(content, check)) {
        setText(reason, "the restart secret was not left by the exiting program");
        return std::nullopt;
    }

    std::istringstream lines(content);
    std::string header;
    std::int32_t userId = 0;
    long long created = 0;
    const bool headerOk = std::getline(lines, header) && header == kHeader;
    const auto user = field(lines, "user");
    const auto token = field(lines, "token");
    const auto time = field(lines, "created");
    if (!headerOk || !user || !parseNumber(*user, userId) || userId == 0 || !token ||
        token->size() != 2 * kTokenBytes || !isUpperHex(*token) || !time || !parseNumber(*time, created)) {
        setText(reason, "the restart secret is damaged");
        return std::nullopt;
    }
    const long long age = wallSeconds() - created;
    if (age < -60 || age > std::chrono::duration_cast<std::chrono::seconds>(kRestartSecretLifetime).count()) {
        setText(reason, "the restart secret has expired");
        return std::nullopt;
    }
    setText(reason, {});
    return userId;
}

}  // namespace apprights
