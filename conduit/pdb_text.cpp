// The text form of a handheld database, for the reader program and for tests.
#include "conduit/pdb_text.h"

#include <cstdio>

#include "conduit/address_app_info.h"
#include "conduit/address_record.h"
#include "platform/win/cp1252.h"

namespace conduit {
namespace {

// Builds the whole text by appending to one string: header lines first, then the address book's
// categories and labels, then the records. describePdb drives the order and takes the address book
// path only when type and creator both match; any other database has its records printed as hex.
// An app-info block or address record that cannot be unpacked adds a line with its error, and the
// output goes on with the next part.
std::string hex(std::uint32_t value, int digits) {
    // Eight digits are enough for 32 bits, so 16 bytes hold the text and its zero byte. The digit
    // count is a minimum: 0x1A with four digits gives "001A".
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// Field text on one line: line breaks shown as "\n".
std::string oneLine(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

std::string hexBytes(const std::vector<std::uint8_t>& data) {
    // The space goes before every byte but the first, so 0A and FF give "0A FF" and empty data
    // gives an empty string.
    std::string out;
    for (std::uint8_t b : data)
        out += (out.empty() ? "" : " ") + hex(b, 2);
    return out;
}

void describeAppInfo(const std::vector<std::uint8_t>& block, std::string& out) {
    AddressAppInfo info;
    std::string error;
    if (!readAddressAppInfo(block, info, error)) {
        out += "app info: " + error + "\n";
        return;
    }
    // A slot is skipped only when it has neither name nor id; an id with an empty name is still
    // shown.
    for (std::size_t i = 0; i < kCategoryCount; ++i)
        if (!info.categoryNames[i].empty() || info.categoryIds[i] != 0)
            out += "category " + std::to_string(i) + ": id " + std::to_string(info.categoryIds[i]) + " \"" +
                   info.categoryNames[i] + "\"\n";
    for (std::size_t i = 0; i < kAddressLabelCount; ++i)
        if (!info.labels[i].empty())
            out += "label " + std::to_string(i) + ": \"" + info.labels[i] + "\"\n";
}

}  // namespace

std::string describePdb(const PdbDatabase& db) {
    const bool addressBook = db.type == "DATA" && db.creator == "addr";
    std::string out;
    out += "name: " + win::cp1252ToUtf8(db.name) + "\n";
    out += "type: " + win::cp1252ToUtf8(db.type) + "  creator: " + win::cp1252ToUtf8(db.creator) + "\n";
    out += "attributes: 0x" + hex(db.attributes, 4) + "  version: " + std::to_string(db.version) + "\n";
    out += "created: " + formatPdbDate(db.creationDate) + "  modified: " + formatPdbDate(db.modificationDate) +
           "  backed up: " + formatPdbDate(db.backupDate) + "\n";
    out += "modification number: " + std::to_string(db.modificationNumber) +
           "  unique id seed: " + std::to_string(db.uniqueIdSeed) + "\n";
    out += "app info: " + std::to_string(db.appInfo.size()) + " bytes  sort info: " +
           std::to_string(db.sortInfo.size()) + " bytes\n";
    if (addressBook && !db.appInfo.empty())
        describeAppInfo(db.appInfo, out);
    out += "records: " + std::to_string(db.records.size()) + "\n";
    for (const PdbRecord& r : db.records) {
        out += "record id " + std::to_string(r.uniqueId) + "  category " + std::to_string(r.category) +
               "  attributes 0x" + hex(r.attributes, 2) + "  " + std::to_string(r.data.size()) + " bytes\n";
        if (!addressBook) {
            out += "  data: " + hexBytes(r.data) + "\n";
            continue;
        }
        UnpackedAddress address;
        std::string error;
        if (!unpackAddressRecord(r.data, address, error)) {
            out += "  error: " + error + "\n";
            continue;
        }
        out += "  options: 0x" + hex(address.options, 8) + "\n";
        // The flag word decides what is printed, not the text: flags 0x5 print fields 0 and 2.
        for (std::size_t f = 0; f < kAddressFieldCount; ++f)
            if (address.flags & (1u << f))
                out += "  " + std::string(addressFieldName(f)) + ": " + oneLine(address.fields[f]) + "\n";
    }
    return out;
}

}  // namespace conduit
