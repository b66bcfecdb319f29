// The packed address record over a table of persons: what each field becomes on the handheld,
// the size rules (field limit, names before the company, the record limit for the note), the
// exact header bytes, and records that cannot be unpacked.
#include "conduit/address_record.h"

#include <gtest/gtest.h>

#include <map>

namespace conduit {
namespace {

using Fields = std::map<AddressField, std::string>;

// Packs address fields into the handheld's record and compares the outcome with tables of expected
// values. The first test goes through packing and unpacking and checks texts, size, options and
// flags; the second compares the packed bytes themselves, which a round trip alone would not pin
// down; the third damages a good record in several ways and expects unpacking to refuse each. make
// builds the full field array from the few fields a case names and leaves the others empty.
AddressFields make(const Fields& given) {
    AddressFields fields;
    for (const auto& [field, text] : given)
        fields[field] = text;
    return fields;
}

struct Person {
    const char* what;
    Fields given;
    Fields expected;          // the fields read back; those not named are absent
    std::size_t recordBytes;  // the size of the packed record
};

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

TEST(AddressRecordTest, PersonsUnpackToTheExpectedFields)
{
    // The literal is split because a hex escape takes in every hex digit after it, and the "de"
    // that follows would be read as part of it. The name has 20 bytes in UTF-8 and 18 with one
    // byte for each umlaut.
    const std::string umlautLast = "M\xC3\xBCller-L\xC3\xBC" "denscheid";  // Müller-Lüdenscheid, 18 bytes on the handheld
    // Each size is 9 header bytes plus, for every field present, its length on the handheld and a
    // zero byte: "Bonn" alone gives 9 + 5. Before a company the names have 254 bytes with their
    // zero bytes, because the company's offset is one byte and counts from 1. Two long names get
    // 126 characters each; "Ng" uses 3 bytes and leaves 251, so 250 characters, for the first
    // name.
    const std::vector<Person> persons = {
        {"nothing at all", {}, {}, 9},
        {"empty texts are absent", {{kLastName, ""}, {kCity, "Bonn"}, {kNote, ""}}, {{kCity, "Bonn"}}, 9 + 5},
        {"umlauts and a character the handheld lacks",
         {{kLastName, umlautLast}, {kFirstName, "J\xC3\xBCrgen"}, {kAddress, "Stra\xC3\x9F" "e 1"},
          {kCompany, "\xC5\x81\xC3\xB3" "d\xC5\xBA GmbH"}},
         {{kLastName, umlautLast}, {kFirstName, "J\xC3\xBCrgen"}, {kAddress, "Stra\xC3\x9F" "e 1"},
          {kCompany, "?\xC3\xB3" "d? GmbH"}},
         9 + 19 + 7 + 10 + 9},
        {"line ends of the note and a lone carriage return",
         {{kNote, "Address-Info:\r\nline\r\n"}, {kTitle, "a\rb\r"}},
         {{kNote, "Address-Info:\nline\n"}, {kTitle, "ab"}},
         9 + 3 + 20},
        {"a field of only a carriage return is absent", {{kPhone1, "\r"}, {kPhone5, "x@y.de"}},
         {{kPhone5, "x@y.de"}}, 9 + 7},
        {"maximum lengths stay whole",
         {{kLastName, repeat('L', 255)}, {kCity, repeat('C', 255)}, {kCustom3, repeat('3', 255)}},
         {{kLastName, repeat('L', 255)}, {kCity, repeat('C', 255)}, {kCustom3, repeat('3', 255)}},
         9 + 3 * 256},
        {"a field over the limit is cut", {{kCountry, repeat('D', 300)}}, {{kCountry, repeat('D', 255)}}, 9 + 256},
        {"long names before a company: both cut to half the room",
         {{kLastName, repeat('L', 255)}, {kFirstName, repeat('F', 255)}, {kCompany, "ACME"}},
         {{kLastName, repeat('L', 126)}, {kFirstName, repeat('F', 126)}, {kCompany, "ACME"}},
         9 + 127 + 127 + 5},
        {"a short last name leaves the first name the rest",
         {{kLastName, "Ng"}, {kFirstName, repeat('F', 255)}, {kCompany, "ACME"}},
         {{kLastName, "Ng"}, {kFirstName, repeat('F', 250)}, {kCompany, "ACME"}},
         9 + 3 + 251 + 5},
        {"a last name alone before a company", {{kLastName, repeat('L', 255)}, {kCompany, "ACME"}},
         {{kLastName, repeat('L', 253)}, {kCompany, "ACME"}}, 9 + 254 + 5},
        {"long names without a company stay whole",
         {{kLastName, repeat('L', 255)}, {kFirstName, repeat('F', 255)}},
         {{kLastName, repeat('L', 255)}, {kFirstName, repeat('F', 255)}}, 9 + 2 * 256},
        {"an over-long note is cut to the record limit",
         {{kLastName, "Wei\xC3\x9F"}, {kNote, repeat('n', 20000)}},
         {{kLastName, "Wei\xC3\x9F"}, {kNote, repeat('n', kAddressRecordLimit - 9 - 5 - 1)}},
         kAddressRecordLimit},
    };
    for (const Person& p : persons) {
        SCOPED_TRACE(p.what);
        std::vector<std::uint8_t> record = packAddressRecord(make(p.given));
        EXPECT_EQ(record.size(), p.recordBytes);
        UnpackedAddress back;
        std::string error;
        ASSERT_TRUE(unpackAddressRecord(record, back, error)) << error;
        EXPECT_EQ(back.options, kAddressOptions);
        AddressFields expected = make(p.expected);
        std::uint32_t expectedFlags = 0;
        for (std::size_t f = 0; f < kAddressFieldCount; ++f) {
            // Every field is compared, so one the case does not name must come back empty.
            EXPECT_EQ(back.fields[f], expected[f]) << addressFieldName(f);
            // The expected flags come from the table: bit f is set exactly when field f has text,
            // so an empty text must not leave its bit set.
            expectedFlags |= expected[f].empty() ? 0 : 1u << f;
        }
        EXPECT_EQ(back.flags, expectedFlags);
    }
}

TEST(AddressRecordTest, HeaderBytesAreTheHandheldsLayout)
{
    // Last name "A", first name "B", company "C", note "N": the company starts at byte 13,
    // so its offset byte is 13 - 9 + 1 = 5; flags are bits 0, 1, 2 and 18.
    std::vector<std::uint8_t> record =
        packAddressRecord(make({{kLastName, "A"}, {kFirstName, "B"}, {kCompany, "C"}, {kNote, "N"}}));
    // Bytes 0 to 3 are the options, bytes 4 to 7 the flags with the high byte first (0x00040007),
    // and byte 8 is the company offset; the texts follow in field order.
    const std::vector<std::uint8_t> expected = {0x00, 0x14, 0x17, 0x25, 0x00, 0x04, 0x00, 0x07, 0x05,
                                                'A', 0, 'B', 0, 'C', 0, 'N', 0};
    EXPECT_EQ(record, expected);
    // Without a company the offset byte is 0.
    record = packAddressRecord(make({{kFirstName, "B"}}));
    EXPECT_EQ(record, (std::vector<std::uint8_t>{0x00, 0x14, 0x17, 0x25, 0, 0, 0, 0x02, 0, 'B', 0}));
}

TEST(AddressRecordTest, MalformedRecordsAreRefused)
{
    const std::vector<std::uint8_t> good = packAddressRecord(make({{kLastName, "A"}, {kCompany, "C"}}));
    struct Bad {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The good record is 13 bytes long, with the company at byte 11 and so the offset 3. Setting
    // byte 5 to 0x08 sets flag bit 19, one above the note's bit 18, and an offset of 1 points at
    // the last name instead. The last case has the offset 3 but no flags at all.
    std::vector<Bad> bad = {
        {"shorter than the header", {0x00, 0x14, 0x17}},
        {"a field without its end", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"bytes after the last field", [&] { auto b = good; b.push_back('x'); return b; }()},
        {"flags of fields that do not exist", [&] { auto b = good; b[5] = 0x08; return b; }()},
        {"company offset pointing elsewhere", [&] { auto b = good; b[8] = 1; return b; }()},
        {"company offset without a company", {0, 0x14, 0x17, 0x25, 0, 0, 0, 0, 3}},
    };
    for (const Bad& b : bad) {
        UnpackedAddress out;
        std::string error;
        EXPECT_FALSE(unpackAddressRecord(b.bytes, out, error)) << b.what;
        EXPECT_FALSE(error.empty()) << b.what;
    }
}

}  // namespace
}  // namespace conduit
