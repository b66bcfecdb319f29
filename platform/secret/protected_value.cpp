// AES-256-GCM protection of stored passwords with a key file of the value's hive.
#include "platform/secret/protected_value.h"

#include "platform/win/file_modes.h"
#include "platform/win/files.h"
#include "platform/win/paths.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace secret {

namespace {

// Every stored value starts with this byte, and UnprotectValue refuses any other. A change to the
// sizes below or to the order of the parts makes values already written unreadable, so a new
// layout needs a new number here.
constexpr unsigned char kVersion = 1;
constexpr std::size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;
using Key = std::array<unsigned char, kKeySize>;

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// Who may hold the key file: the account alone, or, for the installation's key in a folder its
// group shares, the installation's group too (the file may then be another account's).
bool keyFileOpenToOthers(const struct stat& info, win::Hive hive, const std::string& folder)
{
    if ((info.st_mode & S_IRWXO) != 0)
        return true;
    struct stat shared{};
    // All three conditions must hold before group access and a foreign owner are accepted: the
    // machine hive, a shared folder, and a key file of the folder's own group. In such a folder
    // 0660 passes, while 0664 has already failed the test above.
    const bool groupShared = hive == win::Hive::LocalMachine && win::isSharedFolder(folder) &&
                             ::stat(folder.c_str(), &shared) == 0 && shared.st_gid == info.st_gid;
    if (groupShared)
        return false;
    return (info.st_mode & S_IRWXG) != 0 || info.st_uid != ::geteuid();
}

bool readKey(const std::string& path, win::Hive hive, Key& key, std::string& error)
{
    // O_NOFOLLOW refuses a symbolic link in place of the key. The checks below use fstat on this
    // descriptor, so they judge the very file that is then read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = "key file cannot be opened: " + std::string(std::strerror(errno));
        return false;
    }
    struct stat info{};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok && keyFileOpenToOthers(info, hive, win::parentDirectory(path))) {
        error = "key file is open to other users";
        ok = false;
    } else if (ok) {
        ok = ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
        if (!ok)
            error = "key file damaged";
    } else {
        error = "key file is not a regular file";
    }
    ::close(fd);
    return ok;
}

// Makes the key file: written whole under a temporary name with the folder's mode for new files,
// then linked into place, so no reader ever sees a part of it and a key another program made
// meanwhile is kept.
bool makeKey(const std::string& path, std::string& error)
{
    Key fresh{};
    if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) != 1) {
        error = "no random key";
        return false;
    }
    const std::string folder = win::parentDirectory(path);
    // If the folder cannot be made, the name stays empty and the whole write is skipped, which
    // ends in the common failure below.
    const std::string temp = win::createDirectories(folder) ? win::createTemporaryFileBeside(path) : std::string();
    bool written = false;
    if (!temp.empty()) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        // The key must be complete and flushed before it is linked, since values encrypted under a
        // key lost in a crash could not be opened again.
        written = fd >= 0 && ::write(fd, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size()) &&
                  ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        // link() fails with EEXIST where rename() would replace the existing key and strand the
        // values written under it. Losing that race counts as success, because loadKey reads the
        // key back from the path and never uses the one generated here.
        written = written && (::link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST);
        ::unlink(temp.c_str());
        if (written)
            win::syncDirectory(folder);
    }
    OPENSSL_cleanse(fresh.data(), fresh.size());
    if (!written)
        error = "key file cannot be written";
    return written;
}

// The hive's key, made on first use when `create` is set.
bool loadKey(win::Hive hive, bool create, Key& key, std::string& error)
{
    const std::string path = ProtectionKeyPath(hive);
    // Reading passes create as false: a newly made key could not open an existing value, so a
    // missing file is left to fail in readKey.
    if (create && ::access(path.c_str(), F_OK) != 0 && !makeKey(path, error))
        return false;
    return readKey(path, hive, key, error);
}

}  // namespace

std::string ProtectionKeyPath(win::Hive hive)
{
    // The file name is appended without a separator, so both directory functions must return a
    // path ending in a slash.
    return (hive == win::Hive::LocalMachine ? win::machineRegistryDirectory() : win::registryDirectory()) + "secret.key";
}

bool ProtectValue(win::Hive hive, std::string_view name, std::string_view plain, std::vector<unsigned char>& value, std::string& error)
{
    Key key{};
    if (!loadKey(hive, true, key, error))
        return false;
    // For the six bytes of "geheim" this gives 1 + 12 + 6 + 16 = 35: nonce at offset 1, ciphertext
    // at 13, tag at 19. GCM ciphertext is as long as its plaintext.
    value.assign(1 + kNonceSize + plain.size() + kTagSize, 0);
    value[0] = kVersion;
    unsigned char* nonce = value.data() + 1;
    unsigned char* out = nonce + kNonceSize;
    std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> c(EVP_CIPHER_CTX_new());
    int length = 0;
    // The order is fixed: a fresh nonce for each value, as GCM must not repeat one under the same
    // key, then the name as associated data (null output), then the text. The tag exists only
    // after the final call.
    const bool ok = RAND_bytes(nonce, kNonceSize) == 1 && c &&
                    EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
                    EVP_EncryptUpdate(c.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(name.data()),
                                      static_cast<int>(name.size())) == 1 &&
                    EVP_EncryptUpdate(c.get(), out, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                                      static_cast<int>(plain.size())) == 1 &&
                    EVP_EncryptFinal_ex(c.get(), out + length, &length) == 1 &&
                    EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out + plain.size()) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok) {
        value.clear();
        error = "encryption failed";
    }
    return ok;
}

bool UnprotectValue(win::Hive hive, std::string_view name, const std::vector<unsigned char>& value, std::string& plain,
                    std::string& error)
{
    plain.clear();
    // The shortest valid value is 29 bytes, an empty password. Testing the size first protects
    // both the read of value[0] and the subtraction below from wrapping.
    if (value.size() < 1 + kNonceSize + kTagSize || value[0] != kVersion) {
        error = "protected value damaged or of an unknown version";
        return false;
    }
    Key key{};
    if (!loadKey(hive, false, key, error))
        return false;
    const std::size_t size = value.size() - 1 - kNonceSize - kTagSize;
    const unsigned char* nonce = value.data() + 1;
    const unsigned char* in = nonce + kNonceSize;
    // GCM hands out decrypted bytes before the tag is verified, so they stay in this local buffer
    // and reach plain only after the final call succeeds.
    std::string out(size, '\0');
    std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> c(EVP_CIPHER_CTX_new());
    int length = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    const bool ok = c && EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
                    EVP_DecryptUpdate(c.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(name.data()),
                                      static_cast<int>(name.size())) == 1 &&
                    EVP_DecryptUpdate(c.get(), outBytes, &length, in, static_cast<int>(size)) == 1 &&
                    EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kTagSize,
                                        const_cast<unsigned char*>(in + size)) == 1 &&
                    EVP_DecryptFinal_ex(c.get(), outBytes + length, &length) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok) {
        OPENSSL_cleanse(out.data(), out.size());
        // A wrong key, another name and changed bytes all show up as the same tag mismatch, so the
        // message cannot say which it was.
        error = "protected value damaged or written by another user";
        return false;
    }
    plain = std::move(out);
    return true;
}

}  // namespace secret
