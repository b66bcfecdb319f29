// The generator of random UUIDs.
#include "wabsync/vcard/random_uuids.h"

#include <array>

namespace wabsync {

namespace {

std::mt19937_64 seededEngine()
{
    std::random_device device;
    // The seed sequence spreads these eight 32-bit words over the engine's much larger state.
    std::array<std::uint32_t, 8> seed{};
    for (std::uint32_t& word : seed)
        word = device();
    std::seed_seq sequence(seed.begin(), seed.end());
    return std::mt19937_64(sequence);
}

}  // namespace

RandomUuids::RandomUuids() : engine_(seededEngine())
{
}

std::string RandomUuids::next()
{
    unsigned char bytes[16];
    // Each draw gives eight bytes, lowest first, so two draws fill the sixteen.
    for (int half = 0; half < 2; ++half) {
        std::uint64_t value = engine_();
        for (int i = 0; i < 8; ++i, value >>= 8)
            bytes[half * 8 + i] = static_cast<unsigned char>(value);
    }
    // The high four bits become the version: 0xAB turns into 0x4B. In byte 8 the top two bits
    // become 10, so 0xFF turns into 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Dashes before these bytes give groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0xf];
    }
    return out;
}

}  // namespace wabsync
