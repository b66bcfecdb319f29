// Statements and batches of the address commands.
#include "records/address/core/address_commands.h"

#include "platform/win/format_message.h"
#include "records/address/core/default_country.h"

namespace addresscore {
namespace {

// Builds the SQL of the address commands and runs those with several statements as one unit. Fixed
// lists go through RunAllOrNothing; commands that must draw an id or read a count between
// statements drive a WriteBatch themselves and call Fail when such a step gives no usable answer.
// After a failure the later steps are skipped, and Finish gives the result the caller sees. Values
// enter the text through numbered inserts, which for ids are integers.
std::string withAddress(std::string_view pattern, std::int64_t addressId) {
    return win::formatMessage(pattern, {addressId});
}

}  // namespace

// The country goes in as text without quotes around it, so DefaultCountrySql has to deliver a
// complete SQL value. One call stamps both dates and sets statusnew to 1.
std::string InsertAddressStatement(std::int64_t addressId, std::int64_t userId, std::int64_t groupId,
                                   const std::optional<std::int64_t>& country) {
    return win::formatMessage(
        "insert into address (addressid, userid, groupid, datecreated, datechanged, statusnew, ccodeid) "
        "values (%1!d!, %2!d!, %3!d!, now(), now(), 1, %4!s! )",
        {addressId, userId, groupId, DefaultCountrySql(country)});
}

// AddressName finds the main contact through defaultperson = 1, so the first person of an address
// must carry it.
std::string InsertDefaultPersonStatement(std::int64_t personId, std::int64_t addressId) {
    return win::formatMessage("insert into person (personid, addressid, defaultperson) values (%1!d!, %2!d!, %3!d! )",
                              {personId, addressId, 1});
}

NewAddressResult CreateNewAddress(const BatchExecutor& executor, const NextIdFunction& nextId,
                                  const NewAddressRequest& request) {
    NewAddressResult result;
    WriteBatch batch(executor);
    // This early return leaves both ok and noId false, so the caller can tell it from a refusal
    // for want of an id.
    if (batch.Failed() || !nextId)
        return result;
    // Without an id of this copy's range there is no new record: an id of another range would
    // meet that copy's records on the server.
    result.addressId = nextId("address", "addressid");
    result.noId = result.addressId == 0;
    if (!result.noId)
        batch.Run(InsertAddressStatement(result.addressId, request.loginUserId, request.loginGroupId, request.country));
    // The person id is drawn only after the address insert went through, so a failed insert uses
    // up no person id.
    if (!result.noId && !batch.Failed()) {
        result.personId = nextId("person", "personid");
        result.noId = result.personId == 0;
        if (!result.noId)
            batch.Run(InsertDefaultPersonStatement(result.personId, result.addressId));
    }
    // A missing id is no failed statement, so the batch must be told. If the address gets id 7000
    // and the person draw gives 0, this undoes the inserted address instead of keeping it without
    // a contact. The result still holds 7000 then, so callers must test ok before using the ids.
    if (result.noId)
        batch.Fail();
    result.ok = batch.Finish();
    return result;
}

std::string PersonCountQuery(std::int64_t addressId) {
    return withAddress("select count (personid) from person where addressid = %1!d!", addressId);
}

std::string ReportCountQuery(std::int64_t addressId) {
    return withAddress("select count (reportid) from report where addressid = %1!d!", addressId);
}

// Rows that refer to the address are cleared or deleted before the address itself, so no step
// leaves a reference to a missing row.
std::vector<std::string> DeleteAddressStatements(std::int64_t addressId) {
    return {
        withAddress("update address set headquarterid = NULL where headquarterid = %1!d!", addressId),
        withAddress("delete from addr_headquarter_rel where addressid = %1!d!", addressId),
        withAddress("delete from report where addressid = %1!d!", addressId),
        withAddress("delete from person where addressid = %1!d!", addressId),
        withAddress("update nextactions set addressid = NULL where addressid = %1!d!", addressId),
        withAddress("delete from address where addressid = %1!d!", addressId),
    };
}

bool DeleteAddress(const BatchExecutor& executor, std::int64_t addressId) {
    return RunAllOrNothing(executor, DeleteAddressStatements(addressId));
}

std::string HeadquarterRowCountQuery(std::int64_t addressId) {
    return withAddress("select count(addressid) from addr_headquarter_rel where addressid = %1!d!", addressId);
}

std::string BranchCountQuery(std::int64_t addressId) {
    return withAddress("select count (addressid) from address where headquarterid = %1!d!", addressId);
}

bool StartHeadquarter(const BatchExecutor& executor, const CountFunction& count, std::int64_t addressId) {
    WriteBatch batch(executor);
    batch.Run(withAddress("update address set isheadquarter = 1, datechanged = now() where addressid = %1!d!",
                          addressId));
    if (!batch.Failed()) {
        // Without a count function, or when the query fails, the number of rows is unknown, and
        // the batch fails and takes the flag back rather than risk a second row. With a count of 1
        // nothing is inserted, so repeating the command keeps one row.
        const std::optional<std::int64_t> rows = count ? count(HeadquarterRowCountQuery(addressId)) : std::nullopt;
        if (!rows)
            batch.Fail();
        else if (*rows == 0)
            batch.Run(withAddress("insert into addr_headquarter_rel (addressid) values (%1!d!)", addressId));
    }
    return batch.Finish();
}

std::vector<std::string> EndHeadquarterStatements(std::int64_t addressId) {
    return {
        withAddress("update address set headquarterid = NULL where headquarterid = %1!d!", addressId),
        withAddress("delete from addr_headquarter_rel where addressid = %1!d!", addressId),
        withAddress("update address set isheadquarter = NULL where addressid = %1!d!", addressId),
    };
}

bool EndHeadquarter(const BatchExecutor& executor, std::int64_t addressId) {
    return RunAllOrNothing(executor, EndHeadquarterStatements(addressId));
}

// The inserts go by number, not by place: user 4, address 90 and group 2 give userid = 4, groupid
// = 2 and addressid = 90.
std::string TakeOwnershipStatement(std::int64_t loginUserId, std::int64_t addressId, std::int64_t loginGroupId) {
    return win::formatMessage(
        "update address set userid = %1!d!, groupid = %3!d!, datechanged = NOW() where addressid = %2!d!",
        {loginUserId, addressId, loginGroupId});
}

bool MayChangePrivateFlag(std::string_view ownerNameShown, std::string_view loginUserName,
                          std::int64_t loginUserId) {
    // The id test matters when nobody is logged in: an empty owner name would equal an empty login
    // name. The comparison respects letter case.
    return loginUserId != 0 && ownerNameShown == loginUserName;
}

}  // namespace addresscore
