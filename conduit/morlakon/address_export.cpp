// The export run, step by step: the busy event, the connection, the user and his rights, the
// selection, then the handheld: categories and labels, clearing, one record per row.
#include "conduit/morlakon/address_export.h"

#include "conduit/address_app_info.h"
#include "conduit/address_record.h"
#include "conduit/morlakon/conduit_texts.h"
#include "conduit/rights/extract_rights.h"
#include "conduit/rights/palm_sync_user.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/cp1252.h"
#include "platform/win/named_event.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

namespace morlakon {

namespace {

// Rows of the PALMEXPORT view become handheld address records, and the address types become the
// categories those records point to. One CategoryMap ties the two together: its slot index is both
// the place of a name in the application-info block and the category number written with a record.
// The block is read, patched in place and written back, then the old records are purged and the
// new ones written. Database texts arrive as UTF-8 and are converted to code page 1252 for the
// block.
constexpr std::size_t kAppInfoBuffer = 2048;
// The labels are fields of equal size in one row, so the first custom label lies kCustom1 fields
// behind the start; the other three follow it directly.
constexpr std::size_t kCustomLabelsAt = conduit::kLabelsAt + conduit::kCustom1 * conduit::kAppInfoTextSize;

// The column order is a contract: fieldsOf() and the record loop read by position, counted from 1,
// so SURNAME is 10 and TYPEID is 21. A new column belongs at the end. No ORDER BY may stand here,
// because the run appends its own.
constexpr const char* kSelection =
    "SELECT ADDRESSID, COMPANYNAME, STREET, ZIP_STREET, CITY, WWW, addressinfo, CODE, PERSONID, SURNAME, FIRSTNAME, "
    "PHONE1, PHONE2, FAX, MOBILE, EMAIL, PERSONINFO, BIRTHDATE, RANGTEXT, TITLETEXT, TYPEID FROM PALMEXPORT";

// Sets the busy event for the run and resets it on every way out.
class BusyEvent {
public:
    BusyEvent()
    {
        // Manual reset keeps the event set for every waiter until the run ends; with automatic
        // reset the first waiter would consume it. If the event cannot be created, the export runs
        // without it.
        if (event_.create(kExportEvent, win::NamedEvent::Reset::Manual, false))
            event_.set();
    }
    ~BusyEvent()
    {
        if (event_.isOpen())
            event_.reset();
    }
    // A copy would reset the event in its own destructor while the run still lasts.
    BusyEvent(const BusyEvent&) = delete;
    BusyEvent& operator=(const BusyEvent&) = delete;

private:
    win::NamedEvent event_;
};

// The slot index is what a record carries; typeId serves only to find that slot, and uniqueId is
// written to the block beside the name.
struct Category {
    std::string name;
    std::uint8_t uniqueId = 0;
    std::int64_t typeId = 0;
};
using CategoryMap = std::array<Category, conduit::kCategoryCount>;

std::string errorOf(const WDataErrorList& errors)
{
    return errors.empty() ? std::string("unknown database error") : errors.front().Message;
}

void log(const ExportContext& context, const std::string& text)
{
    context.host->logAdd(text.c_str(), RUR_LOG_TEXT);
}

// True for the empty text as well; tabs and other white space do not count as blank.
bool blank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// The first 16 address types by id; an unnamed (or blank) one gets the text for "not assigned".
bool loadAddressTypes(WTransaction& connection, bool german, CategoryMap& map)
{
    WQuery types(&connection);
    if (!types.Open("SELECT TYPEID, TYPENAME FROM ADDRESSTYPE ORDER BY TypeId"))
        return false;
    std::size_t slot = 0;
    // Row and slot advance together, so the loop ends at the last type or at the last slot,
    // whichever comes first.
    for (bool on = types.MoveFirst(); on && slot < map.size(); on = types.MoveNext(), ++slot) {
        // The ids run from 0x80 to 0x8F over the 16 slots; slot 3 gets 0x83.
        map[slot].uniqueId = static_cast<std::uint8_t>(0x80 + slot);
        map[slot].typeId = types.GetLong(1);
        map[slot].name = types.GetString(2);
        if (blank(map[slot].name))
            map[slot].name = Text(ConduitText::UnassignedType, german);
    }
    return true;
}

// The highest slot of the type; 0 when none holds it.
std::uint16_t findCategory(const CategoryMap& map, std::int64_t typeId)
{
    // The unsigned index is compared before it is decremented, so the body sees 15 down to 0 and
    // the loop ends without wrapping.
    for (std::size_t i = map.size(); i-- > 0;)
        if (map[i].typeId == typeId)
            return static_cast<std::uint16_t>(i);
    // Types beyond the first 16 end up here, so their addresses are filed under the category of
    // slot 0.
    return 0;
}

void putText(std::vector<std::uint8_t>& block, std::size_t at, const std::string& utf8)
{
    // The whole field is cleared first, so no rest of a longer old text stays behind the new one.
    std::memset(block.data() + at, 0, conduit::kAppInfoTextSize);
    // Cutting after the conversion counts handheld bytes, not UTF-8 ones ("ü" is one byte here,
    // two before), and cannot split a character. The last byte stays free for the terminating
    // zero.
    const std::string bytes = win::utf8ToCp1252(utf8).substr(0, conduit::kAppInfoTextSize - 1);
    std::memcpy(block.data() + at, bytes.data(), bytes.size());
}

void writeCategoriesAndLabels(const CategoryMap& map, bool german, std::vector<std::uint8_t>& block)
{
    // Slots without a type are written too, with an empty name and id 0, which removes categories
    // left from before.
    for (std::size_t i = 0; i < map.size(); ++i) {
        putText(block, conduit::kCategoryNamesAt + i * conduit::kAppInfoTextSize, map[i].name);
        block[conduit::kCategoryIdsAt + i] = map[i].uniqueId;
    }
    std::memset(block.data() + conduit::kDirtyLabelsAt, 0, 4);
    const ConduitText labels[] = {ConduitText::Label1, ConduitText::Label2, ConduitText::Label3, ConduitText::Label4};
    for (std::size_t i = 0; i < 4; ++i)
        putText(block, kCustomLabelsAt + i * conduit::kAppInfoTextSize, Text(labels[i], german));
}

// The birth date in the language's form; empty for NULL or a text that is no date.
std::string birthDate(const WQuery& row, int column, bool german)
{
    if (row.IsNull(column))
        return {};
    const std::string text = row.GetString(column);
    std::tm date{};
    // Ten characters are the length of "1970-03-05"; a time behind the date is ignored.
    if (text.size() < 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d", &date.tm_year, &date.tm_mon, &date.tm_mday) != 3)
        return {};
    // std::tm counts years from 1900 and months from 0: "1970-03-05" becomes 70 and 2, and is
    // printed as "05.03.1970" in German and "03/05/1970" in English.
    date.tm_year -= 1900;
    date.tm_mon -= 1;
    char out[32] = {};
    std::strftime(out, sizeof out, Text(ConduitText::BirthDateFormat, german), &date);
    return out;
}

conduit::AddressFields fieldsOf(const WQuery& row, bool german)
{
    using namespace conduit;
    AddressFields f;
    f[kLastName] = row.GetString(10);
    f[kFirstName] = row.GetString(11);
    f[kCompany] = row.GetString(2);
    // The phone fields do not follow the column order: they take PHONE1, FAX, MOBILE, PHONE2 and
    // EMAIL in turn.
    f[kPhone1] = row.GetString(12);
    f[kPhone2] = row.GetString(14);
    f[kPhone3] = row.GetString(15);
    f[kPhone4] = row.GetString(13);
    f[kPhone5] = row.GetString(16);
    f[kAddress] = row.GetString(3);
    f[kCity] = row.GetString(5);
    f[kZip] = row.GetString(4);
    f[kCountry] = row.GetString(8);
    f[kTitle] = row.GetString(20);
    // The order must match Label1 to Label3 in writeCategoriesAndLabels(): web address, rank,
    // birth date. The fourth custom field has a label but gets no value.
    f[kCustom1] = row.GetString(6);
    f[kCustom2] = row.GetString(19);
    f[kCustom3] = birthDate(row, 18, german);
    const std::string addressInfo = row.GetString(7);
    const std::string personInfo = row.GetString(17);
    // Each heading is added only with a text under it, so a row without either info has an empty
    // note.
    if (!addressInfo.empty())
        f[kNote] += "Address-Info:\r\n" + addressInfo + "\r\n";
    if (!personInfo.empty())
        f[kNote] += "Person-Info:\r\n" + personInfo + "\r\n";
    return f;
}

}  // namespace

ExportEnd ExportAddresses(std::uint8_t database, const ExportContext& context)
{
    const bool german = context.german;
    // Declared before the connection and the query, so it is destroyed after them and the event
    // stays set until both are gone.
    BusyEvent busy;

    WTransaction connection;
    connection.SetDataSource(context.dataSource);
    connection.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    if (!connection.Connect()) {
        context.box(Text(ConduitText::DatabaseError, german), true);
        log(context, errorOf(connection.GetErrors()));
        return ExportEnd::NoConnection;
    }

    const std::uint32_t userId =
        conduit::ReadPalmSyncUserId(win::RegistryKey(win::Hive::LocalMachine, conduit::kConduitProductKey));
    const conduit::ExtractRights rights = conduit::ReadExtractRights(connection, static_cast<int>(userId));
    // An error text alone does not end the run; userFound and the selection below decide that.
    if (!rights.error.empty())
        log(context, rights.error);
    if (!rights.userFound) {
        context.box(Text(ConduitText::UserNotFound, german), false);
        return ExportEnd::UserNotFound;
    }
    const std::optional<std::string> selection =
        conduit::WithExtractCondition(kSelection, rights, static_cast<int>(userId));
    // No selection means that the user may extract nothing, which is reported apart from a query
    // that fails to open.
    if (!selection) {
        context.box(Text(ConduitText::NoExtractRight, german), false);
        return ExportEnd::NoExtractRight;
    }
    WQuery rows(&connection);
    if (!rows.Open(*selection + " ORDER BY personid")) {
        context.box(Text(ConduitText::NoExportView, german), true);
        log(context, errorOf(rows.GetErrors()));
        return ExportEnd::NoSelection;
    }

    // From here on the handheld changes.
    std::vector<std::uint8_t> block(kAppInfoBuffer, 0);
    RurAppInfo appInfo{static_cast<std::uint32_t>(block.size()), 0, block.data()};
    // The present block is read first, so that the parts not rewritten below go back as they were.
    if (context.host->readAppInfo(database, &appInfo) != RUR_SYNC_OK)
        return ExportEnd::HandheldFailed;
    CategoryMap map{};
    if (!loadAddressTypes(connection, german, map))
        return ExportEnd::HandheldFailed;
    writeCategoriesAndLabels(map, german, block);
    // The used size is raised to cover the fields just written, while a block that was already
    // longer keeps its length.
    appInfo.bytesUsed = std::max<std::uint32_t>(appInfo.bytesUsed, conduit::kAddressAppInfoNewSize);
    if (context.host->writeAppInfo(database, &appInfo) != RUR_SYNC_OK)
        return ExportEnd::HandheldFailed;
    // The purge comes before the writes, so the ids given below meet no older records. A selection
    // without rows therefore leaves an empty address book and still ends as Done.
    if (context.host->purgeRecords(database) != RUR_SYNC_OK)
        return ExportEnd::HandheldFailed;

    std::uint32_t recordId = 0;
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
        const std::vector<std::uint8_t> packed = conduit::packAddressRecord(fieldsOf(rows, german));
        // Ids count from 1 in row order, so the third row gets 3. The record only points into
        // `packed`, which must live until writeRecord() returns.
        const RurRecord record{database, ++recordId, findCategory(map, rows.GetLong(21)),
                               static_cast<std::uint32_t>(packed.size()),
                               static_cast<std::uint32_t>(conduit::kAddressRecordLimit), packed.data()};
        if (context.host->writeRecord(&record) != RUR_SYNC_OK)
            return ExportEnd::WriteFailed;
    }
    return ExportEnd::Done;
}

}  // namespace morlakon
