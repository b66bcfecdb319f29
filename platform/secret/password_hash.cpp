// Salted PBKDF2-HMAC-SHA256 password hashes over OpenSSL, with a strict parser of the stored
// text so that damaged values are refused instead of half-read.
#include "platform/secret/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <optional>
#include <vector>

namespace secret {
namespace {

// Makes and checks password hashes kept as one text of four fields. HashPassword draws a random
// salt, derives a key and joins scheme, iteration count, salt and key; CheckPassword parses such a
// text, derives again with the salt and count found in it and compares the keys. Failures come
// back as an empty string or false, without telling which step failed.
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kMinSaltBytes = 8;
constexpr std::size_t kMaxSaltBytes = 64;
constexpr std::size_t kHashBytes = 32;  // SHA-256 output
constexpr char kSeparator = '$';
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

using Bytes = std::vector<unsigned char>;

// Packs three bytes into 24 bits and writes them as four digits of six bits. The single byte 0x41
// gives the block 0x410000, digits 16 and 16, and so "QQ==".
std::string toBase64(const Bytes& in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < in.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, in.size() - i);
        std::uint32_t block = std::uint32_t(in[i]) << 16;
        if (n > 1) block |= std::uint32_t(in[i + 1]) << 8;
        if (n > 2) block |= in[i + 2];
        out += kAlphabet[(block >> 18) & 63];
        out += kAlphabet[(block >> 12) & 63];
        out += n > 1 ? kAlphabet[(block >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[block & 63] : '=';
    }
    return out;
}

int base64Digit(char c) {
    const auto pos = kAlphabet.find(c);
    return pos == std::string_view::npos ? -1 : int(pos);
}

// Padded standard base64 only; anything else (stray characters, missing padding, padding in
// the middle, set bits after the last byte) is refused, so one stored value has one reading.
std::optional<Bytes> fromBase64(std::string_view in) {
    if (in.empty() || in.size() % 4 != 0) return std::nullopt;
    Bytes out;
    out.reserve(in.size() / 4 * 3);
    for (std::size_t i = 0; i < in.size(); i += 4) {
        // Padding is looked for only in the last group; an '=' elsewhere reaches base64Digit,
        // which does not know it, and the text is refused.
        const bool last = i + 4 == in.size();
        int pad = 0;
        if (last && in[i + 3] == '=') pad = in[i + 2] == '=' ? 2 : 1;
        std::uint32_t block = 0;
        for (int k = 0; k < 4; ++k) {
            int d = 0;
            if (k < 4 - pad) {
                d = base64Digit(in[i + k]);
                if (d < 0) return std::nullopt;
            }
            block = (block << 6) | std::uint32_t(d);
        }
        out.push_back((block >> 16) & 0xFF);
        if (pad < 2) out.push_back((block >> 8) & 0xFF);
        if (pad < 1) out.push_back(block & 0xFF);
        // Refuses bits that belong to no output byte. "QQ==" gives 0x410000 and passes; "QR=="
        // gives 0x411000, which would decode to the same byte, and is refused.
        if ((pad == 1 && (block & 0xFF) != 0) || (pad == 2 && (block & 0xFFFF) != 0)) return std::nullopt;
    }
    return out;
}

std::optional<Bytes> derive(std::string_view password, const Bytes& salt, int iterations) {
    Bytes key(kHashBytes);
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt.data(), int(salt.size()),
                          iterations, EVP_sha256(), int(key.size()), key.data()) != 1) {
        return std::nullopt;
    }
    return key;
}

struct StoredHash {
    int iterations = 0;
    Bytes salt;
    Bytes hash;
};

// Splits "<scheme>$<iterations>$<salt>$<hash>" and checks every field.
std::optional<StoredHash> parse(std::string_view stored) {
    std::array<std::string_view, 4> fields;
    std::size_t start = 0;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        // The last field takes all the rest, so an extra separator ends up in the hash, where
        // fromBase64 refuses it.
        const std::size_t end = f + 1 < fields.size() ? stored.find(kSeparator, start) : stored.size();
        if (end == std::string_view::npos) return std::nullopt;
        fields[f] = stored.substr(start, end - start);
        start = end + 1;
    }
    if (fields[0] != kHashScheme) return std::nullopt;

    const std::string_view count = fields[1];
    // Nine digits are at most 999999999, which fits an int. Without leading zeros, a count has one
    // spelling.
    if (count.empty() || count.size() > 9 || count.front() == '0') return std::nullopt;
    StoredHash result;
    const auto [ptr, ec] = std::from_chars(count.data(), count.data() + count.size(), result.iterations);
    // The number must use up the whole field, so digits followed by other characters are refused.
    if (ec != std::errc() || ptr != count.data() + count.size()) return std::nullopt;
    if (result.iterations < kMinIterations || result.iterations > kMaxIterations) return std::nullopt;

    auto salt = fromBase64(fields[2]);
    auto hash = fromBase64(fields[3]);
    if (!salt || !hash) return std::nullopt;
    // A range and not just kSaltBytes, so hashes made with another salt length can still be
    // checked.
    if (salt->size() < kMinSaltBytes || salt->size() > kMaxSaltBytes) return std::nullopt;
    // CheckPassword compares kHashBytes bytes without looking at the size, so a shorter hash would
    // be read past its end.
    if (hash->size() != kHashBytes) return std::nullopt;
    result.salt = std::move(*salt);
    result.hash = std::move(*hash);
    return result;
}

}  // namespace

std::string HashPassword(std::string_view password, int iterations) {
    // The same bounds that parse applies, so no text is made with a count outside them.
    if (iterations < kMinIterations || iterations > kMaxIterations) return {};
    Bytes salt(kSaltBytes);
    if (RAND_bytes(salt.data(), int(salt.size())) != 1) return {};
    const auto key = derive(password, salt, iterations);
    if (!key) return {};
    std::string out(kHashScheme);
    out += kSeparator;
    out += std::to_string(iterations);
    out += kSeparator;
    out += toBase64(salt);
    out += kSeparator;
    out += toBase64(*key);
    return out;
}

bool CheckPassword(std::string_view password, std::string_view stored) {
    const auto parsed = parse(stored);
    if (!parsed) return false;
    // Uses the stored count, so hashes made with different counts can be kept side by side.
    const auto key = derive(password, parsed->salt, parsed->iterations);
    if (!key) return false;
    // Takes the same time wherever the first difference lies, so timing does not tell how much of
    // the key matched.
    return CRYPTO_memcmp(key->data(), parsed->hash.data(), kHashBytes) == 0;
}

bool IsPasswordHash(std::string_view stored) {
    return parse(stored).has_value();
}

}  // namespace secret
