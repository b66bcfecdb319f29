// The handheld address book's packed record: options word, field flags, company offset and the
// present fields as zero-terminated code-page-1252 texts; packing with its size rules and
// unpacking with every length checked.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace conduit {

// The fields in their order in the record (bit n of the flags marks field n).
enum AddressField : std::size_t {
    kLastName, kFirstName, kCompany, kPhone1, kPhone2, kPhone3, kPhone4, kPhone5,
    kAddress, kCity, kState, kZip, kCountry, kTitle, kCustom1, kCustom2, kCustom3, kCustom4, kNote,
    kAddressFieldCount
};

// The phone labels and the listed phone of every exported record: phone 1 main, 2 fax,
// 3 mobile, 4 home, 5 e-mail, phone 1 shown in the list.
inline constexpr std::uint32_t kAddressOptions = 0x00141725;

// The buffer a record is packed into; a packed record never exceeds it.
inline constexpr std::size_t kAddressRecordLimit = 9000;
// The most bytes a field other than the note keeps (the source columns hold no more).
inline constexpr std::size_t kAddressFieldLimit = 255;
// The header before the fields: options word, flags word and company-offset byte.
inline constexpr std::size_t kAddressRecordHeader = 9;

// Field texts, UTF-8, in field order; an empty text is an absent field.
using AddressFields = std::array<std::string, kAddressFieldCount>;

// The bytes of one field as the record stores them: code page 1252 (a character it lacks becomes
// "?", a zero byte too), each carriage return dropped and the byte after it kept as it is.
std::string addressFieldBytes(std::string_view utf8);

// Packs the fields. Sizes are settled before any byte is written: every field but the note is
// cut to kAddressFieldLimit bytes; with a company present, last and first name are cut so the
// company offset fits its byte (the longer name gives way, neither below half the room); the
// note is cut so the record stays within kAddressRecordLimit. A field empty after conversion
// is absent.
std::vector<std::uint8_t> packAddressRecord(const AddressFields& fields, std::uint32_t options = kAddressOptions);

struct UnpackedAddress {
    std::uint32_t options = 0;
    std::uint32_t flags = 0;
    AddressFields fields;  // UTF-8
};

// Reads a packed record. Returns false and a clear `error` for a record shorter than its
// header, flags of fields that do not exist, a field without its zero byte, bytes after the
// last field, or a company offset that does not point at the company.
bool unpackAddressRecord(const std::vector<std::uint8_t>& record, UnpackedAddress& out, std::string& error);

// The names of the fields as the reader prints them ("last name", ..., "note").
std::string_view addressFieldName(std::size_t field);

}  // namespace conduit
