// Building and reading the conduit record.
#include "conduit/conduit_record.h"

#include <cstring>
#include <filesystem>

namespace conduit {

namespace {
// Lays out and checks a record made of a 52-byte header and seven zero-terminated strings. The
// header holds little-endian words, the creator text at byte 12, and from byte 24 seven string
// offsets counted from the start of the block, whose last word ends where the strings begin.
// Building writes strings and offsets together and the length last; parsing checks the length
// first, because it then serves as the limit for every string.
constexpr std::size_t kLengthAt = 4;
constexpr std::size_t kFirstOffsetAt = 24;
constexpr std::size_t kOffsetCount = 7;  // path, two empty, database, three empty

void putWord(std::vector<std::uint8_t>& block, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        block[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t word(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    return value;
}

// The zero-terminated string at `at`, which must end before `end`.
bool stringAt(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t end, std::string& out)
{
    // An offset below 52 would point into the header. Refusing `at >= end` also keeps `end - at`
    // from wrapping around to a huge search length.
    if (at < kConduitRecordStrings || at >= end)
        return false;
    const void* zero = std::memchr(bytes.data() + at, 0, end - at);
    if (zero == nullptr)
        return false;
    out.assign(reinterpret_cast<const char*>(bytes.data() + at), static_cast<const std::uint8_t*>(zero) - (bytes.data() + at));
    return true;
}
}  // namespace

std::vector<std::uint8_t> BuildConduitRecord(const std::string& creator, const std::string& conduitPath,
                                             const std::string& database)
{
    std::vector<std::uint8_t> block(kConduitRecordBlock, 0);
    const std::string strings[kOffsetCount] = {conduitPath, "", "", database, "", "", ""};
    std::size_t at = kConduitRecordStrings;
    putWord(block, 0, 1);
    putWord(block, 8, 0);
    // At most 7 bytes are copied into the zeroed block, so byte 19 stays zero and ends the
    // creator. A longer creator is cut without an error; IsValidCreator is the function that
    // refuses one.
    std::memcpy(block.data() + kCreatorAt, creator.data(), std::min(creator.size(), kCreatorMax));
    putWord(block, 20, 2);
    for (std::size_t i = 0; i < kOffsetCount; ++i) {
        // The test counts the zero byte and runs before the copy. With a 9-character database name
        // the longest path that fits is 1932 bytes. Callers must check for an empty result.
        if (at + strings[i].size() + 1 > block.size())
            return {};  // a path too long for the block makes no record
        putWord(block, kFirstOffsetAt + 4 * i, static_cast<std::uint32_t>(at));
        std::memcpy(block.data() + at, strings[i].data(), strings[i].size());
        at += strings[i].size() + 1;
    }
    putWord(block, kLengthAt, static_cast<std::uint32_t>(at));
    return block;
}

bool ParseConduitRecord(const std::vector<std::uint8_t>& bytes, ConduitRecordFields& out, std::string& error)
{
    if (bytes.size() < kConduitRecordStrings) {
        error = "the record is shorter than its header";
        return false;
    }
    ConduitRecordFields fields;
    fields.lengthUsed = word(bytes, kLengthAt);
    // Bounding the length by the bytes really present lets stringAt use it as its end without
    // reading past the vector.
    if (fields.lengthUsed <= kConduitRecordStrings || fields.lengthUsed > bytes.size() ||
        fields.lengthUsed > kConduitRecordBlock) {
        error = "the record's length used (" + std::to_string(fields.lengthUsed) + ") does not fit its bytes";
        return false;
    }
    // The search covers bytes 12 to 19, which the header size check above has shown to exist.
    const void* creatorEnd = std::memchr(bytes.data() + kCreatorAt, 0, kCreatorMax + 1);
    if (creatorEnd == nullptr) {
        error = "the creator id has no end";
        return false;
    }
    fields.creator.assign(reinterpret_cast<const char*>(bytes.data() + kCreatorAt),
                          static_cast<const std::uint8_t*>(creatorEnd) - (bytes.data() + kCreatorAt));
    // All seven strings must be well formed, though only the first and the fourth are kept.
    for (std::size_t i = 0; i < kOffsetCount; ++i) {
        std::string text;
        if (!stringAt(bytes, word(bytes, kFirstOffsetAt + 4 * i), fields.lengthUsed, text)) {
            error = "string " + std::to_string(i + 1) + " of the record lies outside it or has no end";
            return false;
        }
        if (i == 0)
            fields.conduitPath = text;
        else if (i == 3)
            fields.database = text;
    }
    out = std::move(fields);
    return true;
}

bool IsValidCreator(const std::string& creator)
{
    if (creator.empty() || creator.size() > kCreatorMax)
        return false;
    // Where char is signed, bytes above 0x7F are negative and fail the lower bound; where it is
    // unsigned, they fail the upper one.
    for (const char c : creator)
        if (c < 0x21 || c > 0x7E || c == '\\' || c == '/')
            return false;
    return true;
}

bool SameConduitPath(const std::string& a, const std::string& b)
{
    // An empty path names no library, so two empty paths don't match either.
    if (a.empty() || b.empty())
        return false;
    std::error_code error;
    const auto normal = [&error](const std::string& path) {
        const std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
        return canonical.lexically_normal();
    };
    return normal(a) == normal(b);
}

}  // namespace conduit
