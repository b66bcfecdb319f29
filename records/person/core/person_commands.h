// The person commands that change several rows: delete a person with the handling of its
// history entries, and move a person to another address; the facts they are judged on and the
// rights test on the receiving address. The page runs each command's statements as one batch
// and refuses beforehand what would leave a history entry naming a person that does not exist.
#pragma once

#include "base/rights/login_info.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class WTransaction;

namespace personcore {

// What the commands need to know of a person, read from the database.
struct PersonFacts {
    std::int64_t personId = 0;
    std::int64_t addressId = 0;
    std::string firstName;
    std::string surname;
    bool isDefault = false;
    std::int64_t reports = 0;  // history entries that name the person
    // Persons of the person's address whose default flag is set (the hand-over's target).
    std::int64_t defaultPersons = 0;
};
// nullopt when the person does not exist or the database cannot be read.
std::optional<PersonFacts> ReadPersonFacts(WTransaction& transaction, std::int64_t personId);

// The owner of an address; nullopt when the address does not exist.
struct AddressOwner {
    std::int32_t userId = 0;
    std::int32_t groupId = 0;
};
std::optional<AddressOwner> ReadAddressOwner(WTransaction& transaction, std::int64_t addressId);

// Whether the user may add a person to an address of that owner: the edit or the create right
// as it applies to that owner (own, group or all).
bool MayReceivePerson(const apprights::LoginInfo& login, const AddressOwner& owner);

// Whether the person's history entries may go to the default person of its address: there
// are none, or the address has exactly one default person (else the hand-over would leave them
// without a person, or fail).
bool CanHandOverReports(const PersonFacts& person);

// The statements of a delete in their order: the history entries deleted or handed to the
// default person of the person's address, then the person. Run as one batch.
std::vector<std::string> DeletePersonStatements(std::int64_t personId, bool deleteReports);

// Where the history entries of a moved person go: they stay on the old address with its
// default person, or follow the person.
enum class MovedReports { StayWithOldAddress, FollowPerson };
// The statements of a move: the person to the new address, then its history entries. Run as
// one batch; entries that stay need CanHandOverReports.
std::vector<std::string> MovePersonStatements(std::int64_t personId, std::int64_t fromAddressId,
                                              std::int64_t toAddressId, MovedReports reports);

}  // namespace personcore
