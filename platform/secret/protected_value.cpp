// AES-256-GCM protection of stored passwords with a per-user key file.
#include "platform/secret/protected_value.h"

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

constexpr unsigned char kVersion = 1;
constexpr std::size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;
using Key = std::array<unsigned char, kKeySize>;

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

bool readKey(const std::string& path, Key& key, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = "key file cannot be opened: " + std::string(std::strerror(errno));
        return false;
    }
    struct stat info{};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok && ((info.st_mode & 077) != 0 || info.st_uid != ::geteuid())) {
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

// The key, made on first use.
bool loadKey(bool create, Key& key, std::string& error)
{
    const std::string path = ProtectionKeyPath();
    if (::access(path.c_str(), F_OK) != 0 && create) {
        Key fresh{};
        if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) != 1) {
            error = "no random key";
            return false;
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const bool written = ::write(fd, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size()) &&
                                 ::fsync(fd) == 0;
            ::close(fd);
            OPENSSL_cleanse(fresh.data(), fresh.size());
            if (!written) {
                ::unlink(path.c_str());
                error = "key file cannot be written";
                return false;
            }
        }
        // Another process may have made it meanwhile: read what is there.
    }
    return readKey(path, key, error);
}

}  // namespace

std::string ProtectionKeyPath() { return win::registryDirectory() + "secret.key"; }

bool ProtectValue(std::string_view name, std::string_view plain, std::vector<unsigned char>& value, std::string& error)
{
    Key key{};
    if (!loadKey(true, key, error))
        return false;
    value.assign(1 + kNonceSize + plain.size() + kTagSize, 0);
    value[0] = kVersion;
    unsigned char* nonce = value.data() + 1;
    unsigned char* out = nonce + kNonceSize;
    std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> c(EVP_CIPHER_CTX_new());
    int length = 0;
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

bool UnprotectValue(std::string_view name, const std::vector<unsigned char>& value, std::string& plain,
                    std::string& error)
{
    plain.clear();
    if (value.size() < 1 + kNonceSize + kTagSize || value[0] != kVersion) {
        error = "protected value damaged or of an unknown version";
        return false;
    }
    Key key{};
    if (!loadKey(false, key, error))
        return false;
    const std::size_t size = value.size() - 1 - kNonceSize - kTagSize;
    const unsigned char* nonce = value.data() + 1;
    const unsigned char* in = nonce + kNonceSize;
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
        error = "protected value damaged or written by another user";
        return false;
    }
    plain = std::move(out);
    return true;
}

}  // namespace secret
