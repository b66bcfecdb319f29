// Packing and unpacking the handheld address record.
#include "conduit/address_record.h"

#include <algorithm>

#include "platform/win/cp1252.h"

namespace conduit {
namespace {

// Turns the 19 address fields into one packed record and back. Packing converts every field first,
// then settles all the lengths, and only then allocates and fills the record, because the company
// offset and the note's room depend on the lengths before them. Unpacking walks the set flags in
// the same field order, moving one position past each zero byte, and hands over its result only
// when that walk ends exactly at the record's last byte.
void putBigEndian(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

std::uint32_t getBigEndian(const std::vector<std::uint8_t>& in, std::size_t at) {
    return static_cast<std::uint32_t>(in[at]) << 24 | static_cast<std::uint32_t>(in[at + 1]) << 16 |
           static_cast<std::uint32_t>(in[at + 2]) << 8 | static_cast<std::uint32_t>(in[at + 3]);
}

// Cuts the two names (lengths in bytes, 0 when absent) so that together with their zero bytes
// they leave the company's offset within one byte.
void fitNamesBeforeCompany(std::size_t& last, std::size_t& first) {
    // Each name that is present costs one zero byte. With both present the room is 252, so 200 and
    // 200 become 126 and 126, while 100 and 200 become 100 and 152, which puts the company at
    // offset 100 + 1 + 152 + 1 + 1 = 255.
    const std::size_t present = (last > 0) + (first > 0);
    const std::size_t room = 254 - present;  // offset = names with zero bytes + 1 <= 255
    if (last + first <= room)
        return;
    // An absent name has length 0 and stays 0 here, so the one that is present may use the whole
    // room of 253 bytes.
    if (present == 1) {
        last = std::min(last, room);
        first = std::min(first, room);
        return;
    }
    const std::size_t half = room / 2;
    if (last <= half)
        first = room - last;
    else if (first <= half)
        last = room - first;
    else {
        last = room - half;
        first = half;
    }
}

// Indexed by field number, so the order must follow the AddressField enum.
constexpr std::array<std::string_view, kAddressFieldCount> kFieldNames = {
    "last name", "first name", "company", "phone 1",  "phone 2",  "phone 3",  "phone 4",
    "phone 5",   "address",    "city",    "state",    "zip code", "country",  "title",
    "custom 1",  "custom 2",   "custom 3", "custom 4", "note"};

}  // namespace

// Works on the converted bytes. The byte after a carriage return is copied without being tested as
// a carriage return itself, so "a\r\nb" becomes "a\nb", and of two carriage returns in a row the
// second is kept.
std::string addressFieldBytes(std::string_view utf8) {
    const std::string bytes = win::utf8ToCp1252(utf8);
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            if (++i == bytes.size())
                break;  // a carriage return that ends the text is dropped
        }
        out += bytes[i] == '\0' ? '?' : bytes[i];
    }
    return out;
}

std::vector<std::uint8_t> packAddressRecord(const AddressFields& fields, std::uint32_t options) {
    std::array<std::string, kAddressFieldCount> bytes;
    for (std::size_t f = 0; f < kAddressFieldCount; ++f) {
        bytes[f] = addressFieldBytes(fields[f]);
        if (f != kNote && bytes[f].size() > kAddressFieldLimit)
            bytes[f].resize(kAddressFieldLimit);
    }
    // Only a company needs the one-byte offset, so without one the names keep up to 255 bytes
    // each. This must follow the general cut and come before the lengths are added up.
    if (!bytes[kCompany].empty()) {
        std::size_t last = bytes[kLastName].size();
        std::size_t first = bytes[kFirstName].size();
        fitNamesBeforeCompany(last, first);
        bytes[kLastName].resize(last);
        bytes[kFirstName].resize(first);
    }
    std::size_t used = kAddressRecordHeader;
    for (std::size_t f = 0; f < kNote; ++f)
        used += bytes[f].empty() ? 0 : bytes[f].size() + 1;
    // The other fields take at most 18 x 256 bytes, so the note always has room for its zero byte.
    const std::size_t noteRoom = kAddressRecordLimit - used - 1;
    // With every other field full, `used` is 9 + 18 * 256 = 4617 and the note may keep 4382 bytes;
    // its zero byte then brings the record to exactly 9000.
    if (bytes[kNote].size() > noteRoom)
        bytes[kNote].resize(noteRoom);
    used += bytes[kNote].empty() ? 0 : bytes[kNote].size() + 1;

    // Zero filling supplies each field's terminator and leaves byte 8 at 0, which is how a record
    // without a company is marked.
    std::vector<std::uint8_t> record(used, 0);
    std::uint32_t flags = 0;
    std::size_t at = kAddressRecordHeader;
    for (std::size_t f = 0; f < kAddressFieldCount; ++f) {
        if (bytes[f].empty())
            continue;
        flags |= 1u << f;
        // The offset counts from 1 at the first byte after the header. With the last name "Doe"
        // and no first name, `at` is 13 and the offset is 5.
        if (f == kCompany)
            record[8] = static_cast<std::uint8_t>(at - kAddressRecordHeader + 1);
        std::copy(bytes[f].begin(), bytes[f].end(), record.begin() + static_cast<std::ptrdiff_t>(at));
        at += bytes[f].size() + 1;  // the zero byte is already there
    }
    putBigEndian(record, 0, options);
    putBigEndian(record, 4, flags);
    return record;
}

bool unpackAddressRecord(const std::vector<std::uint8_t>& record, UnpackedAddress& out, std::string& error) {
    if (record.size() < kAddressRecordHeader) {
        error = "address record of " + std::to_string(record.size()) + " bytes is shorter than its header";
        return false;
    }
    UnpackedAddress result;
    result.options = getBigEndian(record, 0);
    result.flags = getBigEndian(record, 4);
    const std::uint8_t companyOffset = record[8];
    // Bits 0 to 18 name fields; a higher bit would announce text that the loop below never reads.
    if (result.flags >> kAddressFieldCount) {
        error = "address record flags name fields that do not exist";
        return false;
    }
    std::size_t at = kAddressRecordHeader;
    for (std::size_t f = 0; f < kAddressFieldCount; ++f) {
        if (!(result.flags & (1u << f)))
            continue;
        // If the earlier fields used up the record, the search starts at the end and finds
        // nothing, so a flagged field that is missing fails here too. A lone zero byte is accepted
        // as an empty text with its flag set.
        auto end = std::find(record.begin() + static_cast<std::ptrdiff_t>(at), record.end(), 0);
        if (end == record.end()) {
            error = "address record field \"" + std::string(kFieldNames[f]) + "\" has no end";
            return false;
        }
        if (f == kCompany && companyOffset != static_cast<std::uint8_t>(at - kAddressRecordHeader + 1)) {
            error = "address record company offset does not point at the company";
            return false;
        }
        std::string text(record.begin() + static_cast<std::ptrdiff_t>(at), end);
        result.fields[f] = win::cp1252ToUtf8(text);
        at = static_cast<std::size_t>(end - record.begin()) + 1;
    }
    if (!(result.flags & (1u << kCompany)) && companyOffset != 0) {
        error = "address record has a company offset but no company";
        return false;
    }
    // `at` can't be past the end, since each field's zero byte was found inside the record, so the
    // subtraction doesn't wrap.
    if (at != record.size()) {
        error = "address record has " + std::to_string(record.size() - at) + " bytes after its last field";
        return false;
    }
    out = std::move(result);
    return true;
}

// A number outside the table gives "?" rather than an out-of-range access.
std::string_view addressFieldName(std::size_t field) {
    return field < kFieldNames.size() ? kFieldNames[field] : std::string_view("?");
}

}  // namespace conduit
